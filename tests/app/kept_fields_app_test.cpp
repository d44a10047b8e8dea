// The fields a QSO keeps beyond its record, through the assembled program as the operator works
// it: File > Open of a log copied without its companion, the import and export of the filter
// window, the QSO window's edits and label runs. Every export is read back by the small ADIF
// reader of this file, not by the program's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cctype>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/windows/ask_group_nr.h"
#include "exchange/windows/label_windows.h"
#include "exchange/windows/report_setup.h"
#include "exchange/import_driver.h"
#include "grids/windows/popup_box.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "reporting/report_system.h"
#include "test_support.h"
#include "tests/exchange/windows/pdf_pages.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

// An ADIF file as any program reads it: the header up to <eoh>, then records of fields up to
// <eor>, each field a name, a length in bytes and that many bytes. A record's fields in their
// order, names in upper case.
using TAdifRecord = std::vector<std::pair<std::string, std::string>>;
std::vector<TAdifRecord> ReadAdif(const std::string& text)
{
    std::vector<TAdifRecord> records;
    TAdifRecord record;
    bool inHeader = text.empty() || text[0] != '<';
    std::size_t p = 0;
    while ((p = text.find('<', p)) != std::string::npos) {
        const std::size_t close = text.find('>', p);
        if (close == std::string::npos)
            break;
        const std::string tagText = text.substr(p + 1, close - p - 1);
        std::string name = tagText.substr(0, tagText.find(':'));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::size_t len = 0;
        if (tagText.find(':') != std::string::npos)
            len = std::stoul(tagText.substr(tagText.find(':') + 1));
        p = close + 1;
        const std::string value = text.substr(p, len);
        p += len;
        if (name == "EOH") {
            inHeader = false;
        } else if (inHeader) {
            continue;
        } else if (name == "EOR") {
            records.push_back(record);
            record.clear();
        } else {
            record.emplace_back(name, value);
        }
    }
    return records;
}
// The values of a field in a record (more than one: the field is there twice).
std::vector<std::string> Values(const TAdifRecord& r, const std::string& name)
{
    std::vector<std::string> v;
    for (const auto& [n, value] : r)
        if (n == name)
            v.push_back(value);
    return v;
}
std::string Value(const TAdifRecord& r, const std::string& name)
{
    const auto v = Values(r, name);
    return v.empty() ? std::string() : v.front();
}
const TAdifRecord* WithCall(const std::vector<TAdifRecord>& records, const std::string& call)
{
    for (const TAdifRecord& r : records)
        if (Value(r, "CALL") == call)
            return &r;
    return nullptr;
}

