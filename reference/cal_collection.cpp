/*
 * Keeps the calendar events in a vector sorted by start day, end day and note, and converts it to
 * and from the file's bytes. FromBytes reads both the current form, which starts with the magic
 * and has a 32-bit count, and the older form, which has a 16-bit count. ToBytes always writes the
 * current form. InsertRecord and FromBytes both cut notes to 40 bytes, which ToBytes needs because
 * each note must fit its fixed slot. LoadCalendar, SaveCalendar and the start-up check wrap these
 * conversions with file access.
 */
#include "reference/cal_collection.h"

#include "base/file_bytes.h"
#include "logbook/paths.h"
#include "platform/atomic_file.h"
#include "platform/system_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace korval {
namespace {

constexpr int DataFileCalendar = 6;

// Little-endian: the byte at at is the low half. The caller must make sure at + 1 is inside b.
std::uint16_t Get16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t Get32(std::string_view b, std::size_t at)
{
    return Get16(b, at) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}

void Put16(std::string& b, std::uint16_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

bool Before(const TCalEvent& a, const TCalEvent& b)
{
    // Compares start, then end, then note bytes, the order the header gives for the collection.
    return std::tie(a.Start, a.End, a.Note) < std::tie(b.Start, b.End, b.Note);
}

} // namespace

std::size_t TCalCollection::InsertRecord(TCalEvent event)
{
    if (event.Note.size() > CalNoteMax)
        event.Note.resize(CalNoteMax);
    // lower_bound puts the event before any equal ones. For example, with (10,12) and (10,15)
    // stored, a new (10,13) goes to index 1.
    const auto it = std::lower_bound(items_.begin(), items_.end(), event, Before);
    // The insert may move the items: the position is taken from its result only.
    const auto at = items_.insert(it, std::move(event));
    return static_cast<std::size_t>(at - items_.begin());
}

void TCalCollection::DeleteRecord(std::size_t i)
{
    if (i < items_.size())
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::size_t TCalCollection::Cleanup(TDayNumber today)
{
    const std::size_t before = items_.size();
    // An event ending on today itself is kept. With today 100, one ending at 99 goes and one
    // ending at 100 stays. The return value is the number removed.
    std::erase_if(items_, [today](const TCalEvent& e) { return e.End < today; });
    return before - items_.size();
}

bool TCalCollection::HasEventOn(TDayNumber day) const
{
    return std::any_of(items_.begin(), items_.end(), [day](const TCalEvent& e) { return e.Covers(day); });
}

TCalCollection TCalCollection::FromBytes(std::string_view bytes)
{
    std::size_t at = 0;
    std::size_t count = 0;
    // Files in the current form start with the magic, and the header after it is 6 bytes instead
    // of 4. Records therefore begin at offset 10 in the current form and at offset 4 in the older
    // one.
    const bool current = bytes.substr(0, 4) == std::string_view(CalFileMagic, 4);
    if (current)
        at = 4;
    const std::size_t header = current ? 6 : 4;
    if (bytes.size() < at + header)
        throw ECalendarFileError("Calendar file is too short");
    const std::uint16_t size = Get16(bytes, at);
    count = current ? Get32(bytes, at + 2) : Get16(bytes, at + 2);
    at += header;
    if (size != CalEventSize)
        throw ECalendarFileError("Calendar file has records of " + std::to_string(size) + " bytes");
    // Dividing the remaining bytes, instead of multiplying count by the record size, keeps a huge
    // count from overflowing. Any bytes left after the last record are ignored.
    if (count > (bytes.size() - at) / CalEventSize)
        throw ECalendarFileError("Calendar file is truncated");
    TCalCollection c;
    c.items_.reserve(count);
    for (std::size_t i = 0; i < count; ++i, at += CalEventSize) {
        TCalEvent e;
        e.Start = Get16(bytes, at);
        e.End = Get16(bytes, at + 2);
        // The length byte is capped at 40, so the note read from at + 5 never goes past byte 45 of
        // its 46-byte record.
        const std::size_t len = std::min<std::size_t>(static_cast<unsigned char>(bytes[at + 4]), CalNoteMax);
        e.Note.assign(bytes.substr(at + 5, len));
        c.items_.push_back(std::move(e));
    }
    // Sorted once rather than inserted one by one, which moved the whole array for each event
    // of a file in any other order. Events that compare equal are equal in every field kept, so
    // their order among themselves is of no account.
    std::sort(c.items_.begin(), c.items_.end(), Before);
    return c;
}

std::string TCalCollection::ToBytes() const
{
    // Record layout: 2 + 2 bytes of days plus a 42-byte note slot makes 46, which matches
    // CalEventSize. The 32-bit count is written as two 16-bit halves, low half first.
    std::string b(CalFileMagic, 4);
    Put16(b, CalEventSize);
    const auto n = static_cast<std::uint32_t>(items_.size());
    Put16(b, static_cast<std::uint16_t>(n & 0xFFFF));
    Put16(b, static_cast<std::uint16_t>(n >> 16));
    for (const TCalEvent& e : items_) {
        Put16(b, e.Start);
        Put16(b, e.End);
        std::string note(CalNoteMax + 2, '\0'); // length byte, 40 characters, spare byte
        // The note must be at most 40 bytes to fit the slot. InsertRecord and FromBytes are the
        // only ways items are added, and both enforce that limit.
        note[0] = static_cast<char>(e.Note.size());
        std::copy(e.Note.begin(), e.Note.end(), note.begin() + 1);
        b += note;
    }
    return b;
}

bool CalendarDatesValid(TDayNumber start, TDayNumber end)
{
    // NoDate on either side fails. An event with start equal to end, covering a single day, is
    // valid.
    return start != NoDate && end != NoDate && start <= end;
}

TCalCollection LoadCalendar(const std::string& fileName)
{
    std::string bytes;
    switch (ReadFileBytes(fileName, bytes)) {
    case TFileStatus::Ok: return TCalCollection::FromBytes(bytes);
    case TFileStatus::Missing: return {};
    case TFileStatus::NotAFile: throw ECalendarFileError("Calendar file " + fileName + " is not a file");
    // Failed falls through to the throw below, whose message carries the system text for errno.
    case TFileStatus::Failed: break;
    }
    throw ECalendarFileError("Cannot read " + fileName + ": " + SystemErrorText(errno));
}

void SaveCalendar(const std::string& fileName, const TCalCollection& events)
{
    if (events.Empty()) {
        // An empty collection leaves no file. The result of remove is ignored, so a file that is
        // already missing is not an error.
        std::remove(fileName.c_str());
        return;
    }
    RewriteDataFile(fileName, events.ToBytes());
}

bool CalendarHasEventToday(const std::string& fileName, TDayNumber today)
{
    // Only ECalendarFileError is turned into false. Any other exception still propagates to the
    // caller.
    try {
        return LoadCalendar(fileName).HasEventOn(today);
    } catch (const ECalendarFileError&) {
        return false;
    }
}

bool CalendarHasEventToday()
{
    return CalendarHasEventToday(GetDataFileName(DataFileCalendar), UtcToday());
}

} // namespace korval
