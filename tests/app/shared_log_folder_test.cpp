// A log where it is shared or may go away, saved through the assembled program as a member of a
// club meets it: the log's folder gone from under the program (a file server that went away), the
// files of a save in a folder shared with setgid and group write and a second member's save of
// them, and a save that fails for room on a small disk. The QSOs are typed into the QSO window,
// the log saved with the File menu, and every file of the folder looked at afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/main_form.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/import_driver.h"
#include "logbook/config_record.h"
#include "logbook/crash_recovery.h"
#include "logbook/log_file.h"
#include "logbook/log_hooks.h"
#include "logbook/progress.h"
#include "logbook/qso_data.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "acl_tools.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"
#include "tests/app/operator_typing.h"

using namespace korval;
namespace fs = std::filesystem;

namespace {

// A file of a folder as the next user of the folder finds it.
struct TFileState {
    std::string bytes;
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const TFileState&) const = default;
};
std::map<std::string, TFileState> FolderState(const std::string& folder)
{
    std::map<std::string, TFileState> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0)
            continue;
        files[e.path().filename().string()] = {S_ISREG(st.st_mode) ? test::ReadAll(e.path().string()) : std::string("(not a file)"),
                                               st.st_mode & 07777u, st.st_uid, st.st_gid};
    }
    return files;
}
std::vector<std::string> Names(const std::map<std::string, TFileState>& files)
{
    std::vector<std::string> names;
    for (const auto& [name, state] : files)
        names.push_back(name);
    return names;
}

// The group the club shares and a second member of it: as root a group and a user no account of
// the system has (the kernel knows them by number), else a group of the user's besides its own (or
// its own) and no second member, so that the modes alone say what another member could do.
struct TClub {
    gid_t group = 0;
    uid_t secondMember = 0;  // 0: none
};
TClub ClubOfTheTest()
{
    TClub club;
    if (::geteuid() == 0) {
        club.group = 4242;
        while (::getgrgid(club.group))
            ++club.group;
        club.secondMember = 4242;
        while (::getpwuid(club.secondMember))
            ++club.secondMember;
        return club;
    }
    club.group = ::getegid();
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != club.group) {
            club.group = groups[i];
            break;
        }
    return club;
}

