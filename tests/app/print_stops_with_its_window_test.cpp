// A print keeps the event loop going while it makes its pages ("Generating page 3" in its status
// window), and the operator goes on working meanwhile: the log list's print and a report window's
// print, with the window they print from closed, the log closed (File > Close), the program left
// (File > Exit) or QSOs deleted (Delete QSOs) while the pages are made. The print never reads what
// went (the test build's AddressSanitizer stops the program at the first freed byte read): it stops
// and says so, or prints the copy it made before it began.
#include "exchange/windows/report_setup.h"
#include "grids/windows/my_grid.h"
#include "logbook/bands_modes.h"
#include "logbook/country_db.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/qso_commands.h"
#include "logbook/windows/qso_form.h"
#include "platform/message_dlg.h"
#include "reporting/report_basics.h"
#include "reporting/windows/preview_form.h"
#include "reporting/windows/report_forms.h"
#include "reporting/windows/status_form.h"
#include "tests/app/main_form_start.h"
#include "tests/exchange/windows/pdf_pages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace korval;

namespace {

enum TWhileItPrints { wpWindowClosed, wpFileClose, wpExit, wpDeleteQsos };
const char* const kActNames[] = {"WindowClosed", "FileClose", "Exit", "DeleteQsos"};

struct PrintCase {
    bool logList;       // the log list's print, else the DXCC listing's
    TWhileItPrints act;
    const char* said;   // what the operator is told once the print ended ("" nothing)
};

class PrintWhileWorking : public test::MainFormInHome, public ::testing::WithParamInterface<PrintCase> {
public:
    // The report engine's windows and its event loop as the program installs them.
    std::shared_ptr<TReportForms> previousForms = SetReportForms(std::make_shared<TQtReportForms>());
    TProcessMessagesHook previousHook = SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    ~PrintWhileWorking() override
    {
        SetProcessMessagesHook(previousHook);
        SetReportForms(previousForms);
    }
    std::unique_ptr<TMainForm> form;
    TQSOForm* qso = nullptr;

    void TearDown() override
    {
        form.reset();
        MainFormInHome::TearDown();
    }
    static void Settle()
    {
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
    // The program started on a log of 600 QSOs of many countries, a dozen pages of the log list.
    void StartOnManyQsos()
    {
        {
            ScopedMessageRecorder quiet;
            ASSERT_TRUE(LoadCountryFileFrom(home.file("SAVE/KORVAL.CTY"), false));
        }
        const std::string file = home.file("SAVE/PRINT.KVL");
        {
            TQsoData log(file);
            for (const TQsoRecord& q : ManyQsos())
                log.InsertQso(new TQsoRecord(q));
            ASSERT_TRUE(WriteLogFile(log, true));
        }
        Config.SetLastLogFile(file);
        form = Start();
        qso = form->QsoForm();
        ASSERT_NE(qso, nullptr);
    }
    static std::vector<TQsoRecord> ManyQsos()
    {
        static const char* const prefixes[] = {"DL", "G", "F", "I", "EA", "OH", "SM", "JA", "VK", "ZS", "PY", "LU"};
        std::vector<TQsoRecord> qsos;
        for (int i = 0; i < 600; ++i) {
            const std::string call = std::string(prefixes[i % 12]) + std::to_string(1 + i % 9) + "A" +
                                     static_cast<char>('A' + i / 26 % 26) + static_cast<char>('A' + i % 26);
            TQsoRecord q;
            q.Call.assign(call);
            q.Country = static_cast<std::uint16_t>(CountryNumberOfPrefix(prefixes[i % 12]));
            q.Band = static_cast<std::uint8_t>(3 + i % 5);
            q.Mode = static_cast<std::uint8_t>(i % 2 ? mdCW : mdSSB);
            q.RstSent = q.RstRcvd = q.Mode == mdCW ? 599 : 59;
            q.Date = static_cast<TDayNumber>(EncodeDayNumber(2019, 1, 1) + i / 4);
            q.Time = 3600 + 60 * (i % 4);
            q.Flags = qfValidForAwards | qfQslReceived;
            qsos.push_back(q);
        }
        return qsos;
    }
};

TEST_P(PrintWhileWorking, NeverReadsWhatWentAndSaysWhenItStopped)
{
    const PrintCase& c = GetParam();
    StartOnManyQsos();
    test::ScopedPdfPrinter pdfPrinter;
    test::AllBandsAndModes allBands;
    ScopedMessageRecorder answers(mrYes);  // Delete QSOs: yes, every QSO of the selection
    const auto previousSetup = SetReportSetupAnswer([](bool, TSetupChoice& choice) {
        choice.Destination = rdPreview;
        return true;
    });

    QPointer<QWidget> window;
    TMyGrid* grid = nullptr;
    if (c.logList) {
        InstallLogListPrinting();  // as the program's start-up does
        qso->Action(TQSOForm::cmLogbook)->trigger();
        auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->View().Count(), 600);
        window = list;
        grid = list->DG;
    } else {
        TReportForm* report = test::OpenReportOf(*qso, "TCountryListing", 0);
        ASSERT_NE(report, nullptr);
        window = report;
        grid = report->DG;
    }

