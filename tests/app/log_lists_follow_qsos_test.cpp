// The windows that list QSOs or spots in rows, driven as the operator drives them: a row picked
// with the mouse stays on its QSO (or spot) when an import or a new spot moves it elsewhere, and
// the right-click menu acts on the row the right-click was made on. What the commands did is
// checked in the log as File > Save wrote it and as it is loaded again.
#include "exchange/windows/filter_windows.h"
#include "exchange/windows/import_dialogs.h"
#include "grids/windows/my_grid.h"
#include "logbook/windows/child_windows.h"
#include "logbook/windows/logbook.h"
#include "logbook/windows/same_call.h"
#include "station/windows/packet_window.h"
#include "tests/app/qso_window_fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

using namespace korval;

namespace {

struct LogListsFollowQsos : test::QsoWindowKeys {
    test::ScopedExchangeFiles files;

    void SetUp() override
    {
        QsoWindowKeys::SetUp();
        test::WriteAll(home.file("SAVE/KORVAL.IEP"), test::ReadAll(KORVAL_SOURCE_DIR "/data/SAVE/KORVAL.IEP"));
        // Confirm / Label marks the card received and queues a label, and asks nothing.
        Config.SetConfirmMarksQsl(true);
        Config.SetConfirmLabelAction(1);
        Config.SetConfirmNextAction(0);
        Config.SetShowAwardQuestion(false);
    }
    static TQsoRecord On(const char* call, int year, int month, int day)
    {
        TQsoRecord q = Qso(call, 0, 5, mdCW);
        q.Date = EncodeDayNumber(year, month, day);
        return q;
    }
    // An ADIF file of 20 m CW QSOs (call and date) brought in with File > Import/Export; a QSO
    // the log has already is kept as it was, or replaced by the file's.
    using TAdifQsos = std::vector<std::pair<std::string, std::string>>;
    void Import(const TAdifQsos& qsos, bool replacing = false)
    {
        std::vector<std::array<std::string, 5>> records;
        for (const auto& [call, date] : qsos)
            records.push_back({call, date, "010000", "20m", "CW"});
        ImportAdif(files, records, replacing);
        Idle();
    }
    // The main window's idle time, when it refreshes the windows it was asked to.
    void Idle()
    {
        Settle();
        form->AppIdle();
        Settle();
    }
    // A QSO as the tests name it: its call and date ("K1AAA 20240110").
    static std::string Named(const TQsoRecord* q)
    {
        if (!q)
            return "(none)";
        int y = 0, m = 0, d = 0;
        DecodeDayNumber(q->Date, y, m, d);
        return q->Call.str() + " " + std::to_string(y * 10000 + m * 100 + d);
    }
    // The grid row of a QSO (0: none) in a window that lists QSOs.
    template <class TList>
    static int RowOf(const TList& list, const std::string& name)
    {
        for (int row = 1; row < list.DG->RowCount; ++row)
            if (Named(list.QsoAt(row)) == name)
                return row;
        return 0;
    }
    template <class TList>
    static std::string Highlighted(const TList& list)
    {
        return Named(list.QsoAt(list.DG->Row));
    }
    // Every QSO of the log as saved: confirmed (card received, label queued) when it is the one
    // named, untouched otherwise.
    void ExpectOnlyConfirmed(const std::string& name)
    {
        const auto log = SavedLog();
        int found = 0;
        for (const TQsoRecord* q : log->Qsos()) {
            found += Named(q) == name ? 1 : 0;
            EXPECT_EQ(q->HasFlag(qfQslReceived) && q->HasFlag(qfLabelToPrint), Named(q) == name) << Named(q);
        }
        EXPECT_EQ(found, 1) << name;
    }
};

// Which row the right-click is made on once an import has moved the rows: the row picked before
// it, or another one.
struct LogListCase {
    const char* name;
    const char* rightClicked;
    bool replacing = false;  // the import brings the picked QSO too, and replaces it
};
void PrintTo(const LogListCase& c, std::ostream* os) { *os << c.name; }
struct LogListRows : LogListsFollowQsos, ::testing::WithParamInterface<LogListCase> {};
struct SameCallRows : LogListsFollowQsos, ::testing::WithParamInterface<LogListCase> {};

} // namespace