// The second member's save of the log, in a process of that user in the club's group: the log
// loaded, a QSO of call added, saved. Its exit status: 0 saved, 1 not loaded, 2 not saved, 3 the
// process could not become that member.
int SaveAsSecondMember(const std::string& log, const TClub& club, const char* call)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(1, &club.group) != 0 || ::setgid(club.group) != 0 || ::setuid(club.secondMember) != 0)
            _exit(3);
        // Another program's run: none of the windows of this one.
        SetLogHooks(nullptr);
        SetProgressSink(nullptr);
        ScopedMessageRecorder quiet;
        TQsoData data(log);
        if (!LoadLogFileInto(data, log, true, 3))
            _exit(1);
        auto* q = new TQsoRecord(*data.At(0));
        q->Call.assign(call);
        q->Note = nullptr;
        q->Kept = 0;
        data.InsertQso(q);
        data.SetModified();
        _exit(WriteLogFile(data, true) ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CountQsos(const std::string& name)
{
    TQsoData log(name);
    ScopedMessageRecorder quiet;
    return LoadLogFileInto(log, name, true, 3) ? log.Count() : -1;
}

// QSOs as an online logbook gives them, each with fields its record has no place for (which go
// into the log's companion file) and a comment the note holds whole (the longest G0NOTE's).
std::string Download(int qsos)
{
    std::string adif = "<eoh>\n";
    for (int i = 0; i < qsos; ++i) {
        const std::string call = i == 0 ? "G0NOTE" : "K" + std::to_string(i) + "AB";
        char time[8];
        std::snprintf(time, sizeof time, "%02d%02d00", i / 60 % 24, i % 60);
        adif += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20240103<TIME_ON:6>" + time +
                "<BAND:3>20m<MODE:2>CW<STATION_CALLSIGN:6>DL1CLB<TX_PWR:3>100";
        adif += i == 0 ? "<COMMENT:250>" + std::string(250, 'c') : "<COMMENT:200>" + std::string(200, 'c');
        adif += "<eor>\n";
    }
    return adif;
}

// The guest of the club reads the log by an ACL (setfacl -m u:guest:r).
constexpr int kGuest = 4343;
bool GiveTheGuestRead(const std::string& path)
{
    return test::SetAcl("-m u:" + std::to_string(kGuest) + ":r", path);
}

struct SharedLogFolder : test::MainFormInHome {
    test::ScopedFileAnswers files;
    ScopedMessageRecorder messages{mrOk};
    TClub clubOfTest = ClubOfTheTest();
    std::string club = home.file("CLUB"), log = home.file("CLUB/CLUB.KVL");

    void SetUp() override
    {
        MainFormInHome::SetUp();
        Config.SetImportConflictAction(1);
        Config.SetLastLogFile(log);
        ASSERT_TRUE(Config.KeepBackup()) << "the previous-generation copies are kept";
        // The home may be passed through by every user; the club's folder only by its group.
        ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(club.c_str(), 0700), 0);
        ASSERT_EQ(::chown(club.c_str(), static_cast<uid_t>(-1), clubOfTest.group), 0);
        ASSERT_EQ(::chmod(club.c_str(), 02770), 0);
        WriteClubLog(log, 20);
    }
    // A log of the download's QSOs with its companion, both 660 in the club's group.
    void WriteClubLog(const std::string& file, int qsos)
    {
        {
            TQsoData data(file);
            TFilterRecord f;
            f.Id = "ADIF";
            f.Ext = "ADI";
            ImportData(data, Download(qsos), "lotw.adi", f, true, TImportSettings::FromConfig());
            ASSERT_EQ(data.Count(), qsos);
            ASSERT_TRUE(WriteLogFile(data, true));
        }
        for (const std::string& f : {file, KeptFieldsFileName(file)}) {
            ASSERT_TRUE(fs::exists(f)) << f;
            ASSERT_EQ(::chown(f.c_str(), static_cast<uid_t>(-1), clubOfTest.group), 0);
            ASSERT_EQ(::chmod(f.c_str(), 0660), 0);
        }
    }
    static void Settle(int ms = 20)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }
    // Where a key goes: the QSO window's field with the focus.
    static QWidget* Focused(TQSOForm& qso)
    {
        if (!QApplication::activeWindow()) {
            qso.activateWindow();
            Settle(5);
        }
        return qso.focusWidget() ? qso.focusWidget() : qso.Control(fCall);
    }
    // A key to the QSO window, then, in the mode it leads to, the call typed and Enter.
    static void KeyThenCall(TMainForm& form, Qt::Key key, TEntryMode mode, const char* call)
    {
        TQSOForm* qso = form.QsoForm();
        ASSERT_NE(qso, nullptr);
        qso->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qso));
        QTest::keyClick(Focused(*qso), key, key == Qt::Key_O ? Qt::ControlModifier : Qt::NoModifier);
        Settle();
        ASSERT_EQ(qso->EntryMode(), mode);
        QWidget* field = qso->Control(fCall);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, call);
        QTest::keyClick(Focused(*qso), Qt::Key_Return);
        Settle();
    }
    // Ctrl+O in the QSO window, the call typed, Enter.
    static void TypeQso(TMainForm& form, const char* call) { KeyThenCall(form, Qt::Key_O, emOffline, call); }
    // F8, the call typed, Enter; then Delete, answered Yes.
    static void DeleteQsoOf(TMainForm& form, const char* call)
    {
        KeyThenCall(form, Qt::Key_F8, emSearch, call);
        ASSERT_EQ(form.QsoForm()->EntryMode(), emBrowse);
        ScopedMessageRecorder yes(mrYes);
        form.QsoForm()->Action(TQSOForm::cmDelete)->trigger();
        Settle();
    }
    bool Said(const std::string& text) const
    {
        for (const std::string& t : messages.texts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

// The club's folder gone between the QSO and File > Save (its parent writable, as with a share
// mounted in the home): the crash backup goes into the program's home and makes no folder of the
// log; File > Save says that the folder is gone and that the log was not saved, makes no folder,
// and the log stays modified. The program's home gone too before a crash backup: the backup is not
// written, the notice says so, and no home is made. Save as then puts the log where it can go.
TEST_F(SharedLogFolder, ALogWhoseFolderHasGoneIsNotSavedIntoANewOne)
{
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->FileName, log);
    fs::remove_all(club);
    TypeQso(*form, "G3XYZ");  // posted, and backed up at the next idle time
    form->AppIdle();
    ASSERT_EQ(CurrentLog()->Count(), 21);
    EXPECT_EQ(CountQsos(home.file("KORVAL.KVB")), 21);
    EXPECT_FALSE(fs::exists(club));

    form->Save1->trigger();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The folder " + club + " of the log is gone: the log was not saved"});
    EXPECT_FALSE(fs::exists(club));
    EXPECT_TRUE(CurrentLog()->NeedsSaving());
    EXPECT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));

    const std::string away = home.path() + ".away";
    fs::rename(home.path(), away);
    TypeQso(*form, "F5ABC");
    form->AppIdle();
    // Said in the main window's notice panel.
    const std::string notice = test::NoticePanelText(*form);
    fs::rename(away, home.path());
    EXPECT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(notice.rfind("The folder " + home.path() + " of the crash backup is gone: the crash backup was not written", 0), 0u)
        << notice;
    EXPECT_EQ(CountQsos(home.file("KORVAL.KVB")), 21) << "the home was not made again meanwhile";
    EXPECT_TRUE(CurrentLog()->Modified());

    files.openAnswers.push_back(home.file("SAVE/RESCUE.KVL"));
    form->Saveas1->trigger();
    EXPECT_EQ(CountQsos(home.file("SAVE/RESCUE.KVL")), 22);
    EXPECT_FALSE(fs::exists(club));
    EXPECT_FALSE(CurrentLog()->NeedsSaving());
}

