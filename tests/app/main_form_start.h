#pragma once
// What the tests of the assembled program share: the main window started as the program starts
// it (configuration saved to its file first, since the window loads it from there) and shown
// until its first idle time has opened the start log, report questions answered for them, and
// its modal windows answered from a timer while the command that opened them waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "entry/ovc_intl.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/report_form.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/windows/form_placement.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/windows/win1252.h"
#include "test_support.h"
#include "tests/event_loop.h"

namespace korval {
// From entry/windows/ovc_base_field.h, whose event type names clash with the report engine's.
void SyncFieldIntl();
} // namespace korval

namespace korval::test {

inline std::unique_ptr<TMainForm> StartMainForm(TMainFormEnv env)
{
    NoteScreenMetrics();
    SaveConfiguration();
    auto form = std::make_unique<TMainForm>(std::move(env));
    QSignalSpy idle(form.get(), &TMainForm::firstIdleDone);
    form->show();
    if (idle.isEmpty())
        idle.wait(5000);
    return form;
}

// What the main window's notice panel says (line breaks as "\r"; nothing while it is hidden).
inline std::string NoticePanelText(const TMainForm& form)
{
    return form.PanNotice->isVisible() ? ToWin1252(form.PanNotice->toolTip().replace(QLatin1Char('\n'), QLatin1Char('\r')))
                                       : std::string();
}
// Whether the disk panel is red: the log holds what no file on disk holds.
inline bool DiskPanelRed(const TMainForm& form) { return form.PanDisk->styleSheet().contains(QStringLiteral("red")); }

// A home of its own with the shipped country file, fresh settings (Expert level, no question for
// an unsaved QSO) and the main window started over it on a clock the test turns; the settings as
// they were come back at the end.
struct MainFormInHome : ::testing::Test {
    TempDir home;
    ScopedHome scopedHome{home.path()};
    TConfigRecord savedConfig = Config;
    TOvcManualTickSource clock{1000};
    TOvcManualTimerDriver driver;

    void SetUp() override
    {
        std::filesystem::create_directories(home.file("SAVE"));
        WriteAll(home.file("SAVE/KORVAL.CTY"), ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.CTY"));
        Config = TConfigRecord();
        Config.SetWarnUnsavedQso(false);
        Config.SetUserLevel(3);
    }
    void TearDown() override
    {
        FreeCurrentLog();
        Config = savedConfig;
    }
    std::unique_ptr<TMainForm> Start() { return StartMainForm(TMainFormEnv{{}, &clock, &driver, {}}); }
};

// The program's international settings (which the start-up takes from the desktop) as they were
// before the test, put back when it ends.
struct ScopedIntlSettings {
    TOvcIntlSettings saved = OvcIntlSup().Settings();
    ~ScopedIntlSettings()
    {
        OvcIntlSup().Apply(saved);
        SyncFieldIntl();
    }
};

// A modal dialog a test works in is closed when the test's work ends, however it ends, so that a
// failed check does not leave the test waiting in the dialog.
struct CloseIfOpen {
    QDialog& dialog;
    ~CloseIfOpen()
    {
        if (dialog.isVisible())
            dialog.reject();
    }
};


// Types over what an entry field holds, key by key, as the operator does.
template <class TField>
void TypeOver(TField* field, const char* text)
{
    field->SelectAll();
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
}

// The report window of the QSO window's Reports-menu entry with this class and argument; null when
// none opened.
inline TReportForm* OpenReportOf(TQSOForm& qso, const char* reportClass, int argument)
{
    const auto& entries = ReportEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::string(entries[i].reportClass) == reportClass && entries[i].argument == argument) {
            const auto before = qso.findChildren<TReportForm*>();
            qso.ReportAction(static_cast<int>(i))->trigger();
            for (TReportForm* f : qso.findChildren<TReportForm*>())
                if (std::find(before.begin(), before.end(), f) == before.end())
                    return f;
        }
    return nullptr;
}

// Every report asks for all bands and modes; there is no custom award to choose.
struct AllBandsAndModes : TReportQuestions {
    TReportQuestions* previous = SetReportQuestions(this);
    ~AllBandsAndModes() override { SetReportQuestions(previous); }
    bool AskModeBand(QWidget*, int& mode, int& band) override
    {
        mode = band = 0;
        return true;
    }
    bool AskCustomAward(QWidget*, int&) override { return false; }
};

// Runs `work` on the modal window of type T that `open` brings up, then lets `open` return.
template <class T>
void WithModal(const std::function<void()>& open, const std::function<void(T&)>& work)
{
    bool done = false, worked = false;
    int lingering = 0;
    QPointer<T> window;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (worked) {
            // The work ended and left its window open (a failed check returns early): after a
            // grace for a window that closes itself a little later, it is closed, so that the
            // test fails instead of waiting in it for ever.
            if (window && window->isVisible() && ++lingering == 200)
                window->close();
            return;
        }
        if (done)
            return;
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            done = true;
            window = w;
            work(*w);
            worked = true;
        }
    });
    poll.start(10);
    open();
    poll.stop();
    EXPECT_TRUE(done) << T::staticMetaObject.className() << " did not come up";
}

