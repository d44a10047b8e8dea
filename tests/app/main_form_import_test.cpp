// File > Import/Export > Import as the operator runs it over the main window: the filter window,
// the file chosen, the questions of the import answered with clicks, and the log and the country
// file as saved and read again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include "app/main_form.h"
#include "base/day_number.h"
#include "base/record_bytes.h"
#include "entry/ovc_timer_pool.h"
#include "entry/windows/ovc_simple_field.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_lookup.h"
#include "logbook/windows/progress_bar.h"
#include "platform/message_dlg.h"
#include "reference/windows/setup/setup_dialog.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

std::string Tag(const std::string& name, const std::string& value)
{
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// One ADIF record of a 20 m CW QSO; cqz empty: the file gives no zone.
std::string Record(const std::string& call, const std::string& date, const std::string& time, const std::string& cqz = {})
{
    return Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", time) + Tag("BAND", "20m") + Tag("MODE", "CW") +
           (cqz.empty() ? std::string() : Tag("CQZ", cqz)) + "<EOR>\n";
}

// A real file of another program, whose TIME_ON values give seconds (HHMMSS), and the same records
// as an online logbook writes them, TIME_ON without seconds (HHMM).
const std::string kSecondsFile = KORVAL_SOURCE_DIR "/tests/exchange/data/adif/n3fjp-aclog-7.0.adi";
constexpr int kSecondsFileQsos = 438;
std::string WithoutSeconds(const std::string& adif)
{
    static const std::regex timeOn("<time_on:6>([0-9]{4})[0-9]{2}", std::regex::icase);
    return std::regex_replace(adif, timeOn, "<Time_On:4>$1");
}

// The log file as loaded again: each QSO's date, call, band, mode and minute (sorted), and how
// many QSOs keep a TIME_ON without seconds (their seconds were made up).
struct TLoadedLog {
    std::vector<std::string> qsos;
    int madeUp = 0;
};
TLoadedLog LoadAgain(const std::string& file)
{
    TLoadedLog out;
    TQsoData back(file);
    EXPECT_TRUE(LoadLogFileInto(back, file, true, 3));
    for (const TQsoRecord* q : back.Qsos()) {
        out.qsos.push_back(FormatDayNumberAs(q->Date, 0) + " " + q->Call.str() + " " + std::to_string(q->Band) + " " +
                           std::to_string(q->Mode) + " " + SecondsToHHMM(q->Time));
        std::string_view timeOn;
        out.madeUp += back.Fields.Find(*q, "TIME_ON", &timeOn) && timeOn.size() == 4;
    }
    std::sort(out.qsos.begin(), out.qsos.end());
    return out;
}

struct ImportTest : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    std::vector<std::string> fileAnswers;
    std::string logFile = home.file("SAVE/RUN.KVL");

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config = TConfigRecord();
        Config.SetWarnUnsavedQso(false);
        Config.SetLastLogFile(logFile);
        SetExchangeFileChooser([this](bool, const std::string&, const std::string&) {
            if (fileAnswers.empty())
                return std::string();
            std::string a = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            return a;
        });
    }
    void TearDown() override
    {
        SetExchangeFileChooser({});
        FreeCurrentLog();
        Config = savedConfig;
    }
    // The start log with the given QSOs (call, date), 20 m CW.
    void WriteStartLog(const std::vector<std::pair<std::string, TDayNumber>>& qsos)
    {
        TQsoData log(logFile);
        for (const auto& [call, date] : qsos) {
            auto* q = new TQsoRecord;
            q->Call.assign(call);
            q->Date = date;
            q->Time = 3600;
            q->Band = 5;
            q->Mode = 4;
            log.InsertQso(q);
        }
        ASSERT_TRUE(WriteLogFile(log, true));
    }
    std::unique_ptr<TMainForm> Start() { return test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}}); }

    // Import/Export, the ADIF filter, Export to the file: what was written.
    std::string ExportThroughTheFilterWindow(TMainForm& form, const std::string& file)
    {
        fileAnswers.push_back(file);
        test::WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            test::CloseIfOpen close{w};
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            w.Export1->trigger();
            w.close();
        });
        return fs::exists(file) ? test::ReadAll(file) : std::string();
    }
    // Import/Export, the ADIF filter, Import of the file; work runs in the filter window while
    // the import is under way.
    void ImportThroughTheFilterWindow(TMainForm& form, const std::string& file, const std::function<void()>& during)
    {
        fileAnswers.push_back(file);
        test::WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
            test::CloseIfOpen close{w};
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            ASSERT_TRUE(w.Import1->isEnabled());
            during();
            w.close();
        });
    }
    // The duplicate question answered with its line (0 "Issue warning and stop", 1 "Imported QSO
    // replaces existing QSO (SLOW)", 2 "Imported QSO is ignored") while command runs.
    static void AnswerDuplicates(QAction* command, int line)
    {
        test::WithModal<TAskDupesImport>([&] { command->trigger(); }, [line](TAskDupesImport& q) {
            QTest::mouseClick(q.RG, Qt::LeftButton);
            QTest::keyClick(q.RG, Qt::Key_Home);
            for (int i = 0; i < line; ++i)
                QTest::keyClick(q.RG, Qt::Key_Down);
            if (q.RG->Dropped())
                QTest::keyClick(q.RG, Qt::Key_Return);
            QTest::mouseClick(q.Button1, Qt::LeftButton);
        });
    }
    // The program started over the log, the file imported into it (answering the duplicate
    // question with line, when the log has QSOs), File > Save; the messages shown.
    std::vector<std::string> ImportAndSave(const std::string& file, int line = -1)
    {
        ScopedMessageRecorder told;
        auto form = Start();
        EXPECT_NE(CurrentLog(), nullptr);
        ImportThroughTheFilterWindow(*form, file, [&] {
            TPickIEFilter& w = *qobject_cast<TPickIEFilter*>(QApplication::activeModalWidget());
            if (line < 0)
                w.Import1->trigger();
            else
                AnswerDuplicates(w.Import1, line);
        });
        form->Save1->trigger();
        return told.texts();
    }
};

} // namespace

