// The log file in every version (B to H), with or without its companion file of kept fields (the
// input's part after "=KVF=KVF", when it holds that), loaded as a new log, merged into itself with
// each duplicate policy, written, loaded back and written again to the same bytes; the log loaded
// back holds the same QSOs, notes, kept fields and callsign notes. Whatever bytes came in.
#include "fuzz/fuzz_support.h"

#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace korval;

KORVAL_FUZZ_INITIALIZE(true)

namespace {

constexpr std::string_view kCompanionMark = "=KVF=KVF";

// Everything the log holds of its QSOs, in its order, and its callsign notes.
std::string Contents(const TQsoData& log)
{
    std::string s;
    for (const TQsoRecord* q : log.Qsos()) {
        std::uint8_t b[kQsoStoredSize];
        PutQsoStored(b, *q);
        s.append(reinterpret_cast<const char*>(b), sizeof b);
        s += NoteText(q->Note);
        s += '\n';
        s += KeptText(log.Fields.Get(*q));
        s += '\n';
    }
    for (int i = 0; i < log.Notes.Count(); ++i) {
        s += log.Notes.CallAt(i);
        s += '=';
        s += log.Notes.TextAt(i);
        s += '\n';
    }
    return s;
}

// A log file or companion file with the save it names blanked: each save names a save of its own.
std::string WithoutSave(std::string bytes)
{
    constexpr std::size_t saveBytes = kLogSaveMarkBytes - kLogSaveMark.size();
    const std::size_t end = kLogSaveMarkBytes + kKeptFieldsMarkBytes;
    if (bytes.size() >= end && bytes.compare(bytes.size() - end, kLogSaveMark.size(), kLogSaveMark) == 0)
        bytes.replace(bytes.size() - end + kLogSaveMark.size(), saveBytes, saveBytes, '\0');
    else if (bytes.size() >= 9 + saveBytes && bytes.compare(0, 9, "KVFIELDS\x03") == 0)
        bytes.replace(9, saveBytes, saveBytes, '\0');
    return bytes;
}

void Expect(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole input is the log file (so that log files serve as seeds as they are), or the log
    // file, the mark and the companion file.
    const std::string_view input = fuzz::Input(data, size);
    const std::size_t mark = input.find(kCompanionMark);
    const std::string_view logBytes = input.substr(0, mark);
    const int policy = static_cast<int>(size % 3);
    const std::string path = fuzz::WriteHomeFile("SAVE/IN.KVL", logBytes);
    std::error_code ec;
    if (mark != std::string_view::npos)
        fuzz::WriteHomeFile("SAVE/IN.KVF", input.substr(mark + kCompanionMark.size()));
    else
        std::filesystem::remove(KeptFieldsFileName(path), ec);
    const std::string out = fuzz::Home() + "/SAVE/OUT.KVL";
    std::filesystem::remove(KeptFieldsFileName(out), ec);
    TQsoData log(out);
    if (!LoadLogFileInto(log, path, true, dpAbort))
        return 0;
    log.FileName = out;
    log.EnsureAwardStatus();
    LoadLogFileInto(log, path, false, policy);
    if (!WriteLogFile(log, true))
        return 0;
    // What this program wrote must load again, with every QSO and what they keep, and written
    // once more give the same files. The first log lets go of its file, as a program that closed
    // it would: another open of a locked log is refused.
    log.FileLock.Release();
    const std::string written = fuzz::ReadWholeFile(out);
    const std::string writtenKept = fuzz::ReadWholeFile(KeptFieldsFileName(out));
    Expect(std::filesystem::exists(KeptFieldsFileName(out)) == (log.KeptCount() > 0),
           "a companion file exactly when QSOs keep fields");
    TQsoData back(out);
    Expect(LoadLogFileInto(back, out, true, dpAbort), "the written log loads");
    Expect(back.Count() == log.Count(), "the written log gives every QSO");
    const std::string was = Contents(log), is = Contents(back);
    if (was != is && std::getenv("KORVAL_FUZZ_DUMP")) {
        // Both, for a look at where they part (a.txt as written, b.txt as loaded).
        fuzz::WriteHomeFile("a.txt", was);
        fuzz::WriteHomeFile("b.txt", is);
        std::system(("cp " + fuzz::Home() + "/a.txt " + fuzz::Home() + "/b.txt " + std::getenv("KORVAL_FUZZ_DUMP")).c_str());
    }
    Expect(was == is, "the written log gives the same QSOs, notes and kept fields");
    Expect(WriteLogFile(back, true), "the log loaded again is written");
    Expect(WithoutSave(fuzz::ReadWholeFile(out)) == WithoutSave(written), "the log written again is the same");
    Expect(WithoutSave(fuzz::ReadWholeFile(KeptFieldsFileName(out))) == WithoutSave(writtenKept),
           "the companion written again is the same");
    return 0;
}
