/*
 * Implements the name order that ignores the case of a to z, and a map from such names to
 * positions built on it.
 */
#include "base/name_index.h"

#include <algorithm>

namespace korval {

int CompareNames(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        const unsigned u = static_cast<unsigned char>(c);
        // For bytes below 'a', u - 'a' wraps to a large unsigned value, so one compare tests for a
        // to z; bytes above 127 are left as they are.
        return u - 'a' < 26u ? u - 32u : u;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::size_t TNameIndex::Find(std::string_view name) const
{
    const auto it = positions_.find(name);
    return it == positions_.end() ? npos : it->second;
}

std::size_t TNameIndex::Add(std::string_view name, std::size_t position)
{
    const auto it = positions_.lower_bound(name);
    // lower_bound in the folding order lands on a name that is equal in any case, so adding "abc"
    // after "ABC" stores nothing and returns the first position.
    if (it != positions_.end() && CompareNames(it->first, name) == 0)
        return it->second;
    return positions_.emplace_hint(it, std::string(name), position)->second;
}

void TNameIndex::Erase(std::string_view name)
{
    if (const auto it = positions_.find(name); it != positions_.end())
        positions_.erase(it);
}

} // namespace korval
