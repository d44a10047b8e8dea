// The crash backup follows the log change by change and stays a log file the recovery reads:
// after every kind of change its bytes are those File > Save writes for the same log; an update
// cut short is finished, or dropped, at the next start; a process killed at any moment while it
// backs up leaves a backup the recovery reads whole; and its companion never takes the name of a
// log's companion.
#include "logbook/crash_backup.h"
#include "logbook/crash_recovery.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "platform/message_dlg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "fake_lookup.h"
#include "test_support.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

// Zeroes the save a log file or companion names (a number of its own at every save): two files
// of the same log differ in nothing else.
std::string WithoutSave(std::string bytes, bool companion)
{
    if (companion) {
        if (bytes.size() >= 29)
            std::fill(bytes.begin() + 9, bytes.begin() + 29, '\0');
        return bytes;
    }
    const std::size_t mark = bytes.rfind("KVSAVEID");
    if (mark != std::string::npos && mark + 28 <= bytes.size())
        std::fill(bytes.begin() + static_cast<long>(mark) + 8, bytes.begin() + static_cast<long>(mark) + 28, '\0');
    return bytes;
}

std::string ReadIfThere(const std::string& path)
{
    return fs::exists(path) ? test::ReadAll(path) : std::string("(none)");
}

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TQsoRecord* Qso(const char* call, int day, int seconds, const char* note = "")
{
    TQsoRecord* q = test::NewQso(call, static_cast<std::uint16_t>(40000 + day), seconds);
    if (*note)
        SetQsoNote(*q, note);
    return q;
}

// A log of n QSOs, one day apart an hour, every fifth with a note, every seventh with fields an
// import kept, and a few callsign notes.
void Fill(TQsoData& log, int n)
{
    static const char* const calls[] = {"DL1ABC", "W1AW", "JA1XYZ", "VK2DEF", "G3ABC", "OH2BH", "PY2AA"};
    for (int i = 0; i < n; ++i) {
        TQsoRecord* q = Qso(calls[i % 7], i / 24, (i % 24) * 3600, i % 5 == 0 ? "Name Hans, rig 100 W" : "");
        if (i % 7 == 3)
            log.Fields.Set(*q, {{"MY_GRID", "JO62"}, {"COMMENT", "from the club's file"}});
        log.InsertQso(q);
    }
    log.SetCallNote("W1AW", "ARRL HQ");
    log.SetCallNote("OH2BH", "Martti");
}

struct CrashBackup : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scoped{home.path()};
    test::FakeLookup lookup;
    const std::string backup = home.file("KORVAL.KVB");

    void SetUp() override { fs::create_directories(home.file("SAVE")); }
    void TearDown() override { RemoveCrashBackupFiles(backup); }
    void BackUp(TQsoData& log)
    {
        std::string error;
        ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
    }
    // The backup as the recovery would save it under a log's name, read back.
    std::unique_ptr<TQsoData> Recovered(const std::string& name)
    {
        fs::remove(name);
        fs::remove(KeptFieldsFileName(name));
        fs::copy_file(backup, name);
        if (fs::exists(CrashBackupFieldsFileName(backup)))
            fs::copy_file(CrashBackupFieldsFileName(backup), KeptFieldsFileName(name));
        auto log = std::make_unique<TQsoData>();
        ScopedMessageRecorder quiet;
        EXPECT_TRUE(LoadLogFileInto(*log, name, true, 3));
        EXPECT_TRUE(quiet.texts().empty()) << ::testing::PrintToString(quiet.texts());
        return log;
    }
};

struct TChange {
    const char* name;
    std::function<void(TQsoData&)> apply;
};

} // namespace

