#pragma once
// Names of the settings files (sections and keys of INI files and of the globe profile) compare
// ignoring the case of the letters a to z; nothing else is folded. TNameIndex finds the position
// of a name in a list kept by its owner in logarithmic time, so that reading a file of n names
// takes n log n steps at worst, never n squared.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace korval {

// -1, 0 or 1, the letters a to z taken as A to Z; on an equal common part the shorter first.
int CompareNames(std::string_view a, std::string_view b);
inline bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNames(a, b) == 0; }

// An order for containers keyed by names, which may be searched with any string view.
struct TNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareNames(a, b) < 0; }
};

class TNameIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The position given with the name, npos when it is not there.
    std::size_t Find(std::string_view name) const;
    // Adds the name with that position unless the name (in any case) is there already; returns
    // the position the name then has.
    std::size_t Add(std::string_view name, std::size_t position);
    void Erase(std::string_view name);
    void Clear() { positions_.clear(); }

private:
    std::map<std::string, std::size_t, TNameLess> positions_;
};

} // namespace korval
