// The recovery of a crash backup at the start: the backup read as a log before it is offered, the
// question saying which log it is of, when, and what the log's last save lacks; Escape, a cancelled
// dialog or a failed save keeping it; No asked once more; a save written as File > Save writes a
// log; a backup cut short or damaged offered for what reads and never written over a log.
#include "logbook/crash_recovery.h"

#include "logbook/config_record.h"
#include "logbook/crash_backup.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "platform/file_lock.h"
#include "platform/message_dlg.h"

#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fake_lookup.h"
#include "test_support.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Recovery : ::testing::Test {
    test::TempDir home;
    test::ScopedHome scoped{home.path()};
    test::FakeLookup lookup;
    TConfigRecord savedConfig = Config;
    const std::string backup = home.file("KORVAL.KVB");
    const std::string logFile = home.file("SAVE/CLUB.KVL");
    TCrashRecoveryFiles files{backup, home.file("KORVAL.CTB"), home.file("SAVE/KORVAL.CTY")};
    std::deque<std::optional<std::string>> names;  // the save dialog's answers (none left: cancelled)
    int dialogs = 0, reloads = 0;
    bool countryLoads = true;
    TCrashRecoveryEnv env{[this]() -> std::optional<std::string> {
                              ++dialogs;
                              if (names.empty())
                                  return std::nullopt;
                              auto n = names.front();
                              names.pop_front();
                              return n;
                          },
                          [this](const std::string&) { return countryLoads; }, [this] { ++reloads; }};

    void SetUp() override
    {
        fs::create_directories(home.file("SAVE"));
        Config = TConfigRecord();
        test::WriteAll(files.countryFile, "CTYB current");
    }
    void TearDown() override
    {
        RemoveCrashBackupFiles(backup);
        Config = savedConfig;
    }
    static TQsoRecord* Qso(const char* call, int minute)
    {
        return test::NewQso(call, 45000, minute * 60);
    }
    // The log saved with the first calls, then the others logged and backed up: a run killed
    // there leaves these files.
    // With keptFields the first QSO keeps fields an import brought when the log is saved, and
    // none when it is backed up.
    void Crash(const std::vector<const char*>& saved, const std::vector<const char*>& since, bool keptFields = false)
    {
        TQsoData log(logFile);
        int minute = 0;
        for (const char* call : saved)
            log.InsertQso(Qso(call, minute++));
        log.SetCallNote("W1AW", "ARRL HQ");
        if (keptFields)
            log.Fields.Set(*log.At(0), {{"MY_GRID", "JO62"}});
        ASSERT_TRUE(WriteLogFile(log, true));
        if (keptFields)
            log.Fields.Erase(*log.At(0));
        for (const char* call : since)
            log.InsertQso(Qso(call, minute++));
        std::string error;
        ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
    }
    static std::vector<std::string> CallsOf(const std::string& file)
    {
        TQsoData log;
        ScopedMessageRecorder quiet;
        EXPECT_TRUE(LoadLogFileInto(log, file, true, 3)) << ::testing::PrintToString(quiet.texts());
        std::vector<std::string> calls;
        for (const TQsoRecord* q : log.Qsos())
            calls.push_back(q->Call.str());
        return calls;
    }
};

} // namespace

TEST_F(Recovery, NoBackupAsksNothing)
{
    ScopedMessageRecorder rec;
    EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::NoBackup);
    EXPECT_TRUE(rec.texts().empty());
}

