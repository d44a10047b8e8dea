// How the readers of settings and small data files grow with their input: an INI file of n keys
// in one section and of n sections, the world-map profile of n layer entries read as the globe
// reads its layer list, the events calendar of n events stored in descending order, and a master
// call list of n calls in descending order, and the custom award definitions with n value pairs
// in scattered order. Each runs at 10,000, 100,000 and 1,000,000; growth in
// n log n or better shows as a time per item that stays about the same (the "per_item" counter;
// caches make it grow a little once the data outgrows them), where the square of n made it ten
// times larger at each step. The fitted complexity follows each set.
#include "globe/globe_profile.h"
#include "base/ini_file.h"
#include "logbook/custom_award.h"
#include "reference/cal_collection.h"
#include "reference/master_file.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A file in the temporary folder for the length of one benchmark.
class TTempFile {
public:
    TTempFile(const char* name, const std::string& bytes)
        : path_(std::string(P_tmpdir) + "/korval-scaling-" + std::to_string(::getpid()) + "-" + name)
    {
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TTempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Seven digits with leading zeros, so that the names sort as their numbers.
std::string Number(std::int64_t i)
{
    char b[24];
    const auto end = std::to_chars(b, b + sizeof b, i).ptr;
    std::string digits(b, end);
    return std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
}

void PerItem(benchmark::State& state)
{
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void BM_IniKeys(benchmark::State& state)
{
    std::string text = "[R]\r\n";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += "K" + Number(i) + "=" + std::to_string(i) + "\r\n";
    const TTempFile file("keys.ini", text);
    for (auto _ : state) {
        const korval::TIniFile ini(file.path());
        // Every key looked up once, as the report definitions and radio definitions do.
        std::size_t found = 0;
        for (const std::string& key : ini.KeyNames("R"))
            found += ini.ReadString("R", key, "").size();
        benchmark::DoNotOptimize(found);
    }
    PerItem(state);
}

void BM_IniSections(benchmark::State& state)
{
    std::string text;
    for (std::int64_t i = state.range(0); i-- > 0;)
        text += "[S" + Number(i) + "]\r\nk=v\r\n";
    const TTempFile file("sections.ini", text);
    for (auto _ : state) {
        const korval::TIniFile ini(file.path());
        std::size_t found = 0;
        for (const std::string& s : ini.SectionNames())
            found += ini.SectionExists(s);
        benchmark::DoNotOptimize(found);
    }
    PerItem(state);
}

void BM_GlobeProfile(benchmark::State& state)
{
    std::string text = "[Global Settings]\r\nDataDirectory=\r\n[LayerList]\r\n";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += std::to_string(i) + "=layer" + std::to_string(i) + ".lyr\r\n";
    for (std::int64_t i = 0; i < state.range(0); ++i)
        text += "[layer" + std::to_string(i) + ".lyr]\r\nName=Layer " + std::to_string(i) + "\r\n";
    const TTempFile file("tglobe.prf", text);
    for (auto _ : state) {
        const korval::TGlobeProfile profile(file.path());
        std::size_t found = 0;
        for (std::int64_t i = 0;; ++i) {
            const std::string entry = profile.ReadString("LayerList", std::to_string(i), "");
            if (entry.empty())
                break;
            found += profile.ReadString(entry, "Name", "").size() + profile.ReadBool(entry, "Visible", true);
        }
        benchmark::DoNotOptimize(found);
    }
    PerItem(state);
}

void BM_CalendarDescending(benchmark::State& state)
{
    korval::TCalCollection events;
    std::string bytes = std::string("CALB\x2e\0", 6);
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(n >> (8 * i));
    for (std::uint32_t i = n; i-- > 0;) {
        std::string r(korval::CalEventSize, '\0');
        const auto day = static_cast<std::uint16_t>(i % 60000);
        r[0] = static_cast<char>(day & 0xFF);
        r[1] = static_cast<char>(day >> 8);
        r[2] = r[0];
        r[3] = r[1];
        r[4] = 5;
        r.replace(5, 5, "Event");
        bytes += r;
    }
    const TTempFile file("KORVAL.CAL", bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(korval::LoadCalendar(file.path()).Count());
    PerItem(state);
}

void BM_MasterListDescending(benchmark::State& state)
{
    std::string text;
    for (std::int64_t i = state.range(0); i-- > 0;)
        text += "W" + Number(i) + "\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(korval::ParseMasterList(text).Calls.size());
    PerItem(state);
}

// SAVE/KORVAL.AWD with one award of n value pairs whose short values come in scattered order
// (each checked against every earlier short and long value), read as at start-up and then
// taken in short-value order as the award window lists them.
void BM_CustomAwardValues(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    std::string text = "[DOK]\r\nawdname=Many values\r\n";
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string number = Number(i * 7919 % n);  // 7919 is prime: every number once
        text += "K" + number + "=Place " + number + "\r\n";
    }
    const TTempFile file("KORVAL.AWD", text);
    for (auto _ : state) {
        auto list = korval::TCustAwardList::LoadFromFile(file.path());
        benchmark::DoNotOptimize(list->At(0).Values().size());
    }
    PerItem(state);
}

} // namespace

BENCHMARK(BM_IniKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_IniSections)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_GlobeProfile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CalendarDescending)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MasterListDescending)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK(BM_CustomAwardValues)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
