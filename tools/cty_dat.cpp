/*
 * Parses the text of a cty.dat country file into a list of entities, each with its aliases.
 * ParseCtyDat walks the text line by line, alternating between a header line of eight colon-ended
 * fields and a prefix list that may span several lines up to a ';'. Each alias token goes through
 * ParseAlias, which reads zone overrides with ParseInt; ParseDouble reads the header's coordinates
 * and offset. Malformed input throws ECtyParseError through Fail, naming the line, so a caller
 * gets either every entity or an exception.
 */
#include "tools/cty_dat.h"

#include "base/decimal_text.h"
#include "base/string_utils.h"

#include <cctype>
#include <charconv>

namespace korval::cty {

namespace {

// Line numbers count every line from 1, blank ones included.
[[noreturn]] void Fail(int line, const std::string& what)
{
    throw ECtyParseError("cty.dat line " + std::to_string(line) + ": " + what);
}

int ParseInt(const std::string& s, int line, const char* field)
{
    int v = 0;
    // The whole field must be consumed, so empty text, a leading '+', trailing characters or a
    // value outside int all fail.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        Fail(line, std::string("bad ") + field + " \"" + s + "\"");
    return v;
}

double ParseDouble(const std::string& s, int line, const char* field)
{
    if (s.empty())
        Fail(line, std::string("empty ") + field);
    double v = 0;
    if (!ParseDecimal(s, v))
        Fail(line, std::string("bad ") + field + " \"" + s + "\"");
    return v;
}

// Reads "(n)" or "[n]" style overrides after the base text of an alias.
CtyAlias ParseAlias(const std::string& token, int line)
{
    CtyAlias a;
    std::size_t i = 0;
    // A leading '=' marks the alias as a whole call rather than a prefix.
    if (!token.empty() && token[0] == '=') {
        a.exactCall = true;
        i = 1;
    }
    std::size_t b = i;
    // The base text ends at the first override opener; "=K1ABC(5)[8]" gives exactCall, text
    // "K1ABC", CQ 5 and ITU 8.
    while (i < token.size() && std::string_view("([<{~").find(token[i]) == std::string_view::npos)
        ++i;
    a.text = token.substr(b, i - b);
    if (a.text.empty())
        Fail(line, "empty prefix in \"" + token + "\"");
    for (char c : a.text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/')
            Fail(line, "bad character in \"" + token + "\"");
    while (i < token.size()) {
        const char open = token[i];
        // Any character that is not an opener maps to '~' and then fails the check below, so stray
        // text after an override, as in "K1(5)x", is rejected.
        const char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : open == '{' ? '}' : '~';
        std::size_t end = token.find(close, i + 1);
        if (std::string_view("([<{~").find(open) == std::string_view::npos || end == std::string::npos)
            Fail(line, "bad override in \"" + token + "\"");
        const std::string inner = token.substr(i + 1, end - i - 1);
        switch (open) {
        case '(': a.cqZone = ParseInt(inner, line, "CQ zone override"); break;
        case '[': a.ituZone = ParseInt(inner, line, "ITU zone override"); break;
        // Position, continent and UTC offset overrides are only flagged; their contents are not
        // read.
        case '<': a.hasPosition = true; break;
        case '{': a.hasContinent = true; break;
        default: a.hasUtcOffset = true; break;
        }
        i = end + 1;
    }
    return a;
}

} // namespace

std::vector<CtyEntity> ParseCtyDat(std::string_view text)
{
    std::vector<CtyEntity> out;
    // Set only right after a push, before a later push could move the elements it points to.
    CtyEntity* cur = nullptr;
    bool inList = false;
    std::string pending; // alias text collected up to ';'
    int line = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = text.size();
        std::string_view raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (Trim(raw, kWhitespace).empty())
            continue;
        if (!inList) {
            // Prefix lines are indented, so an indented line where a header is expected is a list
            // with no entity.
            if (std::isspace(static_cast<unsigned char>(raw[0])))
                Fail(line, "prefix list without an entity");
            // Header: name: CQ: ITU: continent: lat: lon: offset: prefix:
            std::vector<std::string> f;
            std::size_t b = 0;
            for (std::size_t k = 0; k < raw.size(); ++k)
                if (raw[k] == ':') {
                    f.push_back(std::string(Trim(raw.substr(b, k - b), kWhitespace)));
                    b = k + 1;
                }
            // Exactly eight colons with nothing after the last: "Canada: 05: 09: NA: 44.35: 80.00:
            // 5.0: VE:" passes, while a ninth field or trailing text fails.
            if (f.size() != 8 || !Trim(raw.substr(b), kWhitespace).empty())
                Fail(line, "entity line needs eight fields ended by ':'");
            CtyEntity e;
            e.line = line;
            e.name = f[0];
            e.cqZone = ParseInt(f[1], line, "CQ zone");
            e.ituZone = ParseInt(f[2], line, "ITU zone");
            e.continent = f[3];
            e.latitude = ParseDouble(f[4], line, "latitude");
            e.longitude = ParseDouble(f[5], line, "longitude");
            e.utcOffset = ParseDouble(f[6], line, "UTC offset");
            e.prefix = f[7];
            // A '*' before the primary prefix sets waeOnly and is not kept in the stored prefix.
            if (!e.prefix.empty() && e.prefix[0] == '*') {
                e.waeOnly = true;
                e.prefix.erase(0, 1);
            }
            if (e.name.empty() || e.prefix.empty())
                Fail(line, "entity without name or prefix");
            out.push_back(std::move(e));
            cur = &out.back();
            inList = true;
            pending.clear();
            continue;
        }
        std::string body(Trim(raw, kWhitespace));
        const bool ends = !body.empty() && body.back() == ';';
        if (ends)
            body.pop_back();
        // The lines of one list are joined with nothing between them, so the comma at a line's end
        // is what separates its last alias from the next line's first.
        pending += body;
        if (!ends)
            continue;
        std::size_t b = 0;
        // Using <= also visits the text after the last comma; empty tokens from ",," or a trailing
        // comma are skipped. Each alias is given the number of the line that holds the ';'.
        while (b <= pending.size()) {
            std::size_t c = pending.find(',', b);
            if (c == std::string::npos)
                c = pending.size();
            std::string tok(Trim(std::string_view(pending).substr(b, c - b), kWhitespace));
            if (!tok.empty())
                cur->aliases.push_back(ParseAlias(tok, line));
            b = c + 1;
        }
        inList = false;
    }
    // Text that ends inside a list is an error even when every alias before it was valid.
    if (inList)
        Fail(line, "prefix list of " + cur->name + " not ended by ';'");
    return out;
}

} // namespace korval::cty
