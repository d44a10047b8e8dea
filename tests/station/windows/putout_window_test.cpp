// The DX spot window offscreen: lines in, rows and colours out, and the pop-up commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "grids/windows/my_grid.h"
#include "logbook/qso_fields.h"
#include "logbook/windows/qso_form_fixture.h"
#include "base/day_number.h"
#include "logbook/config_record.h"
#include "platform/message_dlg.h"
#include "station/windows/putout_window.h"
#include "test_support.h"
#include "window_fit.h"
#include "logbook/configured_formats.h"

using namespace korval;

namespace korval {
namespace {

// SetUp installs this as the UTC clock, so the date shown for each spot and any ordering by time
// are the same on every run.
constexpr std::int64_t kNoon = 1737763200 + 12 * 3600; // 2025-01-25 12:00 UTC

// Radio double that reports a tuning range of 1800 to 30000 kHz and always reads back 7000 kHz on
// both receive and transmit. It records the last Set call and counts the calls, so a test can tell
// whether the window tuned the radio and to what frequency.
struct FakeRadio : TSpotRadio {
    double low = 1800, high = 30000;
    int sets = 0;
    double rx = 0, tx = 0;
    bool split = false;
    double LowKHz() const override { return low; }
    double HighKHz() const override { return high; }
    // The Listen test expects ReturnToLastFreq to bring the radio back to this 7000, the frequency
    // read here.
    void Read(double& r, double& t, int& m, bool& s) override { r = 7000, t = 7000, m = 4, s = false; }
    void Set(int, double r, double t, bool s) override { ++sets, rx = r, tx = t, split = s; }
};

// Returns a file's whole content as bytes. A missing file gives an empty string, because the
// failed stream yields no characters.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Finds a pop-up command by its exact text. It searches the QAction objects owned by the menu
// first, then the actions added to the menu, which need not be owned by it. It returns null when
// neither list has the text.
QAction* Item(TPutoutW& w, const char* text)
{
    for (QAction* a : w.PopupMenu()->findChildren<QAction*>())
        if (a->text() == QString::fromLatin1(text))
            return a;
    for (QAction* a : w.PopupMenu()->actions())
        if (a->text() == QString::fromLatin1(text))
            return a;
    return nullptr;
}

class PutoutWindowTest : public ::testing::Test {
protected:
    // Every test starts from a default configuration and a frozen clock. The global Config is
    // saved first so that TearDown can restore it for other suites.
    void SetUp() override
    {
        saved_ = Config;
        Config = TConfigRecord();
        SetUtcClockSource([] { return kNoon; });
    }
    void TearDown() override
    {
        SetUtcClockSource({});
        Config = saved_;
    }
    // Builds a window whose spot file is KORVAL.PUT in the temp folder. The text-file prompt is
    // replaced by a fixed path, so WriteSpotsToFile runs without a dialog. Each call makes a fresh
    // window on the same file, which is how a later window sees what an earlier one saved.
    std::unique_ptr<TPutoutW> Make(TSpotRadio* radio = nullptr)
    {
        TPutoutEnv env;
        env.spotFile = dir.file("KORVAL.PUT");
        env.radio = radio;
        env.askTextFile = [this] { return dir.file("spots.txt"); };
        auto w = std::make_unique<TPutoutW>(env);
        return w;
    }
    // AddPendingLine only queues the lines. AppIdle is the step that parses them into the list and
    // the grid, so nothing shows until it runs.
    void Feed(TPutoutW& w, std::initializer_list<const char*> lines)
    {
        for (const char* l : lines)
            w.AddPendingLine(l);
        w.AppIdle();
    }
    // Reads a cell through the grid's own OnGetCell callback, column first and then row. Row 0 is
    // the header, so the first spot is in row 1.
    std::string Cell(TPutoutW& w, int col, int row)
    {
        std::string v;
        w.Grid()->OnGetCell(w.Grid(), col, row, v);
        return v;
    }

