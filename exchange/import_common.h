#pragma once
// The value conversions and note routines the ADIF and fixed-field readers share, and the note
// clean-up the import driver runs after them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_context.h"

namespace korval {

// Value conversions.
void NormalizeImportCall(std::string_view value, TImportContext& ctx);
void NormalizeImportIota(std::string_view value, TShortStr<5>& iota, TImportContext& ctx);
// A continent and three digits (EU005), without the dash.
bool IsWellFormedIota(std::string_view ref);
// True on failure (the time is then -1).
bool ParseImportTime(std::string_view value, std::int32_t& seconds, TImportContext& ctx);
// The imported prefix from a prefix or code (through the translation table), with the country.
void ImportPrefix(std::string_view value, TImportContext& ctx);
// The country a file's DXCC (or prefix) value names, as the import reads it: the prefix of its
// code in the filter's translation table; else, for an ADIF file, the country of ADIF's entity
// code (a number); else a prefix of the country database. prefix: the prefix it was taken as.
// 0 for a number that names no country by design (ADIF's 0, "in no entity"; another format's
// number no table explains); -1 for a value that names none the database knows.
std::int32_t CountryOfDxccValue(std::string_view value, const TTwoIndex* table, bool adif, std::string& prefix);
// The DXCC value of a country as an ADIF file gives it: its code in the filter's translation
// table, else ADIF's entity code; "" for a country of neither.
std::string DxccCodeOfCountry(std::uint16_t country, const TTwoIndex* table);

bool EqualNoCase(std::string_view a, std::string_view b);

// The items of a note's error line ("Band=xx, Zone=77") from item lists in their order, each
// item once: cut where the note ends (255 characters with "Error:") and read again as items, so
// that the line gives itself when an export of it comes back.
inline constexpr std::size_t kErrorLineItems = 255 - 6;
std::string ErrorLineOf(std::initializer_list<std::string_view> lists);

// Note routines.
void StripKHzFreq(std::string& s);
void StripImportFrom(std::string& s);
void RemoveDoubleBlanks(std::string& s);
// Whether text stands in note as a whole (case ignored): between the note's ends, bars or blanks.
bool NoteHoldsText(std::string_view note, std::string_view text);
// Merges src into dest unless it is already there as a whole (NoteHoldsText), or equal to a note
// merged before (pieces holds those). append: dest + " " + src, or src alone where src holds the
// whole of dest (a name merged before, then the name and a QTH: the note is the same in either
// order); else src + "|" + dest. Cut at maxLen.
void MergeNote(std::string& dest, std::size_t maxLen, std::string_view src, bool append,
               std::vector<std::string>* pieces = nullptr);
// The QSO note of an imported QSO from its error list ("Error:..." or "") and the note text:
// the error list first, then the rest; at most 255 characters.
std::string ImportedQsoNote(const std::string& errors, std::string_view note);

// The made-up seconds of TIME_ON values without seconds: the last minute of the day read and
// the seconds given to its QSOs so far.
struct TTimeSynthesis {
    int LastMinute = 1440;
    std::uint8_t Seconds = 0;
};
// As ParseImportTime, with the state of the made-up seconds apart.
bool ParseImportTime(std::string_view value, std::int32_t& seconds, TTimeSynthesis& state);


} // namespace korval
