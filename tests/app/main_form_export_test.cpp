// Import/Export > Export as the operator runs it over the QSO window: the window's search and
// order decide what the file holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <filesystem>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/windows/filter_windows.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "entry/windows/ovc_base_field.h"
#include "logbook/qso_fields.h"
#include "logbook/sort_orders.h"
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
