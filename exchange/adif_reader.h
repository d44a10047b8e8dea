#pragma once
// The ADIF record reader of the import: tags, the header, one record into the import context.
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/import_context.h"

namespace korval {

// A tag as read: its name upper-cased and its value (at most 255 characters, line breaks as
// '|'). The value is a view into the file where it stands there as it is, else into text;
// both views hold until the next tag is read into the same TADIFTag.
struct TADIFTag {
    std::string_view name, value;
    std::string_view whole;  // the value without the 255-character limit of value
    std::string_view raw;    // the value's bytes as the file has them, line breaks and all
    bool ascii = true;       // no byte of the value is above 127
    char nameText[64];  // no tag name is longer
    std::string text;
};

// Reads the next tag; an empty name means the end of the file.
void ReadADIFTag(TImportContext& ctx, TADIFTag& tag);
bool SkipADIFHeader(TImportContext& ctx);
// True when there is no record (the file ended before "EOR").
bool ImportADIFRecord(TImportContext& ctx);
// The number of a county of a state as other programs spell it ("PRINCE GEORGES", "SAINT CLAIR",
// "VIRGINIA BEACH CITY"); 0 when the state has no such county.
std::uint16_t FindImportCounty(std::string_view state, std::string_view name);

} // namespace korval
