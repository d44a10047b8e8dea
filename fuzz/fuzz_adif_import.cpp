// The ADIF reader and the whole import into a log, then the export of what was imported and
// the import of that export, which must give the same QSOs, notes, kept fields and callsign notes,
// and an export equal to the first byte for byte; and the log saved and loaded, which must give
// the same log (for files of well-formed tags, as logging programs write them).
#include "fuzz/fuzz_support.h"
#include "fuzz/import_questions.h"

#include "exchange/export_driver.h"
#include "exchange/import_driver.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

using namespace korval;

namespace {

TFilterRecord AdifFilter()
{
    TFilterRecord f;
    f.Id = "ADIF";
    f.Ext = "ADI";
    f.Usage = fuImpExp;
    return f;
}

// Everything the log holds of its QSOs, in its order: records, notes, kept fields; and the
// callsign notes.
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

// Stops with the first line where a and b part.
void ExpectSame(const std::string& a, const std::string& b, const char* what)
{
    if (a == b)
        return;
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    std::fprintf(stderr, "round trip: %s differ at\n%s\n%s\n", what, a.substr(from, at - from + 80).c_str(),
                 b.substr(from, at - from + 80).c_str());
    std::abort();
}

// A file as logging programs write it: after the header, only well-formed tags (a name of
// letters, digits and underscores, a length, perhaps a type letter) with values of exactly their
// length, of text without control characters other than line breaks and tabs, and blanks or line
// breaks between them. The round trips are checked on such files; every input still runs through
// the whole import and export for the sanitizers.
bool WellFormed(std::string_view bytes)
{
    const std::size_t eoh = bytes.find("<EOH>") != std::string_view::npos ? bytes.find("<EOH>") : bytes.find("<eoh>");
    if (eoh == std::string_view::npos)
        return false;
    auto text = [](unsigned char c) { return c >= 0x20 || c == '\r' || c == '\n' || c == '\t'; };
    std::size_t p = eoh + 5;
    while (p < bytes.size()) {
        const char c = bytes[p];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            ++p;
            continue;
        }
        if (c != '<')
            return false;
        std::size_t q = p + 1;
        while (q < bytes.size() && (std::isalnum(static_cast<unsigned char>(bytes[q])) || bytes[q] == '_'))
            ++q;
        if (q == p + 1 || q >= bytes.size())
            return false;
        std::size_t len = 0;
        if (bytes[q] == ':') {
            const std::size_t digits = ++q;
            while (q < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[q])) && q - digits < 4)
                len = len * 10 + static_cast<std::size_t>(bytes[q++] - '0');
            if (q == digits || q >= bytes.size())
                return false;
            if (bytes[q] == ':' && q + 2 < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[q + 1])))
                q += 2;
        }
        if (q >= bytes.size() || bytes[q] != '>' || bytes.size() - (q + 1) < len)
            return false;
        for (std::size_t i = q + 1; i < q + 1 + len; ++i)
            if (!text(static_cast<unsigned char>(bytes[i])) || bytes[i] == '<')
                return false;
        p = q + 1 + len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare(true);
    static fuzz::TFixedAnswers answers;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TFilterRecord filter = AdifFilter();
    const TImportSettings settings;
    TQsoData log;
    ImportData(log, bytes, "in.adi", filter, true, settings);
    if (log.Count() == 0)
        return 0;
    std::vector<const TQsoRecord*> qsos(log.Qsos().begin(), log.Qsos().end());
    const std::string out = fuzz::Home() + "/out.adi";
    TExportResult w = ExportQsos(out, filter, true, qsos, log);
    if (!w.Written)
        return 0;
    if (!WellFormed(bytes))
        return 0;
    const std::string first = fuzz::ReadWholeFile(out);
    TQsoData back;
    ImportData(back, first, "out.adi", filter, true, settings);
    ExpectSame(Contents(back), Contents(log), "the imports of the file and of its export");
    std::vector<const TQsoRecord*> again(back.Qsos().begin(), back.Qsos().end());
    if (ExportQsos(out, filter, true, again, back).Written)
        ExpectSame(fuzz::ReadWholeFile(out), first, "the first and the second export");

    log.FileName = fuzz::Home() + "/FUZZ.KVL";
    if (WriteLogFile(log, true)) {
        TQsoData loaded;
        if (LoadLogFileInto(loaded, log.FileName, true, dpAbort))
            ExpectSame(Contents(loaded), Contents(log), "the log saved and the log loaded");
    }
    return 0;
}