    test::TempDir dir;
    TConfigRecord saved_;
};

TEST_F(PutoutWindowTest, LinesBeforeTheFirstShowAreDroppedThenTheGridFillsInTimeOrder)
{
    auto w = Make();
    Feed(*w, {"DX de CT3FW:      7004.8  ZS6ZZ        CW                             1100Z"});
    w->show();
    // An idle pass after show still adds nothing: the line that came before the first show was
    // dropped, not kept.
    w->AppIdle();
    EXPECT_TRUE(w->List().spots().empty()); // paused until shown
    Feed(*w, {"DX de CT3FW:     21004.8  HC2AO        599 TKS(CW)QSL READ,QRZ.COM    1132Z",
              "DX de DL1ABC:    14025.0  VP8LP        CW up 2                        1140Z",
              "not a spot at all"});
    // Only two of the three lines parse, and the free text makes no row. RowCount 3 is the header
    // plus two spots.
    ASSERT_EQ(w->List().spots().size(), 2u);
    EXPECT_EQ(w->Grid()->RowCount, 3);
    // 21004.8 kHz is shown with a thousands separator and one decimal.
    EXPECT_EQ(Cell(*w, 0, 1), "21,004.8");
    EXPECT_EQ(Cell(*w, 1, 1), "HC2AO");
    EXPECT_EQ(Cell(*w, 2, 1), "11:32");
    EXPECT_EQ(Cell(*w, 1, 2), "VP8LP");
    // A spot line carries only a time, so the date column takes the day of the frozen clock.
    EXPECT_EQ(Cell(*w, 6, 2), FormatDayNumber(EncodeDayNumber(2025, 1, 25)));
    EXPECT_EQ(w->Grid()->Row, 2); // not holding: the newest row
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DX spots [DXCC] sorted by Time"));
    test::ExpectControlsFit(w.get(), "DX spots");
}

TEST_F(PutoutWindowTest, SortingKeepsTheSelectedSpotAndFrequencyOrderHolds)
{
    auto w = Make();
    w->show();
    Feed(*w, {"DX de DL1ABC:    14025.0  VP8LP        CW                             1140Z",
              "DX de DL1ABC:     7005.0  ZL1AA        CW                             1141Z"});
    w->Grid()->SelectRow(1); // VP8LP
    w->SetSortOrder(spFrequency);
    // After a row is picked by hand and the list is re-sorted by frequency, the window is holding,
    // and its title says so.
    EXPECT_TRUE(w->holding());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DX spots [DXCC] sorted by Frequency (HOLDING)"));
    // The re-sort moved VP8LP to another row, and the selection moved with it.
    EXPECT_EQ(Cell(*w, 1, w->Grid()->Row), "VP8LP");
    // The nearest spot to 7010 is ZL1AA at 7005, which is 5 kHz away; VP8LP is over 7000 kHz away.
    w->GoToNearestSpot(7010);
    EXPECT_EQ(Cell(*w, 1, w->Grid()->Row), "ZL1AA");
    w->SetSortOrder(spCallsign);
    // Sorting by callsign turns holding off, and the menu's toggle turns it back on.
    EXPECT_FALSE(w->holding());
    Item(*w, "Toggle holding")->trigger();
    EXPECT_TRUE(w->holding());
}

TEST_F(PutoutWindowTest, NewCountriesAndModesStandOutOnTheirColour)
{
    auto w = Make();
    w->show();
    Feed(*w, {"DX de DL1ABC:    14025.0  VP8LP        CW                             1140Z"});
    // The list is read-only from outside. The const_cast lets the test set a spot's reason code
    // directly, to reach each colour case.
    TSpotRecord& s = const_cast<TSpotRecord&>(w->List().spots()[0]);
    const QColor red = QColor(255, 0, 0), window = w->palette().color(QPalette::Base);
    QColor fg, bg;
    // Reason '1' paints red behind the cell, with the window's base colour as the text colour.
    s.reason = '1';
    w->Grid()->OnGetColor(w->Grid(), 1, 1, fg, bg);
    EXPECT_EQ(bg, red);
    EXPECT_EQ(fg, window);
    // Reason '3' swaps the two colours: red text on the base colour.
    s.reason = '3';
    w->Grid()->OnGetColor(w->Grid(), 1, 1, fg, bg);
    EXPECT_EQ(fg, red);
    EXPECT_EQ(bg, window);
}

TEST_F(PutoutWindowTest, TuningChecksTheRadiosRangeAndListenDoesNot)
{
    auto none = Make();
    // Without a radio, both tuning commands are disabled.
    EXPECT_FALSE(Item(*none, "Grab spot and set radio")->isEnabled());
    EXPECT_FALSE(Item(*none, "Listen")->isEnabled());

    FakeRadio radio;
    auto w = Make(&radio);
    ASSERT_TRUE(Item(*w, "Grab spot and set radio")->isEnabled());
    w->show();
    // 50110 kHz is above the fake radio's upper limit of 30000 kHz.
    Feed(*w, {"DX de DL1ABC:    50110.0  VP8LP        CW QSX 50120                   1140Z"});
    ScopedMessageRecorder rec;
    // GrabSpot(true) checks the radio's range: it shows one message and never calls Set.
    w->GrabSpot(true);
    EXPECT_EQ(radio.sets, 0);
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "Bad frequency for radio");
    // Listen tunes without the range check, so Set runs once with 50110, and the window starts
    // holding.
    w->Listen();
    EXPECT_EQ(radio.sets, 1);
    EXPECT_DOUBLE_EQ(radio.rx, 50110.0);
    EXPECT_TRUE(w->holding());
    // ReturnToLastFreq tunes back to the frequency the window read from the radio, the fake's 7000
    // kHz.
    w->ReturnToLastFreq();
    EXPECT_DOUBLE_EQ(radio.rx, 7000.0);
}

TEST_F(PutoutWindowTest, MonitorTakesTheFirstFreeScannerChannel)
{
    auto w = Make();
    w->show();
    Feed(*w, {"DX de DL1ABC:    14025.0  VP8LP        CW a remark much longer than thirty 1140Z"});
    // The defaults name channels 1 and 2 ("DX freq", "Net"): they are not free.
    ASSERT_FALSE(Config.ScannerChannel(1).Description.empty());
    // Monitor passes over channels that already have a description and fills channel 3.
    w->Monitor();
    const TScannerChannel ch = Config.ScannerChannel(3);
    EXPECT_TRUE(ch.Active);
    // The long remark is cut so the description is exactly 30 characters, beginning with the call
    // and a space.
    EXPECT_EQ(ch.Description.size(), 30u);
    EXPECT_EQ(ch.Description.rfind("VP8LP ", 0), 0u);
    EXPECT_DOUBLE_EQ(ch.FrequencyKHz, 14025.0);
    EXPECT_TRUE(w->holding());
    ScopedMessageRecorder rec;
    // Channels 4 through ScannerChannelCount are filled one per call with no message. The call
    // after that finds no free channel and reports it.
    for (int i = 4; i <= ScannerChannelCount; ++i)
        w->Monitor();
    EXPECT_TRUE(rec.texts().empty());
    w->Monitor();
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "No free scanner channel available to monitor");
}

