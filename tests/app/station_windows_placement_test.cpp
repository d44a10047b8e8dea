// Where the station's windows open (the packet terminal, the DX spot list, the CW keyboard, the
// talk window): on a first start, after Preferences > Packet1 set the terminal to "Regular" over
// "TCP/IP" and saved, none of them covers a field of the QSO window, where a click meant for the
// Call field went into the CW keyboard or the spot list. A place the operator gives a window (the
// window manager moves or resizes it) is on disk within the next second of the program's clock,
// so that a program killed then brings the window back where he put it.
#include <QScreen>
#include <QWindow>

#include <csignal>
#include <optional>

#include "grids/windows/ovc_notebook.h"
#include "grids/windows/popup_box.h"
#include "logbook/windows/form_placement.h"
#include "reference/windows/setup/setup_dialog.h"
#include "station/windows/morse_kb.h"
#include "station/windows/packet_window.h"
#include "station/windows/talk_window.h"
#include "tests/app/qso_window_fixture.h"
#include "tests/app/run_until_killed.h"

using namespace korval;

namespace {

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

constexpr const char* kChildHome = "KORVAL_PLACED_RUN_HOME";

// A screen of the size the operator's desk has (the test platform's own is smaller).
struct TScreenCase {
    const char* name;
    int width, height;
    bool everyField;  // room for the windows clear of the fields at the window's tallest size, and
                      // of each other
};
void PrintTo(const TScreenCase& c, std::ostream* os) { *os << c.name; }

struct StationWindowsPlacement : test::QsoWindowKeys {
    TScreenMetrics savedScreen = ScreenMetrics();

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        Config.SetAutoSaveInterval(5);
        Config.SetCwKeyingInterface(1);  // keying line: none
        soundDevice = "korval_missing_sound_device";
    }
    void TearDown() override
    {
        TMorseKb::CloseWindow();
        QsoWindowKeys::TearDown();
        SetScreenMetrics(savedScreen);
    }
    // The station's windows as they are open now (the talk window once it was asked for).
    std::vector<QWidget*> StationWindows() const
    {
        std::vector<QWidget*> windows;
        if (TClusterTerminals* t = form->Terminals()) {
            for (QWidget* w : std::initializer_list<QWidget*>{t->PacketWindow(), t->SpotWindow(), t->TalkWindow()})
                if (w)
                    windows.push_back(w);
        }
        if (TMorseKb* kb = TMorseKb::Instance())
            windows.push_back(kb);
        return windows;
    }
    // The QSO window's entry fields a station window's frame covers: all of them, or those the
    // window's present size shows.
    std::vector<std::string> CoveredFields(bool everyField) const
    {
        std::vector<std::string> covered;
        for (int f = 0; f < kQsoFieldCount; ++f) {
            QWidget* field = qso->Control(f);
            if (!everyField && field->geometry().top() >= qso->height())
                continue;
            const QRect at(field->mapToGlobal(QPoint(0, 0)), field->size());
            for (QWidget* w : StationWindows())
                if (w->frameGeometry().intersects(at))
                    covered.push_back(field->objectName().toStdString() + " under " + w->windowTitle().toStdString());
        }
        return covered;
    }
    // Preferences > Packet1: "TNC type" Regular, "Port" TCP/IP, Save Changes and Exit.
    void TerminalOverTcpIp()
    {
        test::WithModal<TSetupDialog>([&] { form->Preferences1->trigger(); }, [&](TSetupDialog& d) {
            test::CloseIfOpen close{d};
            auto choose = [&](const char* name, const char* text) {
                auto* box = qobject_cast<TWheelx*>(d.Control(name));
                ASSERT_NE(box, nullptr) << name;
                d.SetupNoteBook->SetPageIndex(d.PageOf(box));
                QTest::mouseClick(box, Qt::LeftButton);
                for (int i = 0; i < 16 && box->GetText() != text; ++i)
                    QTest::keyClick(box, Qt::Key_Down);
                if (box->Dropped())
                    QTest::keyClick(box, Qt::Key_Return);
                EXPECT_EQ(box->GetText(), text) << name;
            };
            choose("TNC_Type", "Regular");
            choose("TNC_Comport", "TCP/IP");
            d.Savechangesandexit1->trigger();
        });
        Settle(50);
    }
    // The window manager moves a window's frame to place's corner and sizes it as the operator
    // drags it.
    static void DragTo(QWidget* w, const QRect& place)
    {
        w->windowHandle()->setFramePosition(place.topLeft());
        w->windowHandle()->resize(place.size());
        Settle(20);
    }
    // A window's place as the settings keep it: its frame's corner and its size.
    static std::string PlaceOf(const QWidget* w) { return Text({w->pos(), w->size()}); }
    bool InKilledRun(std::optional<test::ScopedHome>& there) { return test::InKilledRun(kChildHome, there, file); }
};

struct OnAFirstStart : StationWindowsPlacement, ::testing::WithParamInterface<TScreenCase> {};

} // namespace