// The club's log (660, the club's group, in a folder of mode 2770) saved by a member after a QSO:
// the log, its companion and their previous-generation copies are all 660 in the club's group; a
// log saved with Save as into the folder, and its companion, are in the club's group and writable
// by it. Closed, the log is saved by a second member of the club (where the test can be one), and
// the first member opens and saves it again: every file stays usable by both.
TEST_F(SharedLogFolder, EveryFileASaveWritesBesideASharedLogIsTheClubs)
{
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    TypeQso(*form, "G3XYZ");
    form->Save1->trigger();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    auto state = FolderState(club);
    EXPECT_EQ(Names(state), (std::vector<std::string>{"CLUB.KVF", "CLUB.KVL", "CLUB.~VF", "CLUB.~VL"}));
    for (const auto& [name, file] : state) {
        EXPECT_EQ(file.mode, 0660u) << name;
        EXPECT_EQ(file.group, clubOfTest.group) << name;
    }

    files.openAnswers.push_back(club + "/NEW.KVL");
    form->Saveas1->trigger();
    ASSERT_EQ(CurrentLog()->FileName, club + "/NEW.KVL");
    state = FolderState(club);
    for (const char* name : {"NEW.KVL", "NEW.KVF"}) {
        ASSERT_EQ(state.count(name), 1u) << name;
        EXPECT_EQ(state[name].mode, 0664u) << name;
        EXPECT_EQ(state[name].group, clubOfTest.group) << name;
    }

    files.openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_EQ(CurrentLog()->FileName, log);
    form->Close1->trigger();
    ASSERT_EQ(CurrentLog(), nullptr);
    if (clubOfTest.secondMember == 0)
        return;  // no second member here: the modes above say what one could do
    ASSERT_EQ(SaveAsSecondMember(log, clubOfTest, "DL2ND"), 0);
    state = FolderState(club);
    for (const char* name : {"CLUB.KVL", "CLUB.KVF", "CLUB.~VL", "CLUB.~VF"}) {
        // The copies are the files of the first member's save, kept as they were.
        if (name[5] != '~') {
            EXPECT_EQ(state[name].owner, clubOfTest.secondMember) << name;
        }
        EXPECT_EQ(state[name].mode, 0660u) << name;
        EXPECT_EQ(state[name].group, clubOfTest.group) << name;
    }

    files.openAnswers.push_back(log);
    form->Open1->trigger();
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), 22);
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    TypeQso(*form, "F5ABC");
    form->Save1->trigger();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(CountQsos(log), 23);
    for (const auto& [name, file] : FolderState(club)) {
        EXPECT_EQ(file.mode & 0660u, 0660u) << name;
        EXPECT_EQ(file.group, clubOfTest.group) << name;
    }
}