// Cancel in the prefix/zone question stops the import: the summary says it was stopped, at which
// QSO, and how many of the file's records were not read, instead of "Import Finished".
TEST_F(ImportTest, ACancelledImportSaysItStoppedAndHowManyRecordsWereLeft)
{
    WriteStartLog({});
    const std::string adif = home.file("five.adi");
    test::WriteAll(adif, "<EOH>\n" + Record("G3ABC", "20200501", "1200") + Record("DL2AB", "20200501", "1201", "30") +
                             Record("F5XYZ", "20200501", "1202") + Record("OE1A", "20200502", "1203") +
                             Record("ON4AA", "20200503", "1204"));
    auto form = Start();
    ScopedMessageRecorder told;
    int asked = 0;
    ImportThroughTheFilterWindow(*form, adif, [&] {
        TPickIEFilter& w = *qobject_cast<TPickIEFilter*>(QApplication::activeModalWidget());
        test::WithModal<TConfirmPZC>([&] { w.Import1->trigger(); }, [&](TConfirmPZC& q) {
            ++asked;
            QTest::mouseClick(q.Button3, Qt::LeftButton); // Cancel
        });
    });
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(told.texts().size(), 1u) << ::testing::PrintToString(told.texts());
    EXPECT_EQ(told.texts()[0].rfind("Import stopped\rCall = DL2AB Date = " + FormatDayNumber(EncodeDayNumber(2020, 5, 1)) +
                                        " not imported\r3 records after it not read\r\r2 QSOs  read\r",
                                    0),
              0u)
        << told.texts()[0];
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), 1) << "the QSO before the stop stays imported";
}

