// File > Import/Export > Import as the operator runs it over the main window: the filter window,
// the file chosen, the questions of the import answered with clicks, and the log and the country
// file as saved and read again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/main_form.h"
#include "base/day_number.h"
#include "base/record_bytes.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "grids/windows/popup_box.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/configured_formats.h"
#include "logbook/country_db.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_lookup.h"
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