// The question keeps the program's text and adds the facts: the log, the time of the last update,
// and the QSOs the log's last save does not hold (by the rule that matches the same QSO).
TEST_F(Recovery, TheQuestionSaysWhichLogWhenAndWhatTheLastSaveLacks)
{
    struct TCase {
        const char* name;
        std::vector<const char*> saved, since;
        std::function<void(Recovery&)> after;
        std::vector<std::string> said;
    };
    const std::string told = "This backup contains the last saved information";
    const std::vector<TCase> cases{
        {"two QSOs logged since the save", {"DL1ABC", "G3ABC"}, {"YO3AAA", "YO3AAB"}, {},
         {"The backup " + backup + " is of the log " + logFile + ", last updated 20", " UTC.\rIt holds 4 QSOs.",
          told + "\rand 2 QSOs that the log's last save does not hold (YO3AAA, YO3AAB),\rand we strongly"}},
        {"nothing logged since", {"DL1ABC", "G3ABC"}, {}, {},
         {"It holds 2 QSOs.", told + "\r(the log's last save holds all of its QSOs),\rand we"}},
        {"a log never saved", {"DL1ABC"}, {"YO3AAA"}, [](Recovery& t) { fs::remove(t.logFile); },
         {"The log has not been saved yet.", told + "\rand 2 QSOs that the log's last save does not hold (DL1ABC, YO3AAA)"}},
        {"a backup that does not name its log", {"DL1ABC"}, {"YO3AAA"},
         [](Recovery& t) { fs::remove(CrashBackupInfoFileName(t.backup)); },
         {"The backup " + backup + " does not say which log it is of, last updated ", told + ",\rand we strongly"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Crash(c.saved, c.since);
        if (c.after)
            c.after(*this);
        const std::string question = CrashBackupQuestion(ReadCrashBackup(backup));
        for (const std::string& s : c.said)
            EXPECT_TRUE(Has(question, s)) << question << "\r--- lacks ---\r" << s;
        // The program's words, all of them, in their order.
        std::size_t at = 0;
        for (const char* line : {"A backup copy of a log file was found\rdue to an abnormal program termination.\r\r",
                                 "This backup contains the last saved information", ",\rand we strongly suggest you save "
                                 "this file under a\rnew name and verify its contents\rDo you want to save this backup log file?"}) {
            at = question.find(line, at);
            ASSERT_NE(at, std::string::npos) << line;
        }
        RemoveCrashBackupFiles(backup);
    }
}

// Escape on the question or its window closed (answered mrCancel), and a cancelled save dialog
// (which brings the question back), delete nothing: the backup stays as it was, offered at the next
// start, and a notice says so. No asks once more, No being that question's default.
TEST_F(Recovery, OnlyAnExplicitNoTwiceDeletesTheBackup)
{
    Crash({"DL1ABC"}, {"YO3AAA", "YO3AAB"});
    test::WriteAll(files.countryBackup, "CTYB backup");
    const std::string bytes = test::ReadAll(backup);
    struct TCase {
        const char* name;
        std::vector<int> answers;
        int dialogs;
    };
    for (const TCase& c : {TCase{"Escape", {mrCancel}, 0}, TCase{"Yes, Cancel in the dialog, Escape", {mrYes, mrCancel}, 1},
                           TCase{"No, No to deleting it, Escape", {mrNo, mrNo, mrCancel}, 0}}) {
        SCOPED_TRACE(c.name);
        dialogs = 0;
        ScopedMessageRecorder rec;
        for (int a : c.answers)
            rec.answer(a);
        EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Kept);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(test::ReadAll(backup), bytes);
        EXPECT_TRUE(fs::exists(files.countryBackup));
        ASSERT_EQ(rec.notices().size(), 1u);
        EXPECT_EQ(rec.notices()[0], "The crash backup " + backup + " of the log " + logFile +
                                        " is kept: it is offered again at the next start.");
        EXPECT_TRUE(rec.messages()[0].escapeIsLater);
        EXPECT_EQ(rec.messages().back().text, rec.messages()[0].text) << "the question last";
    }

    ScopedMessageRecorder rec;
    rec.answer(mrNo);
    rec.answer(mrYes);
    EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Declined);
    ASSERT_EQ(rec.messages().size(), 2u);
    EXPECT_EQ(rec.messages()[1].text, "Delete the backup copy " + backup +
                                          "?\rThe 2 QSOs of it that the log's last save does not hold would be lost.");
    EXPECT_EQ(rec.messages()[1].defaultButton, unsigned(mbNo));
    for (const std::string& f : {backup, CrashBackupFieldsFileName(backup), CrashBackupInfoFileName(backup), files.countryBackup})
        EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(test::ReadAll(files.countryFile), "CTYB current");
}

