#pragma once
// "Check other QSOs" of the QSO window's county and custom-award fields: the QSO of the log's
// selection with the same state and county, the same custom award, or the same award and value
// that stands best for the award (confirmed before QSL sent before worked), told in a message.
#include <string>

namespace korval {

class TQsoData;

// The key "Check other QSOs" compares: state and county, the custom award, the award and its
// value from the list, the award and its typed value.
enum TOtherQsosKey : int { okStateCounty = 0, okCustomAward = 1, okAwardListedValue = 2, okAwardTypedValue = 3 };

// kind: a TOtherQsosKey; the key's parts as the entry holds them (state and county for
// okStateCounty, the award's id and value for the others). Says "Not a valid search" when the
// key is not whole, "No matching qso found" when no QSO has it, else the best QSO's call, date,
// time, band and status.
void CheckOtherQsos(const TQsoData& log, int kind, const std::string& state, const std::string& county,
                    const std::string& awardId, const std::string& awardValue);

} // namespace korval
