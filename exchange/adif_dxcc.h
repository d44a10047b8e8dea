#pragma once
// ADIF's DXCC entity codes (the field DXCC: the ARRL's numbers of the DXCC entities, which the
// ADIF standard lists) and the prefixes by which this program's country database keys the
// same entities (the primary prefixes of cty.dat, from which data/cty builds it).
#include <string_view>

namespace korval {

// The prefix of the entity of an ADIF entity code; "" for a code of no current entity (0 "none",
// a deleted entity, a number ADIF does not give).
std::string_view DxccEntityPrefix(int code);
// The ADIF entity code of a country prefix of the database; 0 when it keys no DXCC entity.
int DxccEntityCode(std::string_view prefix);
// The last day on which contacts counted for a deleted entity of that ADIF code (the ARRL's
// deleted list); false for a code of no deleted entity.
bool DeletedEntityLastDay(int code, int& year, int& month, int& day);

} // namespace korval
