// The QSO window driven by long random sequences of what an operator does (typing into its
// fields, Tab, Enter, Escape, the function keys with their macros, searches and their Enter, an
// export with Yes and with No, browsing, Update, Confirm, a spot clicked or double-clicked in the
// spot window (a spot arriving between the two clicks), a spot right-clicked for Grab or Delete
// while a spot arrives, the world map and the summaries opened, a second of the clock; ADIF
// imports and log merges through the filter window with each answer to the duplicate question,
// selections that some QSOs pass and one that none passes, a double-click in the QSL-routing
// window, Delete QSO, Delete QSOs, Set Mode over the selection, another sort order, a click and a
// right-click Confirm / Label in the log list and the same-call window, a label run (to the
// preview and to a file, each alternate route for QSOs to a country without a bureau, each answer
// to its question), Edit Group Names (during an entry with a group typed, too)), its questions
// answered at random in the program's own message boxes and pick lists. After every action:
//   (a) what the engine holds, which every reader outside the window reads, is what the
//       controls show;
//   (b) no QSO of the log changed unless the action was one that saves (posting, Update QSO, a
//       save confirmed in a question, Confirm/Label, a macro with "%l", an import, a merge, a
//       delete, a change over the selection);
//   (c) what a macro sent names the call the call field showed when its key was pressed, and
//       "%l" logged that call;
//   (d) the QSO that Update, Delete QSO and Confirm/Label act on is the QSO the fields show
//       (where the operator has not typed over them), a QSO of the log; in an entry or a search
//       they act on none. Each list's Confirm / Label acts on the QSO of the row the operator
//       pointed at: a row clicked is the list's current QSO, a right-click's Confirm / Label
//       confirms the QSO of its row, and the list's current row is a QSO of the log;
//   (e) every window open around the QSO window counts and marks what it shows when opened
//       afresh: the QSL-routing counts, the worked-status marks, the rows of the log list and of
//       the same-call window;
//   (f) a command of the spot window acts on the spot pointed at (the right-click, the first
//       click of a double-click), whatever spot arrived meanwhile; a group typed into an entry
//       names, after Edit Group Names, the name it named (none when that name went).
//
// ctest runs a few sequences from a fixed seed. Longer runs (scripts/fuzz.sh qso_window_model)
// set KORVAL_QSO_MODEL_SEED (the first sequence's seed; each next one adds 1),
// KORVAL_QSO_MODEL_SEQUENCES and KORVAL_QSO_MODEL_STEPS. A failure names the sequence's seed and
// its actions; that seed with one sequence replays it, and KORVAL_QSO_MODEL_TRACE=1 prints each
// step as it starts (for a run that hangs).
#include "base/string_utils.h"
#include "exchange/export_driver.h"
#include "exchange/windows/ask_group_nr.h"
#include "exchange/windows/change_qsl.h"
#include "exchange/windows/elements_dialog.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "exchange/windows/label_windows.h"
#include "exchange/windows/report_setup.h"
#include "exchange/windows/set_dialog.h"
#include "exchange/windows/x_summary.h"
#include "base/record_bytes.h"
#include "reporting/windows/qt_printer_system.h"
#include "entry/windows/ovc_picture_field.h"
#include "entry/windows/ovc_simple_field.h"
#include "grids/windows/ovc_list_box.h"
#include "logbook/configured_formats.h"
#include "exchange/filter_record.h"
#include "logbook/qso_macro_context.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/same_call.h"
#include "logbook/windows/picklist.h"
#include "station/morse_sender.h"
#include "station/windows/morse_kb.h"
#include "tests/app/qso_window_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

using namespace korval;
using test::QsoWindowKeys;
namespace fs = std::filesystem;

