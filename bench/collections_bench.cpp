// Containers and the buffered stream at logbook sizes: a million QSO-sized records in a
// TBRSorted with a secondary index, prefix searches in a sorted record collection, and
// 75-byte records through the buffered file stream.
#include "base/buffered_file_stream.h"
#include "base/my_list.h"
#include "base/record_bytes.h"
#include "base/sorted_collection.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace korval;

namespace {

constexpr int kRecordSize = 88;
// A string[12] takes 13 bytes (length byte and 12 characters), so the time field begins at offset
// 13 and the 2-byte date at 17; the rest of the 88 bytes stays zero.
constexpr int kCallOffset = 0;  // string[12]
constexpr int kTimeOffset = 13;
constexpr int kDateOffset = 17;

// Orders QSOs by date, then time, then call, so two records compare equal only when all three
// match.
std::int32_t ByDateTime(const void* a, const void* b)
{
    auto* x = static_cast<const std::uint8_t*>(a);
    auto* y = static_cast<const std::uint8_t*>(b);
    // Both dates are unsigned 16-bit and promoted to int, so their difference can't overflow and
    // serves as the sign directly.
    int d = GetU16(x, kDateOffset) - GetU16(y, kDateOffset);
    if (d)
        return d;
    // Times are compared rather than subtracted, because subtracting two 32-bit values could
    // overflow and flip the sign.
    std::int32_t tx = GetI32(x, kTimeOffset), ty = GetI32(y, kTimeOffset);
    if (tx != ty)
        return tx < ty ? -1 : 1;
    return CompareShortStr(x + kCallOffset, y + kCallOffset);
}

std::int32_t ByCall(const void* a, const void* b)
{
    int r = CompareShortStr(static_cast<const std::uint8_t*>(a) + kCallOffset,
                            static_cast<const std::uint8_t*>(b) + kCallOffset);
    // Equal calls fall back to date and time, so the by-call index keeps each station's QSOs in
    // time order.
    return r ? r : ByDateTime(a, b);
}

void* NewQso(std::mt19937& rng, int i)
{
    auto* r = static_cast<std::uint8_t*>(::operator new(kRecordSize));
    std::memset(r, 0, kRecordSize);
    char call[8];
    // "K", a letter and four digits make six characters, which fit the 8-byte buffer with its
    // terminator.
    std::snprintf(call, sizeof call, "K%c%04u", 'A' + static_cast<int>(rng() % 26), static_cast<unsigned>(rng() % 10000));
    PutShortStr(r, kCallOffset, 12, call);
    // Each day holds 500 QSOs, one a minute; for example i = 1234 gives day 30002 and time 234 *
    // 60 = 14040.
    PutU16(r, kDateOffset, static_cast<std::uint16_t>(30000 + i / 500));
    PutI32(r, kTimeOffset, (i % 500) * 60);
    return r;
}

void BM_LogbookBulkLoadMillion(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::mt19937 rng(1);
        std::vector<void*> qsos;
        qsos.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            qsos.push_back(NewQso(rng, i));
        // Only insertion into the log is timed; building the records before it and freeing them
        // after it are paused.
        state.ResumeTiming();
        TBRSorted log(ByDateTime);
        log.AddIndex(ByCall);
        // Reserving room for all n records up front keeps growth out of the measured time.
        log.SetCapacityAll(n);
        log.BeginUpdate(false);
        for (void* q : qsos)
            log.Add(q);
        log.EndUpdate(true);  // stored in date order; the by-call index sorts once
        benchmark::DoNotOptimize(log.Next()->At(0));
        state.PauseTiming();
        log.FreeAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LogbookBulkLoadMillion)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LogbookFindByCall(benchmark::State& state)
{
    const int n = 1000000;
    std::mt19937 rng(2);
    TBRSorted log(ByDateTime);
    TBAI* byCall = log.AddIndex(ByCall);
    log.SetCapacityAll(n);
    log.BeginUpdate(false);
    for (int i = 0; i < n; ++i)
        log.Add(NewQso(rng, i));
    log.EndUpdate(true);
    std::vector<void*> keys;
    for (int i = 0; i < 4096; ++i)
        keys.push_back(log.At(static_cast<std::int32_t>(rng() % n)));
    std::size_t k = 0;
    for (auto _ : state) {
        std::int32_t index;
        // Every key is a record already in the log, so each search finds a match; the & 4095
        // cycles through the 4096 keys.
        benchmark::DoNotOptimize(byCall->Find(keys[k++ & 4095], index));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogbookFindByCall);

void BM_LogbookInsertIntoMillion(benchmark::State& state)
{
    const int n = 1000000;
    std::mt19937 rng(3);
    TBRSorted log(ByDateTime);
    log.AddIndex(ByCall);
    // The extra slot holds the one QSO each iteration adds.
    log.SetCapacityAll(n + 1);
    log.BeginUpdate(false);
    for (int i = 0; i < n; ++i)
        log.Add(NewQso(rng, i));
    log.EndUpdate(true);
    for (auto _ : state) {
        // A random i gives a date inside the log's range, so the insert lands mid-log in both the
        // date order and the by-call index.
        log.Add(NewQso(rng, static_cast<int>(rng() % n)));  // both orders: search and move
        state.PauseTiming();
        // The untimed removal brings the count back to a million before the next insert.
        log.DeleteAndFree(log.Count() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogbookInsertIntoMillion);

// Prefix mappings (12-byte records, prefix string[4] first) searched as the call lookup does.
void BM_PrefixSearch(benchmark::State& state)
{
    TOneIndex prefixes(12);
    std::mt19937 rng(4);
    std::vector<TShortStrKey> keys;
    for (int i = 0; i < 8000; ++i) {
        std::uint8_t rec[12] = {};
        char p[5];
        // Two letters and a digit fill four characters of the 5-byte buffer, matching the
        // string[4] prefix field.
        std::snprintf(p, sizeof p, "%c%c%u", 'A' + static_cast<int>(rng() % 26), 'A' + static_cast<int>(rng() % 26),
                      static_cast<unsigned>(rng() % 10));
        PutShortStr(rec, 0, 4, p);
        prefixes.InsertRecord(rec);
        keys.push_back(MakeShortStrKey(p));
    }
    std::size_t k = 0;
    for (auto _ : state) {
        std::int32_t index;
        benchmark::DoNotOptimize(prefixes.Search(keys[k++ % keys.size()].data(), index));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefixSearch);

void BM_StreamWriteRead75(benchmark::State& state)
{
    const int n = 1000000;
    std::string path = "/tmp/korval-bench-stream.bin";
    std::uint8_t rec[75] = {1, 2, 3};
    for (auto _ : state) {
        {
            TBufferedFileStream out(path, fmCreate);
            for (int i = 0; i < n; ++i)
                out.WriteBuffer(rec, 75);
            out.Flush();
        }
        TBufferedFileStream in(path, fmOpenRead);
        for (int i = 0; i < n; ++i)
            in.ReadBuffer(rec, 75);
    }
    ::unlink(path.c_str());
    // Each iteration writes and then reads 1,000,000 records of 75 bytes, which is 150,000,000
    // bytes.
    state.SetBytesProcessed(state.iterations() * 2LL * n * 75);
}
BENCHMARK(BM_StreamWriteRead75)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