// Runs open, which brings up a pop-up menu, and clicks the menu's item named `choose` (the menu is
// closed when it has no such item enabled); items gets the menu's items; *clicking is true while
// the menu takes the click. True when the item was clicked.
inline bool ChooseFromMenu(const std::function<void()>& open, const QString& choose, QStringList* items = nullptr,
                           bool* clicking = nullptr)
{
    bool chosen = false, handled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        handled = true;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            if (items)
                *items << a->text();
            if (a->text() == choose && a->isEnabled())
                pick = a;
        }
        chosen = pick != nullptr;
        if (!pick) {
            menu->close();
            return;
        }
        if (clicking)
            *clicking = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
        if (clicking)
            *clicking = false;
    });
    poll.start(5);
    open();
    // A menu that is only popped up (not run by open) comes a little later.
    if (!handled)
        (void)QTest::qWaitFor([&] { return handled; }, 1000);
    poll.stop();
    QTest::qWait(20);
    QCoreApplication::processEvents();
    return chosen;
}

// Clicks a menu of a menu bar open and an item of it, as the operator does with the mouse.
inline void ClickMenuBarItem(QMenuBar* bar, const QString& menuTitle, QAction* item)
{
    QAction* menuAction = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == menuTitle)
            menuAction = a;
    ASSERT_NE(menuAction, nullptr) << menuTitle.toStdString();
    QTimer::singleShot(50, qApp, [item] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
}

// The hidden files of a folder (the temporaries of atomic writes among them).
inline std::set<std::string> HiddenFilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.')
            names.insert(e.path().filename().string());
    return names;
}

// The file dialogs of Import/Export answered from a queue of names (none left: cancelled).
struct ScopedExchangeFiles {
    std::vector<std::string> answers;
    ScopedExchangeFiles()
    {
        SetExchangeFileChooser([this](bool, const std::string&, const std::string&) {
            if (answers.empty())
                return std::string();
            std::string a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~ScopedExchangeFiles() { SetExchangeFileChooser({}); }
};

// The main window's file dialogs (File > Open, Save as ...) and the exchange's file chooser
// answered from queues of names (none left: cancelled), as long as the object lives.
struct ScopedFileAnswers {
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::string> chooserAnswers;
    TFileDialogHandler previous;
    ScopedFileAnswers()
    {
        previous = SetFileDialogHandler([this](const TFileDialogRequest&) -> std::optional<std::string> {
            if (openAnswers.empty())
                return std::nullopt;
            auto a = openAnswers.front();
            openAnswers.pop_front();
            return a;
        });
        SetExchangeFileChooser([this](bool, const std::string&, const std::string&) {
            if (chooserAnswers.empty())
                return std::string();
            std::string a = chooserAnswers.front();
            chooserAnswers.pop_front();
            return a;
        });
    }
    ~ScopedFileAnswers()
    {
        SetExchangeFileChooser({});
        SetFileDialogHandler(previous);
    }
    ScopedFileAnswers(const ScopedFileAnswers&) = delete;
    ScopedFileAnswers& operator=(const ScopedFileAnswers&) = delete;
};

// File > Import/Export, the ADIF row, File > Export into file (the next name of files): the calls
// the file holds, in its order.
inline std::vector<std::string> ExportAdifThroughTheFilterWindow(TMainForm& form, ScopedExchangeFiles& files,
                                                                 const std::string& file)
{
    files.answers.push_back(file);
    WithModal<TPickIEFilter>([&] { form.ImpExpfilters1->trigger(); }, [](TPickIEFilter& w) {
        w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
        EXPECT_TRUE(w.Export1->isEnabled());
        w.Export1->trigger();
        w.close();
    });
    std::vector<std::string> calls;
    const std::string text = std::filesystem::exists(file) ? ReadAll(file) : std::string();
    const std::regex call("<call:[0-9]+>([A-Z0-9/]+)", std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
        calls.push_back((*it)[1]);
    return calls;
}

// The bytes of the log file saved again without its QSO at index and without any QSO's kept
// fields (written through scratch, a name of its own), as a program that changed the log leaves
// it beside the companion it kept.
inline std::string LogSavedAgainWithout(const std::string& fileName, const std::string& scratch, int index)
{
    TQsoData changed(scratch);
    if (!LoadLogFileInto(changed, fileName, true, 3)) {
        ADD_FAILURE() << fileName << " did not load";
        return {};
    }
    changed.FileLock.Release();
    changed.FileName = scratch;
    changed.DeleteQso(changed.At(index));
    for (TQsoRecord* q : changed.Qsos())
        changed.Fields.Erase(*q);
    if (!WriteLogFile(changed, true))
        ADD_FAILURE() << scratch << " was not written";
    return ReadAll(scratch);
}

} // namespace korval::test