// Yes writes the backup as File > Save writes the log: over the log's own name with the log and
// its companion kept as their previous generation (CLUB.~VL, CLUB.~VF; the companion went without
// a copy where the recovered log keeps no fields), refused where another Korval holds the log
// ("Problem renaming file" with the file and the reason, the dialog again), a folder that is not
// there refused likewise; the country backup then replaces the country file when it loads.
TEST_F(Recovery, ABackupIsSavedAsFileSaveWritesALog)
{
    Config.SetKeepBackup(true);
    Crash({"DL1ABC", "G3ABC"}, {"YO3AAA"}, true);
    const std::string before = test::ReadAll(logFile), companionBefore = test::ReadAll(KeptFieldsFileName(logFile));
    test::WriteAll(files.countryBackup, "CTYB backup");
    TFileLock other;  // another Korval holds the log
    ASSERT_EQ(other.Lock(logFile), TFileLock::lkLocked);
    names = {logFile, home.file("SAVE/NEW/CLUB.KVL")};
    {
        // Unasked for answers are Escape: the question again, after the dialog was cancelled.
        ScopedMessageRecorder rec(mrCancel);
        rec.answer(mrYes);
        rec.answer(mrOk);
        rec.answer(mrOk);
        EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Kept);
        const auto texts = rec.texts();
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[1], "Problem renaming file, try again\r" + logFile + "\rThe log file " + logFile +
                                " is open in another Korval and was not saved.");
        EXPECT_TRUE(Has(texts[2], "Problem renaming file, try again\r" + home.file("SAVE/NEW/CLUB.KVL") + "\r")) << texts[2];
        EXPECT_EQ(rec.messages()[1].kind, TMsgDlgType::mtError);
    }
    EXPECT_EQ(test::ReadAll(logFile), before);
    EXPECT_FALSE(fs::exists(home.file("SAVE/NEW")));
    other.Release();

    names = {logFile};
    ScopedMessageRecorder rec(mrCancel);
    rec.answer(mrYes);
    EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Saved);
    EXPECT_EQ(CallsOf(logFile), (std::vector<std::string>{"DL1ABC", "G3ABC", "YO3AAA"}));
    EXPECT_EQ(test::ReadAll(home.file("SAVE/CLUB.~VL")), before);
    EXPECT_EQ(test::ReadAll(home.file("SAVE/CLUB.~VF")), companionBefore);
    EXPECT_FALSE(fs::exists(KeptFieldsFileName(logFile)));
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(CrashBackupInfoFileName(backup)));
    EXPECT_EQ(test::ReadAll(files.countryFile), "CTYB backup");
    EXPECT_EQ(reloads, 1);
}

TEST_F(Recovery, DamagedCountryBackupNeverReplacesTheCountryFile)
{
    Crash({"DL1ABC"}, {"YO3AAA"});
    countryLoads = false;
    test::WriteAll(files.countryBackup, "CTY");  // cut short
    names = {home.file("SAVE/R.KVL")};
    ScopedMessageRecorder rec(mrCancel);
    rec.answer(mrYes);
    EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Saved);
    EXPECT_EQ(test::ReadAll(files.countryFile), "CTYB current");
    EXPECT_EQ(reloads, 0);
    ASSERT_EQ(rec.texts().size(), 2u);
    EXPECT_EQ(rec.texts()[1], kBadCountryBackupMessage);
}

