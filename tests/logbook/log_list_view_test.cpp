/*
 * Checks a sorted, filtered view over a QSO log. It tests that rebuilding sorts the rows by each
 * order, that posted, replaced, deleted and bulk-added QSOs reach the view as row changes or
 * resets, and that the current QSO survives those changes. Each test attaches a TLogListView to
 * the fixture's TQsoData, sets a filter and an order, and rebuilds. Later changes go through the
 * log alone, so the view must follow them by itself. A last suite checks every order's rows
 * against that order's compare function over a large random log.
 */
#include "logbook/log_list_view.h"

#include "logbook/country_fixture.h"
#include "logbook/custom_award.h"
#include "logbook/qso_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace korval;
using korval::test::Day;

namespace {

// Six QSOs whose calls, dates, bands, countries and zones each order them differently.
class LogListViewTest : public ::testing::Test {
protected:
    // The values are chosen so that the date, call, band, country and zone orders all differ, so
    // each expected string catches a wrong key.
    void SetUp() override
    {
        Add("OE1AA", Day(2020, 1, 3), 7, 6, 15);
        Add("DL1AA", Day(2020, 1, 1), 5, 1, 14);
        Add("W1AW", Day(2020, 1, 6), 3, 3, 5);
        Add("F5XY", Day(2020, 1, 2), 5, 2, 14);
        Add("DL2BB", Day(2020, 1, 5), 3, 1, 14);
        Add("K1ABC", Day(2020, 1, 4), 9, 3, 5);
    }
    // Sets only call, date, band, country and zone, then posts through InsertQso, so an attached
    // view sees a new QSO; the returned pointer serves later lookups such as IndexOf.
    TQsoRecord* Add(const char* call, TDayNumber date, int band, int country, int zone)
    {
        auto* q = new TQsoRecord;
        q->Call.assign(call);
        q->Date = date;
        q->Band = static_cast<std::uint8_t>(band);
        q->Country = static_cast<std::uint16_t>(country);
        q->Zone = static_cast<std::uint8_t>(zone);
        log_.InsertQso(q);
        return q;
    }
    // Joins the row calls in view order with single spaces, e.g. "DL1AA DL2BB F5XY", so a whole
    // ordering is checked in one comparison.
    static std::string Calls(const TLogListView& v)
    {
        std::string s;
        for (int i = 0; i < v.Count(); ++i)
            s += (i ? " " : "") + v.At(i)->Call.str();
        return s;
    }
    TQsoData log_;
};

struct OrderCase {
    int order;
    const char* calls;
};
class LogListOrders : public LogListViewTest, public ::testing::WithParamInterface<OrderCase> {};

} // namespace

TEST_P(LogListOrders, RebuildSortsTheViewByTheOrder)
{
    TLogListView view(&log_);
    view.SetSortOrder(GetParam().order);
    view.Rebuild();
    // The order's name goes into the failure message, since the case index alone doesn't say which
    // order failed.
    EXPECT_EQ(Calls(view), GetParam().calls) << SortOrderNames[GetParam().order];
}
// In the zone case W1AW (band 3) precedes K1ABC (band 9), and in zone 14 DL2BB (band 3) precedes
// DL1AA and F5XY (band 5), so ties within a zone go to the lower band first.
INSTANTIATE_TEST_SUITE_P(
    EveryKindOfOrder, LogListOrders,
    ::testing::Values(OrderCase{soDate, "DL1AA F5XY OE1AA K1ABC DL2BB W1AW"},
                      OrderCase{soCallsign, "DL1AA DL2BB F5XY K1ABC OE1AA W1AW"},
                      OrderCase{soBand, "DL2BB W1AW DL1AA F5XY OE1AA K1ABC"},    // band, then country
                      OrderCase{soPrefix, "DL2BB DL1AA F5XY W1AW K1ABC OE1AA"},  // country number, band
                      OrderCase{soZone, "W1AW K1ABC DL2BB DL1AA F5XY OE1AA"}));