TEST_P(OnAFirstStart, TheStationsWindowsOpenClearOfTheQsoWindowsFields)
{
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    SetScreenMetrics({96, GetParam().width, GetParam().height});
    TerminalOverTcpIp();
    TClusterTerminals* terminals = form->Terminals();
    ASSERT_NE(terminals->PacketWindow(), nullptr);
    ASSERT_NE(terminals->SpotWindow(), nullptr);
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    ASSERT_NE(TMorseKb::Instance(), nullptr);
    QAction* view = nullptr;
    for (QAction* a : terminals->SpotWindow()->PopupMenu()->actions())
        if (a->text() == QStringLiteral("View announcements"))
            view = a;
    ASSERT_NE(view, nullptr);
    view->trigger();
    ASSERT_NE(terminals->TalkWindow(), nullptr);
    Settle(50);
    ASSERT_EQ(StationWindows().size(), 4u);
    EXPECT_EQ(CoveredFields(GetParam().everyField), std::vector<std::string>{});
    const std::vector<QWidget*> windows = StationWindows();
    for (std::size_t i = 0; GetParam().everyField && i < windows.size(); ++i)
        for (std::size_t k = i + 1; k < windows.size(); ++k)
            EXPECT_FALSE(windows[i]->frameGeometry().intersects(windows[k]->frameGeometry()))
                << windows[i]->windowTitle().toStdString() << " and " << windows[k]->windowTitle().toStdString();
    for (QWidget* w : windows) {
        const QRect f = w->frameGeometry();
        EXPECT_TRUE(f.left() >= 0 && f.top() >= 0 && f.right() < GetParam().width && f.bottom() < GetParam().height)
            << w->windowTitle().toStdString() << " lies off the screen";
    }
    // The program's own places are no place the operator gave: nothing was stored for them.
    for (int slot : {psPack, psSpot, psCw, psTalk})
        EXPECT_EQ(Config.Placement(slot).Width, 0) << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(Screens, OnAFirstStart,
                         ::testing::Values(TScreenCase{"Desk1600x1000", 1600, 1000, true},
                                           TScreenCase{"Laptop1366x768", 1366, 768, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runs below work on a screen of a desk (the test platform's own is smaller), given to the
// program of each run; the places are the frames' corners and the windows' sizes.
const QRect kSpotsPut(1000, 560, 560, 200), kKeyboardPut(1100, 880, 420, 90), kTerminalPut(20, 520, 700, 380);

std::vector<std::pair<std::string, std::string>> DeskScreen(const std::string& home)
{
    const std::string config = home + "/desk-screen.json";
    test::WriteAll(config, R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000,
                               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    return {{"QT_QPA_PLATFORM", "offscreen:configfile=" + config}};
}

// The packet terminal over TCP/IP and the CW keyboard open; the operator drags the spot list, the
// CW keyboard and the terminal elsewhere, the terminal to another size; a second of the program's
// clock; the program killed.
TEST_F(StationWindowsPlacement, PlacesGivenThenKilled)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of APlaceTheOperatorGaveSurvivesACrash";
    Start({Qso("W1AW", CountryNumberOfPrefix("K"), 5, mdCW)});
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    TClusterTerminals* terminals = form->Terminals();
    if (ScreenMetrics().Width != 1600 || !terminals->PacketWindow() || !terminals->SpotWindow() || !TMorseKb::Instance())
        _exit(3);
    Settle(50);
    DragTo(terminals->SpotWindow(), kSpotsPut);
    DragTo(TMorseKb::Instance(), kKeyboardPut);
    DragTo(terminals->PacketWindow(), kTerminalPut);
    QTest::qWait(600);
    Second();
    raise(SIGKILL);
}

// The start after the kill, on the settings and the crash backup it left: the windows the operator
// placed come back where he put them, the talk window he never placed opens clear of the QSO
// window's fields.
TEST_F(StationWindowsPlacement, StartAfterTheKill)
{
    std::optional<test::ScopedHome> there;
    if (!InKilledRun(there))
        GTEST_SKIP() << "a part of APlaceTheOperatorGaveSurvivesACrash";
    Config.SetWarnUnsavedQso(false);
    test::RealMessageBoxes boxes(mrNo);  // the crash backup's question
    form = test::StartMainForm(TMainFormEnv{{}, &clock, &driver, {}, soundDevice});
    qso = form->QsoForm();
    ASSERT_NE(qso, nullptr);
    TClusterTerminals* terminals = form->Terminals();
    ASSERT_NE(terminals->SpotWindow(), nullptr);
    ASSERT_NE(terminals->PacketWindow(), nullptr);
    Settle(50);
    EXPECT_EQ(PlaceOf(terminals->SpotWindow()), Text(kSpotsPut)) << "where the operator put it";
    EXPECT_EQ(PlaceOf(terminals->PacketWindow()), Text(kTerminalPut));
    qso->Action(TQSOForm::cmCwKeyboard)->trigger();
    ASSERT_NE(TMorseKb::Instance(), nullptr);
    EXPECT_EQ(PlaceOf(TMorseKb::Instance()), Text(kKeyboardPut));
    terminals->ViewAnnouncements();
    ASSERT_NE(terminals->TalkWindow(), nullptr);
    EXPECT_EQ(CoveredFields(true), std::vector<std::string>{});
}

TEST_F(StationWindowsPlacement, APlaceTheOperatorGaveSurvivesACrash)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP();
    TPortSettings ps = Config.PacketPort();
    ps.SetTerminalKind(2);
    ps.SetComPort(9);
    Config.SetPortSettings(0, ps);
    SaveConfiguration();
    const auto screen = DeskScreen(home.path());
    test::RunUntilKilled("StationWindowsPlacement.PlacesGivenThenKilled", kChildHome, home.path(), screen);

    // The settings as the killed run left them on disk.
    Config = TConfigRecord();
    LoadConfiguration();
    const auto stored = [](int slot) {
        const TFormPlacement p = Config.Placement(slot);
        return Text(QRect(p.Left, p.Top, p.Width, p.Height));
    };
    EXPECT_EQ(stored(psSpot), Text(kSpotsPut));
    EXPECT_EQ(stored(psCw), Text(kKeyboardPut));
    EXPECT_EQ(stored(psPack), Text(kTerminalPut));
    EXPECT_EQ(Config.Placement(psTalk).Width, 0);

    auto env = screen;
    env.emplace_back(kChildHome, home.path());
    const int status = test::RunTestProgram("StationWindowsPlacement.StartAfterTheKill", env);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start after the kill failed (its output above)";
}
