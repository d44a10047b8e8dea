// Import/Export > Export as the operator runs it over the QSO window: the window's search and
// order decide what the file holds; an import and what the log list shows of it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/export_driver.h"
#include "exchange/windows/import_dialogs.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/log_hooks.h"
#include "logbook/outside_writes.h"
#include "logbook/progress.h"
#include "logbook/qso_data.h"
#include "entry/windows/ovc_base_field.h"
#include "logbook/qso_fields.h"
#include "logbook/sort_orders.h"
#include "logbook/windows/child_windows.h"
#include "grids/windows/my_grid.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

struct ExportViewTest : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;
    test::ScopedExchangeFiles files;

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        test::WriteAll(home.file("SAVE/KORVAL.CTY"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        Config = TConfigRecord();
        Config.SetUserLevel(3);
        // Six QSOs in date order, the calls taking turns.
        const std::string name = home.file("SAVE/EXPORT.KVL");
        TQsoData log(name);
        for (int i = 0; i < 6; ++i) {
            auto* q = new TQsoRecord;
            q->Call.assign(i % 2 ? "DL1ABC" : "K1XYZ");
            q->Date = static_cast<TDayNumber>(40000 + i);
            q->Time = 3600;
            q->Band = 5;
            q->Mode = 4;
            q->RstSent = q->RstRcvd = 599;
            log.InsertQso(q);
        }
        ASSERT_TRUE(WriteLogFile(log, true));
        Config.SetLastLogFile(name);
    }
    void TearDown() override
    {
        FreeCurrentLog();
        Config = savedConfig;
    }

    // Import/Export, the ADIF filter, Import of the file into the log (OK to the options for
    // duplicate QSOs).
    void ImportThroughTheFilterWindow(TMainForm& form, const std::string& file)
    {
        files.answers.push_back(file);
        test::WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [](TPickIEFilter& w) {
            w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
            EXPECT_TRUE(w.Import1->isEnabled());
            test::WithModal<TAskDupesImport>([&] { w.Import1->trigger(); },
                                             [](TAskDupesImport& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); });
            w.close();
        });
    }
    // Import/Export, the ADIF filter, Export to the file; the calls the file holds in its order.
    std::vector<std::string> ExportThroughTheFilterWindow(TMainForm& form, const std::string& file)
    {
        return test::ExportAdifThroughTheFilterWindow(form, files, file);
    }
};

} // namespace

// A search for one call typed into the QSO window: the export asks, Yes writes the QSOs the search
// finds, No every QSO; both in the order the window is sorted by (call, not date), and Cancel
// writes nothing.
TEST_F(ExportViewTest, TheExportAsksAboutTheSearchAndKeepsTheWindowsOrder)
{
    ScopedMessageRecorder answers(mrOk);
    auto form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
    TQSOForm* qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    qso->SortAction(soCallsign)->trigger();
    qso->Action(TQSOForm::cmSearch)->trigger();
    qso->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qso));
    QWidget* call = qso->Control(fCall);
    call->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(call, "DL1ABC");
    QTest::keyClick(call, Qt::Key_Tab);

    answers.answer(mrYes);
    EXPECT_EQ(ExportThroughTheFilterWindow(*form, home.file("found.adi")),
              (std::vector<std::string>{"DL1ABC", "DL1ABC", "DL1ABC"}));
    ASSERT_FALSE(answers.texts().empty());
    EXPECT_EQ(answers.texts().front(), "Export only the QSOs matching the search?\r(No exports every QSO of the selection)");
    EXPECT_EQ(qso->Entry().EntryMode(), emBrowse) << "the window browses what went out";
    EXPECT_EQ(qso->Field(fCall)->GetAsString(), "DL1ABC");

    answers.answer(mrNo);
    EXPECT_EQ(ExportThroughTheFilterWindow(*form, home.file("all.adi")),
              (std::vector<std::string>{"DL1ABC", "DL1ABC", "DL1ABC", "K1XYZ", "K1XYZ", "K1XYZ"}));
    EXPECT_EQ(qso->Entry().EntryMode(), emBrowse) << "still browsing after the whole selection went out";

    answers.answer(mrCancel);
    EXPECT_TRUE(ExportThroughTheFilterWindow(*form, home.file("none.adi")).empty());
    EXPECT_FALSE(fs::exists(home.file("none.adi")));
}