struct KeptFieldsApp : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    test::ScopedFileAnswers files;
    std::deque<std::optional<std::string>>& openAnswers = files.openAnswers;
    std::deque<std::string>& chooserAnswers = files.chooserAnswers;
    ScopedMessageRecorder messages{mrOk};

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config = TConfigRecord();
        Config.SetUserLevel(3);
        Config.SetImportConflictAction(1);
        Config.SetWarnUnsavedQso(false);
        Config.SetLastLogFile("<none>");
    }
    void TearDown() override
    {
        FreeCurrentLog();
        Config = savedConfig;
    }
    std::unique_ptr<TMainForm> Start() { return test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}}); }

    // Import/Export, the filter (ADIF unless named), then one of the window's commands on the file.
    void FilterCommand(TMainForm& form, const std::string& file, QAction* TPickIEFilter::*command,
                       const std::string& filter = "ADIF")
    {
        chooserAnswers.push_back(file);
        test::WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [command, &filter](TPickIEFilter& w) {
            w.SetCurrentIndex(w.Filters().IndexOf(filter));
            (w.*command)->trigger();
            w.close();
        });
    }
    std::vector<TAdifRecord> Export(TMainForm& form, const std::string& name)
    {
        const std::string file = home.file(name);
        FilterCommand(form, file, &TPickIEFilter::Export1);
        return fs::exists(file) ? ReadAdif(test::ReadAll(file)) : std::vector<TAdifRecord>{};
    }
    // A log made by importing an ADIF file, saved with its companion.
    void SaveImportedLog(const std::string& logFile, const std::string& adif)
    {
        TQsoData log(logFile);
        TFilterRecord f;
        f.Id = "ADIF";
        f.Ext = "ADI";
        ImportData(log, adif, "in.adi", f, true, TImportSettings::FromConfig());
        ASSERT_GT(log.Count(), 0);
        ASSERT_TRUE(WriteLogFile(log, true));
    }
    // A log of no QSOs that the program opens at its start, for the imports of a test.
    std::unique_ptr<TMainForm> StartOnEmptyLog()
    {
        Config.SetLastLogFile("");  // a first start: the default log, new
        auto form = Start();
        EXPECT_NE(CurrentLog(), nullptr);
        return form;
    }
    // Into a log that holds QSOs, the question about duplicates answered with its first item.
    void Import(TMainForm& form, const std::string& adif)
    {
        const std::string file = home.file("in.adi");
        test::WriteAll(file, adif);
        if (CurrentLog() && CurrentLog()->Count() > 0) {
            chooserAnswers.push_back(file);
            test::WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [](TPickIEFilter& w) {
                w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
                test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); },
                                                 [](TAskDupesImport& q) { QTest::mouseClick(q.Button1, Qt::LeftButton); });
                w.close();
            });
            return;
        }
        FilterCommand(form, file, &TPickIEFilter::Import1);
    }
    static void Settle(int ms = 20)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }
    // A key to the QSO window's field that has the focus.
    static void Key(TQSOForm& qso, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        if (!QApplication::activeWindow()) {
            qso.activateWindow();
            Settle(5);
        }
        QTest::keyClick(qso.focusWidget() ? qso.focusWidget() : qso.Control(fCall), static_cast<Qt::Key>(key), mods);
        Settle();
    }
    // Clicks into a field of the QSO window, takes back characters from its end and types.
    static void Type(TQSOForm& qso, int field, const char* text, int back = 0)
    {
        QWidget* w = qso.Control(field);
        for (int i = 0; i < TQSOForm::kWindowSizeCount && !w->isEnabled(); ++i)
            qso.Action(TQSOForm::cmNextWindowSize)->trigger();
        QTest::mouseClick(w, Qt::LeftButton);
        Settle(5);
        QTest::keyClick(w, Qt::Key_End);
        for (int i = 0; i < back; ++i)
            QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClicks(w, text);
        Settle(5);
    }
    // F8, the call typed, Enter: the window browses the QSOs of the call.
    static void SearchCall(TQSOForm& qso, const char* call)
    {
        qso.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&qso));
        qso.Control(fCall)->setFocus(Qt::OtherFocusReason);
        Key(qso, Qt::Key_F8);
        ASSERT_EQ(qso.EntryMode(), emSearch);
        Type(qso, fCall, call);
        Key(qso, Qt::Key_Return);
        ASSERT_EQ(qso.EntryMode(), emBrowse);
    }
    // The log as File > Save wrote it, loaded into a log of its own.
    std::unique_ptr<TQsoData> SavedLog(TMainForm& form)
    {
        form.Save1->trigger();
        auto log = std::make_unique<TQsoData>();
        ScopedMessageRecorder quiet;
        EXPECT_TRUE(LoadLogFileInto(*log, CurrentLog()->FileName, true, 3));
        return log;
    }
    // A command of a window's menu bar by the texts of its menus and item, as the operator finds
    // it; null when there is none such.
    static QAction* MenuItem(QWidget& window, std::initializer_list<QString> path)
    {
        QMenuBar* bar = window.findChild<QMenuBar*>();
        QList<QAction*> actions = bar ? bar->actions() : QList<QAction*>();
        QAction* found = nullptr;
        for (const QString& step : path) {
            found = nullptr;
            for (QAction* a : actions)
                if (QString(a->text()).remove(QLatin1Char('&')) == step)
                    found = a;
            if (!found)
                return nullptr;
            if (found->menu())
                actions = found->menu()->actions();
        }
        return found;
    }
    // QSO > Multiple QSOs operations > Set Mode, the mode typed into its dialog, OK.
    static void SetModeOverTheSearch(TQSOForm& qso, const char* mode)
    {
        QAction* setMode = MenuItem(qso, {"QSO", "Multiple QSOs operations", "Set Mode"});
        ASSERT_NE(setMode, nullptr);
        ASSERT_TRUE(setMode->isEnabled());
        bool shown = false;
        test::WithModal<TAskNewMode>([&] { setMode->trigger(); }, [&](TAskNewMode& d) {
            shown = true;
            QTest::mouseClick(d.F_Modex, Qt::LeftButton);
            QTest::keyClicks(d.F_Modex, mode);
            if (d.F_Modex->Dropped())
                QTest::keyClick(d.F_Modex, Qt::Key_Return);
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(shown);
    }
    bool SaidSomething(const std::string& part) const
    {
        for (const std::string& t : messages.texts())
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Two QSOs as LoTW users log them: the station's fields, LoTW status, an FT8 report.
const std::string kLotwLog =
    "<eoh>\n"
    "<CALL:5>K1XYZ<QSO_DATE:8>20240103<TIME_ON:6>120000<BAND:3>20m<MODE:3>FT8<RST_SENT:3>-10<RST_RCVD:3>-12"
    "<STATION_CALLSIGN:6>DL1TRL<LOTW_QSL_RCVD:1>Y<LOTW_QSLRDATE:8>20240110<DXCC:3>291<eor>\n"
    "<CALL:5>JA1AA<QSO_DATE:8>20240104<TIME_ON:6>130000<BAND:3>40m<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>579"
    "<STATION_CALLSIGN:6>DL1TRL<LOTW_QSL_RCVD:1>N<eor>\n";

} // namespace

// SAVE/KORVAL.KVL copied to another folder without its KVF and opened with File > Open: the
// program says that the kept fields are missing and, answered Yes, opens it read-only, so that
// File > Save cannot drop them; with the companion copied beside it, it opens as it was and its
// export has every field back.
TEST_F(KeptFieldsApp, ALogCopiedWithoutItsCompanionIsSaidWhenItOpensAndNothingIsLost)
{
    SaveImportedLog(home.file("SAVE/KORVAL.KVL"), kLotwLog);
    fs::create_directories(home.file("COPY"));
    const std::string copy = home.file("COPY/KORVAL.KVL");
    fs::copy_file(home.file("SAVE/KORVAL.KVL"), copy);
    const std::string saved = test::ReadAll(copy);

    auto form = Start();
    messages.answer(mrYes);
    openAnswers.push_back(copy);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), 2);
    EXPECT_TRUE(SaidSomething("The kept ADIF fields of 2 QSOs of the log " + copy + " are in its companion file " +
                              home.file("COPY/KORVAL.KVF") + ", which is missing"));
    form->Save1->trigger();
    EXPECT_TRUE(SaidSomething("is read-only and was not saved"));
    EXPECT_EQ(test::ReadAll(copy), saved);

    fs::copy_file(home.file("SAVE/KORVAL.KVF"), home.file("COPY/KORVAL.KVF"));
    const std::size_t before = messages.texts().size();
    openAnswers.push_back(copy);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(messages.texts().size(), before) << messages.texts().back();
    EXPECT_TRUE(CurrentLog()->ReadOnlyFile.empty());
    const auto out = Export(*form, "back.adi");
    const TAdifRecord* k1 = WithCall(out, "K1XYZ");
    ASSERT_NE(k1, nullptr);
    EXPECT_EQ(Value(*k1, "LOTW_QSL_RCVD"), "Y");
    EXPECT_EQ(Value(*k1, "LOTW_QSLRDATE"), "20240110");
    EXPECT_EQ(Value(*k1, "STATION_CALLSIGN"), "DL1TRL");
    EXPECT_EQ(Value(*k1, "DXCC"), "291");
    EXPECT_EQ(Value(*k1, "RST_SENT"), "-10");
    EXPECT_NE(Value(*k1, "MODE"), "RTTY");
}

