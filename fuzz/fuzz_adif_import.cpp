// The ADIF reader and the whole import into a log, then the export of what was imported and
// the import of that export, which must give the same QSOs, notes, kept fields and callsign notes,
// and an export equal to the first byte for byte; and the log saved and loaded, which must give
// the same log. Whatever bytes came in: a file of another program, a damaged one, or none.
#include "fuzz/fuzz_support.h"
#include "fuzz/import_questions.h"

#include "exchange/export_driver.h"
#include "exchange/import_driver.h"
#include "logbook/kept_fields_file.h"
#include "logbook/log_file.h"
#include "logbook/qso_data.h"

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
// callsign notes. Without timeWritten, a TIME_ON kept as the file wrote it (without seconds) is
// left out: it goes back out so only where an import of the export gives the QSO its time again
// (the seconds an import makes up for such times depend on the QSOs before it), and else the
// time goes out with its seconds, which give the same QSO.
std::string Contents(const TQsoData& log, bool timeWritten = true)
{
    std::string s;
    for (const TQsoRecord* q : log.Qsos()) {
        std::uint8_t b[kQsoStoredSize];
        PutQsoStored(b, *q);
        s.append(reinterpret_cast<const char*>(b), sizeof b);
        s += NoteText(q->Note);
        s += '\n';
        s += TQsoKeptFields::Has(*q) ? "+" : "-";
        std::vector<TKeptField> fields = log.Fields.Get(*q);
        if (!timeWritten)
            std::erase_if(fields, [](const TKeptField& f) { return f.Tag == "TIME_ON"; });
        s += KeptText(fields);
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

// Stops with the first line where a and b part (with KORVAL_FUZZ_DUMP naming a folder, both
// are written there whole, as a.txt and b.txt).
void ExpectSame(const std::string& a, const std::string& b, const char* what)
{
    if (a == b)
        return;
    if (const char* dump = std::getenv("KORVAL_FUZZ_DUMP")) {
        fuzz::WriteHomeFile("a.txt", a);
        fuzz::WriteHomeFile("b.txt", b);
        std::system(("cp " + fuzz::Home() + "/a.txt " + fuzz::Home() + "/b.txt " + fuzz::Home() + "/out.adi " + dump).c_str());
    }
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    std::fprintf(stderr, "round trip: %s differ at\n%s\n%s\n", what, a.substr(from, at - from + 80).c_str(),
                 b.substr(from, at - from + 80).c_str());
    std::abort();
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
    const std::string first = fuzz::ReadWholeFile(out);
    TQsoData back;
    ImportData(back, first, "out.adi", filter, true, settings);
    ExpectSame(Contents(back, false), Contents(log, false), "the imports of the file and of its export");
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
