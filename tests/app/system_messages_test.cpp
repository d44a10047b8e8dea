// The program's messages as the operator meets them on the screen: the system's texts in them as
// a German desktop writes them (whole words where a field is short), and no progress window over
// a message or question of the work it measures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#include "app/main_form.h"
#include "base/day_number.h"
#include "entry/ovc_timer_pool.h"
#include "exchange/import_driver.h"
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "logbook/bands_modes.h"
#include "logbook/config_record.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"
#include "logbook/windows/progress_bar.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "platform/windows/message_box.h"
#include "station/psk31/psk_sound_card.h"
#include "station/windows/psk31_window.h"
#include "test_support.h"
#include "tests/app/main_form_start.h"

using namespace korval;

namespace {

// The C library's language and encoding as the window toolkit takes them from a German desktop
// (numbers stay the C library's own, as the program keeps them).
struct GermanDesktop {
    test::ScopedLocale locale{"de_DE.UTF-8"};
    GermanDesktop() { std::setlocale(LC_NUMERIC, "C"); }
    // False where the machine lacks the locale or the C library's German texts.
    bool Ok() const
    {
        return locale.Ok() &&
               QString::fromUtf8(std::strerror(ENOENT)) == QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    }
};

// The progress window beside the main window, as the program starts them; running says whether
// a work measured by it has started and not finished.
struct ProgramProgressWindow {
    struct TWatch : TProgressSink {
        TProgressWindowSink shown;
        bool running = false;
        explicit TWatch(TProgressbar& w) : shown(w) {}
        void Start(const std::string& caption, int maximum) override
        {
            running = true;
            shown.Start(caption, maximum);
        }
        void Step() override { shown.Step(); }
        void Finish() override
        {
            shown.Finish();
            running = false;
        }
    };
    TProgressbar window;
    TWatch watch{window};
    TProgressSink* previous;
    explicit ProgramProgressWindow(QWidget* mainForm) : window(mainForm), previous(SetProgressSink(&watch))
    {
        SetProgressWindow(&window);
    }
    ~ProgramProgressWindow()
    {
        SetProgressSink(previous);
        SetProgressWindow(nullptr);
    }
};

// The program's messages as message boxes on the screen, and the questions of an import: what
// each said and whether the progress window was on the screen beside it while its work ran.
// Each is answered as soon as it is up: a box with its first button, the prefix/zone question
// with "Korval"; the import's duplicate question, asked before its work, with OK.
class ShownMessages {
public:
    struct TShown {
        QString text;
        bool duringWork;
        bool progressShown;
    };
    explicit ShownMessages(const ProgramProgressWindow* progress = nullptr) : progress_(progress)
    {
        previous_ = SetMessageHandler([](const TMessageRequest& req) { return ShowMessageBox(req); });
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(2);
    }
    ~ShownMessages() { SetMessageHandler(previous_); }
    const std::vector<TShown>& shown() const { return shown_; }
    QStringList texts() const
    {
        QStringList t;
        for (const TShown& s : shown_)
            t << s.text;
        return t;
    }

private:
    void Look()
    {
        QWidget* up = QApplication::activeModalWidget();
        if (auto* duplicates = qobject_cast<TAskDupesImport*>(up)) {
            duplicates->Button1->click();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(up);
        auto* question = qobject_cast<TConfirmPZC*>(up);
        if ((!box && !question) || up == answered_)
            return;
        answered_ = up;
        shown_.push_back({box ? box->text() : up->windowTitle(), progress_ && progress_->watch.running,
                          progress_ && progress_->window.isVisible()});
        QAbstractButton* button = box ? box->buttons().value(0) : question->Button1;
        button->click();
    }

    const ProgramProgressWindow* progress_;
    TMessageHandler previous_;
    QTimer poll_;
    QPointer<QWidget> answered_;
    std::vector<TShown> shown_;
};

struct SystemMessages : test::MainFormInHome {
    test::ScopedFileAnswers files;
    std::deque<std::optional<std::string>>& openAnswers = files.openAnswers;
    std::deque<std::string>& chooserAnswers = files.chooserAnswers;

    void SetUp() override
    {
        MainFormInHome::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
    }
    static void Settle(int ms = 20)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }
};

// A log of n QSOs, 20 m CW, one an hour.
void WriteLog(const std::string& file, int n)
{
    TQsoData log(file);
    for (int i = 0; i < n; ++i) {
        auto* q = new TQsoRecord;
        q->Call.assign("DL" + std::to_string(i % 10) + "ABC");
        q->Date = static_cast<TDayNumber>(EncodeDayNumber(2024, 3, 1) + i / 24);
        q->Time = (i % 24) * 3600;
        q->Band = 5;
        q->Mode = mdCW;
        log.InsertQso(q);
    }
    ASSERT_TRUE(WriteLogFile(log, true));
}

} // namespace