// The club's folder changed under the program between a QSO and File > Save: swapped for an
// empty one (the share gone and its mount point left: mv club club.away; mkdir club), the log moved
// away in it, or the log replaced by another file. The save says that the log was not saved,
// naming the log and pointing to Save as, and writes nothing: the folder is as the change left it,
// and the log stays modified. Save as then puts the log where the operator says, and File > Save
// goes there from then on.
enum class TFolderChange { FolderSwapped, LogMovedAway, LogReplaced };
std::string FolderChangeName(TFolderChange change)
{
    return change == TFolderChange::FolderSwapped ? "FolderSwapped" : change == TFolderChange::LogMovedAway ? "LogMovedAway" : "LogReplaced";
}
class ALogNotWhereItWas : public SharedLogFolder, public ::testing::WithParamInterface<TFolderChange> {};

TEST_P(ALogNotWhereItWas, IsNotSavedThereWithoutTheOperatorsWord)
{
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->FileName, log);
    const std::string away = club + ".away";
    std::string said;
    switch (GetParam()) {
    case TFolderChange::FolderSwapped:
        ASSERT_EQ(::rename(club.c_str(), away.c_str()), 0);
        ASSERT_EQ(::mkdir(club.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(club.c_str(), 02770), 0);
        said = "The folder " + club + " is not the folder the log " + log + " was read from or last saved to: the log was not saved.";
        break;
    case TFolderChange::LogMovedAway:
        ASSERT_EQ(::rename(log.c_str(), (club + "/CLUB.OLD").c_str()), 0);
        said = "The log file " + log + " has gone from its folder since the log was read or last saved: the log was not saved.";
        break;
    case TFolderChange::LogReplaced:
        test::WriteAll(club + "/OTHER", "another program's file");
        ASSERT_EQ(::rename((club + "/OTHER").c_str(), log.c_str()), 0);
        said = "The log file " + log + " was replaced by another file since the log was read or last saved: the log was not saved.";
        break;
    }
    const auto changed = FolderState(club);
    TypeQso(*form, "G3XYZ");
    form->AppIdle();
    form->Save1->trigger();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{said + "\rSave the log under another name with File > Save as."});
    EXPECT_TRUE(FolderState(club) == changed) << ::testing::PrintToString(Names(FolderState(club)));
    EXPECT_TRUE(CurrentLog()->Modified() || CurrentLog()->NeedsSaving());
    EXPECT_EQ(form->PanDisk->text(), QStringLiteral("Modified"));

    const std::string rescue = home.file("SAVE/RESCUE.KVL");
    files.openAnswers.push_back(rescue);
    form->Saveas1->trigger();
    EXPECT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(CountQsos(rescue), 21);
    TypeQso(*form, "F5ABC");
    form->Save1->trigger();
    EXPECT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(CountQsos(rescue), 22);
    EXPECT_TRUE(FolderState(club) == changed);
}

INSTANTIATE_TEST_SUITE_P(Changes, ALogNotWhereItWas,
                         ::testing::Values(TFolderChange::FolderSwapped, TFolderChange::LogMovedAway, TFolderChange::LogReplaced),
                         [](const ::testing::TestParamInfo<TFolderChange>& info) { return FolderChangeName(info.param); });

