// Log names as the operator types them in the program's own file dialogs: a name without the
// log extension is a log's name (it gets ".KVL"), so that File > Open lists it and a save of it
// killed halfway is cleaned up at the next start.
#include "qso_window_fixture.h"
#include "tests/app/main_form_start.h"

#include "logbook/crash_recovery.h"
#include "logbook/log_file.h"
#include "logbook/paths.h"
#include "platform/atomic_file.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>

#include <deque>
#include <functional>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korval;
using namespace korval::test;

namespace {

namespace fs = std::filesystem;

// A log of the given calls, one a minute.
void WriteLog(const std::string& file, const std::vector<std::string>& calls)
{
    TQsoData log(file);
    int minute = 0;
    for (const std::string& call : calls) {
        auto* q = new TQsoRecord;
        q->Call.assign(call);
        q->Date = 45000;
        q->Time = 60 * minute++;
        q->Band = 5;
        q->Mode = 1;
        log.InsertQso(q);
    }
    ASSERT_TRUE(WriteLogFile(log, true));
}

std::vector<std::string> CallsOf(const std::string& file)
{
    TQsoData log;
    ScopedMessageRecorder quiet;
    std::vector<std::string> calls;
    if (LoadLogFileInto(log, file, true, dpAbort))
        for (const TQsoRecord* q : log.Qsos())
            calls.push_back(q->Call.str());
    return calls;
}

// The program's file dialogs, answered one after the other as they come up: each answer works in
// the dialog as the operator does (a name typed and Enter).
class FileDialogAnswers {
public:
    using TAnswer = std::function<void(QFileDialog&)>;
    FileDialogAnswers()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == last_)
                return;
            last_ = dialog;
            if (answers_.empty()) {
                // A dialog the test did not expect (asked again) is cancelled and counted.
                ++unexpected_;
                dialog->reject();
                return;
            }
            TAnswer answer = std::move(answers_.front());
            answers_.pop_front();
            ++answered_;
            answer(*dialog);
            if (dialog->isVisible() && answers_.empty())
                dialog->reject();  // a failed check leaves no dialog waiting
        });
        poll_.start(10);
    }
    void Add(TAnswer a) { answers_.push_back(std::move(a)); }
    int Answered() const { return answered_; }
    int Unexpected() const { return unexpected_; }

    // The dialog shows the log files, and the name typed into it followed by Enter.
    static TAnswer Type(const QString& name)
    {
        return [name](QFileDialog& dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_TRUE(dialog.selectedNameFilter().contains(QStringLiteral("*.KVL"))) << dialog.selectedNameFilter().toStdString();
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }
    // The dialog lists these files of its folder (given time to read it), and the first is opened.
    static TAnswer OpenListed(const std::vector<QString>& names)
    {
        return [names](QFileDialog& dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            auto listed = [view](const QString& name) {
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < view->model()->rowCount(root); ++r)
                    if (view->model()->index(r, 0, root).data().toString() == name)
                        return true;
                return false;
            };
            for (const QString& name : names) {
                for (int i = 0; i < 300 && !listed(name); ++i)
                    QTest::qWait(10);
                if (!listed(name)) {
                    ADD_FAILURE() << name.toStdString() << " is not listed";
                    dialog.reject();
                    return;
                }
            }
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            QTest::keyClicks(edit, names.front());
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }

private:
    QTimer poll_;
    std::deque<TAnswer> answers_;
    QPointer<QFileDialog> last_;
    int answered_ = 0;
    int unexpected_ = 0;
};

struct LogFileNames : MainFormInHome {
    std::string save = home.file("SAVE");
    void TearDown() override
    {
        MainFormInHome::TearDown();
        fs::remove(GetProgramDirFileName(pfLogBackup));
    }
};

// A save of the log killed halfway, as a power cut leaves it: its hidden temporary beside the log.
void KillASaveHalfway(const std::string& log)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile file(log);
        file.write("MERXLOGH half a log");
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

} // namespace

