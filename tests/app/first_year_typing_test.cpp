// What an operator in the first year types, through the assembled program: names with letters the
// 8-bit set lacks kept as an import keeps them, keys typed after a menu of the main window, a key a
// time field refuses, Preferences closed by the window's X, Exit cancelled while a QSO is typed;
// the log checked as it was saved, loaded again and exported.
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <regex>

#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "grids/windows/ovc_notebook.h"
#include "logbook/entry_mode.h"
#include "logbook/windows/child_windows.h"
#include "reference/windows/setup/setup_dialog.h"
#include "tests/app/operator_typing.h"
#include "tests/app/qso_window_fixture.h"

using namespace korval;
using test::QsoWindowKeys;
using test::RealMessageBoxes;

namespace {

struct FirstYear : QsoWindowKeys {
    test::ScopedExchangeFiles files;

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
    }
    // Types letters as a keyboard of the desktop gives them, one key a letter (a Polish keyboard's
    // "Ł" comes as that letter, not as a key of the 8-bit set).
    static void TypeLetters(QWidget* w, const QString& text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        Settle(5);
    }
    // Clicks into a field and types letters at its end.
    void ClickAndType(int field, const QString& text)
    {
        QWidget* w = qso->Control(field);
        for (int i = 0; i < TQSOForm::kWindowSizeCount && !w->isEnabled(); ++i)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        QTest::mouseClick(w, Qt::LeftButton);
        Settle(5);
        QTest::keyClick(w, Qt::Key_End);
        TypeLetters(w, text);
    }
    // What a field shows, as the operator reads it.
    QString Shown(int field) { return FromWin1252(qso->Field(field)->GetDisplayString()); }
    // The notice a field shows under itself, empty when none is up.
    QString Notice(int field)
    {
        const QString name = qso->Control(field)->objectName() + QStringLiteral("Notice");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<QLabel*>(w); l && l->objectName() == name && l->isVisible())
                return l->text();
        return {};
    }
    // File > Import/Export, the ADIF row, Import of the file (the duplicate question answered OK).
    void ImportAdif(const std::string& file)
    {
        files.answers.push_back(file);
        test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [](TPickIEFilter& w) {
            test::CloseIfOpen close{w};
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); },
                                             [](TAskDupesImport& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); });
            w.close();
        });
    }
    // The value of a field of the exported record of call (UTF-8, as the file holds it).
    static std::string ExportedField(const std::string& adif, const std::string& call, const std::string& tag)
    {
        std::size_t at = adif.find("<call:" + std::to_string(call.size()) + ">" + call);
        if (at == std::string::npos)
            return "(no record of " + call + ")";
        const std::size_t end = adif.find("<eor>", at);
        const std::regex item("<" + tag + ":([0-9]+)>", std::regex::icase);
        std::smatch m;
        const std::string record = adif.substr(at, end - at);
        if (!std::regex_search(record, m, item))
            return "(none)";
        return record.substr(static_cast<std::size_t>(m.position(0) + m.length(0)), std::stoul(m[1]));
    }
    // Clicks a menu of the main window open and an item of it, as the operator does.
    void UseMainMenu(const QString& menuTitle, QAction* item)
    {
        form->raise();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_NO_FATAL_FAILURE(test::ClickMenuBarItem(form->menuBar(), menuTitle, item));
        QTest::qWait(150);
        Settle();
        // The desktop gives the keys back to the window whose menu closed (the offscreen test
        // platform hands them to another window of its own accord).
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

const QString kName = QStringLiteral(u"Łukasz, Łódź");
const QString kNote = QStringLiteral(u"Jiří, Ştefan");
const std::string kNameStored = "\xC5\x81ukasz, \xC5\x81\xC3\xB3" "d\xC5\xBA";
const std::string kNoteStored = "Ji\xC5\x99\xC3\xAD, \xC5\x9E" "tefan";

} // namespace