// A log saved on a stick (a small file system of its own, where the test may mount one), the
// stick unmounted lazily (pulled), its empty mount point left under its name; one QSO more. File >
// Save says the folder is not the log's and points to Save as; Save as onto the same name, as
// the operator may then try, is refused with the same words; nothing is written into the empty
// mount point. Save as a new name in a folder that is there writes the log there.
TEST_F(SharedLogFolder, SaveAsOntoTheLogsOwnNameOnAStickPulledIsRefusedAsSaveIs)
{
    test::ScopedSmallDisk stick(home.file("STICK"));
    if (!stick.Mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    const std::string stickLog = stick.path() + "/STICK.KVL";
    WriteClubLog(stickLog, 20);
    Config.SetLastLogFile(stickLog);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->FileName, stickLog);
    ASSERT_EQ(::umount2(stick.path().c_str(), MNT_DETACH), 0);
    TypeQso(*form, "G3XYZ");
    form->AppIdle();
    const std::string said = "The folder " + stick.path() + " is not the folder the log " + stickLog +
                             " was read from or last saved to: the log was not saved.\rSave the log under another name with File > Save as.";
    form->Save1->trigger();
    files.openAnswers.push_back(stickLog);
    form->Saveas1->trigger();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{said, said}));
    EXPECT_TRUE(fs::is_empty(stick.path())) << ::testing::PrintToString(Names(FolderState(stick.path())));
    EXPECT_EQ(CurrentLog()->FileName, stickLog);
    EXPECT_TRUE(CurrentLog()->Modified() || CurrentLog()->NeedsSaving());

    const std::string rescue = home.file("SAVE/RESCUE.KVL");
    files.openAnswers.push_back(rescue);
    form->Saveas1->trigger();
    EXPECT_EQ(messages.texts().size(), 2u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(CountQsos(rescue), 21);
    EXPECT_EQ(CurrentLog()->FileName, rescue);
}

// The program ended abnormally with the club's log open (660 in the club's group, read by the
// club's guest through an ACL), one QSO in the crash backup only. At the next start, Yes, and the
// backup saved as the same CLUB.KVL: the log and its companion stay 660 in the club's group with
// the guest's ACL, the log and companion of before are kept as the previous generation, as a save
// keeps them, and the program goes on with the recovered log. The backup of a second such end,
// saved under a new name in the club's folder, comes out as Save as makes a new log there: 664
// (with the umask of 022) in the club's group.
TEST_F(SharedLogFolder, ARecoveryOntoTheSharedLogKeepsItsGroupModeAndAcl)
{
    const bool acl = test::AclToolsInstalled() && GiveTheGuestRead(log);
    const std::string aclBefore = acl ? test::AclOf(log) : std::string();
    // A run that logs the call and ends without its normal end: the crash backup stays.
    auto runEndingAbnormally = [this](const char* call) {
        auto form = Start();
        ASSERT_NE(CurrentLog(), nullptr);
        TypeQso(*form, call);
        form->AppIdle();
        form.reset();
        FreeCurrentLog();
        ASSERT_TRUE(fs::exists(home.file("KORVAL.KVB")));
    };
    runEndingAbnormally("G3XYZ");
    const std::string logBefore = test::ReadAll(log), companionBefore = test::ReadAll(KeptFieldsFileName(log));

    const mode_t umaskBefore = ::umask(022);
    {
        ScopedMessageRecorder yes(mrYes);
        files.openAnswers.push_back(log);
        auto form = Start();
        // The question, then the operator's Yes to replacing the club's log.
        ASSERT_EQ(yes.texts().size(), 2u);
        EXPECT_NE(yes.texts()[0].find(" is of the log " + log), std::string::npos) << yes.texts()[0];
        EXPECT_NE(yes.texts()[0].find("and one QSO that the log's last save does not hold (G3XYZ)"), std::string::npos)
            << yes.texts()[0];
        EXPECT_EQ(yes.texts()[1], log + " already exists.\rDo you want to replace it?");
        ASSERT_NE(CurrentLog(), nullptr);
        EXPECT_EQ(CurrentLog()->FileName, log);
        EXPECT_EQ(CurrentLog()->Count(), 21);
    }
    FreeCurrentLog();
    auto state = FolderState(club);
    EXPECT_EQ(Names(state), (std::vector<std::string>{"CLUB.KVF", "CLUB.KVL", "CLUB.~VF", "CLUB.~VL"}));
    for (const auto& [name, file] : state) {
        EXPECT_EQ(file.mode, 0660u) << name;
        EXPECT_EQ(file.group, clubOfTest.group) << name;
    }
    EXPECT_TRUE(state["CLUB.~VL"].bytes == logBefore) << "the log of before is the previous generation";
    EXPECT_TRUE(state["CLUB.~VF"].bytes == companionBefore) << "and its companion";
    EXPECT_EQ(CountQsos(log), 21);
    if (acl) {
        EXPECT_EQ(test::AclOf(log), aclBefore);
        EXPECT_EQ(test::AclOf(KeptFieldsFileName(log)), aclBefore) << "the companion takes the log's";
    }

    runEndingAbnormally("F5ABC");
    {
        ScopedMessageRecorder yes(mrYes);
        files.openAnswers.push_back(club + "/NEW.KVL");
        auto form = Start();
        ASSERT_NE(CurrentLog(), nullptr);
        EXPECT_EQ(CurrentLog()->FileName, club + "/NEW.KVL");
    }
    ::umask(umaskBefore);
    state = FolderState(club);
    for (const char* name : {"NEW.KVL", "NEW.KVF"}) {
        ASSERT_EQ(state.count(name), 1u) << name;
        EXPECT_EQ(state[name].mode, 0664u) << name;
        EXPECT_EQ(state[name].group, clubOfTest.group) << name;
    }
    EXPECT_EQ(CountQsos(club + "/NEW.KVL"), 22);
    EXPECT_EQ(CountQsos(log), 21) << "the club's log as the first recovery left it";
}