// A real backup (notes, kept fields, callsign notes, SWL records) cut at many sizes or with a bit
// flipped, and its journal cut or flipped: the question says how many QSOs read and where the
// file stops; a backup that does not read whole is refused over the log (it is saved only under a
// new name), and what is saved loads with the QSOs the question named.
TEST_F(Recovery, ACutOrDamagedBackupIsOfferedForWhatReadsAndNeverWrittenOverALog)
{
    TQsoData log(logFile);
    for (int i = 0; i < 40; ++i) {
        TQsoRecord* q = Qso(i % 3 ? "DL1ABC" : "JA1XYZ", i);
        if (i % 5 == 0)
            SetQsoNote(*q, "Name Hans, rig 100 W");
        if (i % 7 == 3)
            log.Fields.Set(*q, {{"MY_GRID", "JO62"}});
        log.InsertQso(q);
    }
    log.SetCallNote("W1AW", "ARRL HQ");
    TSwlRecord swl;
    swl.Call.assign("ONL1234");
    log.AppendSwl(swl);
    ASSERT_TRUE(WriteLogFile(log, true));
    std::string error;
    log.InsertQso(Qso("YO3AAA", 100));
    ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
    const std::string whole = test::ReadAll(backup), fields = test::ReadAll(CrashBackupFieldsFileName(backup));
    const std::string saved = test::ReadAll(logFile);
    log.InsertQso(Qso("YO3AAB", 101));
    ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
    const std::string journal = test::ReadAll(CrashBackupJournalFileName(backup));
    ASSERT_FALSE(journal.empty());
    log.FileLock.Release();  // the run that wrote them is gone

    // The journal of the update that logged YO3AAB, over the backup of before it (the file it
    // was written for, rewritten in place): whole, the update is taken; cut or damaged, it is not.
    std::vector<std::pair<std::string, std::string>> journals{{"journal whole", journal}};
    for (std::size_t cut : {std::size_t(10), journal.size() / 2, journal.size() - 1})
        journals.push_back({"journal cut at " + std::to_string(cut), journal.substr(0, cut)});
    std::string flippedJournal = journal;
    flippedJournal[journal.size() / 2] = static_cast<char>(flippedJournal[journal.size() / 2] ^ 1);
    journals.push_back({"journal with a bit flipped", flippedJournal});
    for (const auto& [name, bytes] : journals) {
        SCOPED_TRACE(name);
        const int fd = ::open(backup.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
        ::close(fd);
        test::WriteAll(CrashBackupJournalFileName(backup), bytes);
        ScopedMessageRecorder rec(mrCancel);
        EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Kept);
        ASSERT_FALSE(rec.texts().empty());
        EXPECT_TRUE(Has(rec.texts()[0], name == "journal whole" ? "It holds 42 QSOs." : "It holds 41 QSOs.")) << rec.texts()[0];
    }

    std::vector<std::pair<std::string, std::string>> cases;
    for (std::size_t cut : {std::size_t(0), std::size_t(8), std::size_t(12), std::size_t(19), std::size_t(200),
                            whole.size() / 2, whole.size() - 40, whole.size() - 5, whole.size() - 1})
        cases.push_back({"backup cut at " + std::to_string(cut), whole.substr(0, cut)});
    for (std::size_t at : {std::size_t(1), std::size_t(17), std::size_t(19), std::size_t(400), whole.size() / 3,
                           whole.size() - 30}) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x40);
        cases.push_back({"bit flipped at " + std::to_string(at), flipped});
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        RemoveCrashBackupFiles(backup);
        test::WriteAll(backup, bytes);
        test::WriteAll(CrashBackupFieldsFileName(backup), fields);
        test::WriteAll(CrashBackupInfoFileName(backup), "KORVAL CRASH BACKUP OF\n" + logFile + "\n");
        test::WriteAll(logFile, saved);
        const std::string fresh = home.file("SAVE/FRESH.KVL");
        fs::remove(fresh);
        fs::remove(KeptFieldsFileName(fresh));
        names = {logFile, fresh};
        ScopedMessageRecorder rec(mrCancel);
        rec.answer(mrYes);
        rec.answer(mrOk);
        const TCrashRecoveryResult result = RecoverCrashBackup(files, env);
        ASSERT_FALSE(rec.texts().empty());
        const std::string question = rec.texts()[0];
        if (result == TCrashRecoveryResult::Saved && names.size() == 1) {
            // Read whole (a flip in a record's value reads as a value): saved over the log, as
            // File > Save would.
            EXPECT_TRUE(Has(question, "It holds 41 QSOs.")) << question;
            EXPECT_EQ(CallsOf(logFile).size(), 41u);
            continue;
        }
        // Not whole: the log is as it was, and what reads is saved under the new name.
        EXPECT_EQ(test::ReadAll(logFile), saved);
        if (Has(question, "It cannot be read as a log")) {
            EXPECT_EQ(result, TCrashRecoveryResult::Kept);
            EXPECT_FALSE(fs::exists(fresh));
            continue;
        }
        ASSERT_EQ(result, TCrashRecoveryResult::Saved) << question;
        EXPECT_TRUE(Has(rec.texts()[1], "never over a file.\r" + logFile + " exists.")) << rec.texts()[1];
        EXPECT_TRUE(Has(question, "It can be saved, with what can be read, only under a new name")) << question;
        const std::size_t read = CallsOf(fresh).size();
        EXPECT_TRUE(Has(question, "Only " + std::to_string(read) + " of its ") ||
                    Has(question, "It holds " + std::to_string(read) + " QSO"))
            << question << "\r--- saved " << read;
    }
}