// A companion whose entries match no QSO of the log any more (the log was changed by a program
// that does not know the companion): File > Open names the file its unmatched entries are kept
// in, and the next save drops nothing that file does not hold.
TEST_F(KeptFieldsApp, CompanionEntriesMatchingNoQsoAreKeptInAFileTheMessageNames)
{
    const std::string log = home.file("SAVE/KORVAL.KVL");
    SaveImportedLog(log, kLotwLog);
    const std::string kvf = test::ReadAll(home.file("SAVE/KORVAL.KVF"));
    // The same log without the JA1AA QSO, as a program that does not know the companion saves it:
    // nothing after the SWL records.
    std::string bytes = test::LogSavedAgainWithout(log, home.file("SAVE/OTHER.KVL"), 1);
    bytes.resize(bytes.size() - kKeptFieldsMarkBytes);
    test::WriteAll(log, bytes);
    test::WriteAll(home.file("SAVE/KORVAL.KVF"), kvf);

    auto form = Start();
    openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    const std::string aside = home.file("SAVE/KORVAL-unmatched.adi");
    EXPECT_TRUE(SaidSomething("The kept ADIF fields of one QSO in " + home.file("SAVE/KORVAL.KVF") +
                              " match no QSO of the log " + log));
    EXPECT_TRUE(SaidSomething("they are kept in " + aside));
    form->Save1->trigger();
    const auto keptAside = ReadAdif(test::ReadAll(aside));
    ASSERT_EQ(keptAside.size(), 1u);
    EXPECT_EQ(Value(keptAside[0], "CALL"), "JA1AA");
    EXPECT_EQ(Value(keptAside[0], "QSO_DATE"), "20240104");
    EXPECT_EQ(Value(keptAside[0], "STATION_CALLSIGN"), "DL1TRL");
    EXPECT_EQ(Value(keptAside[0], "LOTW_QSL_RCVD"), "N");
    // The K1XYZ QSO kept its own.
    const auto out = Export(*form, "out.adi");
    const TAdifRecord* k1 = WithCall(out, "K1XYZ");
    ASSERT_NE(k1, nullptr);
    EXPECT_EQ(Value(*k1, "LOTW_QSL_RCVD"), "Y");
}

// Values with line breaks (CR LF as ADIF files have them, and LF alone), imported with the
// filter window, saved, opened again with File > Open and exported: each goes out with its line
// breaks as the file had them, none turned into "|".
TEST_F(KeptFieldsApp, MultiLineValuesGoBackOutWithTheirLineBreaks)
{
    auto field = [](const std::string& name, const std::string& value) {
        return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
    };
    const std::vector<std::pair<std::string, std::string>> values = {
        {"NOTES", "OMISS #12261\r\nNATA #165"},
        {"QSO_TRANSCRIPT", "DL1ABC DE K1XYZ\r\nGM OM\r\n"},
        {"RIG", "IC-7300\r\n100 W"},
        {"ADDRESS", "Hauptstr. 1\r\n12345 Berlin"},
        {"SAT_MODE", "U\nV"},
        {"APP_N1MM_MISCTEXT", "line 1\r\nline 2"},
        {"COMMENT", "tnx\r\nfer QSO"},
    };
    std::string adif = "<eoh>\r\n" + field("CALL", "K1XYZ") + field("QSO_DATE", "20240103") + field("TIME_ON", "120000") +
                       field("BAND", "20m") + field("MODE", "CW") + field("RST_SENT", "599") + field("RST_RCVD", "599");
    for (const auto& [name, value] : values)
        adif += field(name, value);
    adif += "<EOR>\r\n";

    auto form = StartOnEmptyLog();
    Import(*form, adif);
    ASSERT_EQ(CurrentLog()->Count(), 1);
    form->Save1->trigger();
    openAnswers.push_back(home.file("SAVE/KORVAL.KVL"));
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 1);
    const auto out = Export(*form, "lines.adi");
    ASSERT_EQ(out.size(), 1u);
    for (const auto& [name, value] : values)
        EXPECT_EQ(Values(out[0], name), std::vector<std::string>{value}) << name;
}

// TU3YXC found with F8, its call corrected to TU3YXD in the QSO window and saved with Ctrl+U:
// the QSO's own name and QTH go with it, into the saved log and the export.
TEST_F(KeptFieldsApp, ACorrectedCallKeepsTheQsosOwnTexts)
{
    auto form = StartOnEmptyLog();
    Import(*form, "<eoh>\n<CALL:6>TU3YXC<QSO_DATE:8>20240105<TIME_ON:6>090000<BAND:3>15m<MODE:2>CW<RST_SENT:3>599"
                  "<RST_RCVD:3>599<NAME:7>Zolt\xC3\xA1n<QTH:7>Abidjan<LOTW_QSL_SENT:1>Y<eor>\n"
                  "<CALL:5>K1XYZ<QSO_DATE:8>20240106<TIME_ON:6>090000<BAND:3>15m<MODE:2>CW<RST_SENT:3>599"
                  "<RST_RCVD:3>599<NAME:3>Bob<eor>\n");
    ASSERT_EQ(CurrentLog()->Count(), 2);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    SearchCall(*qso, "TU3YXC");
    Type(*qso, fCall, "D", 1);  // TU3YXC corrected to TU3YXD
    Key(*qso, Qt::Key_U, Qt::ControlModifier);

    const auto saved = SavedLog(*form);
    ASSERT_EQ(saved->Count(), 2);
    const TQsoRecord* q = saved->At(0);
    ASSERT_EQ(q->Call.view(), "TU3YXD") << ::testing::PrintToString(messages.texts());
    std::string_view name;
    EXPECT_TRUE(saved->Fields.Find(*q, "NAME", &name));
    EXPECT_EQ(name, "Zolt\xC3\xA1n");
    messages.answer(mrNo);  // every QSO, not only those of the search
    const auto out = Export(*form, "corrected.adi");
    const TAdifRecord* yxd = WithCall(out, "TU3YXD");
    ASSERT_NE(yxd, nullptr);
    EXPECT_EQ(Value(*yxd, "NAME"), "Zolt\xC3\xA1n");
    EXPECT_EQ(Value(*yxd, "QTH"), "Abidjan");
    EXPECT_EQ(Value(*yxd, "LOTW_QSL_SENT"), "Y");
    EXPECT_EQ(WithCall(out, "TU3YXC"), nullptr);
}

