// The crash backup is what File > Save writes of the log after every change, whatever changed
// and in whatever order: sequences of the changes the windows make, driven through the engines
// behind them (the QSO window's entry, the bulk edits, the group-name editor, the import), the
// backup written after each step and compared with the save's bytes, log and companion. The
// same sequences run longer, from fuzz inputs, in the fuzz harness fuzz_crash_backup.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/day_number.h"
#include "logbook/bands_modes.h"
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "logbook/crash_backup.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/qso_lookup.h"
#include "platform/message_dlg.h"
#include "test_support.h"
#include "tests/logbook/log_change_run.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

struct BackupEqualsSave : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scoped{home.path()};
    TConfigRecord savedConfig = Config;
    // Every question answered Yes, every message OK.
    ScopedMessageRecorder answers{mrYes};

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        ASSERT_TRUE(LoadCountryFileFrom(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY", false));
        InstallCountryLookup();
        Config = TConfigRecord();
        Config.SetWarnUnsavedQso(false);
        Config.SetDefaultMode(mdCW);
        Config.SetDefaultBand(5);
        SetUtcClockSource([] { return std::int64_t(1717200000); });  // 2024-06-01
    }
    void TearDown() override
    {
        RemoveCrashBackupFiles(CrashBackupFileName());
        SetUtcClockSource(nullptr);
        SetQsoLookup(nullptr);
        CountryDb = TCountryData::Empty();
        Config = savedConfig;
    }
    static const TQsoRecord* Find(const TQsoData& log, const char* call, TDayNumber date)
    {
        for (const TQsoRecord* q : log.Qsos())
            if (q->Call.view() == call && q->Date == date)
                return q;
        return nullptr;
    }
};

} // namespace

// A log of 30 QSOs with DL9ZZZ on 2012-01-01 (noted "Name Hans, rig 100 W") and on 2014-01-01,
// both in the back half of the file; DL9ZZZ logged on 2011-01-01 with the zone typed as 15: the
// window re-assigns the two later QSOs, and the backup is the log File > Save writes, which loads
// as the log with the note where it was.
TEST_F(BackupEqualsSave, QsosReassignedWithTheirNotesAreBackedUpAsSaved)
{
    TQsoData log(home.file("SAVE/HANS.KVL"));
    test::TSeededChoices none(1);
    test::TLogChangeRun run(log, none, home.path());
    const char* const calls[] = {"G3ABC", "W1AW", "JA1XYZ", "OH2BH"};
    std::vector<test::TTypedQso> qsos;
    for (int i = 0; i < 20; ++i)
        qsos.push_back({calls[i % 4], EncodeDayNumber(2000 + i / 2, 1 + i % 2 * 6, 1), -1, "", "", "", 5, mdCW});
    qsos.push_back({"DL9ZZZ", EncodeDayNumber(2012, 1, 1), -1, "Name Hans, rig 100 W", "", "", 5, mdCW});
    for (int i = 0; i < 4; ++i)
        qsos.push_back({calls[i], EncodeDayNumber(2012, 3 + i * 2, 1), -1, "", "", "", 5, mdCW});
    qsos.push_back({"DL9ZZZ", EncodeDayNumber(2014, 1, 1), -1, "", "", "", 5, mdCW});
    for (int i = 0; i < 4; ++i)
        qsos.push_back({calls[i], EncodeDayNumber(2015, 1 + i, 1), -1, "", "", "", 5, mdCW});
    for (const test::TTypedQso& q : qsos) {
        ASSERT_TRUE(run.Log(q)) << q.Call << ::testing::PrintToString(answers.texts());
        ASSERT_EQ(run.BackUpAndCompare(), "");
    }
    ASSERT_EQ(log.Count(), 30);

    ASSERT_TRUE(run.Log({"DL9ZZZ", EncodeDayNumber(2011, 1, 1), -1, "", "15", "", 5, mdCW}));
    ASSERT_EQ(run.Entry().LastReassignCount(), 2);
    EXPECT_EQ(answers.texts().back(), "2 QSOs of DL9ZZZ re-assigned");
    EXPECT_EQ(run.BackUpAndCompare(), "");

    // The backup as the recovery reads it.
    const std::string name = home.file("SAVE/RECOVERED.KVL");
    fs::copy_file(CrashBackupFileName(), name);
    if (fs::exists(CrashBackupFieldsFileName(CrashBackupFileName())))
        fs::copy_file(CrashBackupFieldsFileName(CrashBackupFileName()), KeptFieldsFileName(name));
    TQsoData recovered;
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(LoadLogFileInto(recovered, name, true, 3));
    EXPECT_TRUE(quiet.texts().empty()) << ::testing::PrintToString(quiet.texts());
    EXPECT_EQ(recovered.Count(), 31);
    const TQsoRecord* noted = Find(recovered, "DL9ZZZ", EncodeDayNumber(2012, 1, 1));
    ASSERT_NE(noted, nullptr);
    EXPECT_EQ(NoteText(noted->Note), "Name Hans, rig 100 W");
    const TQsoRecord* later = Find(recovered, "DL9ZZZ", EncodeDayNumber(2014, 1, 1));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(NoteText(later->Note), "");
}

// Sequences from fixed seeds: after every step the backup and its companion hold the bytes
// File > Save writes of the log.
TEST_F(BackupEqualsSave, AfterEveryStepOfARandomSequence)
{
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        RemoveCrashBackupFiles(CrashBackupFileName());
        TQsoData log(home.file("SAVE/SEQUENCE.KVL"));
        test::TSeededChoices choices(seed);
        test::TLogChangeRun run(log, choices, home.path());
        std::vector<std::string> steps;
        for (int step = 1; step <= 120; ++step) {
            steps.push_back(run.Step());
            const std::string difference = run.BackUpAndCompare();
            ASSERT_EQ(difference, "") << "seed " << seed << ", step " << step << ": " << steps.back()
                                      << "\nthe steps before: " << ::testing::PrintToString(steps);
        }
    }
}