// The crash backup kept under the name "HOME", typed in the dialog that shows the log files, is
// SAVE/HOME.KVL, the log the program goes on with; File > Save as "CONTEST" writes
// SAVE/CONTEST.KVL; File > Open lists both and opens the one chosen. A save of it killed halfway
// leaves a temporary that the next start removes.
TEST_F(LogFileNames, ALogNameTypedWithoutTheExtensionIsTheLogsName)
{
    WriteLog(home.file("CRASHED.KVL"), {"K1ABC", "DL1XYZ", "G3ABC"});
    fs::rename(home.file("CRASHED.KVL"), home.file("KORVAL.KVB"));
    Config.SetLastLogFile("<none>");
    RealMessageBoxes boxes(mrYes);
    FileDialogAnswers dialogs;
    dialogs.Add(FileDialogAnswers::Type(QStringLiteral("HOME")));
    std::unique_ptr<TMainForm> form = Start();
    ASSERT_EQ(dialogs.Answered(), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    ASSERT_EQ(boxes.texts()[0].rfind("A backup copy of a log file was found", 0), 0u) << boxes.texts()[0];
    EXPECT_FALSE(fs::exists(save + "/HOME"));
    EXPECT_EQ(CallsOf(save + "/HOME.KVL"), (std::vector<std::string>{"K1ABC", "DL1XYZ", "G3ABC"}));
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, save + "/HOME.KVL");

    dialogs.Add(FileDialogAnswers::Type(QStringLiteral("CONTEST")));
    form->Saveas1->trigger();
    ASSERT_EQ(dialogs.Answered(), 2);
    EXPECT_FALSE(fs::exists(save + "/CONTEST"));
    EXPECT_EQ(CallsOf(save + "/CONTEST.KVL"), (std::vector<std::string>{"K1ABC", "DL1XYZ", "G3ABC"}));
    EXPECT_EQ(CurrentLog()->FileName, save + "/CONTEST.KVL");

    dialogs.Add(FileDialogAnswers::OpenListed({QStringLiteral("HOME.KVL"), QStringLiteral("CONTEST.KVL")}));
    form->Open1->trigger();
    ASSERT_EQ(dialogs.Answered(), 3);
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, save + "/HOME.KVL");
    EXPECT_EQ(CurrentLog()->Count(), 3);
    EXPECT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(dialogs.Unexpected(), 0);
    form.reset();
    FreeCurrentLog();

    KillASaveHalfway(save + "/HOME.KVL");
    ASSERT_EQ(test::HiddenFilesIn(save).size(), 1u) << "the killed save's temporary";
    form = Start();
    EXPECT_TRUE(test::HiddenFilesIn(save).empty());
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->FileName, save + "/HOME.KVL");
    EXPECT_EQ(CurrentLog()->Count(), 3);
}

// A log an older version saved without the extension ("HOME") is still the log: a save of it
// killed halfway leaves a temporary that the next start removes.
TEST_F(LogFileNames, TheTemporaryOfALogWithoutTheExtensionIsRemovedAtTheNextStart)
{
    WriteLog(save + "/HOME", {"K1ABC", "DL1XYZ"});
    KillASaveHalfway(save + "/HOME");
    ASSERT_EQ(test::HiddenFilesIn(save).size(), 1u) << "the killed save's temporary";
    Config.SetLastLogFile(save + "/HOME");
    ScopedMessageRecorder quiet;
    std::unique_ptr<TMainForm> form = Start();
    EXPECT_TRUE(test::HiddenFilesIn(save).empty());
    ASSERT_NE(CurrentLog(), nullptr);
    EXPECT_EQ(CurrentLog()->Count(), 2);
    EXPECT_EQ(CallsOf(save + "/HOME"), (std::vector<std::string>{"K1ABC", "DL1XYZ"}));
}