TEST_F(LogListViewTest, FilterAndPostedQsosKeepTheViewInOrder)
{
    TLogListView view(&log_);
    std::vector<std::pair<int, bool>> changes;
    view.OnRowChanged = [&](int row, bool inserted) { changes.emplace_back(row, inserted); };
    view.SetFilter([](const TQsoRecord& r) { return r.Zone == 14; });
    view.SetSortOrder(soCallsign);
    view.Rebuild();
    EXPECT_EQ(Calls(view), "DL1AA DL2BB F5XY");

    // DL1ZZ passes the filter and sorts between DL1AA and DL2BB, so it enters at row 1 without a
    // rebuild; JA1AA fails the filter and adds no entry to changes.
    TQsoRecord* posted = Add("DL1ZZ", Day(2021, 1, 1), 5, 1, 14);
    Add("JA1AA", Day(2021, 1, 2), 5, 0, 25);  // outside the filter
    EXPECT_EQ(Calls(view), "DL1AA DL1ZZ DL2BB F5XY");
    EXPECT_EQ(view.IndexOf(posted), 1);
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{1, true}}));

    // A replaced QSO goes from where it was to where its new call puts it.
    TQsoRecord edited = *posted;
    edited.Call.assign("F6ZZ");
    // The copy shares the note pointer with the old record; clearing it on the old one leaves it
    // held only by the edited copy.
    posted->Note = nullptr;
    // Renamed F6ZZ, the record sorts after F5XY and moves from row 1 to row 3; ReplaceQso returns
    // the record now in the log, which is the one to look up.
    TQsoRecord* now = log_.ReplaceQso(edited, posted);
    EXPECT_EQ(Calls(view), "DL1AA DL2BB F5XY F6ZZ");
    EXPECT_EQ(view.IndexOf(now), 3);

    log_.DeleteQso(now);
    EXPECT_EQ(Calls(view), "DL1AA DL2BB F5XY");
    EXPECT_EQ(changes.back(), std::make_pair(3, false));
}

// A view of fewer rows than a tenth of the log is sorted again as it stands; a larger one is
// taken from the log again (and so follows a filter changed since).
TEST_F(LogListViewTest, ChangingTheOrderResortsASmallViewAndRebuildsALargeOne)
{
    // The 100 G calls are in zone 0 and pass neither filter; they only raise the log to 106 QSOs,
    // so the three-row zone 14 view is under a tenth (10.6).
    for (int i = 0; i < 100; ++i)
        Add(("G" + std::to_string(i) + "AA").c_str(), Day(2019, 1, 1), 4, 0, 0);
    TLogListView view(&log_);
    view.SetFilter([](const TQsoRecord& r) { return r.Zone == 14; });
    view.SetSortOrder(soCallsign);
    view.Rebuild();
    // Changed without a rebuild, the filter doesn't touch the rows yet.
    view.SetFilter([](const TQsoRecord& r) { return r.Zone == 5; });
    EXPECT_TRUE(view.SetSortOrder(soDate));
    // The three zone 14 rows are sorted as they stand, by their dates the 1st, 2nd and 5th, and
    // the zone 5 filter is not applied.
    EXPECT_EQ(Calls(view), "DL1AA F5XY DL2BB") << "3 of 106 QSOs: re-sorted in place";
    EXPECT_FALSE(view.SetSortOrder(soDate)) << "the same order does nothing";

    // Unfiltered, the rebuilt view holds all 106 QSOs, so the next change of order rebuilds from
    // the log and picks up the zone 5 filter, leaving K1ABC and W1AW.
    view.SetFilter({});
    view.Rebuild();
    view.SetFilter([](const TQsoRecord& r) { return r.Zone == 5; });
    view.SetSortOrder(soCallsign);
    EXPECT_EQ(Calls(view), "K1ABC W1AW") << "the whole log: rebuilt";
}