TEST_F(PutoutWindowTest, WritesTheSpotsAsTextAndKeepsItsStateWithItsOwner)
{
    auto w = Make();
    w->show();
    Feed(*w, {"DX de DL1ABC:    14025.0  VP8LP        CW                             1140Z",
              "DX de DL1ABC:     7005.0  ZL1AA        CW                             1141Z"});
    ScopedMessageRecorder rec;
    // The spots are written to the path from askTextFile, with the same text as SpotsAsText, and
    // the count is reported.
    w->WriteSpotsToFile();
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "2 Spots  Written");
    EXPECT_EQ(ReadAll(dir.file("spots.txt")), w->List().SpotsAsText());

    QCloseEvent close;
    QApplication::sendEvent(w.get(), &close);
    EXPECT_FALSE(close.isAccepted()); // the operator cannot close it
    // SaveState puts the sort order and column widths into Config and writes the spots to
    // KORVAL.PUT.
    w->SetSortOrder(spSpotter);
    w->SaveState();
    EXPECT_EQ(Config.SpotSortOrder(), spSpotter);
    EXPECT_NE(Config.SpotColumnWidth(4), 0);
    // Only the first six bytes, the file's header, are compared.
    EXPECT_EQ(ReadAll(dir.file("KORVAL.PUT")).substr(0, 6), std::string("\x05SPOTB"));

    // The next window reads the spots back, and the order and widths with them.
    auto again = Make();
    // The second window loads KORVAL.PUT when it is shown, so its spots, sort order and widths
    // come from the first window's SaveState.
    again->show();
    EXPECT_EQ(again->List().spots().size(), 2u);
    EXPECT_EQ(again->List().sortOrder(), spSpotter);
    EXPECT_EQ(again->Grid()->ColWidth(4), w->Grid()->ColWidth(4));
}

TEST_F(PutoutWindowTest, AWrongSpotFileIsReportedAndLeftUnread)
{
    { std::ofstream(dir.file("KORVAL.PUT"), std::ios::binary) << "\x05XXXXX and more"; }
    ScopedMessageRecorder rec;
    auto w = Make();
    w->show();
    ASSERT_EQ(rec.texts().size(), 1u);
    EXPECT_EQ(rec.texts()[0], "Incompatible DXSPOT file ignored");
    EXPECT_TRUE(w->List().spots().empty());
}

// A folder in the spot file's place is reported with the file's name, not read, and the spot
// lines file of the "-s" switch is refused the same way.
TEST_F(PutoutWindowTest, AFolderInPlaceOfTheSpotFileIsReportedAndLeftUnread)
{
    std::filesystem::create_directory(dir.file("KORVAL.PUT"));
    ScopedMessageRecorder rec;
    auto w = Make();
    w->show();
    ASSERT_EQ(rec.texts().size(), 1u);
    // The message ends with the full path, after a "\r" line break.
    EXPECT_EQ(rec.texts()[0], "DXSPOT file cannot be read, no spots loaded:\r" + dir.file("KORVAL.PUT"));
    EXPECT_TRUE(w->List().spots().empty());
    // LoadSpotFile also returns false when given a folder directly.
    EXPECT_FALSE(w->LoadSpotFile(dir.path()));
}

