// Custom award definitions (SAVE/KORVAL.AWD): awards, value tables and the names shown for them.
#include "fuzz/fuzz_support.h"

#include "logbook/custom_award.h"

using namespace korval;

// Reads award definitions from the input text and queries each award by its ID, by prefix (an
// empty one included) and by each of its values. It then installs the list globally so the name
// lookups run against it, and ends by installing an empty list, so no award carries over into the
// next run.
KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto list = TCustAwardList::LoadFromText(fuzz::Input(data, size), "KORVAL.AWD");
    std::vector<std::pair<std::string, std::string>> asked;
    for (int i = 0; i < list->Count(); ++i) {
        const TCustAward& a = list->At(i);
        list->Find(a.ID);
        a.HasPrefix("DL");
        a.HasPrefix("");
        for (const auto& [shortValue, longValue] : a.Values()) {
            a.LongValue(shortValue);
            asked.emplace_back(a.ID, shortValue);
        }
        // Each award also gets a value "X", which its table may lack, so the long-value lookup
        // meets a missing key.
        asked.emplace_back(a.ID, "X");
    }
    SetCustAwardList(std::move(list));
    for (const auto& [id, value] : asked) {
        LongAwdName(id);
        LongAwdVal(id, value);
    }
    SetCustAwardList(std::make_unique<TCustAwardList>());
    return 0;
}