// The club's guest reads the log by an ACL (setfacl -m u:guest:r CLUB.KVL), and a file server
// keeps a user attribute on it: a QSO and File > Save keep both on the log, and its previous
// generation keeps them too. A log saved with Save as into a folder of the operator's by a program
// started with umask 077 is nobody else's to read.
TEST_F(SharedLogFolder, ASaveKeepsTheGuestsAclAndANewLogFollowsTheUmask)
{
    if (!test::AclToolsInstalled())
        GTEST_SKIP() << "getfacl and setfacl (the acl package) are not installed";
    if (!GiveTheGuestRead(log))
        GTEST_SKIP() << "the file system of " << club << " keeps no ACL";
    const bool userAttribute = ::setxattr(log.c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
    const std::string aclBefore = test::AclOf(log);
    ASSERT_NE(aclBefore.find("user:" + std::to_string(kGuest) + ":r--"), std::string::npos) << aclBefore;

    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    TypeQso(*form, "G3XYZ");
    form->Save1->trigger();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(CountQsos(log), 21);
    EXPECT_EQ(test::AclOf(log), aclBefore);
    EXPECT_EQ(test::AclOf(club + "/CLUB.~VL"), aclBefore);
    EXPECT_EQ(test::AclOf(KeptFieldsFileName(log)), aclBefore) << "the companion takes the log's";
    if (userAttribute) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(log.c_str(), "user.DOSATTRIB", value, sizeof value), 4);
        EXPECT_STREQ(value, "0x20");
    }

    const std::string mine = home.file("MINE");
    ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
    const mode_t umaskBefore = ::umask(077);
    files.openAnswers.push_back(mine + "/MINE.KVL");
    form->Saveas1->trigger();
    ::umask(umaskBefore);
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    for (const auto& [name, file] : FolderState(mine))
        EXPECT_EQ(file.mode, 0600u) << name;
    EXPECT_EQ(Names(FolderState(mine)), (std::vector<std::string>{"MINE.KVF", "MINE.KVL"}));
}

// A log with kept fields on a small disk (a stick), where a save has room for the new log and
// its companion once (a small file system filled up, where the test may mount one; or a limit on
// the size of the files the program writes, which a copy of the old log would pass). A QSO deleted
// and File > Save: the save goes through without a copy of the old files, which are the previous
// generation now. A QSO more where the new log has no room: the message says what could not be
// written, the log stays modified, and the folder is as it was: the log, its companion and their
// copies unchanged, nothing begun left. With room again, the save goes through and log and
// companion open as one save.
struct TDisk {
    const char* name;
    bool fileSystem;  // a small file system of its own, filled up; else a file-size limit
};
class FullDisk : public SharedLogFolder, public ::testing::WithParamInterface<TDisk> {};

