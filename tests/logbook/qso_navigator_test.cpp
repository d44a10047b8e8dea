// The QSO window's place in the log is the QSO it names: whatever changes the log under it (a
// QSO inserted before it, a re-sort, its edit saved, a delete, Delete QSOs, a merge that
// replaces it), the navigator names the same QSO, or the one that took its place, and its index
// is where that QSO now stands.
#include <gtest/gtest.h>

#include <functional>

#include "logbook/qso_data.h"
#include "logbook/qso_entry_host.h"
#include "logbook/qso_navigator.h"

namespace korval {
namespace {

TQsoRecord* Qso(const char* call, int hour, int band = 5)
{
    auto* q = new TQsoRecord;
    q->Call.assign(call);
    q->Date = 20000;
    q->Time = hour * 3600;
    q->Band = static_cast<std::uint8_t>(band);
    q->Mode = 1;
    return q;
}

struct NavigatorChange {
    const char* name;
    int sortOrder;
    // Changes the log while the navigator names K3CCC; returns the call it must name after.
    std::function<const char*(TQsoData&, TQsoRecord* shown)> change;
};

class NavigatorNamesItsQso : public ::testing::TestWithParam<NavigatorChange> {};

TEST_P(NavigatorNamesItsQso, AfterTheLogChangedUnderIt)
{
    TQsoEntryHost host;
    TQsoData log;
    for (auto [call, hour] : {std::pair{"K1AAA", 10}, {"K2BBB", 11}, {"K3CCC", 12}, {"K4DDD", 13}})
        log.InsertQso(Qso(call, hour));
    TQsoNavigator nav(&log, &host);
    nav.SetSortOrder(GetParam().sortOrder);
    TQsoRecord* k3 = nullptr;
    for (TQsoRecord* q : log.Qsos())
        if (q->Call == "K3CCC")
            k3 = q;
    nav.SetCurrentFromRecord(k3);
    ASSERT_EQ(nav.Shown(), k3);
    const std::string expected = GetParam().change(log, k3);
    ASSERT_NE(nav.Shown(), nullptr);
    EXPECT_EQ(nav.Shown()->Call.str(), expected);
    EXPECT_EQ(nav.At(nav.Current()), nav.Shown()) << "the index is where the QSO stands";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NavigatorNamesItsQso,
    ::testing::Values(
        NavigatorChange{"InsertedBefore", soDate,
                        [](TQsoData& log, TQsoRecord*) {
                            log.InsertQso(Qso("DL9ZZZ", 1));
                            return "K3CCC";
                        }},
        NavigatorChange{"InsertedBeforeInAnotherOrder", soBand,
                        [](TQsoData& log, TQsoRecord*) {
                            log.InsertQso(Qso("DL9ZZZ", 1, 2));
                            return "K3CCC";
                        }},
        NavigatorChange{"MergedBefore", soCallsign,
                        [](TQsoData& log, TQsoRecord*) {
                            log.MergeQsos({Qso("A1AA", 1), Qso("B2BB", 2)}, {});
                            return "K3CCC";
                        }},
        NavigatorChange{"EditSaved", soDate,
                        [](TQsoData& log, TQsoRecord* k3) {
                            TQsoRecord edited = *k3;
                            edited.Time = 0;
                            k3->Note = nullptr;
                            log.ReplaceQso(edited, k3);
                            return "K3CCC";
                        }},
        NavigatorChange{"EditedInPlaceAndSortedAgain", soDate,
                        [](TQsoData& log, TQsoRecord* k3) {
                            k3->Time = 0;
                            log.ReorderAfterEdits();
                            return "K3CCC";
                        }},
        NavigatorChange{"Deleted", soDate,
                        [](TQsoData& log, TQsoRecord* k3) {
                            log.DeleteQso(k3);
                            return "K4DDD";
                        }},
        NavigatorChange{"DeletedLast", soDate,
                        [](TQsoData& log, TQsoRecord*) {
                            for (TQsoRecord* q : log.Qsos())
                                if (q->Call == "K4DDD") {
                                    log.DeleteQso(q);
                                    break;
                                }
                            for (TQsoRecord* q : log.Qsos())
                                if (q->Call == "K3CCC") {
                                    log.DeleteQso(q);
                                    break;
                                }
                            return "K2BBB";
                        }},
        NavigatorChange{"DeletedWithItsNeighbour", soDate,
                        [](TQsoData& log, TQsoRecord*) {
                            log.DeleteQsosIf([](const TQsoRecord& q) { return q.Call == "K3CCC" || q.Call == "K4DDD"; });
                            // The freed records come back as new ones: none of them is named.
                            log.InsertQso(Qso("ZZ1ZZ", 12));
                            log.InsertQso(Qso("ZZ2ZZ", 13));
                            return "K2BBB";
                        }},
        NavigatorChange{"ReplacedByAMerge", soDate, [](TQsoData& log, TQsoRecord* k3) {
                            TQsoRecord* fresh = Qso("K3CCC", 12);
                            fresh->Zone = 5;
                            log.MergeQsos({fresh, Qso("K5EEE", 14)}, {k3});
                            return "K3CCC";
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// A move that would run off the view changes nothing; the index of the QSO named is found again
// after it moved.
TEST(QsoNavigator, AMoveOffTheViewKeepsTheQso)
{
    TQsoEntryHost host;
    TQsoData log;
    log.InsertQso(Qso("K1AAA", 10));
    log.InsertQso(Qso("K2BBB", 11));
    TQsoNavigator nav(&log, &host);
    ASSERT_TRUE(nav.MoveLast());
    EXPECT_FALSE(nav.MoveBy(1));
    EXPECT_EQ(nav.Shown()->Call.str(), "K2BBB");
    nav.SetSearchHides([](const TQsoRecord& q) { return q.Call == "K1AAA"; });
    EXPECT_FALSE(nav.MoveBy(-1));
    EXPECT_EQ(nav.Shown()->Call.str(), "K2BBB");
    log.InsertQso(Qso("DL1AA", 1));
    EXPECT_EQ(nav.Current(), 2);
}

} // namespace
} // namespace korval