// "Accept imported values" (chosen in Preferences, page Import) and a file whose CQ zones differ
// from the lookup's for two US calls over runs of days: the country file as saved holds one
// exception record for a call's run of days, not one a day, and the log loaded again with it gives
// every imported QSO the file's zone while the QSOs the log had, and the one the file gave no zone,
// keep theirs.
TEST_F(ImportTest, AcceptedZonesMakeOneExceptionRecordForARunOfDays)
{
    const auto day = [](int d) { return EncodeDayNumber(2020, 5, d); };
    WriteStartLog({{"W1ABC", day(8)}, {"W1ABC", day(12)}});
    std::string adif = "<EOH>\n";
    for (int d = 1; d <= 5; ++d)
        adif += Record("W1ABC", "2020050" + std::to_string(d), "1200", "4");
    adif += Record("W1ABC", "20200507", "1200") + Record("W1ABC", "20200509", "1200", "4");
    for (int d = 1; d <= 3; ++d)
        adif += Record("K2XYZ", "2020050" + std::to_string(d), "1300", "4");
    test::WriteAll(home.file("zones.adi"), adif);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(ZoneOfCall("W1ABC", day(1)), 5);
    ASSERT_EQ(ZoneOfCall("K2XYZ", day(1)), 5);
    test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& d) {
        test::CloseIfOpen close{d};
        auto* action = qobject_cast<TWheelx*>(d.Control("imp_action"));
        ASSERT_NE(action, nullptr);
        d.SetupNoteBook->SetPageIndex(d.PageOf(action));
        QTest::mouseClick(action, Qt::LeftButton);
        QTest::keyClick(action, Qt::Key_End);
        if (action->Dropped())
            QTest::keyClick(action, Qt::Key_Return);
        EXPECT_EQ(action->GetText(), "Accept imported values");
        d.Savechangesandexit1->trigger();
    });
    ASSERT_EQ(Config.ImportConflictAction(), 2);

    ScopedMessageRecorder told;
    ImportThroughTheFilterWindow(*form, home.file("zones.adi"), [&] {
        TPickIEFilter& w = *qobject_cast<TPickIEFilter*>(QApplication::activeModalWidget());
        test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); },
                                         [&](TAskDupesImport& q) { QTest::mouseClick(q.Button1, Qt::LeftButton); });
    });
    ASSERT_EQ(told.texts().size(), 1u) << ::testing::PrintToString(told.texts());
    EXPECT_NE(told.texts()[0].find("5 Exception records  added"), std::string::npos) << told.texts()[0];
    form->Save1->trigger();
    EXPECT_EQ(told.texts().size(), 1u) << told.texts().back();
    form.reset();

    // The country file as saved: W1ABC zone 4 from the 1st, its own lookup again for the QSO of
    // the 7th (and the log's of the 8th), zone 4 from the 9th, its lookup again from the 12th.
    const std::string cty = home.file("SAVE/KORVAL.CTY");
    TCountryData saved;
    ASSERT_TRUE(ReadCountryDatabase(test::ReadAll(cty), saved, false));
    std::map<std::string, std::vector<std::string>> records;
    for (std::int32_t i = 0; i < saved.ExceptionCalls->Count(); ++i) {
        const TExceptionCallRecord r = TExceptionCallRecord::FromBytes(saved.ExceptionCalls->Record(i));
        if (r.Call == "W1ABC" || r.Call == "K2XYZ")
            records[r.Call].push_back(FormatDayNumberAs(r.StartDate, 0) + (r.Country == 0 ? " lookup" : " zone " + std::to_string(r.CqZone)));
    }
    const std::string d1 = FormatDayNumberAs(day(1), 0);
    EXPECT_EQ(records["W1ABC"], (std::vector<std::string>{d1 + " zone 4", FormatDayNumberAs(day(7), 0) + " lookup",
                                                          FormatDayNumberAs(day(9), 0) + " zone 4",
                                                          FormatDayNumberAs(day(12), 0) + " lookup"}));
    EXPECT_EQ(records["K2XYZ"], std::vector<std::string>{d1 + " zone 4"});

    // The log loaded again, every QSO looked up with that country file.
    ASSERT_TRUE(LoadCountryFileFrom(cty, false));
    TQsoLookup* previous = SetQsoLookup(nullptr);
    InstallCountryLookup();
    TQsoData back(logFile);
    const bool loaded = LoadLogFileInto(back, logFile, true, 3);
    SetQsoLookup(previous);
    ASSERT_TRUE(loaded);
    std::vector<std::string> zones;
    for (const TQsoRecord* q : back.Qsos())
        zones.push_back(q->Call.str() + " " + FormatDayNumberAs(q->Date, 0) + " " + std::to_string(q->Zone));
    std::vector<std::string> want;
    for (int d = 1; d <= 3; ++d)
        want.push_back("K2XYZ " + FormatDayNumberAs(day(d), 0) + " 4");
    for (int d : {1, 2, 3, 4, 5, 9})
        want.push_back("W1ABC " + FormatDayNumberAs(day(d), 0) + " 4");
    for (int d : {7, 8, 12})
        want.push_back("W1ABC " + FormatDayNumberAs(day(d), 0) + " 5");
    std::sort(zones.begin(), zones.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(zones, want);
    FreeCountryData(false);
}