// K3CCC picked in Window > Logbook, then a QSO older than all imported (with K3CCC again, which
// replaces the log's, in one case): the highlight stays on K3CCC, now one row lower, and
// Confirm / Label from the right-click menu confirms the QSO of the row that was right-clicked,
// none other.
TEST_P(LogListRows, ConfirmLabelActsOnTheRightClickedQsoAfterAnImport)
{
    Start({On("K1AAA", 2024, 1, 10), On("K2BBB", 2024, 2, 10), On("K3CCC", 2024, 3, 10)});
    qso->Action(cmLogbook)->trigger();
    Idle();
    auto* list = qobject_cast<TLogbook*>(form->ChildWindows()->Window(cwLogbook));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    ClickRow(list->DG, RowOf(*list, "K3CCC 20240310"));
    ASSERT_EQ(Highlighted(*list), "K3CCC 20240310");

    Import(GetParam().replacing ? TAdifQsos{{"DL9ZZZ", "20230601"}, {"K3CCC", "20240310"}} : TAdifQsos{{"DL9ZZZ", "20230601"}},
           GetParam().replacing);
    ASSERT_EQ(list->View().Count(), 4);
    ASSERT_EQ(RowOf(*list, "K3CCC 20240310"), 4);
    EXPECT_EQ(Highlighted(*list), "K3CCC 20240310") << "the highlight stays on the QSO picked";

    EXPECT_TRUE(RightClickRow(list->DG, RowOf(*list, GetParam().rightClicked), QStringLiteral("Confirm / Label")));
    ExpectOnlyConfirmed(GetParam().rightClicked);
}

