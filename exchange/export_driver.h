#pragma once
// The export: the QSOs the operator sees, in the log's view order, written as ADIF or as a
// fixed-field file laid out by a filter (with the companion note file of the callsign notes).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/adif_kept_values.h"
#include "exchange/filter_record.h"
#include "exchange/import_common.h"
#include "logbook/qso_record.h"
#include "base/sorted_collection.h"

namespace korval {

class TNotes;
class TQsoData;

// What an ADIF export carries from record to record: the made-up seconds an import of the file
// will give (so that a TIME_ON goes out without seconds only where the import gives the QSO its
// time again), and whether a value went out that is no UTF-8 (the file then says it is UTF-8).
struct TAdifExportState {
    TTimeSynthesis Time;
    bool NotUtf8 = false;
};

// One ADIF record (items, "<eor>" and a line break) appended to out. Lines stay below 80
// characters unless one item alone is longer. kept: the fields the log keeps beside the QSO,
// written back each to its own field; callNote: the operator's words on the call, written as the
// notes (after those of the QSO's file): the callsign note of a QSO logged here, and of a QSO of
// a file what the note says beyond the texts the files of the call's QSOs gave it.
void ExportADIFRecord(const TQsoRecord& q, const TAdifKept& kept, std::string_view callNote, const TTwoIndex* table,
                      std::string& out, TAdifExportState& state);
// The ADIF header line (ending with "<eoh>") and its line break.
std::string ADIFHeader();
// One fixed-field line (and the note line when Note1 follows the QSO), each with a line break.
// Returns why the line does not hold the QSO as the import of the filter would read it back (a
// value longer than its field, two fields over each other), or "" when it does; the free texts
// (notes, the received exchange) are cut to their fields without a word. The note goes out
// whole: ExportQsos leaves out the error line an import of the log gave it.
std::string ExportFixedRecord(const TQsoRecord& q, const TFilterRecord& filter, const TTwoIndex* table, std::string& out);

struct TExportResult {
    bool Written = false;
    long Qsos = 0;
    long Notes = 0;
    long WithoutBand = 0;  // fixed-field QSOs on a band the band list lacks (60 m): no band key for them
    std::string Error;  // why the file could not be written
};

// Writes the QSOs to the file (replacing it atomically: a failed write leaves no half file), and
// for a fixed-field filter with a note-file extension the note file. No messages. A fixed-field
// layout that cannot hold a QSO writes nothing, and Error says which field of which QSO.
TExportResult ExportQsos(const std::string& fileName, const TFilterRecord& filter, bool isAdif,
                         const std::vector<const TQsoRecord*>& qsos, TQsoData& log);

class TQsoEntry;

// The QSOs of the QSO window's view an export writes, in the view's order: while the window
// searches or browses a search, the operator is asked whether only the QSOs the search finds go
// out (Yes), every QSO of the selection (No), or none (Cancel: false).
bool QsoViewForExport(TQsoEntry& entry, std::vector<const TQsoRecord*>& qsos);

// The program gives the export the QSO window's engine (none while the window is closed). An
// export of the window's log writes its view (QsoViewForExport); otherwise the QSOs of the log's
// selection in date order.
using TExportViewProvider = std::function<TQsoEntry*()>;
void SetExportViewProvider(TExportViewProvider provider);

// The whole export of the current log with its messages; false when cancelled or failed.
bool ExportFile(const std::string& fileName, const TFilterRecord& filter, bool isAdif);

} // namespace korval