// Two logs built alike take the same changes: after each, the one's crash backup (written as
// the program writes it, after every change) holds the bytes the other's save (File > Save, the
// whole log written by the log file's own writer) holds, save numbers aside, log and companion.
TEST_F(CrashBackup, AfterEveryKindOfChangeTheBackupHoldsWhatASaveWrites)
{
    TQsoData live(home.file("SAVE/LIVE.KVL")), twin(home.file("SAVE/TWIN.KVL"));
    Fill(live, 300);
    Fill(twin, 300);
    auto last = [](TQsoData& log) { return log.At(log.Count() - 1); };
    auto find = [](TQsoData& log, const char* call, int nth) {
        for (TQsoRecord* q : log.Qsos())
            if (q->Call.view() == call && nth-- == 0)
                return q;
        return static_cast<TQsoRecord*>(nullptr);
    };
    const std::vector<TChange> changes = {
        {"a QSO logged after the last", [](TQsoData& log) { log.InsertQso(Qso("OH2XYZ", 20, 100)); }},
        {"another with a note", [](TQsoData& log) { log.InsertQso(Qso("SM5ABC", 20, 200, "QSL via buro")); }},
        {"a QSO typed in late, a day before the last",
         [](TQsoData& log) { log.InsertQso(Qso("EA8AA", 11, 500, "paper log")); }},
        {"the last QSO deleted", [&](TQsoData& log) { log.DeleteQso(last(log)); }},
        {"a QSO with a note edited (its call; the note handed on)",
         [&](TQsoData& log) {
             TQsoRecord* q = find(log, "JA1XYZ", 34);
             TQsoRecord edited = *q;
             edited.Call.assign("JA1XYW");
             log.ReplaceQso(edited, q);
         }},
        {"a QSO with a note and kept fields edited", [&](TQsoData& log) {
             TQsoRecord* q = find(log, "VK2DEF", 36);
             TQsoRecord edited = *q;
             edited.Band = 7;
             log.ReplaceQso(edited, q);
         }},
        {"a callsign note", [](TQsoData& log) { log.SetCallNote("OH2XYZ", "Kari, 5 el. yagi"); }},
        {"an SWL report",
         [](TQsoData& log) {
             TSwlRecord s;
             s.Call.assign("ONL123");
             s.Date = 40001;
             s.Band = 5;
             s.Mode = 4;
             log.InsertSwl(s);
         }},
        {"a group named", [](TQsoData& log) { log.GroupNames.push_back("Contest"); }},
        {"a QSO that keeps a time without seconds",
         [](TQsoData& log) {
             TQsoRecord* q = Qso("K1ABC", 21, 60);
             log.InsertQso(q);
             log.Fields.Set(*q, {{"TIME_ON", "0001"}});
         }},
        {"a QSO logged after it", [](TQsoData& log) { log.InsertQso(Qso("W2XYZ", 21, 120)); }},
        {"the QSO with kept fields deleted", [&](TQsoData& log) { log.DeleteQso(find(log, "K1ABC", 0)); }},
        {"QSOs marked for QSL where they stand",
         [](TQsoData& log) {
             for (int i = 0; i < log.Count(); i += 3)
                 log.At(i)->Flags |= qfLabelToPrint;
             log.QsosEdited();
         }},
        {"an import",
         [](TQsoData& log) {
             std::vector<TQsoRecord*> in;
             for (int i = 0; i < 40; ++i)
                 in.push_back(Qso("DL9ZZ", i % 12, i * 60 + 7));
             log.MergeQsos(in, {});
         }},
        {"Delete QSOs",
         [](TQsoData& log) { log.DeleteQsosIf([](const TQsoRecord& q) { return q.Call.view() == "G3ABC"; }); }},
        {"a QSO before all others", [](TQsoData& log) { log.InsertQso(Qso("4X4AA", -5, 0)); }},
        {"the last kept fields gone", [](TQsoData& log) {
             std::vector<TQsoRecord*> kept;
             for (TQsoRecord* q : log.Qsos())
                 if (TQsoKeptFields::Has(*q))
                     kept.push_back(q);
             for (TQsoRecord* q : kept)
                 log.DeleteQso(q);
         }},
        {"a QSO logged after that", [](TQsoData& log) { log.InsertQso(Qso("OH2XYZ", 22, 100)); }},
    };
    BackUp(live);
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(live);
        c.apply(twin);
        BackUp(live);
        ASSERT_TRUE(WriteLogFile(twin, true));
        EXPECT_EQ(WithoutSave(test::ReadAll(backup), false), WithoutSave(test::ReadAll(twin.FileName), false));
        EXPECT_EQ(WithoutSave(ReadIfThere(CrashBackupFieldsFileName(backup)), true),
                  WithoutSave(ReadIfThere(KeptFieldsFileName(twin.FileName)), true));
    }
}