// A long import gives the event loop no chance to answer the window system, so the "Reading ..."
// box is painted from inside the import: its picture on the screen, taken each time the meter
// moves, shows the meter growing, and the windows keep theirs.
TEST_F(ImportTest, TheReadingBoxShowsItsMeterMovingDuringTheImport)
{
    WriteStartLog({});
    std::string adif = "<EOH>\n";
    for (int i = 0; i < 30000; ++i) // about 3 MB: the meter moves every 128 KB
        adif += Record("DL" + std::to_string(i % 10) + "AB", "2020" + std::string(i < 15000 ? "05" : "06") + "01",
                       (i % 24 < 10 ? "0" : "") + std::to_string(i % 24) + "00");
    test::WriteAll(home.file("long.adi"), adif);
    auto form = Start();
    // The progress window beside the main window, as the program starts them.
    TProgressbar progress(form.get());
    SetProgressWindow(&progress);
    struct TWatch : TProgressSink {
        TProgressbar& window;
        TProgressWindowSink shown{window};
        int moves = 0;
        std::vector<int> green;  // meter pixels shown in the used colour, at each move
        explicit TWatch(TProgressbar& w) : window(w) {}
        void Start(const std::string& caption, int maximum) override { shown.Start(caption, maximum); }
        void Finish() override { shown.Finish(); }
        void Step() override
        {
            shown.Step();
            if (window.meterUpdates() == moves)
                return;
            moves = window.meterUpdates();
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    n += QColor(shot.pixel(x, y)) == window.bar()->UsedColor();
            green.push_back(n);
        }
    } watch(progress);
    TProgressSink* previous = SetProgressSink(&watch);
    ScopedMessageRecorder told;
    ImportThroughTheFilterWindow(*form, home.file("long.adi"), [&] {
        qobject_cast<TPickIEFilter*>(QApplication::activeModalWidget())->Import1->trigger();
    });
    SetProgressSink(previous);
    SetProgressWindow(nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 30000) << ::testing::PrintToString(told.texts());
    ASSERT_GE(watch.green.size(), 5u);
    EXPECT_GT(watch.green.front(), 0) << "the box is on the screen with its meter from the first move";
    EXPECT_TRUE(std::is_sorted(watch.green.begin(), watch.green.end())) << ::testing::PrintToString(watch.green);
    EXPECT_GT(watch.green.back(), 2 * watch.green.front()) << ::testing::PrintToString(watch.green);
}

