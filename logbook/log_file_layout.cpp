/*
 * Builds a version-H log file's bytes. PutLogFile writes three parts to the sink in order: the
 * head from LogHeadBytes, each QSO laid out by PutLogQso in one reused stack buffer, and the tail
 * from LogTailBytes. It counts the bytes of each part. The Append helpers build head and tail in
 * strings from fixed-width fields.
 */
#include "logbook/log_file_layout.h"

#include <algorithm>
#include <string_view>

#include "base/record_bytes.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_save_id.h"
#include "logbook/progress.h"
#include "logbook/qso_data.h"
#include "logbook/swl_record.h"

namespace korval {

namespace {

void AppendBytes(std::string& out, const std::uint8_t* b, std::size_t n)
{
    out.append(reinterpret_cast<const char*>(b), n);
}

void AppendU16(std::string& out, std::uint16_t v)
{
    std::uint8_t b[2];
    PutU16(b, 0, v);
    AppendBytes(out, b, 2);
}

void AppendI32(std::string& out, std::int32_t v)
{
    std::uint8_t b[4];
    PutI32(b, 0, v);
    AppendBytes(out, b, 4);
}

// Always appends capacity + 1 bytes, whatever the length of s, so capacity must stay at most 255
// to fit the buffer; capacity 8 gives 9 bytes.
void AppendShortStr(std::string& out, std::string_view s, std::size_t capacity)
{
    std::uint8_t b[256];
    PutShortStr(b, 0, capacity, s);
    AppendBytes(out, b, capacity + 1);
}

} // namespace

// Matches what PutLogQso returns: a 10-character note gives kQsoStoredSize + 11.
std::size_t LogQsoBytes(const TQsoRecord& q) { return kQsoStoredSize + 1 + NoteText(q.Note).size(); }

std::size_t PutLogQso(std::uint8_t* b, const TQsoRecord& q)
{
    PutQsoStored(b, q);
    const std::string_view note = NoteText(q.Note);
    // The note length is a single byte, and kLogQsoMaxBytes leaves room for only 255 note bytes
    // after it.
    b[kQsoStoredSize] = static_cast<std::uint8_t>(note.size());
    if (!note.empty())
        std::copy(note.begin(), note.end(), b + kQsoStoredSize + 1);
    return kQsoStoredSize + 1 + note.size();
}

void AppendLogQso(std::string& out, const TQsoRecord& q)
{
    // Only the n bytes PutLogQso filled are appended; the rest of the buffer stays unwritten.
    std::uint8_t b[kLogQsoMaxBytes];
    AppendBytes(out, b, PutLogQso(b, q));
}

std::string LogHeadBytes(const TQsoData& log)
{
    std::string out;
    AppendShortStr(out, "MERXLOGH", 8);
    AppendI32(out, log.Header);
    AppendU16(out, static_cast<std::uint16_t>(log.GroupNames.size()));
    for (const std::string& g : log.GroupNames)
        AppendShortStr(out, g, 25);
    // The first selection is the one in use, never stored.
    const std::size_t saved = log.Selections.empty() ? 0 : log.Selections.size() - 1;
    // Three selections store a count of 2, followed by selections 1 and 2.
    AppendU16(out, static_cast<std::uint16_t>(saved));
    std::uint8_t sel[kQsoSelectionSize];
    for (std::size_t i = 1; i < log.Selections.size(); ++i) {
        PutQsoSelection(sel, log.Selections[i]);
        AppendBytes(out, sel, kQsoSelectionSize);
    }
    // A reader takes this count as the number of QSO records that follow the head.
    AppendI32(out, log.Count());
    return out;
}

std::string LogTailBytes(const TQsoData& log, std::int32_t kept, const TLogSaveId& save, TProgressSink* progress)
{
    std::string out;
    const int notes = log.Notes.Count();
    AppendI32(out, notes);
    if (progress)
        progress->Start("Writing Notes", notes);
    for (int i = 0; i < notes; ++i) {
        AppendShortStr(out, log.Notes.CallAt(i), 12);
        const std::string_view text = log.Notes.TextAt(i);
        // The capacity follows the text, so a note takes its length + 1 bytes, capped at 255,
        // while the callsign takes a fixed 13.
        AppendShortStr(out, text, std::min<std::size_t>(text.size(), 255));
        if (progress)
            progress->Step();
    }
    AppendI32(out, static_cast<std::int32_t>(log.Swl().size()));
    if (progress)
        progress->Start("Writing SWL records", static_cast<int>(log.Swl().size()));
    std::uint8_t swl[kSwlRecordSize];
    for (const TSwlRecord& s : log.Swl()) {
        PutSwlRecord(swl, s);
        AppendBytes(out, swl, kSwlRecordSize);
        if (progress)
            progress->Step();
    }
    // kept and save are written only into this mark.
    out += KeptFieldsMarkBytes(kept, save);
    return out;
}

TLogFileSizes PutLogFile(const TQsoData& log, std::int32_t kept, const TLogSaveId& save, TLogBytesSink& sink,
                         TProgressSink* progress)
{
    TLogFileSizes sizes;
    const std::string head = LogHeadBytes(log);
    sink.Put(head.data(), head.size());
    // These sizes tell where the QSO block starts and ends in the file.
    sizes.Head = head.size();
    if (progress)
        progress->Start("Writing QSOs", log.Count());
    std::uint8_t rec[kLogQsoMaxBytes];
    for (const TQsoRecord* q : log.Qsos()) {
        const std::size_t n = PutLogQso(rec, *q);
        sink.Put(rec, n);
        sizes.Qsos += n;
        if (progress)
            progress->Step();
    }
    const std::string tail = LogTailBytes(log, kept, save, progress);
    sink.Put(tail.data(), tail.size());
    sizes.Tail = tail.size();
    return sizes;
}

} // namespace korval
