/*
 * Holds a settings file in memory as a sorted map of sections, each keeping its keys in arrival
 * order alongside a name index, and writes the whole text back. The constructor reads the bytes
 * and Parse fills the sections through AddSection and Section::Set. WriteInteger, WriteBool and
 * WriteFloat all go through WriteString, which cuts the value to MaxValueLength and marks the
 * object modified when a key is new, a value changes or a section is new. Text renders the
 * sections in map order with CR LF line ends, and UpdateFile or the destructor writes that text
 * out.
 */
#include "base/ini_file.h"
#include "base/file_bytes.h"
#include "base/string_utils.h"

#include "platform/atomic_file.h"
#include "platform/message_dlg.h"
#include "platform/system_text.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korval {

namespace {

// Every stored value passes through here, both when parsed and when written, so a longer value is
// silently truncated to 255 characters.
std::string_view Cut(std::string_view value) { return value.substr(0, TIniFile::MaxValueLength); }

// Decimal, or hexadecimal after "$" or "0x"; an optional sign; nothing else around it but
// leading blanks.
bool ParseInt(std::string_view s, std::int32_t& out)
{
    s = TrimLeft(s, kBlanksAndTabs);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // The sign comes before "$" or "0x", so "-$10" gives -16, while "$-10" fails at the one-sign
    // check below.
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // One sign only: from_chars takes a minus of its own, which would make "--5" a number.
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return false;
    std::int64_t v = 0;
    // Parsed into 64 bits so that a value beyond 32 bits is seen and rejected rather than wrapped.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    if (negative)
        v = -v;
    // Hexadecimal texts may spell the full 32-bit pattern of a negative number.
    if (base == 16 && v > INT32_MAX && v <= static_cast<std::int64_t>(UINT32_MAX))
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    // "$FFFFFFFF" is read as 4294967295 and folded to -1 above; decimal "4294967296" is not
    // folded, fails here, and the caller falls back to its default.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

TIniFile::TIniFile(std::string fileName, bool readExisting) : fileName_(std::move(fileName))
{
    if (!readExisting)
        return;
    // errno is read right after ReadFileBytes, which restores it on its failure path, so the
    // message names the real cause.
    std::string bytes;
    switch (ReadFileBytes(fileName_, bytes)) {
    case TFileStatus::Ok: Parse(bytes); break;
    case TFileStatus::Missing: break;
    case TFileStatus::NotAFile: throw EFileReadError(fileName_ + " is not a file");
    case TFileStatus::Failed: throw EFileReadError("Cannot read " + fileName_ + ": " + SystemErrorText(errno));
    }
}

TIniFile::~TIniFile()
{
    if (!modified_)
        return;
    // An exception escaping a destructor would terminate the program, so a failed write is caught
    // and reported to the operator instead.
    try {
        UpdateFile();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TIniFile::Parse(std::string_view text)
{
    // A repeated section continues the first; a repeated key keeps its first place and takes
    // its last value.
    Section* current = nullptr;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line with no newline takes the rest of the text, which ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        std::string_view trimmed = Trim(line, kBlanksAndTabs);
        // The name between the brackets is not trimmed: "[ Bands ]" makes a section named " Bands
        // ".
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            bool added;
            current = &AddSection(trimmed.substr(1, trimmed.size() - 2), added);
            continue;
        }
        if (!current)
            continue;  // lines before the first section
        // The key keeps any blanks around it, and a line with no '=' becomes a key with an empty
        // value.
        std::size_t eq = line.find('=');
        std::string_view key = line.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : Cut(line.substr(eq + 1));
        current->Set(key, value);
    }
}

const TIniFile::Key* TIniFile::Section::Find(std::string_view key) const
{
    const std::size_t at = index.Find(key);
    return at == TNameIndex::npos ? nullptr : &keys[at];
}

bool TIniFile::Section::Set(std::string_view key, std::string_view value)
{
    // A result equal to keys.size() is taken as a new key; any other result is the position of an
    // existing one.
    const std::size_t at = index.Add(key, keys.size());
    if (at == keys.size()) {
        keys.push_back(Key{std::string(key), std::string(value)});
        return true;
    }
    // Writing the same value again reports no change, so the file is not marked modified.
    if (keys[at].value == value)
        return false;
    keys[at].value = value;
    return true;
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const
{
    const auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

TIniFile::Section& TIniFile::AddSection(std::string_view name, bool& added)
{
    // One search serves both cases: lower_bound finds a matching name, or else gives emplace_hint
    // the place for the new section.
    auto it = sections_.lower_bound(name);
    added = it == sections_.end() || CompareNames(it->first, name) != 0;
    if (added)
        it = sections_.emplace_hint(it, std::string(name), Section{});
    return it->second;
}

const TIniFile::Key* TIniFile::FindKey(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    return s ? s->Find(key) : nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const Key* k = FindKey(section, key);
    return std::string(k ? std::string_view(k->value) : def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    bool added;
    Section& s = AddSection(section, added);
    if (s.Set(key, Cut(value)) || added)
        modified_ = true;
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const Key* k = FindKey(section, key);
    std::int32_t v;
    // Text that is not wholly a number yields the default; "12abc" gives def.
    return k && ParseInt(k->value, v) ? v : def;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    // Any nonzero number reads as true, and text such as "yes" is not a number, so it yields def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const
{
    const Key* k = FindKey(section, key);
    if (!k)
        return def;
    // The sign is taken here because from_chars accepts no '+'. " -2.5 " is trimmed to "-2.5" and
    // read as 2.5, then negated; "+-1" yields def.
    std::string_view s = Trim(k->value, kBlanksAndTabs);
    if (s.empty())
        return def;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return def;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return def;
    return negative ? -v : v;
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    // Sign place (blank or '-'), 15 significant digits, a signed four-digit exponent.
    std::string text;
    if (std::isnan(value)) {
        text = " Nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Inf" : " +Inf";
    } else {
        char buf[64];
        // For 1.5 this gives "1.50000000000000e+00", so the exponent is 0 and the text is "
        // 1.50000000000000E+0000". For -0.001 it gives "-1.00000000000000E-0003". The sign comes
        // from signbit, so negative zero is written with '-'.
        auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
        char* e = std::find(buf, r.ptr, 'e');
        int exponent = 0;
        if (e != r.ptr)
            std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exponent);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%04d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        text.reserve(32);
        text += std::signbit(value) ? '-' : ' ';
        text.append(buf, e);
        text += exp;
    }
    WriteString(section, key, text);
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindKey(section, key) != nullptr;
}

std::vector<std::string> TIniFile::SectionNames() const
{
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const auto& [name, section] : sections_)
        names.push_back(name);
    return names;
}

std::vector<std::string> TIniFile::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const Section* s = FindSection(section)) {
        names.reserve(s->keys.size());
        for (const auto& k : s->keys)
            names.push_back(k.name);
    }
    return names;
}

std::string TIniFile::Text() const
{
    std::string out;
    bool first = true;
    for (const auto& [name, section] : sections_) {
        // A blank line separates sections, with none after the last one.
        if (!first)
            out += "\r\n";
        first = false;
        out += '[';
        out += name;
        out += "]\r\n";
        for (const Key& k : section.keys) {
            out += k.name;
            out += '=';
            out += k.value;
            out += "\r\n";
        }
    }
    return out;
}

void TIniFile::UpdateFile()
{
    if (!modified_)
        return;
    WriteFileAtomically(fileName_, Text());
    // The flag is cleared only after WriteFileAtomically returns, so a failure leaves the changes
    // pending for a later call or for the destructor.
    modified_ = false;
}

void TIniFile::UpdateFile(std::unique_ptr<AtomicFile> file)
{
    // Writes whether or not modified_ is set.
    file->write(Text());
    file->commit();
    modified_ = false;
}

} // namespace korval