// QSOs on bands the band table lacks (60 m, and 630 m given only by its FREQ), imported through
// the ADIF filter: the log list shows the band the file gave, as the export writes it, not the
// table's placeholder; so it does for the log saved and opened again.
TEST_F(ExportViewTest, TheLogListShowsTheBandOfTheFileForABandTheTableLacks)
{
    test::WriteAll(home.file("SAVE/KORVAL.REP"), "[Bands]\r\nSORT=Date\r\nNOTEWIDTH=25\r\nCallsign=\r\nBand=\r\n");
    test::WriteAll(home.file("in.adi"), "<eoh>\n"
                                        "<call:6>W1AW/4<qso_date:8>20240102<time_on:4>1300<band:3>60m<mode:3>FT8<eor>\n"
                                        "<call:5>VE3XY<qso_date:8>20240102<time_on:4>1400<freq:6>0.4742<mode:2>CW<eor>\n"
                                        "<call:5>G4ABC<qso_date:8>20240102<time_on:4>1500<band:3>20m<mode:3>SSB<eor>\n");
    ScopedMessageRecorder answers(mrOk);
    const auto bandsListed = [](TMainForm& form) {
        form.QsoForm()->Action(cmLogbook)->trigger();
        auto* list = qobject_cast<TLogbook*>(form.ChildWindows()->Window(cwLogbook));
        std::map<std::string, std::string> bands;
        if (!list)
            return bands;
        for (int row = 1; row <= list->DG->RowCount - 1; ++row) {
            std::string call, band;
            list->DG->OnGetCell(list->DG, 0, row, call);
            list->DG->OnGetCell(list->DG, 1, row, band);
            bands[call] = band;
        }
        list->close();
        return bands;
    };
    const std::map<std::string, std::string> want{{"W1AW/4", "60m"}, {"VE3XY", "630m"}, {"G4ABC", "20m"}};
    {
        auto form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
        ASSERT_NE(form->QsoForm(), nullptr);
        ImportThroughTheFilterWindow(*form, home.file("in.adi"));
        ASSERT_EQ(CurrentLog()->Count(), 9);
        std::map<std::string, std::string> listed = bandsListed(*form);
        for (const auto& [call, band] : want)
            EXPECT_EQ(listed[call], band) << call;
        form->Save1Click();
    }
    FreeCurrentLog();
    auto again = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
    ASSERT_NE(again->QsoForm(), nullptr);
    ASSERT_EQ(CurrentLog()->Count(), 9);
    std::map<std::string, std::string> listed = bandsListed(*again);
    for (const auto& [call, band] : want)
        EXPECT_EQ(listed[call], band) << call << " after the log was saved and opened again";
}


// An export into a folder of the operator's that does not end: one that fails (a limit on the
// size of the files the program writes) says so and leaves no temporary; one whose run ends
// abnormally while the file is written (the process killed by the limit, as kill -9 leaves it)
// leaves its hidden temporary, which the next start removes, and nothing else of the folder.
TEST_F(ExportViewTest, AnExportThatDoesNotEndLeavesNoTemporaryAfterTheNextStart)
{
    ScopedMessageRecorder answers(mrOk);
    const std::string folder = home.file("EXPORTS"), big = folder + "/big.adi", foreign = folder + "/.other.adi.AbC123";
    fs::create_directories(folder);
    test::WriteAll(foreign, "another program's temporary");
    auto form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
    ASSERT_EQ(ExportThroughTheFilterWindow(*form, big).size(), 6u);
    const std::string exported = test::ReadAll(big);
    const std::size_t said = answers.texts().size();

    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 512;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    ExportThroughTheFilterWindow(*form, big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(answers.texts().size(), said + 1) << ::testing::PrintToString(answers.texts());
    EXPECT_EQ(answers.texts()[said].rfind("Error writing " + big + "\r", 0), 0u) << answers.texts()[said];
    EXPECT_EQ(test::HiddenFilesIn(folder), std::set<std::string>{".other.adi.AbC123"});
    EXPECT_EQ(test::ReadAll(big), exported);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The export as the program runs it, ended by the limit while it writes the file.
        SetLogHooks(nullptr);
        SetProgressSink(nullptr);
        ScopedMessageRecorder quiet;
        ::setrlimit(RLIMIT_FSIZE, &small);
        rlimit noCore {};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        TFilterRecord adif;
        adif.Id = "ADIF";
        adif.Ext = "ADI";
        adif.Usage = fuImpExp;
        std::vector<const TQsoRecord*> qsos(CurrentLog()->Qsos().begin(), CurrentLog()->Qsos().end());
        ExportQsos(big, adif, true, qsos, *CurrentLog());
        _exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    ASSERT_EQ(test::HiddenFilesIn(folder).size(), 2u) << "the ended export's temporary";
    form.reset();
    FreeCurrentLog();

    form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}});
    EXPECT_EQ(test::HiddenFilesIn(folder), std::set<std::string>{".other.adi.AbC123"});
    EXPECT_EQ(test::ReadAll(big), exported);
    EXPECT_FALSE(fs::exists(OutsideWritesFileName()));
}