// Ctrl+O, a call, Tab, Call notes "Łukasz, Łódź", Note "Jiří, Ştefan", Enter: the window shows the
// names as typed (they were "?ukasz, ?ód?"), the log keeps them in UTF-8 as the import keeps the
// same names of a file, and the export writes them as it writes the imported ones, byte for byte.
TEST_F(FirstYear, NamesTypedWithLettersTheEightBitSetLacksAreKeptAndExportedAsImported)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(qso->EntryMode(), emOffline);
    Type(fCall, "SP9ABC");
    Key(Qt::Key_Tab);
    ClickAndType(fCallNotes, kName);
    ClickAndType(fNote, kNote);
    EXPECT_EQ(Shown(fCallNotes), kName);
    EXPECT_EQ(Shown(fNote), kNote);
    EXPECT_TRUE(Notice(fNote).isEmpty());
    Key(Qt::Key_Return);
    ASSERT_EQ(CurrentLog()->Count(), 2);

    const std::string adif = home.file("names.adi");
    test::WriteAll(adif, "<EOH>\n<CALL:6>SP9XYZ<QSO_DATE:8>20200502<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW"
                         "<NOTES:" + std::to_string(kNameStored.size()) + ">" + kNameStored +
                         "<COMMENT:" + std::to_string(kNoteStored.size()) + ">" + kNoteStored + "<EOR>\n");
    ImportAdif(adif);
    ASSERT_EQ(CurrentLog()->Count(), 3);

    const auto log = SavedLog();
    const TQsoRecord* typed = Find(*log, "SP9ABC");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(log->GetCallNote("SP9ABC"), kNameStored);
    EXPECT_EQ(NoteText(typed->Note), kNoteStored);

    const std::string exported = home.file("out.adi");
    test::ExportAdifThroughTheFilterWindow(*form, files, exported);
    const std::string text = test::ReadAll(exported);
    EXPECT_EQ(ExportedField(text, "SP9ABC", "notes"), kNameStored);
    EXPECT_EQ(ExportedField(text, "SP9ABC", "comment"), kNoteStored);
    EXPECT_EQ(ExportedField(text, "SP9ABC", "notes"), ExportedField(text, "SP9XYZ", "notes"));
    EXPECT_EQ(ExportedField(text, "SP9ABC", "comment"), ExportedField(text, "SP9XYZ", "comment"));
}

// A call holds only the letters of the 8-bit set: "Ł" typed into it is refused where the operator
// sees it (the field says so under itself) and never becomes a "?" that the call field takes; in a
// choice field it is no "?" either, and the choice stays.
TEST_F(FirstYear, ALetterACallCannotHoldIsRefusedVisiblyNotReplaced)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "SP9");
    TypeLetters(qso->Control(fCall), QStringLiteral(u"Ł"));
    EXPECT_EQ(qso->Field(fCall)->GetEditString(), "SP9");
    EXPECT_TRUE(Notice(fCall).contains(QStringLiteral(u"Call: \"Ł\" is not taken"))) << Notice(fCall).toStdString();
    QTest::keyClicks(qso->Control(fCall), "AB");
    EXPECT_EQ(qso->Field(fCall)->GetEditString(), "SP9AB");

    auto* mode = qobject_cast<TCustomPopupBox*>(qso->Control(fMode));
    ASSERT_NE(mode, nullptr);
    const std::string before = mode->GetText();
    QTest::mouseClick(mode, Qt::LeftButton);
    Settle();
    TypeLetters(mode, QStringLiteral(u"Ł"));
    EXPECT_EQ(mode->GetText(), before);
    EXPECT_TRUE(Notice(fMode).contains(QStringLiteral(u"\"Ł\""))) << Notice(fMode).toStdString();
    QTest::keyClick(mode, Qt::Key_Escape);
}

// A menu of the main window used (File > Backup, clicked), then F8 and Ctrl+R typed at once, with no
// click into the QSO window: F8 starts a search there and Ctrl+R a real-time QSO, as they do when
// the QSO window is the one in front (before, the keys went to the main window and did nothing).
TEST_F(FirstYear, TheQsoWindowsKeysWorkRightAfterAMenuOfTheMainWindow)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    UseMainMenu(QStringLiteral("&File"), form->Backup1);
    test::TypeAtSpeed(test::Strokes("") + Qt::Key_F8, 50);
    EXPECT_EQ(qso->EntryMode(), emSearch);
    test::TypeAtSpeed(test::Strokes("") + Qt::Key_Escape, 50);

    UseMainMenu(QStringLiteral("&File"), form->Backup1);
    test::TypeAtSpeed({test::TStroke{Qt::Key_R, 0, Qt::ControlModifier}}, 50);
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    test::TypeAtSpeed(test::Strokes("DL1ABC"), 30);
    EXPECT_EQ(qso->Field(fCall)->GetEditString(), "DL1ABC") << "the keys after it go to the QSO window";
}