TEST_F(LogListViewTest, ABulkInsertionRebuildsAndAFreedLogEmptiesTheView)
{
    // Held by a unique_ptr so the log can be destroyed while the view still points at it.
    auto log = std::make_unique<TQsoData>();
    TLogListView view(log.get());
    int resets = 0;
    view.OnReset = [&] { ++resets; };
    // The records arrive out of order; the whole bulk yields one OnReset, and the view holds them
    // sorted.
    log->BeginBulk(false, 2);
    for (const char* call : {"B2", "A1"}) {
        auto* q = new TQsoRecord;
        q->Call.assign(call);
        log->BulkAdd(q);
    }
    log->EndBulk(false);
    EXPECT_EQ(Calls(view), "A1 B2");
    EXPECT_EQ(resets, 1);
    // Destroying the log reaches the view: it drops its rows, forgets the log and signals a second
    // reset.
    log.reset();
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(view.Log(), nullptr);
    EXPECT_EQ(resets, 2);
}

namespace {

// Linear search for the first record whose call equals the text; nullptr when none matches.
TQsoRecord* Called(const TQsoData& log, const char* call)
{
    for (TQsoRecord* q : log.Qsos())
        if (q->Call.view() == call)
            return q;
    return nullptr;
}
// Sets only call and date; the record belongs to no log until posted.
TQsoRecord* Made(const char* call, TDayNumber date)
{
    auto* q = new TQsoRecord;
    q->Call.assign(call);
    q->Date = date;
    return q;
}

// A change of the log (or of the view's filter) after one QSO was made current, and the QSO
// current after it. The log in date order: DL1AA F5XY OE1AA K1ABC DL2BB W1AW.
struct CurrentCase {
    const char* name;
    const char* current;
    // Also gets the view, for cases that change the filter or the order rather than the log.
    void (*change)(TQsoData& log, TLogListView& view);
    const char* after;
};
// gtest uses this to print a parameter in failure output, so a failing case shows its name.
void PrintTo(const CurrentCase& c, std::ostream* os) { *os << c.name; }
class LogListCurrent : public LogListViewTest, public ::testing::WithParamInterface<CurrentCase> {};

} // namespace