namespace {

long EnvNumber(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The log as a sorted list of one line per QSO, every stored field and the note in it.
std::vector<std::string> Snapshot(const TQsoData& log)
{
    std::vector<std::string> lines;
    for (const TQsoRecord* q : log.Qsos()) {
        std::ostringstream o;
        o << q->Call.str() << '|' << q->Date << '|' << q->Time << '|' << int(q->Band) << '|' << int(q->Mode) << '|'
          << q->RstSent << '|' << q->RstRcvd << '|' << int(q->Flags) << '|' << q->AwardFlags << '|' << q->Country
          << '|' << int(q->Zone) << '|' << int(q->State) << '|' << q->County << '|' << q->Iota.str() << '|'
          << q->Grid.str() << '|' << int(q->QslRoute) << '|' << q->QslSentDate << '|' << int(q->SatMode) << '|'
          << int(q->Group) << '|' << q->Exchange.str() << '|' << q->CustAwdId.str() << '|' << q->CustAwdVal.str()
          << '|' << q->SeqPrtNr << '|' << NoteText(q->Note);
        lines.push_back(o.str());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The program's message boxes, answered at random among the buttons each offers; a Yes to a
// question that saves is noted.
class RandomAnswers {
public:
    explicit RandomAnswers(std::mt19937& rng) : rng_(rng)
    {
        previous_ = SetMessageHandler([this](const TMessageRequest& req) {
            std::vector<int> offered;
            for (auto [bit, answer] : {std::pair{mbYes, mrYes}, {mbNo, mrNo}, {mbCancel, mrCancel}, {mbOK, mrOk}})
                if (req.buttons & bit)
                    offered.push_back(answer);
            const int want = offered.empty() ? mrOk : offered[rng_() % offered.size()];
            if (want == mrYes && req.text.find("Save") != std::string::npos)
                savedByAnswer = true;
            asked.push_back(req.text);
            return test::AnswerMessageBox(req, want);
        });
    }
    ~RandomAnswers() { SetMessageHandler(previous_); }
    bool savedByAnswer = false;
    std::vector<std::string> asked;

private:
    std::mt19937& rng_;
    TMessageHandler previous_;
};

struct QsoWindowModel : QsoWindowKeys {
    std::mt19937 rng;
    std::vector<std::string> done;  // the actions of the sequence so far
    test::ScopedExchangeFiles files;

    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    template <class T>
    const T& PickOf(const std::vector<T>& v)
    {
        return v[static_cast<std::size_t>(Pick(static_cast<int>(v.size())))];
    }
    static void Quick()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(Focused(), static_cast<Qt::Key>(key), mods);
        Quick();
    }
    // What goes into a field: values it takes, values it refuses, half-typed dates and times.
    std::string TextFor(int field)
    {
        switch (field) {
        case fCall: return PickOf<std::string>({"DL1ABC", "W1AW", "G3XYZ", "ja1xyz", "VP8LP", "K2", "D/", ""});
        case fPrefix: return PickOf<std::string>({"G", "DL", "K", "57", "XX", ""});
        case fDate: return PickOf<std::string>({"05/01/2020", "13/45/2020", "0501", "12/31/2019", ""});
        case fTime: return PickOf<std::string>({"1234", "2359", "99", "0000", ""});
        case fRsts:
        case fRstr: return PickOf<std::string>({"59", "599", "57", "5", "", "59A"});
        case fZone: return PickOf<std::string>({"14", "5", "41", ""});
        case fState: return PickOf<std::string>({"NY", "CA", "ZZ", ""});
        case fGrid: return PickOf<std::string>({"JN18", "FN31pr", "ZZ99", ""});
        case fIota: return PickOf<std::string>({"EU005", "XX999", ""});
        case fQslDate: return PickOf<std::string>({"06/01/2020", "02/30/2020", ""});
        default: return PickOf<std::string>({"QRP", "nice op", "", "x"});
        }
    }

    // ---- the invariants ----

    // (a) The controls show what the engine holds.
    void CheckControlsShowTheEngine(const std::string& where)
    {
        const TQsoFields& F = qso->Entry().Fields;
        for (int f = 0; f < kQsoFieldCount; ++f) {
            const std::string name = std::string(TQSOForm::FieldCaption(f)) + " after " + where;
            if (TWheelx* w = qso->Wheel(f)) {
                if (f == fAwdSel) {
                    EXPECT_EQ(w->GetText(), F.Text[fAwdSel]) << name;
                    continue;
                }
                // A box shows its value as its text (its open list may point elsewhere meanwhile):
                // the item of the engine's selection, the blank one being 0.
                const int sel = F.Sel[static_cast<std::size_t>(f)];
                EXPECT_EQ(w->AllowDefault(), F.BlankItems || sel == 0) << name;
                const int item = sel - (w->AllowDefault() ? 0 : 1);
                const std::string expected =
                    item >= 0 && item < w->GetItems().Count() ? TrimSpaces(w->GetItems()[item]) : std::string();
                EXPECT_EQ(TrimSpaces(w->GetText()), expected) << name << ": the engine's item " << sel;
                continue;
            }
            TOvcBaseEntryField* e = qso->Field(f);
            switch (QsoFieldKind(f)) {
            case TQsoFieldKind::Date:
            case TQsoFieldKind::Time: {
                std::int32_t shown = -1;
                const uint16_t code = e->GetValue(&shown);
                if (F.Unreadable(f)) {
                    EXPECT_NE(code, 0) << name << ": the engine has the field's text as unreadable";
                    break;
                }
                EXPECT_EQ(code, 0) << name << ": " << e->GetEditString();
                std::int32_t held = F.DateTimeOf(f);
                // A time shown without seconds is the engine's time to the minute.
                if (f == fTime && held >= 0 && TimeFormatString() == "hh:mm")
                    held -= held % 60;
                EXPECT_EQ(shown, held) << name << ": " << e->GetEditString();
                break;
            }
            default:
                EXPECT_EQ(e->GetEditString(), F.Text[static_cast<std::size_t>(f)]) << name;
                break;
            }
        }
        EXPECT_EQ(qso->CountryDisplay()->GetEditString(), F.CountryText) << where;
        EXPECT_EQ(qso->HeadingDisplay()->GetEditString(), F.DirDist) << where;
        // The macros read the engine: they read the field.
        TQsoMacroContext macros(&qso->Entry());
        EXPECT_EQ(macros.CallField(), qso->Field(fCall)->GetEditString()) << where;
        EXPECT_EQ(macros.RstSentField(), qso->Field(fRsts)->GetEditString()) << where;
    }

    // (d) The commands on the QSO shown act on the QSO the fields show.
    void CheckCommandsReachTheQsoShown(const std::string& where)
    {
        TQsoEntry& e = qso->Entry();
        const int mode = e.EntryMode();
        const TQsoRecord* q = e.ShownQso();
        if (mode != emIdle && mode != emBrowse) {
            EXPECT_EQ(q, nullptr) << where << ": a command would reach a QSO while the window shows an entry";
            return;
        }
        ASSERT_NE(q, nullptr) << where << ": the window shows a QSO that no command reaches";
        const auto& qsos = CurrentLog()->Qsos();
        ASSERT_NE(std::find(qsos.begin(), qsos.end(), q), qsos.end()) << where << ": not a QSO of the log";
        EXPECT_EQ(e.ViewAt(e.CurrentIndex()), q) << where << ": the view's place is not the QSO's";
        // Where the operator has not typed, the fields are the QSO's.
        const TQsoFields& F = e.Fields;
        const std::string call = q->Call.str();
        auto untyped = [&F](int f) { return !F.EverModified[static_cast<std::size_t>(f)]; };
        EXPECT_TRUE(!untyped(fCall) || UpperAscii(TrimSpaces(F.Text[fCall])) == call) << where << ": " << F.Text[fCall];
        // A time stepped over midnight steps the date with it.
        EXPECT_TRUE(!untyped(fDate) || !untyped(fTime) || F.Unreadable(fDate) || FieldDayNumber(F.Date) == q->Date)
            << where << ": " << call;
        EXPECT_TRUE(!untyped(fTime) || F.Modified[fTime] || e.StoredTime() == q->Time) << where << ": " << call;
        EXPECT_TRUE(!untyped(fBand) || F.Sel[fBand] == q->Band) << where << ": " << call;
        EXPECT_TRUE(!untyped(fMode) || F.Sel[fMode] == q->Mode) << where << ": " << call;
        EXPECT_TRUE(!untyped(fNote) || TrimSpaces(F.Text[fNote]) == NoteText(q->Note)) << where << ": " << call;
    }

    // ---- the windows around the QSO window ----

    // Runs work on the modal window of type T that open may bring up: an entry or an edit the
    // operator does not let go (a question answered Cancel) keeps it from coming.
    template <class T>
    static void IfModal(const std::function<void()>& open, const std::function<void(T&)>& work)
    {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done)
                return;
            if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
                done = true;
                work(*w);
                if (w->isVisible())
                    w->reject();
            }
        });
        poll.start(5);
        open();
        poll.stop();
    }

    // File > Import/Export, the ADIF row: the work runs in the window, which is closed after it.
    void InFilterWindow(const std::function<void(TPickIEFilter&)>& work)
    {
        test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            work(w);
            w.close();
        });
    }
    // A command that asks about duplicates when the log holds QSOs, answered with the item of
    // the policy (1 stop, 2 replace, 3 ignore) and OK.
    void AnswerDuplicates(QAction* command, int item)
    {
        if (CurrentLog()->Count() == 0) {
            command->trigger();
            return;
        }
        IfModal<TAskDupesImport>([&] { command->trigger(); }, [item](TAskDupesImport& q) {
            QTest::mouseClick(q.RG, Qt::LeftButton);
            QTest::keyClick(q.RG, Qt::Key_Home);
            for (int i = 1; i < item; ++i)
                QTest::keyClick(q.RG, Qt::Key_Down);
            if (q.RG->Dropped())
                QTest::keyClick(q.RG, Qt::Key_Return);
            QTest::mouseClick(q.Button1, Qt::LeftButton);
        });
    }
    // What the imports and merges bring: a QSO the log has, one older and one newer than all.
    void WriteExchangeFiles()
    {
        auto tag = [](const std::string& name, const std::string& value) {
            return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
        };
        auto record = [&tag](const char* call, const char* date, const char* time, const char* band, const char* mode) {
            return tag("CALL", call) + tag("QSO_DATE", date) + tag("TIME_ON", time) + tag("BAND", band) +
                   tag("MODE", mode) + "<EOR>\n";
        };
        test::WriteAll(home.file("model-in.adi"), "<EOH>\n" + record("W2BBB", "20200501", "0100", "20m", "SSB") +
                                                      record("JA1XYZ", "20190101", "1200", "15m", "CW") +
                                                      record("VK2DX", "20210101", "0800", "20m", "CW"));
        TQsoData other(home.file("model-merge.kvl"));
        TQsoRecord dl = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 3, mdCW);
        dl.Time = 7200;
        TQsoRecord py = Qso("PY2AA", CountryNumberOfPrefix("PY"), 5, mdCW);
        py.Date = EncodeDayNumber(2018, 3, 3);
        other.InsertQso(new TQsoRecord(dl));
        other.InsertQso(new TQsoRecord(py));
        ASSERT_TRUE(WriteLogFile(other, true));
    }
    // A QSO as the checks name it.
    static std::string KeyOf(const TQsoRecord* q)
    {
        if (!q)
            return "(none)";
        return q->Call.str() + " " + std::to_string(q->Date) + " " + std::to_string(q->Time) + " " +
               std::to_string(q->Band) + " " + std::to_string(q->Mode);
    }
    // (d) for a list: its current row shows the QSO its commands act on, a QSO of the log.
    template <class TList>
    void CheckListRow(TList* list, TQsoRecord* current, const std::string& where)
    {
        if (!list || !list->isVisible() || list->DG->RowCount <= 1)
            return;
        EXPECT_EQ(list->QsoAt(list->DG->Row), current) << where << ": the list's row is not its QSO";
        const auto& qsos = CurrentLog()->Qsos();
        EXPECT_NE(std::find(qsos.begin(), qsos.end(), current), qsos.end()) << where << ": the list's QSO is not in the log";
    }
    static TLogbook* LogList()
    {
        TChildWindows* c = ChildWindowSlots();
        return c ? qobject_cast<TLogbook*>(c->Window(cwLogbook)) : nullptr;
    }
    static TSameCall* SameCallList()
    {
        TChildWindows* c = ChildWindowSlots();
        return c ? qobject_cast<TSameCall*>(c->Window(cwSameCall)) : nullptr;
    }
    static std::string Marks(const TWorkedSummary& summary)
    {
        std::string s;
        for (int row = 1; row < summary.RowCount(); ++row) {
            for (int col = 1; col <= static_cast<int>(summary.Bands().size()); ++col)
                s += summary.CellText(col, row);
            s += ';';
        }
        return s;
    }
    template <class TList>
    static std::vector<const TQsoRecord*> Rows(const TList& list, int count)
    {
        std::vector<const TQsoRecord*> rows;
        for (int row = 1; row <= count; ++row)
            rows.push_back(list.QsoAt(row));
        return rows;
    }

    // (e) Each window open around the QSO window shows what the same window made anew over the
    // log as it is now shows (made, not shown, and freed again).
    void CheckWindowsCountAsAfresh(const std::string& where)
    {
        TQsoData& log = *CurrentLog();
        if (TChangeQSL* routing = RoutingWindow()) {
            TQslRouting fresh(log);
            fresh.Count();
            for (int cls = 0; cls < TQslRouting::kClasses; ++cls)
                for (int route = 0; route < TQslRouting::kRoutes; ++route)
                    EXPECT_EQ(routing->Routing().Cell(cls, route), fresh.Cell(cls, route))
                        << where << ": the QSL routing's count of class " << cls << ", route " << route;
        }
        TChildWindows* children = ChildWindowSlots();
        for (int slot : {cwCountrySummary, cwZoneSummary}) {
            auto* open = children ? qobject_cast<TXSummary*>(children->Window(slot)) : nullptr;
            if (!open || !open->isVisible())
                continue;
            // A summary takes a country or zone once its field is left; while one is typed the
            // window still shows the one before.
            std::unique_ptr<TXSummary> fresh(new TXSummary(qso, slot));
            fresh->UpdateForQso();
            if (open->windowTitle() == fresh->windowTitle()) {
                EXPECT_EQ(Marks(open->Summary()), Marks(fresh->Summary())) << where << ": the marks of " << fresh->windowTitle().toStdString();
            }
        }
        if (TLogbook* list = LogList(); list && list->isVisible()) {
            std::unique_ptr<TLogbook> fresh(new TLogbook(qso));
            EXPECT_EQ(list->windowTitle(), fresh->windowTitle()) << where;
            EXPECT_EQ(Rows(*list, list->View().Count()), Rows(*fresh, fresh->View().Count())) << where << ": the log list's rows";
        }
        if (TSameCall* same = SameCallList(); same && same->isVisible()) {
            // The window takes a call once the call field is left; a call being typed is not
            // its yet.
            std::unique_ptr<TSameCall> fresh(new TSameCall(qso));
            fresh->Refresh();
            if (same->BaseCallShown() == fresh->BaseCallShown()) {
                EXPECT_EQ(Rows(*same, same->QsoCount()), Rows(*fresh, fresh->QsoCount())) << where << ": the same-call rows";
            }
        }
    }

    // A spot the cluster sends while the operator points at another: each older than the spots
    // listed, so that it goes on top of the time order and moves every row down.
    std::string ArrivingSpot()
    {
        static const char* const calls[] = {"FT4YM", "3Y0J", "VK0EK", "ZS8Z"};
        const int n = arrived_++;
        char line[128];
        std::snprintf(line, sizeof line, "DX de DL1ABC:    %5d.0  %-12s RTTY                           10%02dZ\r\n",
                      14080 + n % 7, calls[n % 4], n % 60);
        return line;
    }
    int arrived_ = 0;


    // ---- one sequence ----

    void RunSequence(unsigned seed, int steps)
    {
        rng.seed(seed);
        done.clear();
        Config.SetOwnCall("K1ABC");
        Config.SetCwImmediate(false);
        Config.SetCwKey(1, "Call|%@ DE %~ 599");
        Config.SetCwKey(2, "Log|TU %@ %l");
        Config.SetCwKey(3, "Twice|%@ %@");
        Config.SetLookupWhileTyping(Pick(2) == 0);
        Config.SetWarnUnsavedQso(Pick(2) == 0);
        Config.SetConfirmMarksQsl(Pick(2) == 0);
        Config.SetConfirmLabelAction(Pick(3));
        Config.SetConfirmNextAction(Pick(3));
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config.SetUserLevel(3);
        // The countries the QSOs are written with (the program of the sequence before freed them).
        if (!CountryDb.Countries) {
            ScopedMessageRecorder quiet;
            ASSERT_TRUE(LoadCountryFileFrom(home.file("SAVE/KORVAL.CTY"), false));
        }
        WriteExchangeFiles();
        TQsoRecord w2 = Qso("W2BBB", CountryNumberOfPrefix("K"), 5, mdSSB, "long path");
        w2.Flags |= qfLabelToPrint;  // a QSO queued for its card, counted in the QSL routing
        TQsoRecord dl = Qso("DL1ABC", CountryNumberOfPrefix("DL"), 3, mdCW);
        dl.Time = 7200;
        TQsoRecord g = Qso("G3XYZ", CountryNumberOfPrefix("G"), 5, mdCW, "QRP");
        g.Date = EncodeDayNumber(2020, 5, 2);
        // A card to the Falklands, which have no QSL bureau: a label run re-routes it.
        PutU8(CountryDb.Countries->Record(CountryNumberOfPrefix("VP8")), cty_off::Bureau, NoQslBureau);
        SaveCountryFile(true);
        TQsoRecord vp8 = Qso("VP8LP", CountryNumberOfPrefix("VP8"), 5, mdCW);
        vp8.Date = EncodeDayNumber(2020, 4, 20);
        vp8.Flags |= qfLabelToPrint;
        // Label runs print to a PDF file.
        SetReportPrinterSystem(std::make_unique<TQtPrinterSystem>());
        ReportDevice().SelectPrinter(std::string(kPdfPrinter) + " on " + kPdfPort, true);
        TPutoutW* spots =
            StartWithSpots({w2, dl, g, vp8}, "DX de W3LPL:     14025.0  VP8LP        CW up 2                        1140Z\r\n"
                                        "DX de K1TTT:     21004.8  JA1XYZ       599 TKS                        1132Z\r\n");
        ASSERT_NE(spots, nullptr);
        RandomAnswers answers(rng);
        // Pick lists and other dialogs: a line chosen by typing, or cancelled.
        QTimer dialogs;
        QObject::connect(&dialogs, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The windows an action answers itself.
            if (!d || qobject_cast<QMessageBox*>(d) || qobject_cast<TPickIEFilter*>(d) ||
                qobject_cast<TAskDupesImport*>(d) || qobject_cast<TSetDialog*>(d) || qobject_cast<TAskNewMode*>(d) ||
                qobject_cast<TPrintLabelsDialog*>(d) || qobject_cast<TElementsDialog*>(d))
                return;
            if (auto* list = qobject_cast<TPicklist*>(d); list && Pick(2) == 0) {
                QTest::keyClicks(list->ListBox1, Pick(2) ? "E" : "N");
                QTest::keyClick(list->ListBox1, Qt::Key_Return);
            }
            if (d->isVisible())
                d->reject();
        });
        dialogs.start(3);
        qso->Action(TQSOForm::cmCwKeyboard)->trigger();
        while (qso->WindowSize() != TQSOForm::kLargestWindowSize)
            qso->Action(TQSOForm::cmNextWindowSize)->trigger();
        qso->activateWindow();
        Quick();
        CheckControlsShowTheEngine("the start");

        for (int step = 0; step < steps && !HasFailure(); ++step) {
            const auto before = Snapshot(*CurrentLog());
            answers.savedByAnswer = false;
            std::string callShown = UpperAscii(TrimSpaces(qso->Field(fCall)->GetEditString()));
            int countBefore = CurrentLog()->Count();
            bool saves = false;
            int macroKey = 0;
            std::string what;
            const int action = Pick(39);
            std::string grabbed;        // the call of the spot a Grab was given
            std::string pointed;        // the QSO of the row a list's Confirm / Label was given
            std::string clickedInList;  // the QSO of the row clicked in the log list
            if (std::getenv("KORVAL_QSO_MODEL_TRACE"))
                std::cerr << "step " << step << " action " << action << "\n";
            switch (action) {
            case 20:
            case 21:
            case 22: {
                const std::string call = TextFor(fCall);
                what = "call \"" + call + "\" typed, Tab";
                Type(fCall, call.c_str());
                Press(Qt::Key_Tab);
                break;
            }
            case 23:
            case 24:
            case 25: {
                // A macro key in real-time entry: the entry and the special keys first, when needed.
                const int key = 2 + Pick(3);
                what = "F" + std::to_string(key) + " (macro, in real-time entry)";
                if (qso->EntryMode() != emRealTime) {
                    saves = true;  // the entry before is finished, and may be saved
                    Press(Qt::Key_R, Qt::ControlModifier);
                    what = "Ctrl+R, " + what;
                }
                if (qso->Action(TQSOForm::cmSpecialKeys)->isEnabled() && !qso->SpecialKeys())
                    qso->Action(TQSOForm::cmSpecialKeys)->trigger();
                saves = saves || key == 3;  // "%l"
                if (!qso->SpecialKeys() || qso->EntryMode() != emRealTime)
                    break;
                callShown = UpperAscii(TrimSpaces(qso->Field(fCall)->GetEditString()));
                countBefore = CurrentLog()->Count();
                macroKey = key;
                Press(Qt::Key_F1 + key - 1);
                break;
            }
            case 0:
            case 1:
            case 2:
            case 3: {
                static const int fields[] = {fCall, fCall, fPrefix, fDate, fTime, fRsts, fRstr, fZone,
                                             fState, fGrid, fIota, fNote, fCallNotes, fQslDate};
                const int f = fields[Pick(static_cast<int>(std::size(fields)))];
                const std::string text = TextFor(f);
                what = std::string("type \"") + text + "\" into " + TQSOForm::FieldCaption(f);
                Type(f, text.c_str());
                break;
            }
            case 4:
                what = Pick(3) ? "Tab" : "Shift+Tab";
                Press(what == "Tab" ? Qt::Key_Tab : Qt::Key_Backtab, what == "Tab" ? Qt::NoModifier : Qt::ShiftModifier);
                break;
            case 5:
                what = "Enter";
                saves = true;
                Press(Qt::Key_Return);
                break;
            case 6:
                what = "Escape";
                Press(Qt::Key_Escape);
                break;
            case 7: {
                // F2..F8; with the special keys on mostly the keys whose macros name the call.
                const int key = qso->SpecialKeys() && Pick(4) ? 2 + Pick(3) : 2 + Pick(7);
                what = "F" + std::to_string(key) + (qso->SpecialKeys() ? " (macro)" : "");
                if (qso->SpecialKeys())
                    macroKey = key;
                saves = qso->SpecialKeys() ? key == 3 : key == 2;  // the "%l" macro, or Confirm/Label
                Press(Qt::Key_F1 + key - 1);
                break;
            }
            case 8:
                what = "F8 search, call typed, Enter";
                saves = true;  // the search begins by finishing the entry
                // With the special keys on, F8 is a macro's and Search is Shift+F8.
                Press(Qt::Key_F8, qso->SpecialKeys() ? Qt::ShiftModifier : Qt::NoModifier);
                Type(fCall, Pick(2) ? "DL1ABC" : "W2BBB");
                Press(Qt::Key_Return);
                break;
            case 9: {
                // As the filter window's Export runs it; a search open or browsed is asked about.
                what = "export";
                TFilterRecord adif;
                adif.Id = "ADIF";
                ExportFile(home.file("model.adi"), adif, true);
                break;
            }
            case 10: {
                static const TQsoCommand moves[] = {TQSOForm::cmFirst, TQSOForm::cmPrevious, TQSOForm::cmNext,
                                                    TQSOForm::cmLast, TQSOForm::cmCancelFilter};
                const TQsoCommand c = moves[Pick(static_cast<int>(std::size(moves)))];
                what = std::string("browse: ") + QsoCommand(c).caption;
                saves = true;  // a move finishes the entry first
                qso->Action(c)->trigger();
                break;
            }
            case 11:
                what = "Ctrl+U";
                saves = true;
                Press(Qt::Key_U, Qt::ControlModifier);
                break;
            case 12: {
                const bool realTime = Pick(3) != 0;
                what = realTime ? "Ctrl+R" : "Ctrl+O";
                saves = true;
                Press(realTime ? Qt::Key_R : Qt::Key_O, Qt::ControlModifier);
                break;
            }
            case 13:
                what = "Special Keys CW/RTTY";
                if (qso->Action(TQSOForm::cmSpecialKeys)->isEnabled())
                    qso->Action(TQSOForm::cmSpecialKeys)->trigger();
                break;
            case 14: {
                // The spot window's row clicked (shown in the entry) or double-clicked (taken into
                // a real-time entry), a spot arriving between the two clicks at times.
                const int row = 1 + Pick(static_cast<int>(spots->List().spots().size()));
                const bool grab = Pick(2);
                const bool arrives = grab && Pick(2);
                what = std::string(grab ? "double-click" : "click") + " on spot " + std::to_string(row) +
                       (arrives ? ", a spot arriving between the clicks" : "");
                saves = grab;
                if (grab)
                    grabbed = spots->SpotAt(row)->call;
                const int pitch = spots->Grid()->DefaultRowHeight + spots->Grid()->GridLineWidth;
                const QPoint at(8, row * pitch + pitch / 2);
                QTest::mouseClick(spots->Grid()->viewport(), Qt::LeftButton, {}, at);
                if (arrives) {
                    spots->AddPendingLine(ArrivingSpot());
                    form->AppIdle();
                }
                if (grab)
                    QTest::mouseDClick(spots->Grid()->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            case 15: {
                static const TQsoCommand windows[] = {TQSOForm::cmCountrySummary, TQSOForm::cmZoneSummary,
                                                      TQSOForm::cmSameCall, TQSOForm::cmLogbook};
                const TQsoCommand c = windows[Pick(static_cast<int>(std::size(windows)))];
                what = std::string("open ") + QsoCommand(c).caption;
                qso->Action(c)->trigger();
                break;
            }
            case 16:
                what = "World map";
                form->Worldmap1->trigger();
                break;
            case 17: {
                const bool up = Pick(2);
                const int f = Pick(2) ? fDate : fTime;
                what = std::string(up ? "Up" : "Down") + " in " + TQSOForm::FieldCaption(f);
                qso->Control(f)->setFocus(Qt::OtherFocusReason);
                Quick();
                Press(up ? Qt::Key_Up : Qt::Key_Down);
                break;
            }
            case 18: {
                static const char* const modes[] = {"SSB", "CW", "RTTY"};
                const char* m = modes[Pick(3)];
                what = std::string("mode ") + m;
                Type(fMode, m);
                break;
            }
            case 19:
                what = "a second passes";
                clock.Advance(1000);
                driver.Fire();
                break;
            case 26:
            case 27: {
                // An ADIF import or a log merge through the filter window.
                const bool merge = action == 27;
                const int policy = 1 + Pick(3);
                static const char* const policies[] = {"", "stop", "replace", "ignore"};
                what = std::string(merge ? "merge" : "import") + " answering duplicates with " + policies[policy];
                saves = true;
                InFilterWindow([&](TPickIEFilter& w) {
                    files.answers.push_back(home.file(merge ? "model-merge.kvl" : "model-in.adi"));
                    AnswerDuplicates(merge ? w.MergeKorvallog1 : w.Import1, policy);
                });
                break;
            }
            case 28: {
                // Log > Selection: back to every QSO, QSOs from a date on, or QRP QSOs (none).
                const int kind = Pick(3);
                static const char* const kinds[] = {"every QSO", "from 05/02/2020", "QRP only"};
                what = std::string("selection of ") + kinds[kind];
                saves = true;  // the entry is finished first
                if (!qso->Action(TQSOForm::cmSelection)->isEnabled())
                    break;
                IfModal<TSetDialog>([&] { qso->Action(TQSOForm::cmSelection)->trigger(); }, [&](TSetDialog& d) {
                    if (kind == 0) {
                        QTest::mouseClick(d.F_SelectionName, Qt::LeftButton);
                        QTest::keyClick(d.F_SelectionName, Qt::Key_Home);
                        if (d.F_SelectionName->Dropped())
                            QTest::keyClick(d.F_SelectionName, Qt::Key_Return);
                    } else {
                        QTest::mouseClick(d.AddButton, Qt::LeftButton);
                        QCheckBox* box = kind == 1 ? d.F_DateActive : d.F_QRP;
                        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
                        if (kind == 1) {
                            QTest::mouseClick(d.F_DateStart, Qt::LeftButton);
                            test::TypeOver(d.F_DateStart, "05/02/2020");
                        }
                        QTest::mouseClick(d.UpdateButton, Qt::LeftButton);
                    }
                    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
                });
                break;
            }
            case 29: {
                // Labels > Change QSL Routing: a count cell double-clicked, or the window closed.
                saves = true;  // the entry is finished first
                if (TChangeQSL* open = RoutingWindow()) {
                    what = "QSL routing window closed";
                    open->close();
                    break;
                }
                const int row = 1 + Pick(4), col = 1 + Pick(4);
                what = "double-click in the QSL routing at " + std::to_string(row) + "/" + std::to_string(col);
                qso->Action(TQSOForm::cmChangeQslRouting)->trigger();
                Quick();
                if (TChangeQSL* routing = RoutingWindow())
                    DoubleClickCell(*routing->DG, col, row);
                break;
            }
            case 30:
                what = "Delete QSO";
                saves = true;
                qso->Action(TQSOForm::cmDelete)->trigger();
                break;
            case 31:
                // Rarely: it may empty the log.
                if (Pick(3) != 0) {
                    what = "nothing";
                    break;
                }
                what = "Delete QSOs";
                saves = true;
                qso->Action(TQSOForm::cmDeleteQsos)->trigger();
                break;
            case 32: {
                static const char* const modes[] = {"SSB", "CW", "RTTY"};
                const char* m = modes[Pick(3)];
                what = std::string("Set Mode ") + m + " over the selection";
                saves = true;
                if (CurrentLog()->Count() == 0)
                    break;
                IfModal<TAskNewMode>([&] { qso->Action(TQSOForm::cmSetMode)->trigger(); }, [&](TAskNewMode& d) {
                    QTest::mouseClick(d.F_Modex, Qt::LeftButton);
                    QTest::keyClicks(d.F_Modex, m);
                    if (d.F_Modex->Dropped())
                        QTest::keyClick(d.F_Modex, Qt::Key_Return);
                    QTest::mouseClick(Pick(4) ? d.OKBtn : d.CancelBtn, Qt::LeftButton);
                });
                break;
            }
            case 34:
            case 35: {
                // A row of the log list or the same-call window clicked, or right-clicked for
                // Confirm / Label.
                const bool logList = action == 34;
                qso->Action(logList ? TQSOForm::cmLogbook : TQSOForm::cmSameCall)->trigger();
                Quick();
                form->AppIdle();
                Quick();
                TMyGrid* grid = logList ? (LogList() ? LogList()->DG : nullptr) : (SameCallList() ? SameCallList()->DG : nullptr);
                what = std::string(logList ? "log list" : "same-call window") + " opened";
                if (!grid || grid->RowCount <= 1)
                    break;
                const int row = 1 + Pick(grid->RowCount - 1);
                TQsoRecord* q = logList ? LogList()->QsoAt(row) : SameCallList()->QsoAt(row);
                if (Pick(2)) {
                    what += ", row " + std::to_string(row) + " clicked";
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(grid, row));
                    if (logList)
                        clickedInList = KeyOf(q);
                } else {
                    what += ", row " + std::to_string(row) + " right-clicked, Confirm / Label";
                    saves = true;
                    pointed = KeyOf(q);
                    if (!RightClickRow(grid, row, "Confirm / Label"))
                        pointed.clear();
                }
                break;
            }
            case 36: {
                // Labels > Print QSL Labels: an alternate route for QSOs to a country without a
                // bureau, Print to the preview or to a file; the question that follows answered
                // at random.
                static const char* const routes[] = {"Buro", "Direct", "Ignore"};
                const char* alternate = routes[Pick(3)];
                const bool toFile = Pick(2);
                what = std::string("label run, alternate route ") + alternate + (toFile ? ", to a file" : ", to the preview");
                saves = true;  // the entry is finished first; the run re-routes and may date labels
                const auto previous = SetReportSetupAnswer(toFile ? AnswerToFile(home.file("model-labels.pdf")) : AnswerToPreview());
                IfModal<TPrintLabelsDialog>([&] { qso->Action(TQSOForm::cmPrintQslLabels)->trigger(); }, [&](TPrintLabelsDialog& d) {
                    QTest::mouseClick(d.Fqso_methodx, Qt::LeftButton);
                    QTest::keyClicks(d.Fqso_methodx, alternate);
                    if (d.Fqso_methodx->view()->isVisible())
                        QTest::keyClick(d.Fqso_methodx->view(), Qt::Key_Return);
                    QTest::mouseClick(d.BtnPrint, Qt::LeftButton);
                });
                SetReportSetupAnswer(previous);
                break;
            }
            case 37: {
                // Filter > Edit Group Names: a name added, the first deleted, one inserted before
                // it, or the dialog cancelled; at times during an off-line entry with a group typed.
                saves = true;  // the edit shown may be saved first; the QSOs follow their names
                if (!qso->Action(TQSOForm::cmEditGroupNames)->isEnabled()) {
                    what = "nothing";
                    break;
                }
                what = "Edit Group Names";
                if (Pick(2)) {
                    qso->Action(TQSOForm::cmAddOffline)->trigger();
                    Quick();
                    const std::string group = std::to_string(1 + Pick(3));
                    Type(fGroup, group.c_str());
                    what = "an off-line entry of group " + group + ", " + what;
                }
                const int op = Pick(4);
                static const char* const ops[] = {"a name added", "the first name deleted", "a name inserted", "cancelled"};
                what += std::string(": ") + ops[op];
                const bool entry = qso->EntryMode() == emOffline || qso->EntryMode() == emRealTime;
                const int typed = entry ? FieldTextToInt(TrimSpaces(qso->Entry().Fields.Text[fGroup])) : 0;
                const std::string typedName = CurrentLog()->GroupNameOf(static_cast<std::uint8_t>(typed));
                bool firstDeleted = false;
                IfModal<TElementsDialog>([&] { qso->Action(TQSOForm::cmEditGroupNames)->trigger(); }, [&](TElementsDialog& d) {
                    const std::string name = "Group " + std::to_string(step);
                    if (op == 0 || op == 2) {
                        QTest::mouseClick(d.F_ElementName, Qt::LeftButton);
                        test::TypeOver(d.F_ElementName, name.c_str());
                    }
                    if (op < 3) {
                        firstDeleted = op == 1 && d.Editor().Count() > 0;
                        QTest::mouseClick(op == 0 ? d.AddSetButton : op == 1 ? d.DeleteSetButton : d.InsertSetButton, Qt::LeftButton);
                    }
                    QTest::mouseClick(op == 3 ? d.BtnCancel : d.BtnOk, Qt::LeftButton);
                });
                // (f) The group typed names the name it named, or none once that name went.
                if (entry && !typedName.empty() && (qso->EntryMode() == emOffline || qso->EntryMode() == emRealTime)) {
                    const int now = FieldTextToInt(TrimSpaces(qso->Entry().Fields.Text[fGroup]));
                    EXPECT_EQ(CurrentLog()->GroupNameOf(static_cast<std::uint8_t>(now)),
                              firstDeleted && typed == 1 ? std::string() : typedName)
                        << "step " << step << " (" << what << "): the typed group " << typed << " is now " << now;
                }
                break;
            }
            case 38: {
                // A spot right-clicked for Grab spot only or Delete, a spot arriving while the
                // menu is open.
                const int row = 1 + Pick(static_cast<int>(spots->List().spots().size()));
                const bool grab = Pick(2);
                const TSpotRecord pointedSpot = *spots->SpotAt(row);
                const QString item = grab ? QStringLiteral("Grab spot only") : QStringLiteral("Delete");
                what = "right-click on spot " + std::to_string(row) + " (" + pointedSpot.call + "), a spot arriving, " +
                       item.toStdString();
                saves = grab;
                if (grab)
                    grabbed = pointedSpot.call;
                const std::string arriving = ArrivingSpot();
                QWidget* window = spots->Grid()->window();
                window->raise();
                window->activateWindow();
                if (!QTest::qWaitForWindowExposed(window))
                    break;
                const bool chosen = ChooseFromMenu(
                    [&] {
                        QTimer::singleShot(0, [&] {
                            // The menu is up: the cluster's next spot comes in.
                            spots->AddPendingLine(arriving);
                            form->AppIdle();
                        });
                        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                                          spots->Grid()->viewport()->mapTo(window, RowPoint(spots->Grid(), row)));
                    },
                    item);
                EXPECT_TRUE(chosen) << what;
                if (!grab) {
                    bool listed = false;
                    for (const TSpotRecord& sp : spots->List().spots())
                        listed = listed || sp.arrival == pointedSpot.arrival;
                    EXPECT_FALSE(listed) << what << ": the spot pointed at is still listed";
                }
                break;
            }
            case 33: {
                const int order = Pick(kSortOrderCount);
                what = std::string("sorted by ") + SortOrderNames[order];
                qso->SortAction(order)->trigger();
                break;
            }
            }
            qso->activateWindow();
            Quick();
            form->AppIdle();
            done.push_back(what);
            const std::string where = "step " + std::to_string(step) + " (" + what + ")";
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << where;
            CheckControlsShowTheEngine(where);
            CheckCommandsReachTheQsoShown(where);
            CheckWindowsCountAsAfresh(where);
            // (f) A grab that took the spot into an entry took the spot pointed at.
            if (!grabbed.empty()) {
                const std::string call = UpperAscii(TrimSpaces(qso->Field(fCall)->GetEditString()));
                EXPECT_TRUE(call == grabbed || call == callShown) << where << ": the entry took " << call;
            }
            TLogbook* list = LogList();
            CheckListRow(list, list ? list->View().Current() : nullptr, where);
            if (list && list->isVisible() && !clickedInList.empty()) {
                EXPECT_EQ(KeyOf(list->View().Current()), clickedInList) << where << ": the row clicked is not current";
            }
            if (TSameCall* same = SameCallList())
                CheckListRow(same, same->QsoAt(same->DG->Row), where);
            // A list's Confirm / Label that went through (its list closes) shows its row's QSO (an
            // edit of that QSO saved first, when asked, may have changed what names it).
            if (answers.savedByAnswer)
                pointed.clear();
            QWidget* pointedList = action == 34 ? static_cast<QWidget*>(LogList()) : static_cast<QWidget*>(SameCallList());
            if (!pointed.empty() && !(pointedList && pointedList->isVisible())) {
                const int m = qso->EntryMode();
                EXPECT_TRUE(m == emIdle || m == emBrowse) << where;
                EXPECT_EQ(KeyOf(qso->Entry().CurrentQso()), pointed) << where << ": another QSO than the row's was confirmed";
            }
            saves = saves || answers.savedByAnswer;
            if (!saves) {
                EXPECT_EQ(Snapshot(*CurrentLog()), before) << where << ": the log changed";
            }
            if (macroKey != 0) {
                TMorseSender* sender = MorseSender();
                ASSERT_NE(sender, nullptr);
                const std::string sent = sender->BufferText();
                sender->ClearBuffer();
                ASSERT_TRUE(QTest::qWaitFor([sender] { return sender->BufferText().empty(); }, 2000));
                if (macroKey > 4)
                    continue;  // an empty key
                const std::string expected = macroKey == 2   ? callShown + " DE K1ABC 599 "
                                             : macroKey == 3 ? "TU " + callShown + "  "
                                                             : callShown + " " + callShown + " ";
                EXPECT_EQ(sent, expected) << where;
                if (macroKey == 3 && CurrentLog()->Count() > countBefore) {
                    bool logged = false;
                    for (const TQsoRecord* q : CurrentLog()->Qsos())
                        logged = logged || q->Call.str() == callShown;
                    EXPECT_TRUE(logged) << where << ": \"%l\" logged a QSO, not of " << callShown;
                }
            }
        }
        dialogs.stop();
        if (TChangeQSL* routing = RoutingWindow())
            routing->close();
        TMorseKb::CloseWindow();

    }
};

} // namespace

