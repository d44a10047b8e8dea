// The fixed-field reader: a filter record (the first 193 bytes) and the text it lays out (the
// rest), imported, exported through the same filter, imported and exported again.
#include "fuzz/fuzz_support.h"
#include "fuzz/import_questions.h"

#include "exchange/export_driver.h"
#include "exchange/filter_record.h"
#include "exchange/import_driver.h"
#include "logbook/qso_data.h"

#include <cstdlib>

using namespace korval;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare(true);
    static fuzz::TFixedAnswers answers;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < FilterRecordSize)
        return 0;
    TFilterRecord filter = TFilterRecord::FromBytes(data);
    // A fixed layout of this program (no conversion script, no translation table).
    filter.Id = "FIXED";
    filter.Usage = fuImpExp;
    if (!filter.NoteExt.empty())
        filter.NoteExt = "NOT";  // the note file stays beside the others
    const std::string_view text(reinterpret_cast<const char*>(data) + FilterRecordSize, size - FilterRecordSize);
    const TImportSettings settings;
    TQsoData log;
    ImportData(log, text, fuzz::Home() + "/in.txt", filter, false, settings);
    if (log.Count() == 0)
        return 0;
    std::vector<const TQsoRecord*> qsos(log.Qsos().begin(), log.Qsos().end());
    const std::string out = fuzz::Home() + "/out.txt";
    TExportResult w = ExportQsos(out, filter, false, qsos, log);
    if (!w.Written)
        return 0;
    const std::string written = fuzz::ReadWholeFile(out);
    TQsoData back;
    ImportData(back, written, "out.txt", filter, false, settings);
    // Read back with its filter, the export gives every field the filter carries, whatever the
    // file and the layout (values the first reading refused, damaged formats and lengths): each
    // QSO comes back, and a second export equals the first byte for byte. (A layout that cannot
    // hold a QSO, with a value longer than its field or fields over each other, writes no file:
    // the export says which field.)
    if (back.Count() != log.Count())
        std::abort();
    std::vector<const TQsoRecord*> again(back.Qsos().begin(), back.Qsos().end());
    const std::string out2 = fuzz::Home() + "/out2.txt";
    if (!ExportQsos(out2, filter, false, again, back).Written)
        std::abort();
    // The file's times have no seconds: the import makes them up, counting on through the QSOs
    // the file gives in one minute of the day, one after the other, to keep them in the file's
    // order. A run of more QSOs than a minute has seconds cannot keep it; the log orders those
    // by call, and the second export may give them in another order.
    int run = 0;
    for (std::size_t i = 0; i < qsos.size(); ++i) {
        run = i > 0 && qsos[i]->Time / 60 == qsos[i - 1]->Time / 60 ? run + 1 : 1;
        if (run > 59)
            return 0;
    }
    if (fuzz::ReadWholeFile(out2) != written)
        std::abort();
    return 0;
}
