// Posting QSOs one by one through the QSO-entry engine into a million-QSO log with the award
// status kept up to date: the call is typed and left (lookup, carry-over, heading), then Enter
// validates, builds the record and inserts it in date order. Reports the mean time per post.
#include "logbook/call_lookup.h"
#include "logbook/config_record.h"
#include "logbook/country_db.h"
#include "base/day_number.h"
#include "logbook/qso_data.h"
#include "logbook/qso_entry.h"
#include "logbook/qso_lookup.h"

#include <benchmark/benchmark.h>

#include "bench_data.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace korval;

namespace {

// The log is bulk-loaded with kLogSize QSOs, then kPosts more are posted one at a time.
constexpr int kLogSize = 1000000;
constexpr int kPosts = 10000;

using bench::RandomCall;

struct Setup {
    std::unique_ptr<TQsoData> log;
    bool ok = false;
    // Leaves ok false when the country database cannot be loaded, and the benchmark then skips;
    // the Config defaults set here apply to the entry started in BM_PostOneByOne.
    Setup()
    {
        if (!bench::LoadShippedCountryDatabase())
            return;
        Config.SetDefaultMode(4);
        Config.SetDefaultBand(5);
        Config.SetWarnUnsavedQso(false);
        log = std::make_unique<TQsoData>("BENCH.KVL");
        std::mt19937 rng(42);
        const TDayNumber first = EncodeDayNumber(2000, 1, 1);
        // Reserves room for the bulk records and for the kPosts posts that follow.
        log->BeginBulk(false, kLogSize + kPosts);
        for (int i = 0; i < kLogSize; ++i) {
            auto* r = new TQsoRecord;
            r->Call.assign(RandomCall(rng));
            r->Date = static_cast<TDayNumber>(first + rng() % 7000);
            r->Time = static_cast<std::int32_t>(rng() % 86400);
            r->Band = static_cast<std::uint8_t>(1 + rng() % 9);
            r->Mode = static_cast<std::uint8_t>(rng() % 2 ? 4 : 14);
            // 599 for mode 4 and 59 for the other mode.
            r->RstSent = r->RstRcvd = r->Mode == 4 ? 599 : 59;
            // Every QSO counts for awards, and about one in three also has its QSL received.
            r->Flags = qfValidForAwards | (rng() % 3 == 0 ? qfQslReceived : 0);
            LookupCall(*r);
            DeriveWpxPrefix(*r);
            log->BulkAdd(r);
        }
        log->EndBulk(false);
        // Award status is built once over the whole bulk-loaded log, after EndBulk, so each post
        // only has to keep it up to date.
        std::uint16_t cutoffs[4] = {};
        log->BuildAwardStatus(cutoffs);
        ok = true;
    }
};

Setup& TheSetup()
{
    static Setup s;
    return s;
}

void BM_PostOneByOne(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.ok) {
        state.SkipWithError("no country database");
        return;
    }
    TQsoEntry entry(s.log.get());
    entry.Start();
    entry.Addoffline();
    std::mt19937 rng(7);
    const TDayNumber first = EncodeDayNumber(2000, 1, 1);
    // Calls are made before the loop so their generation is not timed.
    std::vector<std::string> calls(kPosts);
    for (auto& c : calls)
        c = RandomCall(rng);
    int n = 0;
    for (auto _ : state) {
        auto& f = entry.Fields;
        f.Edit(fCall, calls[static_cast<std::size_t>(n % kPosts)]);
        f.SetDate(DayNumberToStDate(static_cast<TDayNumber>(first + rng() % 7000)));
        f.Edit(fTime, "");
        f.SetTime(static_cast<std::int32_t>(rng() % 86400));
        // Leaving the call field comes before Enter, so the lookup and carry-over run on the
        // edited fields first.
        entry.CallExit();
        entry.EnterKey();
        ++n;
    }
    state.counters["log size"] = s.log->Count();
    state.SetItemsProcessed(state.iterations());
}
// With the iterations fixed at kPosts, each prepared call is posted once and the log ends at
// 1,010,000 QSOs.
BENCHMARK(BM_PostOneByOne)->Iterations(kPosts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
