// The DX spot list's two inputs from disk: a text file of cluster lines (the "-s" switch) parsed
// with spot templates into the list, and the spot file SAVE/KORVAL.PUT. The first bytes choose
// which, the list's capacity and its order. Whatever the list holds is saved and must load again.
#include "fuzz/fuzz_support.h"

#include "station/spot_line_queue.h"
#include "station/spot_list.h"

#include <cstdlib>

using namespace korval;

namespace {

TSpotClassifier classifier;

// Saved when changed and loaded again: the spots come back (no more than were saved).
void SaveAndLoad(TSpotList& list)
{
    if (!list.modified())
        return;  // nothing to write
    const std::string path = fuzz::Home() + "/SAVE/SAVED.PUT";
    list.Save(path);
    TSpotList back(classifier, nullptr);
    back.SetSettings(list.settings());
    const TSpotFileResult r = back.Load(path);
    if (list.spots().empty() ? r != TSpotFileResult::Missing
                             : r != TSpotFileResult::Loaded || back.spots().empty() ||
                                   back.spots().size() > list.spots().size())
        std::abort();
}

void Lines(std::string_view rest, TSpotList& list)
{
    std::string_view templates, lines;
    fuzz::SplitAtNul(rest, templates, lines);
    std::array<std::string, 4> t = TSpotParser::DefaultTemplates();
    for (std::size_t i = 0; i < t.size() && !templates.empty(); ++i) {
        const std::size_t nl = templates.find('\n');
        t[i] = std::string(templates.substr(0, std::min(nl, TSpotParser::MaxTemplate)));
        templates.remove_prefix(nl == std::string_view::npos ? templates.size() : nl + 1);
    }
    TSpotParser parser(t);
    TSpotLineQueue queue(parser, [&](const TSpotRecord& s) { list.AddSpot(s); }, {});
    if (!queue.LoadSpotFile(fuzz::WriteHomeFile("SPOTS.TXT", lines)))
        std::abort();
    queue.ProcessPendingLines();
    if (list.spots().size() > static_cast<std::size_t>(list.settings().capacity))
        std::abort();
    SaveAndLoad(list);
}

void File(std::string_view rest, TSpotList& list)
{
    if (list.Load(fuzz::WriteHomeFile("SAVE/KORVAL.PUT", rest)) != TSpotFileResult::Loaded)
        return;
    TSpotRecord s;
    s.frequency = 14025.0;
    s.call = "DL1ABC";
    s.spotter = "W1AW";
    s.remarks = "CW";
    list.AddSpot(s);
    SaveAndLoad(list);
}

} // namespace

KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInputTaker in(data, size);
    const std::uint8_t pick = in.Byte(), capacity = in.Byte(), order = in.Byte();
    TSpotList list(classifier, nullptr);
    TSpotListSettings settings;
    settings.capacity = 1 + capacity;
    list.SetSettings(settings);
    list.SetSortOrder(order % 6);
    if (pick % 2 == 0)
        Lines(in.Rest(), list);
    else
        File(in.Rest(), list);
    return 0;
}