// A QSO imported with QSL_SENT N, confirmed with F2 (which queues its label) and its label
// printed, the QSL date updated as the program offers: the export says the card went out, with
// its date, and QSL_SENT only once.
TEST_F(KeptFieldsApp, AQslSentAfterTheImportGoesOutOnceAsSent)
{
    Config.SetConfirmLabelAction(1);
    test::ScopedPdfPrinter pdfPrinter;
    auto form = StartOnEmptyLog();
    Import(*form, "<eoh>\n<CALL:4>W1AW<QSO_DATE:8>20240105<TIME_ON:6>090000<BAND:3>20m<MODE:2>CW<RST_SENT:3>599"
                  "<RST_RCVD:3>599<QSL_SENT:1>N<QSL_RCVD:1>N<eor>\n");
    ASSERT_EQ(CurrentLog()->Count(), 1);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    SearchCall(*qso, "W1AW");
    messages.answer(mrYes);
    messages.answer(mrYes);
    Key(*qso, Qt::Key_F2);
    ASSERT_TRUE(CurrentLog()->At(0)->HasFlag(qfLabelToPrint)) << ::testing::PrintToString(messages.texts());

    const std::string pdf = home.file("labels.pdf");
    const auto previous = SetReportSetupAnswer([&](bool, TSetupChoice& c) {
        c.Destination = rdFile;
        c.FileName = pdf;
        return true;
    });
    messages.answer(mrYes);  // Update QSL Date for printed labels
    test::WithModal<TPrintLabelsDialog>([&] { qso->Action(cmPrintQslLabels)->trigger(); },
                                        [](TPrintLabelsDialog& d) { d.BtnPrintClick(); });
    SetReportSetupAnswer(previous);
    ASSERT_TRUE(SaidSomething("Update QSL Date for printed labels")) << ::testing::PrintToString(messages.texts());
    ASSERT_NE(CurrentLog()->At(0)->QslSentDate, 0);

    messages.answer(mrNo);  // every QSO, not only those of the search
    const auto out = Export(*form, "sent.adi");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Values(out[0], "QSL_SENT"), std::vector<std::string>{"Y"});
    EXPECT_EQ(Values(out[0], "QSLSDATE").size(), 1u);
    for (std::size_t i = 0; i < out[0].size(); ++i)
        for (std::size_t j = i + 1; j < out[0].size(); ++j)
            EXPECT_NE(out[0][i].first, out[0][j].first) << "twice in one record";
}

// A QSO imported with a county name longer than the record holds ("AK,Southeast Fairbanks", 22
// characters), confirmed with F2 in the QSO window, saved and exported: its CNTY goes out as the
// file gave it.
TEST_F(KeptFieldsApp, ALongCountyNameStaysThroughF2)
{
    Config.SetConfirmLabelAction(1);
    auto form = StartOnEmptyLog();
    Import(*form, "<eoh>\n<CALL:5>KL7AA<QSO_DATE:8>20240105<TIME_ON:6>090000<BAND:3>20m<MODE:2>CW<RST_SENT:3>599"
                  "<RST_RCVD:3>599<STATE:2>AK<CNTY:22>AK,Southeast Fairbanks<QSL_SENT:1>N<eor>\n");
    ASSERT_EQ(CurrentLog()->Count(), 1);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    SearchCall(*qso, "KL7AA");
    messages.answer(mrYes);
    messages.answer(mrYes);
    Key(*qso, Qt::Key_F2);
    ASSERT_TRUE(CurrentLog()->At(0)->HasFlag(qfLabelToPrint)) << ::testing::PrintToString(messages.texts());

    const auto saved = SavedLog(*form);
    ASSERT_EQ(saved->Count(), 1);
    messages.answer(mrNo);  // every QSO, not only those of the search
    const auto out = Export(*form, "county.adi");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Values(out[0], "CNTY"), std::vector<std::string>{"AK,Southeast Fairbanks"});
}

// A UTF-8 file imported with the filter window and exported: a county with a letter beyond ASCII
// as the file wrote it (no 8-bit byte behind the mark of UTF-8), no FREQ for a comment that
// only reads as a frequency line. That export imported into a new log (File > New) and exported
// again gives the same file byte for byte, a zone of 8-bit text longer in UTF-8 than in the file
// among its values (the import noting zones other than the lookup's).
TEST_F(KeptFieldsApp, AnExportReadBackThroughTheWindowsGivesItselfAgain)
{
    Config.SetImportZoneDiffs(true);
    const std::string adif = "<eoh>\r\n<call:5>K5ABC<qso_date:8>20240102<time_on:6>120000<band:3>20m<mode:2>CW<state:2>NM"
                             "<cnty:12>NM,DO\xC3\x91" "A ANA<eor>\r\n<call:4>W1AW<qso_date:8>20240102<time_on:6>130000<band:3>20m"
                             "<mode:2>CW<comment:11>Freq=14.303<cqz:132>1" + std::string(130, '\xFF') + "5<eor>\r\n";
    auto form = StartOnEmptyLog();
    Import(*form, adif);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    const auto out = Export(*form, "first.adi");
    const std::string first = test::ReadAll(home.file("first.adi"));
    EXPECT_NE(first.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const TAdifRecord* k5 = WithCall(out, "K5ABC");
    const TAdifRecord* w1 = WithCall(out, "W1AW");
    ASSERT_TRUE(k5 && w1);
    EXPECT_EQ(Value(*k5, "CNTY"), "NM,DO\xC3\x91" "A ANA");
    EXPECT_EQ(Value(*w1, "COMMENT"), "Freq=14.303");
    EXPECT_TRUE(Values(*w1, "FREQ").empty()) << Value(*w1, "FREQ");

    form->Save1->trigger();
    openAnswers.push_back(home.file("SAVE/AGAIN.KVL"));
    form->New1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 0);
    Import(*form, first);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    Export(*form, "second.adi");
    EXPECT_EQ(test::ReadAll(home.file("second.adi")), first);
}

