/*
 * Keeps an INI profile in memory as sections of key and value strings, held in file order and
 * found through a TNameIndex at each level. The constructor parses the file once. The Read calls
 * look values up, and the Write calls add or replace them through AddSection and SetKey, which
 * create every entry. Nothing reaches the disk until Save writes the text built by Text().
 */
#include "globe/globe_profile.h"

#include "globe/globe_units.h"
#include "base/file_bytes.h"
#include "base/string_utils.h"
#include "platform/system_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace korval {

TGlobeProfile::TGlobeProfile(std::string fileName) : fileName_(std::move(fileName))
{
    std::string text;
    switch (ReadFileBytes(fileName_, text)) {
    case TFileStatus::Ok: break;
    case TFileStatus::Missing: return;
    case TFileStatus::NotAFile: throw EGlobeException(GlobeFormat("Profile %s is not a file", fileName_.c_str()));
    case TFileStatus::Failed:
        throw EGlobeException(GlobeFormat("Profile %s cannot be read: %s", fileName_.c_str(), SystemErrorText(errno).c_str()));
    }
    std::size_t pos = 0;
    Section* current = nullptr;
    // Lines are split on '\n' and trimmed. Blank lines and lines starting with ';' are skipped, as
    // are lines before the first section header and lines without '='. A repeated header adds its
    // keys to the first section of that name.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = Trim(std::string_view(text).substr(pos, end - pos), kWhitespace);
        pos = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &AddSection(Trim(line.substr(1, line.size() - 2), kWhitespace));
            continue;
        }
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        SetKey(*current, Trim(line.substr(0, eq), kWhitespace), Trim(line.substr(eq + 1), kWhitespace));
    }
}

// A section is appended only when the index hands back the new position, sections_.size();
// otherwise the existing section is returned.
TGlobeProfile::Section& TGlobeProfile::AddSection(std::string_view name)
{
    const std::size_t at = sectionIndex_.Add(name, sections_.size());
    if (at == sections_.size())
        sections_.push_back({std::string(name), {}, {}});
    return sections_[at];
}

void TGlobeProfile::SetKey(Section& section, std::string_view key, std::string_view value)
{
    // A repeated key keeps its first place and takes the last value.
    const std::size_t at = section.index.Add(key, section.keys.size());
    if (at == section.keys.size())
        section.keys.push_back({std::string(key), std::string(value)});
    else
        section.keys[at].value = value;
}

const TGlobeProfile::Key* TGlobeProfile::Find(std::string_view section, std::string_view key) const
{
    const std::size_t s = sectionIndex_.Find(section);
    if (s == TNameIndex::npos)
        return nullptr;
    const std::size_t k = sections_[s].index.Find(key);
    return k == TNameIndex::npos ? nullptr : &sections_[s].keys[k];
}

bool TGlobeProfile::HasKey(std::string_view section, std::string_view key) const { return Find(section, key); }

std::string TGlobeProfile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const Key* k = Find(section, key);
    return std::string(k ? std::string_view(k->value) : def);
}

// The whole value must be a decimal integer: "12" gives 12, while "12x" and an empty value give
// def.
std::int32_t TGlobeProfile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const Key* k = Find(section, key);
    if (!k || k->value.empty())
        return def;
    char* end = nullptr;
    long v = std::strtol(k->value.c_str(), &end, 10);
    return (end && *end == 0) ? static_cast<std::int32_t>(v) : def;
}

// "0" reads as false and any other integer as true; text that is not an integer gives def.
bool TGlobeProfile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TGlobeProfile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    SetKey(AddSection(section), key, value);
}

void TGlobeProfile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TGlobeProfile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

// The name leaves the index, so a later write appends a new section of that name. This one stays
// in the list, empty, and Text skips it.
void TGlobeProfile::EraseSection(std::string_view section)
{
    const std::size_t at = sectionIndex_.Find(section);
    if (at == TNameIndex::npos)
        return;
    Section& s = sections_[at];
    s.erased = true;
    s.keys.clear();
    s.index.Clear();
    sectionIndex_.Erase(section);
}

// Each section comes out as its header, then its keys as name=value, then a blank line, all with
// CRLF line endings.
std::string TGlobeProfile::Text() const
{
    std::string out;
    for (const Section& s : sections_) {
        if (s.erased)
            continue;
        out += "[" + s.name + "]\r\n";
        for (const Key& k : s.keys)
            out += k.name + "=" + k.value + "\r\n";
        out += "\r\n";
    }
    return out;
}

// A failed write or a failed rename leaves the old file in place, and the temporary file is
// removed.
bool TGlobeProfile::Save() const
{
    std::string tmp = fileName_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << Text();
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), fileName_.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace korval