INSTANTIATE_TEST_SUITE_P(Rows, LogListRows,
                         ::testing::Values(LogListCase{"ThePickedRow", "K3CCC 20240310"},
                                           LogListCase{"AnotherRow", "K1AAA 20240110"},
                                           LogListCase{"ThePickedRowReplacedByTheImport", "K3CCC 20240310", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// K1AAA found with F8 and Window > Same Call opened on it; its March QSO picked there, then an
// older K1AAA QSO imported (with the March one again, which replaces the log's, in one case): the
// highlight stays on the March QSO, and Confirm / Label from the
// right-click menu confirms the QSO of the row right-clicked, not the one the QSO window showed.
TEST_P(SameCallRows, ConfirmLabelActsOnTheRightClickedQsoAfterAnImport)
{
    Start({On("K1AAA", 2024, 1, 10), On("W2XYZ", 2024, 2, 10), On("K1AAA", 2024, 3, 10)});
    qso->Action(TQSOForm::cmSearch)->trigger();
    Settle();
    Type(fCall, "K1AAA");
    Key(Qt::Key_Return);
    ASSERT_EQ(qso->EntryMode(), emBrowse);
    qso->Action(cmSameCall)->trigger();
    Idle();
    auto* same = qobject_cast<TSameCall*>(form->ChildWindows()->Window(cwSameCall));
    ASSERT_NE(same, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(same));
    ASSERT_EQ(same->QsoCount(), 2);
    ClickRow(same->DG, RowOf(*same, "K1AAA 20240310"));
    ASSERT_EQ(Highlighted(*same), "K1AAA 20240310");

    Import(GetParam().replacing ? TAdifQsos{{"K1AAA", "20230601"}, {"K1AAA", "20240310"}} : TAdifQsos{{"K1AAA", "20230601"}},
           GetParam().replacing);
    ASSERT_EQ(same->QsoCount(), 3);
    ASSERT_EQ(RowOf(*same, "K1AAA 20240310"), 3);
    EXPECT_EQ(Highlighted(*same), "K1AAA 20240310") << "the highlight stays on the QSO picked";

    EXPECT_TRUE(RightClickRow(same->DG, RowOf(*same, GetParam().rightClicked), QStringLiteral("Confirm / Label")));
    ExpectOnlyConfirmed(GetParam().rightClicked);
}

INSTANTIATE_TEST_SUITE_P(Rows, SameCallRows,
                         ::testing::Values(LogListCase{"ThePickedRow", "K1AAA 20240310"},
                                           LogListCase{"AnotherRow", "K1AAA 20230601"},
                                           LogListCase{"ThePickedRowReplacedByTheImport", "K1AAA 20240310", true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A spot line as the cluster sends it: 14 MHz CW, spotted by W3LPL at hhmm UTC.
std::string SpotLine(const char* kHz, const char* call, const char* hhmm)
{
    std::string line = std::string("DX de W3LPL:     ") + kHz + "  " + call;
    line.resize(39, ' ');
    line += "CW up 2";
    line.resize(70, ' ');
    return line + hhmm + "Z";
}

// A command of the spot list's right-click menu, made on the row of a spot, and what it did.
enum class SpotCommand { Delete, GrabOnly, Monitor };
struct SpotCase {
    const char* name;
    SpotCommand command;
    const char* rightClicked;
};
void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.name; }

struct SpotRows : LogListsFollowQsos, ::testing::WithParamInterface<SpotCase> {
    // The program with its packet terminal in fake mode (a line typed there is a line from the
    // cluster) and three spots from a file named on its command line, in time order.
    TPutoutW* StartWithThreeSpots()
    {
        TPortSettings packet = Config.PacketPort();
        packet.SetTerminalKind(2);
        packet.SetComPort(9);
        Config.SetPortSettings(0, packet);
        test::WriteAll(home.file("spots.txt"), SpotLine("14021.0", "ZL7AA", "1100") + "\r\n" +
                                                   SpotLine("14025.0", "VP8LP", "1110") + "\r\n" +
                                                   SpotLine("14031.0", "3Y0XX", "1120") + "\r\n");
        Start({}, {"/s", home.file("spots.txt"), "/F"});
        TPutoutW* spots = form->Terminals() ? form->Terminals()->SpotWindow() : nullptr;
        if (!spots)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                form->AppIdle();
                return spots->List().spots().size() == 3;
            },
            5000));
        return spots;
    }
    static std::string Highlighted(const TPutoutW& spots)
    {
        const TSpotRecord* s = spots.SpotAt(spots.Grid()->Row);
        return s ? s->call : std::string("(none)");
    }
    static int RowOf(const TPutoutW& spots, const std::string& call)
    {
        for (int row = 1; spots.SpotAt(row); ++row)
            if (spots.SpotAt(row)->call == call)
                return row;
        return 0;
    }
};

} // namespace

// Holding on, VP8LP picked, then a spot that sorts above it arrives: the highlight stays on VP8LP,
// one row lower, and the command of the right-click menu acts on the spot of the row
// right-clicked.
TEST_P(SpotRows, ACommandActsOnTheRightClickedSpotWhileHolding)
{
    TPutoutW* spots = StartWithThreeSpots();
    ASSERT_NE(spots, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(spots));
    EXPECT_TRUE(RightClickRow(spots->Grid(), 1, QStringLiteral("Toggle holding")));
    ASSERT_TRUE(spots->holding());
    ClickRow(spots->Grid(), RowOf(*spots, "VP8LP"));
    ASSERT_EQ(Highlighted(*spots), "VP8LP");

    TPacketW* packet = form->Terminals()->PacketWindow();
    ASSERT_NE(packet, nullptr);
    QTest::keyClicks(packet->Memo1, SpotLine("14023.0", "FT4YM", "1105").c_str());
    QTest::keyClick(packet->Memo1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            form->AppIdle();
            return spots->List().spots().size() == 4;
        },
        5000));
    ASSERT_EQ(RowOf(*spots, "VP8LP"), 3);
    EXPECT_EQ(Highlighted(*spots), "VP8LP") << "the highlight stays on the spot picked";

    const std::string target = GetParam().rightClicked;
    const char* item = GetParam().command == SpotCommand::Delete     ? "Delete"
                       : GetParam().command == SpotCommand::GrabOnly ? "Grab spot only"
                                                                     : "Monitor";
    EXPECT_TRUE(RightClickRow(spots->Grid(), RowOf(*spots, target), QString::fromLatin1(item)));
    switch (GetParam().command) {
    case SpotCommand::Delete:
        EXPECT_EQ(RowOf(*spots, target), 0);
        EXPECT_EQ(spots->List().spots().size(), 3u);
        EXPECT_EQ(Highlighted(*spots), "3Y0XX") << "the spot now in its row";
        break;
    case SpotCommand::GrabOnly:
        EXPECT_EQ(qso->Entry().Fields.Text[fCall], target);
        break;
    case SpotCommand::Monitor: {
        // The first free scanner channel took the spot; no channel took another.
        std::string monitored;
        for (int n = 1; n <= ScannerChannelCount; ++n)
            for (const char* call : {"ZL7AA", "FT4YM", "VP8LP", "3Y0XX"})
                if (Config.ScannerChannel(n).Description.rfind(std::string(call) + " ", 0) == 0)
                    monitored += call;
        EXPECT_EQ(monitored, target);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, SpotRows,
                         ::testing::Values(SpotCase{"DeleteThePickedSpot", SpotCommand::Delete, "VP8LP"},
                                           SpotCase{"GrabThePickedSpot", SpotCommand::GrabOnly, "VP8LP"},
                                           SpotCase{"MonitorAnotherSpot", SpotCommand::Monitor, "3Y0XX"}),
                         [](const auto& info) { return std::string(info.param.name); });