TEST_P(FullDisk, ASaveNeedsRoomForTheNewFilesOnceAndOneWithoutLeavesTheFolderAsItWas)
{
    const std::string stick = home.file("STICK"), stickLog = home.file("STICK/STICK.KVL");
    ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
    struct TUnmount {
        std::string at;
        ~TUnmount()
        {
            if (!at.empty())
                ::umount2(at.c_str(), MNT_DETACH);
        }
    } unmount;
    if (GetParam().fileSystem) {
        if (::mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        unmount.at = stick;
    }
    WriteClubLog(stickLog, 300);
    Config.SetLastLogFile(stickLog);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    ASSERT_EQ(CurrentLog()->FileName, stickLog);
    // A save with room: the previous-generation copies are there too.
    TypeQso(*form, "G3XYZ");
    form->Save1->trigger();
    ASSERT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    ASSERT_TRUE(fs::exists(home.file("STICK/STICK.~VF")));

    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Room for files of these sizes once, with a page each to spare, and no more.
    auto leaveRoomFor = [&](std::uintmax_t log, std::uintmax_t companion, const char* filler) {
        if (GetParam().fileSystem) {
            struct statvfs vfs {};
            ASSERT_EQ(::statvfs(stick.c_str(), &vfs), 0);
            const std::uintmax_t page = vfs.f_frsize, free = vfs.f_bavail * page;
            const auto pages = [page](std::uintmax_t bytes) { return (bytes + page - 1) / page; };
            const std::uintmax_t room = (pages(log) + pages(companion) + 2) * page;
            ASSERT_GT(free, room);
            test::WriteAll(stick + "/" + filler, std::string(free - room, 'f'));
        } else {
            rlimit small = saved;
            small.rlim_cur = std::max(log, companion);
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
    };
    auto roomAgain = [&] {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        for (const char* filler : {"filler1", "filler2"})
            fs::remove(stick + "/" + filler);
    };

    const std::string logBefore = test::ReadAll(stickLog), companionBefore = test::ReadAll(KeptFieldsFileName(stickLog));
    ASSERT_GT(logBefore.size(), 2 * companionBefore.size() + 3 * 4096);
    DeleteQsoOf(*form, "G0NOTE");
    ASSERT_EQ(CurrentLog()->Count(), 300);
    // The new files are smaller than the old ones by the QSO deleted.
    leaveRoomFor(logBefore.size() - 1, companionBefore.size(), "filler1");
    form->Save1->trigger();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    EXPECT_FALSE(CurrentLog()->Modified() || CurrentLog()->NeedsSaving());
    EXPECT_TRUE(test::ReadAll(home.file("STICK/STICK.~VL")) == logBefore) << "the log of before is the previous generation";
    EXPECT_TRUE(test::ReadAll(home.file("STICK/STICK.~VF")) == companionBefore) << "and its companion";
    EXPECT_EQ(CountQsos(stickLog), 300);

    // A QSO more, and no room for the log with it.
    roomAgain();
    TypeQso(*form, "K9NEW");
    Settle();
    auto beforeSave = FolderState(stick);
    leaveRoomFor(fs::file_size(stickLog) / 2, 0, "filler2");
    form->Save1->trigger();
    roomAgain();
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.texts()[0].rfind("The log could not be saved to " + stickLog + "\r", 0), 0u) << messages.texts()[0];
    EXPECT_TRUE(CurrentLog()->Modified() || CurrentLog()->NeedsSaving());
    auto afterSave = FolderState(stick);
    afterSave.erase("filler2");
    EXPECT_EQ(Names(afterSave), Names(beforeSave));
    EXPECT_TRUE(afterSave == beforeSave) << "log, companion and copies as they were";

    form->Save1->trigger();
    EXPECT_EQ(messages.texts().size(), 1u) << ::testing::PrintToString(messages.texts());
    form->Close1->trigger();
    // Opened again: log and companion are of one save (nothing is said), and the deleted QSO is gone.
    ScopedMessageRecorder opened;
    TQsoData back;
    ASSERT_TRUE(LoadLogFileInto(back, stickLog, true, 3));
    EXPECT_TRUE(opened.texts().empty()) << ::testing::PrintToString(opened.texts());
    EXPECT_EQ(back.Count(), 301);
    EXPECT_EQ(back.KeptCount(), 299);
    back.FileLock.Release();
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk,
                         ::testing::Values(TDisk{"FileSizeLimit", false}, TDisk{"SmallFileSystem", true}),
                         [](const ::testing::TestParamInfo<TDisk>& info) { return std::string(info.param.name); });