// A fixed-field file whose notes begin "Error:" (the other program's words), imported and
// exported through the filter window: the file written has each note whole, and only the error
// line of the import (a band no table knows) stays out of it. Saved and loaded, the log's ADIF
// export writes that line as its own field and the call's note as the QSO's notes.
TEST_F(KeptFieldsApp, AFixedFieldNoteBegunWithErrorGoesBackOutWhole)
{
    TFilterRecord fixed;
    fixed.Id = "COLUMNS";
    fixed.Ext = "TXT";
    fixed.Usage = fuImpExp;
    fixed.DateChar = '/';
    auto at = [&](int field, int pos, int fmt, int len) {
        fixed.Field(field) = {static_cast<std::uint8_t>(pos), static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(len)};
    };
    at(fiCallsign, 1, 1, 12);
    at(fiDate, 14, 1, 8);  // YYYYMMDD
    at(fiTime, 26, tfHHMMSS, 6);
    at(fiBand, 33, bfKey3, 3);
    at(fiMode, 42, mfName, 4);
    at(fiNote1, 50, nfWithQso, 30);
    at(fiNote2, 81, nfWithCall, 20);
    test::WriteAll(home.file("SAVE/KORVAL.IEP"),
                   test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP") + fixed.ToBytes());
    auto line = [](const char* call, const char* time, const char* band, const char* note, const char* callNote) {
        std::string l(100, ' ');
        auto put = [&l](int pos, std::string_view text) { l.replace(static_cast<std::size_t>(pos - 1), text.size(), text); };
        put(1, call);
        put(14, "20240105");
        put(26, time);
        put(33, band);
        put(42, "CW");
        put(50, note);
        put(81, callNote);
        return l + "\r\n";
    };
    const std::string file = home.file("in.txt");
    test::WriteAll(file, line("K1AB", "120000", "20", "Error: see log", "") +
                             line("JA1AA", "130000", "2x", "Error: see log", "nice op"));
    auto form = StartOnEmptyLog();
    FilterCommand(*form, file, &TPickIEFilter::Import1, "COLUMNS");
    ASSERT_EQ(CurrentLog()->Count(), 2);

    FilterCommand(*form, home.file("out.txt"), &TPickIEFilter::Export1, "COLUMNS");
    const std::string written = test::ReadAll(home.file("out.txt"));
    EXPECT_EQ(written.find("Band="), std::string::npos) << written;
    for (const char* call : {"K1AB ", "JA1AA "}) {
        const std::size_t at = written.find(call);
        ASSERT_NE(at, std::string::npos) << written;
        EXPECT_EQ(written.substr(at + 49, 16), "Error: see log\r\n") << written;
    }

    form->Save1->trigger();
    openAnswers.push_back(CurrentLog()->FileName);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    FilterCommand(*form, home.file("again.txt"), &TPickIEFilter::Export1, "COLUMNS");
    EXPECT_EQ(test::ReadAll(home.file("again.txt")), written);
    const auto out = Export(*form, "out.adi");
    const TAdifRecord* ja = WithCall(out, "JA1AA");
    const TAdifRecord* k1 = WithCall(out, "K1AB");
    ASSERT_TRUE(ja && k1);
    EXPECT_EQ(Value(*ja, "APP_KORVAL_ERRORS"), "Band=2x ");
    EXPECT_EQ(Value(*ja, "COMMENT"), "Error: see log");
    EXPECT_EQ(Value(*ja, "NOTES"), "nice op");
    EXPECT_TRUE(Values(*k1, "APP_KORVAL_ERRORS").empty());
    EXPECT_EQ(Value(*k1, "COMMENT"), "Error: see log");
}

namespace {

// Four QSOs of an ADIF file, then two more: an FT8 QSO with NAME, LOTW_QSL_RCVD and
// STATION_CALLSIGN, a CW QSO with NAME and QTH.
const std::string kFirstFour =
    "<eoh>\n"
    "<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:6>100000<BAND:3>20m<MODE:3>SSB<RST_SENT:2>59<RST_RCVD:2>59"
    "<NAME:5>Hiram<eor>\n"
    "<CALL:6>DL1ABC<QSO_DATE:8>20240101<TIME_ON:6>110000<BAND:3>40m<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599"
    "<QTH:6>Berlin<eor>\n"
    "<CALL:5>JA1AA<QSO_DATE:8>20240102<TIME_ON:6>120000<BAND:3>15m<MODE:3>FT8<RST_SENT:3>-05<RST_RCVD:3>-07"
    "<STATION_CALLSIGN:6>DL1TRL<eor>\n"
    "<CALL:5>VK2XX<QSO_DATE:8>20240102<TIME_ON:6>130000<BAND:3>20m<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>579"
    "<TX_PWR:3>100<eor>\n";
const std::string kTwoMore =
    "<eoh>\n"
    "<CALL:5>K1XYZ<QSO_DATE:8>20240103<TIME_ON:6>120000<BAND:3>20m<MODE:3>FT8<RST_SENT:3>-10<RST_RCVD:3>-12"
    "<NAME:3>Bob<LOTW_QSL_RCVD:1>Y<STATION_CALLSIGN:6>DL1TRL<eor>\n"
    "<CALL:5>G4ABC<QSO_DATE:8>20240103<TIME_ON:6>130000<BAND:3>40m<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599"
    "<NAME:4>John<QTH:6>London<eor>\n";

} // namespace

// Four QSOs imported and saved, the KVF copied aside, two more imported and saved; that KVF put
// back and Korval started: it says that the companion is older and what its QSOs lose with it.
// Answered Yes, the log is read-only, File > Save writes neither file, and with its own KVF back
// File > Open gives every field again. Answered No, the log saved keeps what the companion held,
// of the QSOs it was written for, and nothing else.
TEST_F(KeptFieldsApp, ACompanionOfAnEarlierSaveIsSaidAtStartAndTakenForNoOtherQso)
{
    const std::string log = home.file("SAVE/KORVAL.KVL"), kvf = home.file("SAVE/KORVAL.KVF");
    std::string olderKvf, savedLog, savedKvf;
    {
        auto form = StartOnEmptyLog();
        Import(*form, kFirstFour);
        form->Save1->trigger();
        olderKvf = test::ReadAll(kvf);
        Import(*form, kTwoMore);
        ASSERT_EQ(CurrentLog()->Count(), 6);
        form->Save1->trigger();
        savedLog = test::ReadAll(log);
        savedKvf = test::ReadAll(kvf);
        ASSERT_TRUE(form->close());
    }
    FreeCurrentLog();
    test::WriteAll(kvf, olderKvf);
    Config.SetLastLogFile(log);
    messages.answer(mrYes);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_TRUE(SaidSomething("The companion file " + kvf + " of the log " + log +
                                       " is older than the log: it was saved with an earlier save of the log.\rIt holds the "
                                       "kept ADIF fields of 4 QSOs of the log; 2 QSOs of the log keep fields it does not "
                                       "hold, which saving the log loses.\rOpen the log read-only?")) << ::testing::PrintToString(messages.texts());
    EXPECT_NE(form->windowTitle().indexOf("(read-only)"), -1) << form->windowTitle().toStdString();
    form->Save1->trigger();
    EXPECT_TRUE(SaidSomething("is read-only and was not saved"));
    EXPECT_EQ(test::ReadAll(log), savedLog);
    EXPECT_EQ(test::ReadAll(kvf), olderKvf);

    test::WriteAll(kvf, savedKvf);
    std::size_t before = messages.texts().size();
    openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(messages.texts().size(), before) << messages.texts().back();
    auto out = Export(*form, "all.adi");
    const TAdifRecord* k1 = WithCall(out, "K1XYZ");
    ASSERT_NE(k1, nullptr);
    EXPECT_EQ(Value(*k1, "MODE"), "FT8");
    EXPECT_EQ(Value(*k1, "LOTW_QSL_RCVD"), "Y");
    EXPECT_EQ(Value(*k1, "STATION_CALLSIGN"), "DL1TRL");

    // The older one again, opened to be changed and saved.
    test::WriteAll(kvf, olderKvf);
    messages.answer(mrNo);
    openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_TRUE(CurrentLog()->ReadOnlyFile.empty());
    const auto saved = SavedLog(*form);
    ASSERT_EQ(saved->Count(), 6);
    std::vector<std::string> keeping;
    for (const TQsoRecord* q : saved->Qsos())
        if (TQsoKeptFields::Has(*q))
            keeping.push_back(q->Call.str());
    EXPECT_EQ(keeping, (std::vector<std::string>{"W1AW", "DL1ABC", "JA1AA", "VK2XX"}));
    out = Export(*form, "after.adi");
    const TAdifRecord* ja = WithCall(out, "JA1AA");
    ASSERT_NE(ja, nullptr);
    EXPECT_EQ(Value(*ja, "STATION_CALLSIGN"), "DL1TRL");
    EXPECT_EQ(Value(*ja, "RST_SENT"), "-05");
}

// The KVF of another log (a laptop's, with the same QSO of the same date, time, call, band and
// mode, its record alike) put beside the home log, opened with File > Open: it is said to be of
// another log, the QSO takes none of the laptop's fields, and the laptop's entry is kept aside.
TEST_F(KeptFieldsApp, ACompanionOfAnotherLogGivesNoQsoItsFields)
{
    auto field = [](const char* tag, const char* value) {
        return "<" + std::string(tag) + ":" + std::to_string(std::strlen(value)) + ">" + value;
    };
    auto record = [&field](const char* name, const char* qth, const char* station) {
        return "<eoh>\n<CALL:5>K1XYZ<QSO_DATE:8>20240103<TIME_ON:6>120000<BAND:3>20m<MODE:2>CW<RST_SENT:3>599"
               "<RST_RCVD:3>599" + field("NAME", name) + field("QTH", qth) + field("STATION_CALLSIGN", station) + "<eor>\n";
    };
    const std::string log = home.file("SAVE/KORVAL.KVL");
    SaveImportedLog(log, record("Bob", "Boston", "DL1TRL"));
    fs::create_directories(home.file("LAPTOP"));
    SaveImportedLog(home.file("LAPTOP/KORVAL.KVL"), record("Al", "Paris", "F4XYZ"));
    fs::copy_file(home.file("LAPTOP/KORVAL.KVF"), home.file("SAVE/KORVAL.KVF"), fs::copy_options::overwrite_existing);

    auto form = Start();
    messages.answer(mrNo);
    openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_TRUE(SaidSomething("The companion file " + home.file("SAVE/KORVAL.KVF") + " beside the log " + log +
                                       " belongs to another log.\rIt holds the kept ADIF fields of none of the log's QSOs; "
                                       "one QSO of the log keeps fields it does not hold, which saving the log loses; one "
                                       "of its entries matches no QSO of the log.\rOpen the log read-only?")) << ::testing::PrintToString(messages.texts());
    const std::string aside = home.file("SAVE/KORVAL-unmatched.adi");
    EXPECT_TRUE(SaidSomething("they are kept in " + aside));
    const auto saved = SavedLog(*form);
    ASSERT_EQ(saved->Count(), 1);
    EXPECT_FALSE(TQsoKeptFields::Has(*saved->At(0)));
    const auto out = Export(*form, "home.adi");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(Value(out[0], "NAME"), "Al");
    EXPECT_NE(Value(out[0], "QTH"), "Paris");
    EXPECT_EQ(Value(out[0], "STATION_CALLSIGN"), "");
    const auto keptAside = ReadAdif(test::ReadAll(aside));
    ASSERT_EQ(keptAside.size(), 1u);
    EXPECT_EQ(Value(keptAside[0], "STATION_CALLSIGN"), "F4XYZ");
}

// Two QSOs of one call, date, time, band and mode whose records are alike, told apart only by
// their kept fields (STATION_CALLSIGN DL9XYZ and DL9XYZ/P, TX_PWR 100 and 5): saved, the companion
// kept, the first deleted through the QSO window and the log saved again. The older companion put
// back and the log opened with File > Open, No to read-only: the message counts the two entries of
// QSOs it cannot tell apart, the survivor takes neither twin's fields, and both entries are kept
// aside.
TEST_F(KeptFieldsApp, AnOlderCompanionGivesTwinsThatItCannotTellApartNothing)
{
    const std::string twin = "<CALL:5>K1XYZ<QSO_DATE:8>20240103<TIME_ON:6>120000<BAND:3>20m<MODE:2>CW<RST_SENT:3>599"
                             "<RST_RCVD:3>599";
    const std::string log = home.file("SAVE/KORVAL.KVL"), kvf = home.file("SAVE/KORVAL.KVF");
    auto form = StartOnEmptyLog();
    Import(*form, "<eoh>\n" + twin + "<STATION_CALLSIGN:6>DL9XYZ<TX_PWR:3>100<eor>\n" + twin +
                      "<STATION_CALLSIGN:8>DL9XYZ/P<TX_PWR:1>5<eor>\n");
    ASSERT_EQ(CurrentLog()->Count(), 2);
    form->Save1->trigger();
    const std::string olderKvf = test::ReadAll(kvf);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    SearchCall(*qso, "K1XYZ");
    messages.answer(mrYes);
    qso->Action(TQSOForm::cmDelete)->trigger();
    Settle();
    ASSERT_EQ(CurrentLog()->Count(), 1);
    {
        const auto saved = SavedLog(*form);
        ASSERT_EQ(saved->Count(), 1);
        std::string_view station;
        ASSERT_TRUE(saved->Fields.Find(*saved->At(0), "STATION_CALLSIGN", &station));
    }

    test::WriteAll(kvf, olderKvf);
    messages.answer(mrNo);
    openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_TRUE(SaidSomething("It holds the kept ADIF fields of none of the log's QSOs; one QSO of the log keeps fields it "
                              "does not hold, which saving the log loses; 2 of its entries are of QSOs alike in call, date, "
                              "time, band, mode and record, which it cannot tell apart: none of them takes fields from it."))
        << ::testing::PrintToString(messages.texts());
    const auto out = Export(*form, "opened.adi");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Value(out[0], "STATION_CALLSIGN"), "");
    EXPECT_EQ(Value(out[0], "TX_PWR"), "");
    const auto aside = ReadAdif(test::ReadAll(home.file("SAVE/KORVAL-unmatched.adi")));
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ((std::set<std::string>{Value(aside[0], "STATION_CALLSIGN"), Value(aside[1], "STATION_CALLSIGN")}),
              (std::set<std::string>{"DL9XYZ", "DL9XYZ/P"}));
}