// The PSK31 window of the QSO window on a German desktop, with a sound device that is not there:
// the error when it opens, and Tx after it, give the system's reason in German, cut after the
// last word that fits the library's 50 characters, never inside a word.
TEST_F(SystemMessages, ThePsk31SoundCardErrorIsTheDesktopsTextInWholeWords)
{
    struct TDeviceCase {
        const char* device;
        QString reason;
    };
    const TDeviceCase cases[] = {
        {"nodev", QStringLiteral("nodev input: Datei oder Verzeichnis nicht gefunden")},
        // Longer than the modem's own buffer holds: the window shows the reason whole all the same.
        {"korval_no_such_sound_device", QStringLiteral("korval_no_such_sound_device input: Datei oder Verzeichnis nicht gefunden")},
    };
    GermanDesktop desktop;
    if (!desktop.Ok())
        GTEST_SKIP() << "no German desktop here";
    const char* previous = std::getenv(PskDeviceVariable);
    const std::string kept = previous ? previous : "";
    auto form = Start();
    ASSERT_NE(form->QsoForm(), nullptr);
    for (const TDeviceCase& c : cases) {
        setenv(PskDeviceVariable, c.device, 1);
        ShownMessages boxes;
        form->QsoForm()->Action(TQSOForm::cmPsk31)->trigger();
        QPointer<TPSK31Window> psk;
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TPSK31Window*>(w); p && p->isVisible())
                    psk = p;
            return !psk.isNull();
        }, 3000);
        ASSERT_FALSE(psk.isNull()) << c.device;
        Settle();
        EXPECT_EQ(psk->StatusBar[4]->text(), QStringLiteral("Error starting the soundcard: ") + c.reason) << c.device;
        QTest::mouseClick(psk->TxBtn, Qt::LeftButton);
        Settle();
        const QStringList shown = boxes.texts();
        ASSERT_EQ(shown.size(), 1) << c.device << ": " << shown.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\n") + c.reason)) << shown[0].toStdString();
        psk->close();
        Settle();
    }
    previous ? setenv(PskDeviceVariable, kept.c_str(), 1) : unsetenv(PskDeviceVariable);
}

// File > Save on a disk too full for the log, on a German desktop: the message gives the
// system's reason as German letters.
TEST_F(SystemMessages, ASaveOnAFullDiskSaysWhyInTheDesktopsLanguage)
{
    GermanDesktop desktop;
    if (!desktop.Ok())
        GTEST_SKIP() << "no German desktop here";
    const std::string log = home.file("SAVE/FULL.KVL");
    WriteLog(log, 2000);
    Config.SetLastLogFile(log);
    auto form = Start();
    ASSERT_NE(CurrentLog(), nullptr);
    ShownMessages boxes;
    {
        test::ScopedFileSizeLimit full(16 * 1024);
        form->Save1->trigger();
    }
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QString::fromUtf8(": Die Datei ist zu gro\u00DF"))) << boxes.texts()[0].toStdString();
}

// A long work that meets a message or a question while the progress window measures it: the
// progress window is off the screen while the message is up, so that it hides nothing of it.
// File > Open of a log beside a companion of another save of it, whose fields no QSO matches (the
// question names the companion), and an import that asks about a zone the file gives.
TEST_F(SystemMessages, NoProgressWindowStaysOverAMessageOfItsWork)
{
    // The log with an unmatched companion entry: its fields kept for two QSOs, then the log
    // saved again by a program that does not know the companion, without one of them.
    const std::string log = home.file("SAVE/KORVAL.KVL");
    {
        TQsoData imported(log);
        TFilterRecord f;
        f.Id = "ADIF";
        f.Ext = "ADI";
        ImportData(imported,
                   "<eoh>\n<CALL:5>K1XYZ<QSO_DATE:8>20240103<TIME_ON:6>120000<BAND:3>20m<MODE:3>FT8"
                   "<LOTW_QSL_RCVD:1>Y<eor>\n<CALL:5>JA1AA<QSO_DATE:8>20240104<TIME_ON:6>130000<BAND:3>40m"
                   "<MODE:2>CW<LOTW_QSL_RCVD:1>N<eor>\n",
                   "in.adi", f, true, TImportSettings::FromConfig());
        ASSERT_EQ(imported.Count(), 2);
        ASSERT_TRUE(WriteLogFile(imported, true));
    }
    const std::string kvf = test::ReadAll(home.file("SAVE/KORVAL.KVF"));
    test::WriteAll(log, test::LogSavedAgainWithout(log, home.file("SAVE/OTHER.KVL"), 1));
    test::WriteAll(home.file("SAVE/KORVAL.KVF"), kvf);
    // An ADIF file whose zone for a US call differs from the lookup's.
    const std::string adif = home.file("zones.adi");
    test::WriteAll(adif, "<EOH>\n<CALL:5>W1ABC<QSO_DATE:8>20200501<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<CQZ:2>30<EOR>\n");

    Config.SetLastLogFile("<none>");
    auto form = Start();
    ProgramProgressWindow progress(form.get());
    struct TWork {
        const char* name;
        std::function<void()> run;
        QString said;  // a part of the message or question the work is to meet
    };
    const TWork works[] = {
        {"open",
         [&] {
             openAnswers.push_back(log);
             form->Open1->trigger();
         },
         QStringLiteral("was not saved with it")},
        {"import",
         [&] {
             chooserAnswers.push_back(adif);
             test::WithModal<TPickIEFilter>([&] { form->ImpExpfilters1->trigger(); }, [](TPickIEFilter& w) {
                 w.SetCurrentIndex(w.Filters().IndexOf("ADIF"));
                 w.Import1->trigger();
                 w.close();
             });
         },
         QStringLiteral("Confirm Prefix/Zone change")},
    };
    for (const TWork& work : works) {
        ShownMessages boxes(&progress);
        work.run();
        Settle();
        bool met = false;
        for (const auto& shown : boxes.shown()) {
            met = met || (shown.duringWork && shown.text.contains(work.said));
            EXPECT_FALSE(shown.progressShown) << work.name << ": " << shown.text.toStdString();
        }
        EXPECT_TRUE(met) << work.name << ": " << boxes.texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_FALSE(progress.window.isVisible()) << work.name;
    }
    EXPECT_EQ(CurrentLog()->Count(), 2);
}