// The same QSOs imported twice, once as the other program wrote them (with seconds) and once as
// an online logbook writes them (HHMM), in either order and with each answer to the duplicate
// question, the second import into the log as saved and loaded again: every QSO is found again
// (the one call that has two QSOs in one minute, KP4JRS, included), the log as saved holds each
// once, and the QSOs whose seconds were made up are those of the file that put them there.
std::string AnswerName(int line)
{
    static const char* const answers[] = {"Stop", "Replace", "Ignore"};
    return answers[line];
}
struct TwiceCase {
    bool hhmmFirst;
    int line;  // the answer to the duplicate question
};
void PrintTo(const TwiceCase& c, std::ostream* os) { *os << (c.hhmmFirst ? "HHMM first, " : "seconds first, ") << AnswerName(c.line); }
class ImportedTwice : public ImportTest, public ::testing::WithParamInterface<TwiceCase> {};
TEST_P(ImportedTwice, EveryQsoIsFoundHoweverItsTimeWasWritten)
{
    WriteStartLog({});
    const std::string seconds = home.file("n3fjp.adi"), hhmm = home.file("online.adi");
    test::WriteAll(seconds, test::ReadAll(kSecondsFile));
    test::WriteAll(hhmm, WithoutSeconds(test::ReadAll(kSecondsFile)));
    const bool hhmmFirst = GetParam().hhmmFirst;
    ImportAndSave(hhmmFirst ? hhmm : seconds);
    const TLoadedLog first = LoadAgain(logFile);
    ASSERT_EQ(first.qsos.size(), std::size_t(kSecondsFileQsos));
    EXPECT_EQ(first.madeUp, hhmmFirst ? kSecondsFileQsos : 0);
    ASSERT_EQ(std::count(first.qsos.begin(), first.qsos.end(), first.qsos[0]), 1);

    const std::vector<std::string> told = ImportAndSave(hhmmFirst ? seconds : hhmm, GetParam().line);
    ASSERT_FALSE(told.empty());
    const std::string& summary = told.back();
    if (GetParam().line == 0) {
        EXPECT_EQ(summary.rfind("Import aborted because of duplicate QSO\r", 0), 0u) << summary;
        EXPECT_NE(summary.find("One Duplicate QSO  processed"), std::string::npos) << summary;
    } else {
        EXPECT_EQ(summary.rfind("Import Finished", 0), 0u) << summary;
        EXPECT_NE(summary.find("438 Duplicate QSOs  processed"), std::string::npos) << summary;
    }
    const TLoadedLog after = LoadAgain(logFile);
    EXPECT_EQ(after.qsos, first.qsos);
    // Replaced, every QSO is the second file's.
    const bool secondsFromHhmm = GetParam().line == 1 ? !hhmmFirst : hhmmFirst;
    EXPECT_EQ(after.madeUp, secondsFromHhmm ? kSecondsFileQsos : 0);
}
INSTANTIATE_TEST_SUITE_P(BothOrdersEveryAnswer, ImportedTwice,
                         ::testing::Values(TwiceCase{false, 2}, TwiceCase{true, 2}, TwiceCase{false, 1},
                                           TwiceCase{true, 1}, TwiceCase{false, 0}, TwiceCase{true, 0}),
                         [](const ::testing::TestParamInfo<TwiceCase>& info) {
                             return std::string(info.param.hhmmFirst ? "HhmmFirst" : "SecondsFirst") +
                                    AnswerName(info.param.line);
                         });

// Two logs of the same QSOs, one made from the other program's file and one from the online
// logbook's: File > Import/Export > Merge Korval Log of the second into the first adds none of
// them with any answer; replaced, they are the merged log's (with their made-up seconds, which
// its companion file brought), and the log as saved and loaded again holds each QSO once.
class MergedTwice : public ImportTest, public ::testing::WithParamInterface<int> {};
TEST_P(MergedTwice, EveryQsoIsFoundHoweverItsTimeWasWritten)
{
    const int line = GetParam();
    const std::string laptop = home.file("SAVE/LAPTOP.KVL");
    test::WriteAll(home.file("online.adi"), WithoutSeconds(test::ReadAll(kSecondsFile)));
    {
        TQsoData empty(laptop);
        ASSERT_TRUE(WriteLogFile(empty, true));
    }
    Config.SetLastLogFile(laptop);
    ImportAndSave(home.file("online.adi"));
    ASSERT_EQ(LoadAgain(laptop).madeUp, kSecondsFileQsos);
    FreeCurrentLog();
    WriteStartLog({});
    Config.SetLastLogFile(logFile);
    test::WriteAll(home.file("n3fjp.adi"), test::ReadAll(kSecondsFile));
    ImportAndSave(home.file("n3fjp.adi"));
    const TLoadedLog first = LoadAgain(logFile);
    ASSERT_EQ(first.qsos.size(), std::size_t(kSecondsFileQsos));

    ScopedMessageRecorder told;
    auto form = Start();
    fileAnswers.push_back(laptop);
    test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [&](TPickIEFilter& w) {
        test::CloseIfOpen close{w};
        AnswerDuplicates(w.MergeKorvallog1, line);
        w.close();
    });
    ASSERT_FALSE(told.texts().empty());
    EXPECT_EQ(told.texts().back(), "No QSO  added");
    if (line == 0) {
        EXPECT_EQ(told.texts().front().rfind("Merge aborted because of duplicate QSO\r", 0), 0u) << told.texts().front();
    }
    form->Save1->trigger();
    form.reset();
    const TLoadedLog after = LoadAgain(logFile);
    EXPECT_EQ(after.qsos, first.qsos);
    EXPECT_EQ(after.madeUp, line == 1 ? kSecondsFileQsos : 0);
}
INSTANTIATE_TEST_SUITE_P(EveryAnswer, MergedTwice, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return AnswerName(info.param); });