// A QSO that leaves the part of the backup still as written is measured by what was written of
// it, not by its record as it is now: a record that lost its note before it left (as an edit's
// replace once took it off first) leaves what follows it in the backup where the file has it.
TEST_F(CrashBackup, AQsoLeavingTheBackupIsMeasuredAsItWasWritten)
{
    TQsoData live(home.file("SAVE/LIVE.KVL")), twin(home.file("SAVE/TWIN.KVL"));
    Fill(live, 300);
    Fill(twin, 300);
    BackUp(live);
    for (TQsoData* log : {&live, &twin}) {
        TQsoRecord* q = log->At(250);
        ASSERT_NE(q->Note, nullptr);
        FreeNote(q->Note);
        q->Note = nullptr;
        log->DeleteQso(q);
    }
    BackUp(live);
    ASSERT_TRUE(WriteLogFile(twin, true));
    EXPECT_EQ(WithoutSave(test::ReadAll(backup), false), WithoutSave(test::ReadAll(twin.FileName), false));
}

// A QSO logged into a big log is written into the backup where it stands, not with the log
// around it: the file stays the same file and grows by the QSO.
TEST_F(CrashBackup, AQsoLoggedIsWrittenIntoTheBackupWhereItStands)
{
    TQsoData log(home.file("SAVE/BIG.KVL"));
    Fill(log, 5000);
    BackUp(log);
    const ino_t file = InodeOf(backup);
    const auto before = fs::file_size(backup);
    log.InsertQso(Qso("OH2XYZ", 300, 100));
    BackUp(log);
    EXPECT_EQ(InodeOf(backup), file);
    EXPECT_EQ(fs::file_size(backup), before + kQsoStoredSize + 1);
    EXPECT_EQ(Recovered(home.file("SAVE/CHECK.KVL"))->Count(), 5001);
}

// An update that a crash cut short: the journal, written whole before the update began, finishes
// it at the next start; a journal the crash cut short itself is dropped, and the backup of before
// the update stays.
TEST_F(CrashBackup, AnUpdateCutShortIsFinishedOrDroppedAtTheNextStart)
{
    TQsoData log(home.file("SAVE/LIVE.KVL"));
    Fill(log, 2000);
    BackUp(log);
    const std::string before = test::ReadAll(backup);
    log.InsertQso(Qso("OH2XYZ", 300, 100, "worked while CW went out"));
    BackUp(log);
    const std::string after = test::ReadAll(backup);
    const std::string journal = test::ReadAll(CrashBackupJournalFileName(backup));
    ASSERT_NE(before, after);
    ASSERT_FALSE(journal.empty());
    // The backup as the crash left it: the update begun in it (the file itself, in place).
    auto crashed = [&](std::size_t updated, const std::string& journalLeft) {
        std::string torn = after.substr(0, updated) + before.substr(std::min(updated, before.size()));
        const int fd = ::open(backup.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, torn.data(), torn.size()), static_cast<ssize_t>(torn.size()));
        ::close(fd);
        test::WriteAll(CrashBackupJournalFileName(backup), journalLeft);
    };
    for (std::size_t updated : {std::size_t(0), std::size_t(20), after.size() - 30, after.size()}) {
        SCOPED_TRACE(updated);
        crashed(updated, journal);
        SettleCrashBackup(backup);
        EXPECT_EQ(test::ReadAll(backup), after);
        EXPECT_FALSE(fs::exists(CrashBackupJournalFileName(backup)));
    }
    crashed(0, journal.substr(0, journal.size() - 9));
    SettleCrashBackup(backup);
    EXPECT_EQ(test::ReadAll(backup), before);
    EXPECT_EQ(Recovered(home.file("SAVE/CHECK.KVL"))->Count(), 2000);
}

