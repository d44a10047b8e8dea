// The events calendar file: read from disk as the start-up check and the calendar window read
// it, kept in order, and its saved form read back the same.
#include "fuzz/fuzz_support.h"

#include "reference/cal_collection.h"

#include <cstdlib>
#include <tuple>

using namespace korval;

KORVAL_FUZZ_INITIALIZE(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteHomeFile("SAVE/KORVAL.CAL", fuzz::Input(data, size));
    TCalCollection events;
    try {
        events = LoadCalendar(path);
    } catch (const ECalendarFileError&) {
        if (CalendarHasEventToday(path, 45000))
            std::abort();  // a file that cannot be read has no events
        return 0;
    }
    const auto& items = events.Items();
    for (std::size_t i = 1; i < items.size(); ++i)
        if (std::tie(items[i].Start, items[i].End, items[i].Note) <
            std::tie(items[i - 1].Start, items[i - 1].End, items[i - 1].Note))
            std::abort();
    if (CalendarHasEventToday(path, 45000) != events.HasEventOn(45000))
        std::abort();
    const std::string saved = events.ToBytes();
    if (TCalCollection::FromBytes(saved).ToBytes() != saved)
        std::abort();
    const std::size_t before = events.Count();
    if (events.Cleanup(45000) > before)
        std::abort();
    for (const TCalEvent& e : events.Items())
        if (e.End < 45000)
            std::abort();
    return 0;
}
