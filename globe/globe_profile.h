#pragma once
// The globe profile (maps/tglobe.prf): an INI file naming the layer files and their settings.
// Sections and keys are matched ignoring case and kept in file order; booleans are "1"/"0".
// Names are found through indexes, so a profile of n keys reads in n log n steps.
#include "base/name_index.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class TGlobeProfile {
public:
    // Reads the file; a missing file gives an empty profile. A folder (or anything else that is
    // not a regular file) in its place, or a file that cannot be read, raises EGlobeException.
    explicit TGlobeProfile(std::string fileName);
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // The section goes; written again, it comes after the sections there are.
    void EraseSection(std::string_view section);
    bool HasKey(std::string_view section, std::string_view key) const;

    std::string Text() const;
    // Written to a temporary file next to it and renamed over it; false when that fails.
    bool Save() const;

private:
    struct Key {
        std::string name, value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
        TNameIndex index;
        bool erased = false;
    };
    const Key* Find(std::string_view section, std::string_view key) const;
    Section& AddSection(std::string_view name);
    static void SetKey(Section& section, std::string_view key, std::string_view value);

    std::string fileName_;
    // In file order; an erased section stays in its place, empty and left out of the text, so
    // that erasing never moves the others.
    std::vector<Section> sections_;
    TNameIndex sectionIndex_;
};

} // namespace korval