// The current QSO is named by its record: the changes that move it keep it current, and one that
// takes it makes the QSO standing where it stood (or the nearest) current. A record freed while
// still named would show here as a use after free.
TEST_P(LogListCurrent, TheCurrentQsoStaysNamedByItsRecord)
{
    TLogListView view(&log_);
    view.Rebuild();
    view.SetCurrent(Called(log_, GetParam().current));
    ASSERT_EQ(view.Current()->Call.view(), GetParam().current);
    int resets = 0;
    // Checks that the current QSO is already settled when the reset fires, not only after the
    // change returns.
    view.OnReset = [&] {
        ++resets;
        ASSERT_NE(view.Current(), nullptr);
        EXPECT_EQ(view.Current()->Call.view(), GetParam().after) << "as the list is shown again";
    };
    GetParam().change(log_, view);
    ASSERT_NE(view.Current(), nullptr);
    EXPECT_EQ(view.Current()->Call.view(), GetParam().after);
    // CurrentIndex must name the row that holds Current.
    EXPECT_EQ(view.At(view.CurrentIndex()), view.Current());
}
INSTANTIATE_TEST_SUITE_P(
    Changes, LogListCurrent,
    ::testing::Values(
        CurrentCase{"AQsoPostedBeforeIt", "K1ABC",
                    [](TQsoData& log, TLogListView&) { log.InsertQso(Made("G0AAA", Day(2019, 6, 1))); }, "K1ABC"},
        CurrentCase{"AnImportOfOlderQsos", "K1ABC",
                    [](TQsoData& log, TLogListView&) {
                        // Both imported QSOs sort before K1ABC and shift its row by two; the
                        // current QSO must follow the record, not the row.
                        log.BeginBulk(false, 2);
                        log.BulkAdd(Made("G0AAA", Day(2019, 6, 1)));
                        log.BulkAdd(Made("G0BBB", Day(2019, 6, 2)));
                        log.EndBulk(false);
                    },
                    "K1ABC"},
        CurrentCase{"ItsDeletion", "K1ABC", [](TQsoData& log, TLogListView&) { log.DeleteQso(Called(log, "K1ABC")); },
                    "DL2BB"},
        CurrentCase{"TheLastOnesDeletion", "W1AW", [](TQsoData& log, TLogListView&) { log.DeleteQso(Called(log, "W1AW")); },
                    "DL2BB"},
        CurrentCase{"ASavedEdit", "K1ABC",
                    [](TQsoData& log, TLogListView&) {
                        TQsoRecord* old = Called(log, "K1ABC");
                        TQsoRecord edited = *old;
                        edited.Call.assign("K1ABD");
                        old->Note = nullptr;
                        log.ReplaceQso(edited, old);
                    },
                    "K1ABD"},
        CurrentCase{"DeleteQsosTakingItAndTheNext", "K1ABC",
                    [](TQsoData& log, TLogListView&) {
                        // K1ABC and DL2BB stand at rows 3 and 4; with both gone, W1AW moves up to
                        // row 3 and becomes current.
                        log.DeleteQsosIf([](const TQsoRecord& r) { return r.Call == "K1ABC" || r.Call == "DL2BB"; });
                    },
                    "W1AW"},
        CurrentCase{"DeleteQsosTakingItAndAllAfter", "K1ABC",
                    [](TQsoData& log, TLogListView&) {
                        // Taking K1ABC, DL2BB and W1AW leaves rows 0 to 2, so the nearest to row
                        // 3, OE1AA at row 2, becomes current.
                        log.DeleteQsosIf([](const TQsoRecord& r) { return r.Date >= Day(2020, 1, 4); });
                    },
                    "OE1AA"},
        CurrentCase{"DeleteQsosTakingOthers", "K1ABC",
                    [](TQsoData& log, TLogListView&) {
                        log.DeleteQsosIf([](const TQsoRecord& r) { return r.Call != "K1ABC" && r.Call != "W1AW"; });
                    },
                    "K1ABC"},
        CurrentCase{"AMergeReplacingIt", "K1ABC",
                    [](TQsoData& log, TLogListView&) {
                        // The new record comes from the log and copies K1ABC under a new call;
                        // MergeQsos swaps it in, and the current QSO follows to it.
                        TQsoRecord* old = Called(log, "K1ABC");
                        TQsoRecord* now = log.NewQsoRecord();
                        *now = *old;
                        now->Note = nullptr;
                        now->Call.assign("K1ABX");
                        log.MergeQsos({now}, {old});
                    },
                    "K1ABX"},
        CurrentCase{"AQsoPostedAtTheEndWhileTheLastIsCurrent", "W1AW",
                    [](TQsoData& log, TLogListView&) { log.InsertQso(Made("G0AAA", Day(2021, 6, 1))); }, "G0AAA"},
        CurrentCase{"AQsoPostedAtTheEndWhileAnotherIsCurrent", "DL2BB",
                    [](TQsoData& log, TLogListView&) { log.InsertQso(Made("G0AAA", Day(2021, 6, 1))); }, "DL2BB"},
        CurrentCase{"AFilterThatLeavesItOut", "K1ABC",
                    [](TQsoData&, TLogListView& view) {
                        // After the rebuild K1ABC is gone and DL2BB stands at its row 3.
                        view.SetFilter([](const TQsoRecord& r) { return r.Call != "K1ABC"; });
                        view.Rebuild();
                    },
                    "DL2BB"},
        CurrentCase{"AnotherOrder", "K1ABC", [](TQsoData&, TLogListView& view) { view.SetSortOrder(soBand); },
                    "K1ABC"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Every order over a log whose fields collide often: calls that begin alike, the longest calls,
// a zero byte in a call and in a grid, equal dates and times, custom awards with and without
// long names. The sorted view must agree with the order's compare from row to row.
class LogListSortAgreement : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The award list is process-wide; TearDown puts back an empty one so later tests don't
        // inherit it.
        SetCustAwardList(TCustAwardList::LoadFromText("[ZZ]\nawdname=Alpha award\nVAL=Vee\n[AA]\nawdname=Zulu award\n", "AWD"));
        // A fixed seed makes the 3000-record log the same each run, so a failing row can be
        // reproduced.
        std::mt19937 rng(5);
        const char* calls[] = {"W1AW", "W1AWX", "W1AW/P", "DL1ABCDEFGHI", "DL1ABCDEFGHJ", "DL1ABCDEFGH", "K", "", "EA8/DL1AB"};
        for (int i = 0; i < 3000; ++i) {
            auto* q = new TQsoRecord;
            std::string call = calls[rng() % std::size(calls)];
            // About one call in 50 gets a zero byte, sometimes followed by Z, so some calls differ
            // only after an embedded zero.
            if (rng() % 50 == 0)
                call += std::string(1, '\0') + (rng() % 2 ? "Z" : "");
            q->Call.assign(call);
            // Each field takes two or three values, often at the ends of its type such as 65535
            // for SeqPrtNr, so most pairs tie on several keys and the tie-breaks decide.
            q->Date = static_cast<std::uint16_t>(40000 + rng() % 3);
            q->Time = static_cast<std::int32_t>(rng() % 3) - 1;
            q->Band = static_cast<std::uint8_t>(rng() % 3);
            q->Mode = static_cast<std::uint8_t>(rng() % 2);
            q->Country = static_cast<std::uint16_t>(rng() % 3 * 300);
            q->Zone = static_cast<std::uint8_t>(rng() % 2);
            q->State = static_cast<std::uint8_t>(rng() % 2);
            q->County = static_cast<std::uint16_t>(rng() % 2 * 999);
            q->Group = static_cast<std::uint8_t>(rng() % 2 * 253);
            q->SeqPrtNr = static_cast<std::uint16_t>(rng() % 2 * 65535);
            q->Iota.assign(std::string("EU00").substr(0, rng() % 5));
            // The literal is split so the zero isn't read with 31 as one octal escape; with a
            // length of 2 to 5 bytes, grids of three or more bytes hold the zero.
            q->Grid.assign(rng() % 7 == 0 ? std::string("FN\0" "31", 2 + rng() % 4) : std::string("FN31pr").substr(0, rng() % 7));
            q->WpxPrefix.assign(std::string("DL1ABCD").substr(0, rng() % 8));
            q->CustAwdId.assign(rng() % 3 == 0 ? "ZZ" : rng() % 2 ? "AA" : "");
            q->CustAwdVal.assign(std::string("VAL").substr(0, rng() % 4));
            log_.InsertQso(q);
        }
    }
    void TearDown() override { SetCustAwardList(std::make_unique<TCustAwardList>()); }
    TQsoData log_;
};

} // namespace

