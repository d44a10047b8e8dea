#pragma once
// What a QSO holds beyond its record: the fields an import read that the record has no place
// for, as one text per QSO (the exchange code gives it its form). The logbook keeps it with the
// QSO through edits, deletes and re-sorts; the log file keeps it in its companion file.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korval {

struct TQsoRecord;

class TQsoKeptFields {
public:
    // The QSO's text; empty when it has none.
    std::string_view Get(const TQsoRecord* q) const
    {
        if (map_.empty())
            return {};
        auto it = map_.find(q);
        return it == map_.end() ? std::string_view() : std::string_view(it->second);
    }
    // An empty text removes the QSO's.
    void Set(const TQsoRecord* q, std::string text)
    {
        if (text.empty())
            map_.erase(q);
        else
            map_[q] = std::move(text);
    }
    void Erase(const TQsoRecord* q)
    {
        if (!map_.empty())
            map_.erase(q);
    }
    // The text goes with the QSO to the record that replaces it.
    void Move(const TQsoRecord* from, const TQsoRecord* to)
    {
        auto it = map_.find(from);
        if (it == map_.end() || from == to)
            return;
        std::string text = std::move(it->second);
        map_.erase(it);
        map_[to] = std::move(text);
    }
    std::size_t Count() const { return map_.size(); }
    bool Empty() const { return map_.empty(); }

private:
    std::unordered_map<const TQsoRecord*, std::string> map_;
};

} // namespace korval
