/*
 * Splits and joins note text whose lines are separated by bars. It reads or replaces the lines the
 * country database's manager addresses hold for a call, under a fixed-length zero-padded key.
 */
#include "logbook/note_editing.h"

#include "base/record_bytes.h"
#include "logbook/country_db.h"

namespace korval {

std::vector<std::string> SplitNoteLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t bar = text.find('|');
        lines.emplace_back(text.substr(0, bar));
        // An empty text or a trailing bar gives an empty last line, so joining the result gives
        // back the same text; "a|" splits to "a" and "".
        if (bar == std::string_view::npos)
            return lines;
        text.remove_prefix(bar + 1);
    }
}

std::string JoinNoteLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "|";
    // Drops the bar after the last line; no lines give an empty text.
    if (!text.empty())
        text.pop_back();
    return text;
}

namespace {

std::vector<std::uint8_t> AddressKey(std::string_view call)
{
    std::vector<std::uint8_t> key(ManagerAddressKeyLen, 0);
    // The call is cut to CallCap bytes in the key.
    PutShortStr(key.data(), 0, CallCap, call.substr(0, CallCap));
    return key;
}

} // namespace

std::vector<std::string> ManagerAddressLines(std::string_view call)
{
    std::vector<std::string> lines;
    if (!CountryDb.ManagerAddresses)
        return lines;
    const auto key = AddressKey(call);
    const std::int32_t i = CountryDb.ManagerAddresses->IndexOfKey(key.data());
    if (i >= 0)
        CountryDb.ManagerAddresses->GetLines(i, lines);
    return lines;
}

void StoreManagerAddress(std::string_view call, const std::vector<std::string>& lines)
{
    if (!CountryDb.ManagerAddresses)
        return;
    const auto key = AddressKey(call);
    // Deletes every record under the key, duplicates included, so an empty list of lines removes
    // the address.
    for (std::int32_t i; (i = CountryDb.ManagerAddresses->IndexOfKey(key.data())) >= 0;)
        CountryDb.ManagerAddresses->DeleteRecord(i);
    if (!lines.empty())
        CountryDb.ManagerAddresses->InsertLines(key.data(), lines);
    SetCountryDataModified();
}

} // namespace korval