// A log beside the KVF of its earlier save, merged with File > Import/Export > Merge Korval Log:
// the merge asks first and No merges nothing; Yes merges its QSOs, each with only the fields the
// companion holds for it, as the log saved and loaded again shows.
TEST_F(KeptFieldsApp, AMergeOfALogBesideAnOlderCompanionAsksFirst)
{
    const std::string other = home.file("OTHER.KVL"), otherKvf = home.file("OTHER.KVF");
    SaveImportedLog(other, kFirstFour);
    const std::string olderKvf = test::ReadAll(otherKvf);
    {
        TQsoData later;
        ASSERT_TRUE(LoadLogFileInto(later, other, true, 3));
        TFilterRecord f;
        f.Id = "ADIF";
        f.Ext = "ADI";
        ImportData(later, kTwoMore, "in.adi", f, true, TImportSettings::FromConfig());
        ASSERT_TRUE(WriteLogFile(later, true));
    }
    test::WriteAll(otherKvf, olderKvf);

    auto form = StartOnEmptyLog();
    messages.answer(mrNo);
    FilterCommand(*form, other, &TPickIEFilter::MergeKorvallog1);
    EXPECT_EQ(CurrentLog()->Count(), 0);
    EXPECT_TRUE(SaidSomething("The companion file " + otherKvf + " of the log " + other +
                                       " is older than the log: it was saved with an earlier save of the log.\rIt holds the "
                                       "kept ADIF fields of 4 QSOs of the log; 2 QSOs of the log keep fields it does not "
                                       "hold.\rMerge its QSOs with only the fields it holds for them?")) << ::testing::PrintToString(messages.texts());
    messages.answer(mrYes);
    FilterCommand(*form, other, &TPickIEFilter::MergeKorvallog1);
    ASSERT_EQ(CurrentLog()->Count(), 6);
    const auto saved = SavedLog(*form);
    std::vector<std::string> keeping;
    for (const TQsoRecord* q : saved->Qsos())
        if (TQsoKeptFields::Has(*q))
            keeping.push_back(q->Call.str());
    EXPECT_EQ(keeping, (std::vector<std::string>{"W1AW", "DL1ABC", "JA1AA", "VK2XX"}));
    EXPECT_EQ(test::ReadAll(otherKvf), olderKvf) << "a merge leaves the merged log's files as they are";
}