// The whole log is rebuilt in the new order; a twentieth of it is sorted again as it stands.
TEST_P(LogListSortAgreement, EveryRowFollowsTheOrdersCompare)
{
    const int order = GetParam();
    for (int share : {1, 20}) {
        TLogListView view(&log_);
        int n = 0;
        // The counter counts filter calls and keeps every share-th record: all 3000 for share 1,
        // 150 for share 20.
        view.SetFilter([&n, share](const TQsoRecord&) { return n++ % share == 0; });
        // Starting from another order makes the change below real, so SetSortOrder returns true.
        view.SetSortOrder(order == soDate ? soCallsign : soDate);
        view.Rebuild();
        // 150 rows are under a tenth of 3000 and get sorted in place, while 3000 rows are rebuilt,
        // so both paths run for each order.
        ASSERT_TRUE(view.SetSortOrder(order));
        // Ceiling division, e.g. (3000 + 19) / 20 = 150.
        ASSERT_EQ(view.Count(), (log_.Count() + share - 1) / share);
        const TCompareFunc compare = QsoOrderCompare(order);
        for (int i = 1; i < view.Count(); ++i)
            ASSERT_LE(compare(view.At(i - 1), view.At(i)), 0) << SortOrderNames[order] << " row " << i << " of 1/" << share;
    }
}
// The range stops before kSortOrderCount, giving one case per order from 0.
INSTANTIATE_TEST_SUITE_P(EveryOrder, LogListSortAgreement, ::testing::Range(0, kSortOrderCount));
