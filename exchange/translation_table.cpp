/*
 * Builds and queries the two-way index of a translation file, where each record pairs a foreign
 * code, the search key, with one of the program's prefixes, the tail. LoadTwoColumnFile reads the
 * filter's file and ParseTwoColumnText turns its lines into records. The two Translate functions
 * then look up either side.
 */
#include "exchange/translation_table.h"

#include "exchange/filter_record.h"
#include "base/file_bytes.h"
#include "logbook/paths.h"
#include "base/string_utils.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace korval {

std::unique_ptr<TTwoIndex> ParseTwoColumnText(std::string_view text)
{
    auto table = std::make_unique<TTwoIndex>(TranslationKeyLen);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Trailing spaces and a CR are trimmed, so files with CR LF line ends parse the same way.
        std::string_view line = TrimRight(text.substr(start, end - start), " \r");
        start = end + 1;
        std::size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;
        // Both sides are cut to five characters to fit their string[5] slots.
        std::string_view prefix = line.substr(0, comma).substr(0, 5);
        std::string_view code = line.substr(comma + 1).substr(0, 5);
        // Record layout: length byte and code at bytes 0 to 5, the TranslationKeyLen-byte key,
        // then length byte and prefix at bytes 6 to 11. The line "DL,230" gives rec[0]=3 followed
        // by "230", and rec[6]=2 followed by "DL".
        std::array<std::uint8_t, 12> rec{};
        rec[0] = static_cast<std::uint8_t>(code.size());
        std::memcpy(rec.data() + 1, code.data(), code.size());
        rec[6] = static_cast<std::uint8_t>(prefix.size());
        std::memcpy(rec.data() + 7, prefix.data(), prefix.size());
        table->InsertRecord(rec.data());
    }
    return table;
}

std::unique_ptr<TTwoIndex> LoadTwoColumnFile(const std::string& filterId)
{
    // Only a filter ID names a table: anything else could lead out of IMPORT.
    if (filterId.empty() || !IsValidFilterId(UpperAscii(filterId)))
        return nullptr;
    std::string text;
    // A missing or unreadable file also gives null, the same as an invalid ID.
    if (ReadFileBytes(GetImportProfileName(filterId), text) != TFileStatus::Ok)
        return nullptr;
    return ParseTwoColumnText(text);
}

bool TranslateCodeToPrefix(const TTwoIndex& table, std::string_view code, std::string& prefix)
{
    // The code is cut to five characters, as when the table was built, before it becomes a key.
    TShortStrKey key = MakeShortStrKey(code.substr(0, 5));
    std::int32_t index = 0;
    if (!table.Search(key.data(), index))
        return false;
    table.GetTail(index, prefix);
    return true;
}

bool TranslatePrefixToCode(const TTwoIndex& table, std::string_view prefix, std::string& code)
{
    std::int32_t index = 0;
    // Searches the prefix side, which is also cut to five characters.
    if (!table.SearchTail(prefix.substr(0, 5), index))
        return false;
    table.GetKeyStringByTail(index, code);
    return true;
}

} // namespace korval