TEST_F(QsoWindowModel, EveryReaderSeesWhatTheWindowShowsAndOnlySavingChangesTheLog)
{
    const auto first = static_cast<unsigned>(EnvNumber("KORVAL_QSO_MODEL_SEED", 6601));
    const long sequences = EnvNumber("KORVAL_QSO_MODEL_SEQUENCES", 16);
    const int steps = static_cast<int>(EnvNumber("KORVAL_QSO_MODEL_STEPS", 60));
    for (long n = 0; n < sequences && !HasFailure(); ++n) {
        const unsigned seed = first + static_cast<unsigned>(n);
        RunSequence(seed, steps);
        if (HasFailure()) {
            std::string actions;
            for (const std::string& a : done)
                actions += "\n  " + a;
            ADD_FAILURE() << "sequence of seed " << seed << " (KORVAL_QSO_MODEL_SEED=" << seed
                          << " KORVAL_QSO_MODEL_SEQUENCES=1 replays it):" << actions;
        }
        form.reset();
        FreeCurrentLog();
        SetReportPrinterSystem(nullptr);
        // The next sequence starts on a home of its own: the country file alone.
        for (const auto& entry : fs::directory_iterator(home.path()))
            if (entry.path().filename() != "SAVE")
                fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(home.file("SAVE")))
            if (entry.path().filename() != "KORVAL.CTY")
                fs::remove_all(entry.path());
    }
}