// An ADIF file whose ZL7 and EA9 QSOs carry their mother country's DXCC (170 NEW ZEALAND, 281
// SPAIN of ADIF's DXCC_Entity_Code list), imported through the filter window with the import's
// question on: it comes for each and shows the file's country beside the lookup's; "Korval"
// keeps Chatham Island for ZL7AA, "Import" takes Spain for EA9CC, and the summary counts both.
// The export writes the entities they count for (34 CHATHAM IS. and 281), and the file's name of
// the entity ZL7AA does not count for not at all; so in the log saved and opened again.
TEST_F(ImportTest, AFilesDxccIsAskedAboutAndTheExportAgreesWithTheAnswer)
{
    WriteStartLog({});
    const std::string adif = home.file("dxcc.adi");
    test::WriteAll(adif, "<EOH>\n" + Tag("CALL", "ZL7AA") + Tag("QSO_DATE", "20240106") + Tag("TIME_ON", "0900") +
                             Tag("BAND", "20m") + Tag("MODE", "CW") + Tag("DXCC", "170") + Tag("COUNTRY", "New Zealand") +
                             "<EOR>\n" + Tag("CALL", "EA9CC") + Tag("QSO_DATE", "20240107") + Tag("TIME_ON", "1000") +
                             Tag("BAND", "20m") + Tag("MODE", "CW") + Tag("DXCC", "281") + Tag("COUNTRY", "Spain") +
                             "<EOR>\n");
    auto form = Start();
    ScopedMessageRecorder told;
    std::vector<std::string> asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TConfirmPZC*>(QApplication::activeModalWidget())) {
            const std::string call = d->F_Call->GetAsString();
            asked.push_back(call + " " + d->F_PDX->GetAsString() + "/" + d->F_PImp->GetAsString());
            QTest::mouseClick(call == "ZL7AA" ? d->Button1 : d->Button2, Qt::LeftButton);  // Korval, Import
        }
    });
    ImportThroughTheFilterWindow(*form, adif, [&] {
        answer.start(10);
        qobject_cast<TPickIEFilter*>(QApplication::activeModalWidget())->Import1->trigger();
        answer.stop();
    });
    ASSERT_EQ(CurrentLog()->Count(), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"ZL7AA ZL7/ZL", "EA9CC EA9/EA"}));
    ASSERT_FALSE(told.texts().empty());
    EXPECT_NE(told.texts()[0].find("2 Country exceptions processed"), std::string::npos) << told.texts()[0];

    auto expectEntities = [](const std::string& out) {
        const std::size_t ea9 = out.find("<call:5>EA9CC");
        ASSERT_NE(ea9, std::string::npos) << out;
        const std::string zl7Record = out.substr(0, ea9), ea9Record = out.substr(ea9);
        EXPECT_NE(zl7Record.find("<dxcc:2>34"), std::string::npos) << out;
        EXPECT_EQ(zl7Record.find("170"), std::string::npos) << out;
        EXPECT_EQ(zl7Record.find("New Zealand"), std::string::npos) << out;
        EXPECT_NE(ea9Record.find("<dxcc:3>281"), std::string::npos) << out;
        EXPECT_NE(ea9Record.find("<country:5>Spain"), std::string::npos) << out;
    };
    expectEntities(ExportThroughTheFilterWindow(*form, home.file("out.adi")));

    form->Save1->trigger();
    form.reset();
    form = Start();  // the log of the last start opens again, its QSOs looked up anew
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 2);
    for (const TQsoRecord* q : CurrentLog()->Qsos())
        EXPECT_EQ(CountryPrefix(q->Country), q->Call.view() == "ZL7AA" ? "ZL7" : "EA") << q->Call.str();
    expectEntities(ExportThroughTheFilterWindow(*form, home.file("again.adi")));
}
