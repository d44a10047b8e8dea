#pragma once
// The fixed-field record reader of the import: one record of the filter's layout into the import
// context.
#include "exchange/import_context.h"

#include <string_view>

namespace korval {

// Fixed-field reader: false when only blank lines were left (no record).
bool ImportFixedRecord(TImportContext& ctx);

// A line of blanks and tabs only, which the reader passes over: it gives no record.
bool IsBlankFixedLine(std::string_view line);

} // namespace korval