// K1XYZ imported with NAME and NOTES, then found with F8 and " QSL direct only" typed after its
// callsign note, saved with Ctrl+U: each of its QSOs goes out with the words typed as its notes
// (after the notes its file gave it) and the file's name once, as NAME; so after File > Save and
// File > Open. That export imported into a new log gives the call's note the words again, and
// its export the same notes.
TEST_F(KeptFieldsApp, WordsTypedIntoTheCallNotesOfAnImportedCallGoOut)
{
    auto form = StartOnEmptyLog();
    Import(*form, "<eoh>\n<CALL:5>K1XYZ<QSO_DATE:8>20240106<TIME_ON:6>090000<BAND:3>15m<MODE:2>CW<RST_SENT:3>599"
                  "<RST_RCVD:3>599<NAME:3>Bob<NOTES:8>OMISS #1<eor>\n"
                  "<CALL:5>K1XYZ<QSO_DATE:8>20240107<TIME_ON:6>090000<BAND:3>20m<MODE:2>CW<RST_SENT:3>599"
                  "<RST_RCVD:3>599<NAME:3>Bob<eor>\n");
    ASSERT_EQ(CurrentLog()->Count(), 2);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    SearchCall(*qso, "K1XYZ");
    Type(*qso, fCallNotes, " QSL direct only");
    Key(*qso, Qt::Key_U, Qt::ControlModifier);
    ASSERT_EQ(CurrentLog()->GetCallNote("K1XYZ"), "Bob|OMISS #1 QSL direct only")
        << ::testing::PrintToString(messages.texts());

    auto expectNotes = [](const std::vector<TAdifRecord>& out) {
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(Values(out[0], "NOTES"), std::vector<std::string>{"OMISS #1\r\nQSL direct only"});
        EXPECT_EQ(Values(out[1], "NOTES"), std::vector<std::string>{"QSL direct only"});
        for (const TAdifRecord& r : out)
            EXPECT_EQ(Values(r, "NAME"), std::vector<std::string>{"Bob"});
    };
    messages.answer(mrNo);  // every QSO, not only those of the search
    expectNotes(Export(*form, "typed.adi"));
    const std::string first = test::ReadAll(home.file("typed.adi"));

    form->Save1->trigger();
    openAnswers.push_back(CurrentLog()->FileName);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->GetCallNote("K1XYZ"), "Bob|OMISS #1 QSL direct only");
    Export(*form, "again.adi");
    EXPECT_EQ(test::ReadAll(home.file("again.adi")), first);

    openAnswers.push_back(home.file("SAVE/OTHER.KVL"));
    form->New1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 0);
    Import(*form, first);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    const std::string note = CurrentLog()->GetCallNote("K1XYZ");
    for (const char* text : {"QSL direct only", "Bob", "OMISS #1"}) {
        EXPECT_NE(note.find(text), std::string::npos) << note;
        EXPECT_EQ(note.find(text), note.rfind(text)) << text << " twice: " << note;
    }
    expectNotes(Export(*form, "third.adi"));
}

