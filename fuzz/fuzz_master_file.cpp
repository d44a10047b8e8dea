// The master callsign file and its conversion: up to the first byte 0 the input is a KORVAL.MAS
// file, loaded and searched with patterns taken from it; the rest is a text list converted into
// a master file, which must load again with the same calls.
#include "fuzz/fuzz_support.h"

#include "reference/master_file.h"

#include <cstdlib>

using namespace korval;

KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view file, list;
    fuzz::SplitAtNul(fuzz::Input(data, size), file, list);
    TMasterLookupEngine engine;
    const std::string path = fuzz::WriteHomeFile("KORVAL.MAS", file);
    if (engine.LoadFile(path) == TMasterLoadResult::Loaded) {
        // Patterns: pieces of the list part, and a few fixed ones with '?'.
        for (std::string_view p : {list.substr(0, 6), list.substr(0, 3), std::string_view("?A"),
                                   std::string_view("D?1"), std::string_view("??")}) {
            engine.SetSubString(!engine.SubString());
            engine.Search(p);
            for (const std::string& call : engine.Matches())
                if (call.empty() || call.size() > MasterCallMax)
                    std::abort();
        }
    }

    const TMasterCallList calls = ParseMasterList(list);
    for (std::size_t i = 0; i < calls.Calls.size(); ++i)
        if (calls.Calls[i].size() < MasterCallMin || calls.Calls[i].size() > MasterCallMax ||
            (i > 0 && !(calls.Calls[i - 1] < calls.Calls[i])))
            std::abort();
    TMasterLookupEngine again;
    if (again.LoadBytes(EncodeMasterFile(calls)) != TMasterLoadResult::Loaded || again.CallCount() != calls.Calls.size())
        std::abort();
    return 0;
}