// A paper log typed in: Ctrl+O, Time, "1", "0", a "q" by mistake, the reflex Backspace, "4", "0".
// The "q" is shown refused (red, a line under the field), the Backspace takes only it back, and
// the QSO is logged at 10:40 (it was 00:34).
TEST_F(FirstYear, AKeyTheTimeRefusesIsShownAndTheBackspaceAfterItTakesNothingGood)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "DL1ABC");
    QWidget* time = qso->Control(fTime);
    QTest::mouseClick(time, Qt::LeftButton);
    Settle(5);
    QTest::keyClicks(time, "10q");
    EXPECT_NE(qso->Field(fTime)->Engine().ShownRefusal(), TRefusal::None);
    EXPECT_TRUE(Notice(fTime).contains(QStringLiteral("\"q\" is not taken"))) << Notice(fTime).toStdString();
    QTest::keyClick(time, Qt::Key_Backspace);
    QTest::keyClicks(time, "40");
    EXPECT_TRUE(Notice(fTime).isEmpty());
    Key(Qt::Key_Return);
    const auto log = SavedLog();
    const TQsoRecord* q = Find(*log, "DL1ABC");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Time, 10 * 3600 + 40 * 60);
}

// File > Preferences, page QSO, a box unticked, the window closed by its X: "Save the changes?"
// Yes saves the change, No drops it, Cancel leaves the window open with the change; a window
// closed without a change asks nothing, also where the window itself sets a value aside (whether
// a spoken announcement was heard is asked again after a change of the announcements).
struct PreferencesClosedByX : FirstYear, ::testing::WithParamInterface<int> {};

TEST_P(PreferencesClosedByX, AsksToSaveTheChanges)
{
    const int answer = GetParam();
    ASSERT_TRUE(Config.CalendarCheck());
    Config.SetSoundConfirmed(true);
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    RealMessageBoxes boxes(answer);
    bool stayedOpen = false;
    test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& d) {
        d.close();  // nothing changed yet: closed without a question
        EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
    });
    EXPECT_TRUE(Config.SoundConfirmed());
    test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& d) {
        d.SetupNoteBook->SetPageIndex(TSetupDialog::pgQso);
        Settle();
        auto* box = qobject_cast<QCheckBox*>(d.Control("DefQSO_CheckCalendar"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        ASSERT_FALSE(box->isChecked());
        d.close();  // the window's X
        stayedOpen = d.isVisible();
        if (stayedOpen)
            d.Cancelchangesandexit2Click();
    });
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Save the changes?"});
    EXPECT_EQ(stayedOpen, answer == mrCancel);
    EXPECT_EQ(Config.CalendarCheck(), answer != mrYes);
    TConfigRecord saved = TConfigRecord::Zeroed();
    ASSERT_FALSE(LoadConfiguration(saved)) << "the file was read";
    EXPECT_EQ(saved.CalendarCheck(), answer != mrYes) << "the file holds what the window holds";
}

INSTANTIATE_TEST_SUITE_P(Answers, PreferencesClosedByX, ::testing::Values(int(mrYes), int(mrNo), int(mrCancel)),
                         [](const auto& info) {
                             return info.param == mrYes ? std::string("Yes") : info.param == mrNo ? "No" : "Cancel";
                         });

// Ctrl+R, a call and a note typed, File > Exit, Cancel at the log's question: the QSO being typed
// is still on the screen, in real-time entry, as it was (the window showed the last logged QSO).
// The QSO's own question comes first, with "Warn if QSO not saved" or without (the log is going
// away), answered No, then Cancel.
struct ExitCancelled : FirstYear, ::testing::WithParamInterface<bool> {};

TEST_P(ExitCancelled, KeepsTheQsoBeingTyped)
{
    Config.SetWarnUnsavedQso(GetParam());
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    Key(Qt::Key_R, Qt::ControlModifier);
    Type(fCall, "G4XYZ");
    Key(Qt::Key_Return);  // one QSO logged: the log has changed
    ASSERT_EQ(CurrentLog()->Count(), 2);
    Type(fCall, "DL1ABC");
    ClickAndType(fNote, QStringLiteral("Hans"));

    RealMessageBoxes boxes;
    boxes.answer(mrNo);
    boxes.answer(mrCancel);
    form->Exit1->trigger();
    Settle();
    ASSERT_TRUE(form->isVisible());
    ASSERT_EQ(form->QsoForm(), qso);
    EXPECT_EQ(boxes.texts().back().rfind("The log has changed. Save it?", 0), 0u) << ::testing::PrintToString(boxes.texts());
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[0], "Save the QSO you just added?");
    EXPECT_EQ(qso->EntryMode(), emRealTime);
    EXPECT_EQ(qso->Field(fCall)->GetEditString(), "DL1ABC");
    EXPECT_EQ(qso->Field(fNote)->GetEditString(), "Hans");
    Key(Qt::Key_Return);
    EXPECT_EQ(CurrentLog()->Count(), 3) << "the QSO kept is logged as typed";
    RealMessageBoxes atEnd(mrNo);
    form.reset();
}