// A home that cannot be written at the start (mounted read-only here): the update its journal
// holds whole cannot be finished on disk; it is said, the journal stays, and the backup is offered
// and saved elsewhere with the update taken in memory; the backup that could not be removed is
// said to come again.
TEST_F(Recovery, AnUpdateThatCannotBeFinishedIsSaidAndTakenFromItsJournal)
{
    const std::string ro = home.file("RO");
    fs::create_directories(ro);
    if (::mount("tmpfs", ro.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    struct TUnmount {
        std::string at;
        ~TUnmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{ro};
    const std::string roBackup = ro + "/KORVAL.KVB";
    {
        TQsoData log(logFile);
        log.InsertQso(Qso("DL1ABC", 1));
        ASSERT_TRUE(WriteLogFile(log, true));
        log.InsertQso(Qso("YO3AAA", 2));
        std::string error;
        {
            test::ScopedHome inRo(ro);
            ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
            const std::string before = test::ReadAll(roBackup);
            log.InsertQso(Qso("YO3AAB", 3));
            ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
            ASSERT_TRUE(fs::exists(CrashBackupJournalFileName(roBackup)));
            // The crash came before the update went into the backup itself.
            const int fd = ::open(roBackup.c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
            ::close(fd);
        }
        // The writer lets go of the files there (a backup of the home it is in now).
        ASSERT_TRUE(WriteCrashBackup(log, error)) << error;
        RemoveCrashBackupFiles(backup);
    }
    ASSERT_EQ(::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    files.logBackup = roBackup;
    names = {home.file("SAVE/RECOVERED.KVL")};
    ScopedMessageRecorder rec(mrCancel);
    rec.answer(mrYes);
    EXPECT_EQ(RecoverCrashBackup(files, env), TCrashRecoveryResult::Saved);
    ASSERT_FALSE(rec.texts().empty());
    EXPECT_TRUE(Has(rec.texts()[0], "The last update of the crash backup " + roBackup + " could not be finished: ")) << rec.texts()[0];
    EXPECT_TRUE(Has(rec.texts()[0], "It is read with that update, as its journal holds it; the journal stays.\rIt holds 3 QSOs."))
        << rec.texts()[0];
    EXPECT_EQ(CallsOf(home.file("SAVE/RECOVERED.KVL")), (std::vector<std::string>{"DL1ABC", "YO3AAA", "YO3AAB"}));
    EXPECT_TRUE(fs::exists(CrashBackupJournalFileName(roBackup)));
    ASSERT_EQ(rec.notices().size(), 1u);
    EXPECT_TRUE(Has(rec.notices()[0], "could not be removed: it is offered again at the next start.")) << rec.notices()[0];
}