TEST_F(PutoutWindowTest, ClearingAndDeletingEmptyTheGrid)
{
    auto w = Make();
    w->show();
    Feed(*w, {"DX de DL1ABC:    14025.0  VP8LP        CW                             1140Z",
              "DX de DL1ABC:     7005.0  ZL1AA        CW                             1141Z"});
    // Row 1 is VP8LP in time order, so Delete removes it and leaves ZL1AA.
    w->Grid()->SelectRow(1);
    Item(*w, "Delete")->trigger();
    ASSERT_EQ(w->List().spots().size(), 1u);
    EXPECT_EQ(w->List().spots()[0].call, "ZL1AA");
    // After Clear All, the grid keeps only its header row, and holding is off.
    Item(*w, "Clear All Spots")->trigger();
    EXPECT_TRUE(w->List().spots().empty());
    EXPECT_EQ(w->Grid()->RowCount, 1);
    EXPECT_FALSE(w->holding());
}

// While holding, the selected spot stays selected: when the full list drops its first spot for a
// new one, when a newer report of the station replaces it (the new report is selected), and when
// it is deleted as the last spot (the spot before it is).
TEST_F(PutoutWindowTest, WhileHoldingTheSelectedSpotStaysSelected)
{
    // A capacity of 3 means a fourth spot forces one out.
    Config.SetSpotListCapacity(3);
    auto w = Make();
    w->show();
    Feed(*w, {"DX de DL1ABC:    14021.0  ZL7AA        CW                             1100Z",
              "DX de DL1ABC:    14025.0  VP8LP        CW                             1110Z"});
    Item(*w, "Toggle holding")->trigger();
    ASSERT_TRUE(w->holding());
    // In time order, 1100 and then 1110, VP8LP is in row 2.
    w->Grid()->SelectRow(2);
    auto selected = [&] { return Cell(*w, 1, w->Grid()->Row); };
    ASSERT_EQ(selected(), "VP8LP");
    // 3Y0XX makes three spots. FT4YM is a fourth, so ZL7AA is dropped, and in time order FT4YM
    // (1105) moves up to row 1.
    Feed(*w, {"DX de DL1ABC:    14031.0  3Y0XX        CW                             1120Z",
              "DX de DL1ABC:    14023.0  FT4YM        CW                             1105Z"});
    ASSERT_EQ(Cell(*w, 1, 1), "FT4YM") << "ZL7AA made room";
    EXPECT_EQ(selected(), "VP8LP");
    // A newer VP8LP report replaces the old one rather than adding a spot. At 11:30 it sorts last,
    // and the selection follows it to row 3.
    Feed(*w, {"DX de DL1ABC:    14026.0  VP8LP        CW                             1130Z"});
    ASSERT_EQ(w->List().spots().size(), 3u);
    EXPECT_EQ(Cell(*w, 2, w->Grid()->Row), "11:30") << "the newer report of VP8LP";
    // Deleting the selected last row selects the row before it: 3Y0XX in row 2.
    Item(*w, "Delete")->trigger();
    EXPECT_EQ(selected(), "3Y0XX");
    EXPECT_EQ(w->Grid()->Row, 2);
}

// With a QSO window: a click shows the spot in the empty real-time entry, a grab starts the QSO.
class PutoutWithQsoWindow : public QsoFormTest {};

TEST_F(PutoutWithQsoWindow, ClickPreviewsAndGrabStartsTheQso)
{
    test::TempDir dir;
    TPutoutEnv env;
    env.spotFile = dir.file("KORVAL.PUT");
    // The window finds the QSO form through this callback.
    env.qsoWindow = [this] { return form_.get(); };
    TPutoutW w(env);
    w.show();
    // This opens the empty real-time entry that the preview fills.
    form_->Addrealtime1Click();
    w.AddPendingLine("DX de W1AW:      7025.0  DL7XX        CW                             1200Z");
    w.AppIdle();
    ASSERT_EQ(w.List().spots().size(), 1u);
    EXPECT_EQ(F(fPrefix)->GetAsString(), "DL"); // previewed: the call stays for the operator
    EXPECT_TRUE(F(fCall)->GetAsString().empty());
    // Grabbing fills in the call. 7025 kHz selects band index 3, and the CW in the line selects CW
    // mode.
    Item(w, "Grab spot only")->trigger();
    EXPECT_EQ(F(fCall)->GetAsString(), "DL7XX");
    EXPECT_EQ(form_->Entry().Fields.Sel[fBand], 3); // 40 m
    EXPECT_EQ(form_->Entry().Fields.Sel[fMode], mdCW);
}

} // namespace
} // namespace korval