// QSO > Multiple QSOs operations > Set Mode over the QSOs of a search (F8 and the call), as the
// same change saved with Ctrl+U does: a QSO whose file gave MODE XYZMODE set to FM goes out as FM,
// an FT8 QSO with the reports -10 and -12 set to CW goes out as CW with the reports the record
// holds (599, an RST as ADIF has it for CW), not FT8's. So in the log saved and loaded again, and
// that export read by the program's own import gives the QSOs in those modes and reports without
// an error item of its own.
TEST_F(KeptFieldsApp, SetModeOverASearchGivesTheQsosTheirNewModeAndTheRecordsReports)
{
    Config.SetDefaultMode(mdSSB);  // a mode no table knows is filed as the operator's default
    auto form = StartOnEmptyLog();
    Import(*form, "<eoh>\n<CALL:5>K1XYZ<QSO_DATE:8>20240106<TIME_ON:6>090000<BAND:3>20m<MODE:7>XYZMODE<eor>\n"
                  "<CALL:5>JA1AA<QSO_DATE:8>20240107<TIME_ON:6>100000<BAND:3>20m<MODE:3>FT8<RST_SENT:3>-10"
                  "<RST_RCVD:3>-12<eor>\n");
    ASSERT_EQ(CurrentLog()->Count(), 2);
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    SearchCall(*qso, "K1XYZ");
    SetModeOverTheSearch(*qso, "FM");
    SearchCall(*qso, "JA1AA");
    SetModeOverTheSearch(*qso, "CW");
    ASSERT_TRUE(SaidSomething("Changed One QSO")) << ::testing::PrintToString(messages.texts());

    auto expectModes = [](const std::vector<TAdifRecord>& out) {
        const TAdifRecord* k1 = WithCall(out, "K1XYZ");
        const TAdifRecord* ja = WithCall(out, "JA1AA");
        ASSERT_TRUE(k1 && ja);
        EXPECT_EQ(Values(*k1, "MODE"), std::vector<std::string>{"FM"});
        EXPECT_TRUE(Values(*k1, "SUBMODE").empty());
        EXPECT_EQ(Values(*ja, "MODE"), std::vector<std::string>{"CW"});
        EXPECT_TRUE(Values(*ja, "SUBMODE").empty());
        EXPECT_EQ(Values(*ja, "RST_SENT"), std::vector<std::string>{"599"});
        EXPECT_EQ(Values(*ja, "RST_RCVD"), std::vector<std::string>{"599"});
    };
    messages.answer(mrNo);  // every QSO, not only those of the search
    const auto out = Export(*form, "modes.adi");
    expectModes(out);

    const auto saved = SavedLog(*form);
    ASSERT_EQ(saved->Count(), 2);
    for (const TQsoRecord* q : saved->Qsos()) {
        EXPECT_EQ(q->Mode, q->Call.view() == "K1XYZ" ? mdFM : mdCW) << q->Call.str();
        for (const char* tag : {"MODE", "SUBMODE", "RST_SENT", "RST_RCVD"})
            EXPECT_FALSE(saved->Fields.Find(*q, tag) && q->Call.view() == "JA1AA") << tag;
    }
    openAnswers.push_back(CurrentLog()->FileName);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    Export(*form, "loaded.adi");
    EXPECT_EQ(test::ReadAll(home.file("loaded.adi")), test::ReadAll(home.file("modes.adi")));

    openAnswers.push_back(home.file("SAVE/OTHER.KVL"));
    form->New1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    Import(*form, test::ReadAll(home.file("modes.adi")));
    ASSERT_EQ(CurrentLog()->Count(), 2);
    for (const TQsoRecord* q : CurrentLog()->Qsos()) {
        SCOPED_TRACE(q->Call.str());
        const bool k1 = q->Call.view() == "K1XYZ";
        EXPECT_EQ(q->Mode, k1 ? mdFM : mdCW);
        if (!k1) {
            EXPECT_EQ(q->RstSent, 599);
            EXPECT_EQ(q->RstRcvd, 599);
        }
        // The one error item is the first import's, which its export carried.
        EXPECT_EQ(std::string(NoteText(q->Note)), k1 ? "Error:Mode=XYZMODE" : "");
    }
    expectModes(Export(*form, "again.adi"));
}