// A program killed at random moments while it logs QSOs and backs each up (at the end, in the
// middle, with kept fields, deletions, edits of many QSOs at once, callsign notes): every time,
// the backup the recovery takes is the log as it was at the last backup that ended or at the one
// under way, whole, with its companion.
TEST_F(CrashBackup, AKillAtAnyMomentLeavesAWholeBackup)
{
    const std::string name = home.file("SAVE/LIVE.KVL");
    auto step = [](TQsoData& log, int i) {
        const int day = 400 + i / 50;
        switch (i % 9) {
        case 2:  // typed in late
            log.InsertQso(Qso("EA8AA", (i * 37) % 400, i));
            break;
        case 4: {  // a QSO with fields an import kept
            TQsoRecord* q = Qso("DL2ZZ", day, i * 20);
            log.Fields.Set(*q, {{"SRX_STRING", std::to_string(i)}});
            log.InsertQso(q);
            break;
        }
        case 5:
            log.DeleteQso(log.At(log.Count() - 1));
            break;
        case 7:
            log.SetCallNote("OH" + std::to_string(i), "note " + std::to_string(i));
            break;
        case 8:
            if (i % 27 == 8) {  // a bulk edit
                for (int k = 0; k < log.Count(); k += 11)
                    log.At(k)->Group = static_cast<std::uint8_t>(i % 5);
                log.QsosEdited();
                break;
            }
            [[fallthrough]];
        default:
            log.InsertQso(Qso("OH2XYZ", day, i * 20, i % 3 ? "" : "logged while CW went out"));
        }
    };
    std::mt19937 random(2024);
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        RemoveCrashBackupFiles(backup);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = fork();
        if (child == 0) {
            ::close(report[0]);
            ScopedMessageRecorder quiet;
            TQsoData log(name);
            Fill(log, 4000);
            std::string error;
            for (int i = 0;; ++i) {
                if (i > 0)
                    step(log, i);
                if (!WriteCrashBackup(log, error))
                    _exit(2);
                (void)!::write(report[1], &i, sizeof i);
            }
        }
        ::close(report[1]);
        int done = -1;
        ASSERT_EQ(::read(report[0], &done, sizeof done), static_cast<ssize_t>(sizeof done));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 250000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before its kill";
        for (int n; ::read(report[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            done = n;
        ::close(report[0]);

        // What the backups of the last step done and of the one under way hold, as saved, opened
        // and saved again (the recovery reads the backup as File > Open reads a log and saves it).
        auto saved = [&](int steps) {
            {
                TQsoData log(home.file("SAVE/WRITTEN.KVL"));
                Fill(log, 4000);
                for (int i = 1; i <= steps; ++i)
                    step(log, i);
                EXPECT_TRUE(WriteLogFile(log, true));
            }
            TQsoData log;
            {
                ScopedMessageRecorder quiet;
                EXPECT_TRUE(LoadLogFileInto(log, home.file("SAVE/WRITTEN.KVL"), true, 3));
            }
            log.FileName = home.file("SAVE/EXPECTED.KVL");
            log.FileIdentity.Clear();
            fs::remove(log.FileName);
            EXPECT_TRUE(WriteLogFile(log, true));
            return std::make_pair(WithoutSave(test::ReadAll(log.FileName), false),
                                  WithoutSave(ReadIfThere(KeptFieldsFileName(log.FileName)), true));
        };
        const std::pair<std::string, std::string> expected[2] = {saved(done), saved(done + 1)};
        // The recovery, as the next start makes it.
        fs::remove(home.file("SAVE/RECOVERED.KVL"));
        TCrashRecoveryFiles files{backup, home.file("KORVAL.CTB"), home.file("SAVE/KORVAL.CTY")};
        TCrashRecoveryEnv env{[&] { return std::optional<std::string>(home.file("SAVE/RECOVERED.KVL")); }, {}, {}};
        {
            ScopedMessageRecorder yes(mrYes);
            ASSERT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Saved);
        }
        const std::pair<std::string, std::string> recovered{
            WithoutSave(test::ReadAll(home.file("SAVE/RECOVERED.KVL")), false),
            WithoutSave(ReadIfThere(home.file("SAVE/RECOVERED.KVF")), true)};
        EXPECT_TRUE(recovered == expected[0] || recovered == expected[1]) << "killed after step " << done;
        TQsoData check;
        ScopedMessageRecorder quiet;
        EXPECT_TRUE(LoadLogFileInto(check, home.file("SAVE/RECOVERED.KVL"), true, 3));
        EXPECT_TRUE(quiet.texts().empty()) << ::testing::PrintToString(quiet.texts());
    }
}

// A log saved as <home>/KORVAL.KVL has its companion <home>/KORVAL.KVF: the crash backup of the
// log (written with kept fields of its own) and the normal end leave it as the save wrote it.
TEST_F(CrashBackup, ALogsCompanionBesideTheBackupIsLeftAlone)
{
    TQsoData log(home.file("KORVAL.KVL"));
    Fill(log, 50);
    ASSERT_TRUE(WriteLogFile(log, true));
    const std::string companion = test::ReadAll(home.file("KORVAL.KVF"));
    log.InsertQso(Qso("OH2XYZ", 10, 100));
    BackUp(log);
    EXPECT_TRUE(fs::exists(CrashBackupFieldsFileName(backup)));
    EXPECT_EQ(test::ReadAll(home.file("KORVAL.KVF")), companion);
    RemoveCrashBackupFiles(backup);
    EXPECT_EQ(test::ReadAll(home.file("KORVAL.KVF")), companion);
    TQsoData again;
    ScopedMessageRecorder quiet;
    EXPECT_TRUE(LoadLogFileInto(again, home.file("KORVAL.KVL"), true, 3));
    EXPECT_TRUE(quiet.texts().empty()) << ::testing::PrintToString(quiet.texts());
    EXPECT_EQ(again.KeptCount(), log.KeptCount());
}

// A backup an earlier Korval left, its kept fields in KORVAL.KVF beside it: the recovery takes
// them where that file names the backup's save, and leaves the file itself where it is; a
// KORVAL.KVF of another save (a log's own) is not taken for the backup's.
TEST_F(CrashBackup, ABackupOfAnEarlierKorvalKeepsItsFields)
{
    for (bool ofTheBackup : {true, false}) {
        SCOPED_TRACE(ofTheBackup);
        TQsoData old(home.file("OLD.KVL"));
        Fill(old, 30);
        ASSERT_TRUE(WriteLogFile(old, true));
        fs::rename(home.file("OLD.KVL"), backup);
        if (ofTheBackup) {
            fs::rename(home.file("OLD.KVF"), home.file("KORVAL.KVF"));
        } else {
            TQsoData other(home.file("KORVAL.KVL"));
            Fill(other, 30);
            ASSERT_TRUE(WriteLogFile(other, true));
        }
        const std::string left = test::ReadAll(home.file("KORVAL.KVF"));
        const std::string recovered = home.file("SAVE/RECOVERED.KVL");
        TCrashRecoveryFiles files{backup, home.file("KORVAL.CTB"), home.file("SAVE/KORVAL.CTY")};
        TCrashRecoveryEnv env{[&] { return std::optional<std::string>(recovered); }, {}, {}};
        {
            ScopedMessageRecorder yes(mrYes);
            ASSERT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Saved);
        }
        EXPECT_EQ(test::ReadAll(home.file("KORVAL.KVF")), left);
        EXPECT_EQ(fs::exists(home.file("SAVE/RECOVERED.KVF")), ofTheBackup);
        if (ofTheBackup) {
            TQsoData back;
            ScopedMessageRecorder quiet;
            EXPECT_TRUE(LoadLogFileInto(back, recovered, true, 3));
            EXPECT_TRUE(quiet.texts().empty()) << ::testing::PrintToString(quiet.texts());
            EXPECT_EQ(back.KeptCount(), old.KeptCount());
        }
        fs::remove(recovered);
        fs::remove(home.file("SAVE/RECOVERED.KVF"));
        fs::remove(home.file("KORVAL.KVF"));
        fs::remove(home.file("KORVAL.KVL"));
        fs::remove(home.file("OLD.KVF"));
    }
}
