// The report definitions (SAVE/KORVAL.REP): every section read into a definition with its
// problems listed, and the written form read back as the same definitions without a problem.
#include "fuzz/fuzz_support.h"

#include "logbook/report_definitions.h"

#include <cstdlib>

using namespace korval;

KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteHomeFile("SAVE/KORVAL.REP", fuzz::Input(data, size));
    const TReportDefinitions defs(path);
    if (defs.Count() < 1)
        std::abort();
    for (int i = 0; i < defs.Count(); ++i) {
        TReportDefinition d;
        if (!defs.GetItem(i, d) || d.Name.size() > kReportNameCapacity ||
            d.Columns.size() > static_cast<std::size_t>(kMaxReportColumns))
            std::abort();
        for (std::uint8_t c : d.Columns)
            if (c >= kReportFieldCount)
                std::abort();
    }
    const std::string text = defs.Text();
    const TReportDefinitions back(fuzz::WriteHomeFile("SAVE/BACK.REP", text));
    if (!back.Problems().empty() || back.Text() != text)
        std::abort();
    return 0;
}
