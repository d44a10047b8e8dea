/*
 * Answers the function-key macros' questions about the open QSO window from its fields, returning
 * empty text or false whenever no window is open.
 */
#include "logbook/qso_macro_context.h"

#include "base/string_utils.h"
#include "logbook/config_record.h"
#include "logbook/qso_contest.h"

namespace korval {

std::string TQsoMacroContext::ExchangeText() const
{
    if (!entry_)
        return {};
    const TQsoFields& f = entry_->Fields;
    if (!f.Text[fRecvd].empty())
        return f.Text[fRecvd];
    std::string r = f.Text[fRstr];
    // Only one leading blank is dropped from the received report.
    if (!r.empty() && r[0] == ' ')
        r.erase(0, 1);
    return r;
}

std::string TQsoMacroContext::Name() const
{
    if (!entry_)
        return {};
    std::string s = TrimSpaces(entry_->Fields.Text[fCallNotes]);
    std::size_t cut = s.find_first_of(" ,");
    if (cut != std::string::npos)
        s.resize(cut);
    // Any character other than a hyphen or one from 'A' through 'z' means the word does not read
    // as a name, so nothing is returned.
    for (char c : s)
        if (c != '-' && (c < 'A' || c > 'z'))
            return {};
    return s;
}

bool TQsoMacroContext::SerialNumber(unsigned& number) const
{
    // The panel shows the number only in real-time entry while a contest counts serials.
    if (!entry_ || !TQsoContest::SerialShown(entry_->EntryMode() == emRealTime))
        return false;
    number = Config.ContestSerial();
    return true;
}

} // namespace korval