INSTANTIATE_TEST_SUITE_P(WarnIfNotSaved, ExitCancelled, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Warned" : "NotWarned"; });

// A QSO whose report fields were emptied goes out with empty reports, as a QSO of a file that gave
// empty reports does (it went out as <RST_SENT:1>0 <RST_RCVD:1>0, a report of 0).
TEST_F(FirstYear, EmptiedReportsGoOutEmptyAsImportedOnesDo)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "DL1ABC");
    for (int field : {fRsts, fRstr}) {
        Type(field, "");
        Key(Qt::Key_Delete);
    }
    Key(Qt::Key_Return);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    const std::string adif = home.file("empty.adi");
    test::WriteAll(adif, "<EOH>\n<CALL:6>SP9XYZ<QSO_DATE:8>20200502<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW"
                         "<RST_SENT:0><RST_RCVD:0><EOR>\n");
    ImportAdif(adif);
    const std::string exported = home.file("out.adi");
    test::ExportAdifThroughTheFilterWindow(*form, files, exported);
    const std::string text = test::ReadAll(exported);
    for (const char* call : {"DL1ABC", "SP9XYZ"}) {
        EXPECT_EQ(ExportedField(text, call, "rst_sent"), "") << call;
        EXPECT_EQ(ExportedField(text, call, "rst_rcvd"), "") << call;
    }
    EXPECT_EQ(ExportedField(text, "G3AAA", "rst_sent"), "599");
}

// File > Close with the log changed, answered No: no log is open, and the disk panel says nothing
// is modified (it said "Modified").
TEST_F(FirstYear, TheDiskPanelIsEmptyOnceTheLogIsClosedWithoutSaving)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    Key(Qt::Key_O, Qt::ControlModifier);
    Type(fCall, "DL1ABC");
    Key(Qt::Key_Return);
    ASSERT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));
    RealMessageBoxes boxes(mrNo);
    form->Close1->trigger();
    Settle();
    qso = nullptr;
    ASSERT_EQ(CurrentLog(), nullptr);
    EXPECT_EQ(form->PanDisk->text(), QString());
}

// A file that is no ADIF file given to the ADIF import of a log with QSOs: one message, before
// any question (it asked about duplicates first, then said the header was missing, then gave a
// summary of nothing read).
TEST_F(FirstYear, AFileWithoutAnAdifHeaderGetsOneMessageAndNoQuestion)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    const std::string notAdif = home.file("log.csv");
    test::WriteAll(notAdif, "call,date,time\nDL1ABC,2020-05-01,12:00\n");
    RealMessageBoxes boxes;
    files.answers.push_back(notAdif);
    bool asked = false;
    test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
        test::CloseIfOpen close{w};
        w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<TAskDupesImport*>(QApplication::activeModalWidget())) {
                asked = true;
                d->reject();
            }
        });
        poll.start(5);
        w.Import1->trigger();
        w.close();
    });
    EXPECT_FALSE(asked) << "no question about duplicates of a file with no QSOs";
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"No ADIF header found in log.csv: the file has no <EOH> tag"});
    EXPECT_EQ(CurrentLog()->Count(), 1);
}

// On a fresh home the worked-status windows opened one after the other (Country, Zone, State)
// each open where they hide neither each other nor the QSO window (they opened at one place, each
// hiding the one before).
TEST_F(FirstYear, WorkedStatusWindowsOpenedTheFirstTimeHideNoOtherWindow)
{
    Start({Qso("G3AAA", CountryNumberOfPrefix("G"), 5, mdCW)});
    std::vector<QWidget*> opened;
    for (int slot : {cwCountrySummary, cwZoneSummary, cwStateSummary}) {
        qso->Action(ChildWindowCommand(slot))->trigger();
        Settle(50);
        QWidget* w = form->ChildWindows()->Window(slot);
        ASSERT_NE(w, nullptr) << slot;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        opened.push_back(w);
    }
    std::vector<QWidget*> all = opened;
    all.push_back(qso);
    for (std::size_t i = 0; i < opened.size(); ++i)
        for (QWidget* other : all)
            if (other != opened[i]) {
                EXPECT_FALSE(opened[i]->frameGeometry().intersects(other->frameGeometry()))
                    << opened[i]->windowTitle().toStdString() << " hides " << other->windowTitle().toStdString();
            }
}