    // Once the third page is being made: what the operator does. The print runs once the menu has
    // taken its click: a window closed while its menu is still at its work would free the menu
    // under it.
    bool menuClicking = false, printedInTheClick = false;
    bool acted = false;
    int previewPages = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* preview = qobject_cast<TRPPreviewForm*>(QApplication::activeModalWidget())) {
            previewPages = preview->FilePreview1.PageCount();
            QTest::mouseClick(preview->SBDone, Qt::LeftButton);
            return;
        }
        if (acted)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* status = qobject_cast<TRPStatusForm*>(w);
            if (!status || !status->isVisible())
                continue;
            const QString text = status->StatusLabel->text();
            if (!text.startsWith(QStringLiteral("Generating page ")) || text.mid(16).toInt() < 3)
                continue;
            acted = true;
            printedInTheClick = menuClicking;
            switch (c.act) {
            case wpWindowClosed: window->close(); break;
            case wpFileClose: form->Close1->trigger(); break;
            case wpExit: form->Exit1->trigger(); break;
            case wpDeleteQsos: qso->Action(TQSOForm::cmDeleteQsos)->trigger(); break;
            }
            return;
        }
    });
    poll.start(2);
    // Right-click on the first row, Print.
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QPoint row(8, grid->RowTop(1) + grid->DefaultRowHeight / 2);
    EXPECT_TRUE(test::ChooseFromMenu(
        [&] { QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, grid->viewport()->mapTo(window, row)); },
        QStringLiteral("Print"), nullptr, &menuClicking));
    (void)QTest::qWaitFor([&] { return acted && QApplication::activeModalWidget() == nullptr; }, 10000);
    Settle();
    poll.stop();
    SetReportSetupAnswer(previousSetup);
    Settle();

    ASSERT_TRUE(acted) << "the print made no third page";
    EXPECT_FALSE(printedInTheClick) << "the print ran while the window's menu was still at its work";
    const std::vector<std::string> said = answers.texts();
    const bool told = std::find(said.begin(), said.end(), c.said) != said.end();
    if (*c.said) {
        EXPECT_TRUE(told) << ::testing::PrintToString(said);
        EXPECT_EQ(previewPages, 0) << "a stopped print shows no preview";
    } else {
        EXPECT_GT(previewPages, 3) << "the copy the print made is printed whole";
        for (const std::string& s : said)
            EXPECT_EQ(s.find("Printing stopped"), std::string::npos) << s;
    }
    switch (c.act) {
    case wpWindowClosed:
        Settle();
        EXPECT_TRUE(window.isNull()) << "the window went once the print had stopped";
        EXPECT_NE(form->QsoForm(), nullptr);
        break;
    case wpFileClose:
        EXPECT_EQ(CurrentLog(), nullptr) << "the log is closed";
        EXPECT_TRUE(window.isNull());
        break;
    case wpExit: EXPECT_FALSE(form->isVisible()) << "the program ended"; break;
    case wpDeleteQsos:
        ASSERT_NE(CurrentLog(), nullptr);
        EXPECT_EQ(CurrentLog()->Count(), 0) << "the QSOs were deleted";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LogListAndReport, PrintWhileWorking,
    ::testing::Values(PrintCase{true, wpWindowClosed, "Printing stopped: the window was closed"},
                      PrintCase{true, wpFileClose, "Printing stopped: the window was closed"},
                      PrintCase{true, wpExit, "Printing stopped: the window was closed"},
                      PrintCase{true, wpDeleteQsos, "Printing stopped: the log changed"},
                      PrintCase{false, wpWindowClosed, "Printing stopped: the window was closed"},
                      PrintCase{false, wpFileClose, "Printing stopped: the window was closed"},
                      PrintCase{false, wpExit, "Printing stopped: the window was closed"},
                      PrintCase{false, wpDeleteQsos, ""}),
    [](const auto& info) { return std::string(info.param.logList ? "LogList" : "Report") + kActNames[info.param.act]; });

} // namespace
