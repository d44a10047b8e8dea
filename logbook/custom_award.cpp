/*
 * Turns the operator's award definition text into a list of awards kept sorted by upper-cased ID,
 * and holds the program-wide list that the long-name and long-value look-ups read. LoadFromText
 * walks the text line by line: a bracketed line starts a new award and hands the previous one to
 * Add, and key=value lines set that award's fields or add to its value table. Faults from all
 * lines are collected and shown together in one message after the whole text is read. A value
 * table is appended in file order and sorted only when it is first read.
 */
#include "logbook/custom_award.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/file_bytes.h"
#include "base/string_utils.h"
#include "platform/korval_home.h"
#include "platform/message_dlg.h"

namespace korval {

namespace {

// Folds only ASCII a-z, so every case-insensitive match here ignores case for those letters alone.
std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// What the file's lines and values lose at their ends.
constexpr std::string_view kLineBlanks = " \t\r\n";

// Writes flags[1..count] and leaves index 0 alone; a shorter value leaves later flags at their
// defaults. For example, "1N" with count 3 sets flags[1]=1 and flags[2]=0, and flags[3] keeps 1.
void SetFlags(std::uint8_t* flags, std::size_t count, std::string_view value)
{
    for (std::size_t i = 0; i < count && i < value.size(); ++i) {
        char c = value[i];
        flags[i + 1] = (c == '1' || c == 'Y' || c == 'y') ? 1 : 0;
    }
}

// A function-local static, so the list exists, empty, on first use, even before LoadCustAwards
// runs.
std::unique_ptr<TCustAwardList>& Global()
{
    static std::unique_ptr<TCustAwardList> list = std::make_unique<TCustAwardList>();
    return list;
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& TCustAward::Values() const
{
    // The sort is deferred to here and done once; the mutable members let this const reader do it.
    // The order is well defined because AddValue keeps keys unique.
    if (!valuesSorted_) {
        std::sort(values_.begin(), values_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        valuesSorted_ = true;
    }
    return values_;
}

std::string TCustAward::LongValue(std::string_view shortValue) const
{
    const auto& values = Values();
    std::string key = Upper(shortValue);
    // Stored keys are cut to eight characters and this key is not, so a longer short value never
    // matches.
    auto it = std::lower_bound(values.begin(), values.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    return it != values.end() && it->first == key ? it->second : std::string();
}

bool TCustAward::HasPrefix(std::string_view prefix) const
{
    if (Prefixes.empty())
        return true;
    if (prefix.empty())
        return false;
    // The commas stop a partial match. With Prefixes ",DL,K,", the prefix "D" fails, while "K"
    // finds ",K,".
    std::string needle;
    needle.reserve(prefix.size() + 2);
    needle += ',';
    needle += prefix;
    needle += ',';
    return Prefixes.find(needle) != std::string::npos;
}

std::string TCustAward::AddValue(const std::string& shortValue, const std::string& longValue)
{
    // The flag is set even when the pair is rejected below.
    hasValues_ = true;
    // Duplicates are judged on the upper-cased, truncated key, so "abcdefgh1" and "ABCDEFGH2"
    // collide. Long values are compared upper-cased but stored as given.
    std::string key = Upper(shortValue).substr(0, 8);
    if (shortValues_.count(key))
        return "Duplicate key = " + shortValue;
    if (!longValues_.insert(Upper(longValue)).second)
        return "Duplicate value = " + longValue;
    shortValues_.insert(key);
    // The table stays marked sorted only while each new key sorts after the last one. One
    // out-of-order key defers the sort to Values().
    valuesSorted_ = valuesSorted_ && (values_.empty() || values_.back().first < key);
    values_.emplace_back(std::move(key), longValue);
    return {};
}

const TCustAward* TCustAwardList::Find(std::string_view id) const
{
    std::string key = Upper(id);
    // Add inserts at the same lower_bound position, which keeps awards_ ordered by upper-cased ID
    // for this binary search.
    auto it = std::lower_bound(awards_.begin(), awards_.end(), key,
                               [](const auto& a, const std::string& k) { return Upper(a->ID) < k; });
    return it != awards_.end() && Upper((*it)->ID) == key ? it->get() : nullptr;
}

bool TCustAwardList::Add(std::unique_ptr<TCustAward> award)
{
    std::string key = Upper(award->ID);
    auto it = std::lower_bound(awards_.begin(), awards_.end(), key,
                               [](const auto& a, const std::string& k) { return Upper(a->ID) < k; });
    if (it != awards_.end() && Upper((*it)->ID) == key) {
        MessageDlg("Duplicate award = " + award->ID, TMsgDlgType::mtError, mbOK);
        return false;
    }
    awards_.insert(it, std::move(award));
    return true;
}

std::unique_ptr<TCustAwardList> TCustAwardList::LoadFromText(std::string_view text, const std::string& fileName)
{
    auto list = std::make_unique<TCustAwardList>();
    std::unique_ptr<TCustAward> award;
    std::vector<std::string> faults;
    int lineNo = 0;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view raw = text.substr(0, eol);
        // A last line without a newline is still read, and the text then becomes empty so the loop
        // ends.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++lineNo;
        std::string_view line = Trim(raw, kLineBlanks);
        if (line.empty())
            continue;
        // At least three characters are needed, so "[]" is not a section; it then has no '=' and
        // is skipped. Awdname can later replace the LongName set from the section name.
        if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
            // Each award is handed to the list only when the next section starts, or after the
            // loop.
            if (award)
                list->Add(std::move(award));
            std::string_view name = line.substr(1, line.size() - 2);
            award = std::make_unique<TCustAward>();
            award->ID = std::string(name.substr(0, 4));
            award->LongName = std::string(name.substr(0, 20));
            continue;
        }
        std::size_t eq = line.find('=');
        // Lines without '=' are dropped without any report.
        if (eq == std::string_view::npos)
            continue;
        // Keys and values are taken without the blanks around them.
        std::string key(Trim(line.substr(0, eq), kLineBlanks));
        std::string value(Trim(line.substr(eq + 1), kLineBlanks));
        std::string fault;
        // Keys are matched case-sensitively, and the field keys are tried first. Any other
        // non-empty key with a non-empty value becomes a value-table pair.
        if (!award)
            fault = "No award defined";
        else if (key == "awdname")
            award->LongName = value.substr(0, 20);
        else if (key == "prefix")
            award->Prefixes = "," + value + ",";
        else if (key == "modes")
            SetFlags(award->Modes.data(), 3, value);
        else if (key == "bands")
            SetFlags(award->Bands.data(), 15, value);
        else if (key == "pictmsk")
            award->PictureMask = value.substr(0, 8);
        else if (key.empty())
            fault = "Bad key value = " + key;
        else if (value.empty())
            fault = "Bad value pair: " + value;
        else
            fault = award->AddValue(key, value);
        if (!fault.empty())
            faults.push_back(fileName + ", line " + std::to_string(lineNo) + ": " + fault + "\r" + std::string(line));
    }
    if (award)
        list->Add(std::move(award));
    if (!faults.empty()) {
        std::string msg = "Lines skipped in the custom award file:";
        for (const auto& f : faults)
            msg += "\r" + f;
        MessageDlg(msg, TMsgDlgType::mtError, mbOK);
    }
    return list;
}

std::unique_ptr<TCustAwardList> TCustAwardList::LoadFromFile(const std::string& fileName)
{
    std::string text;
    // A missing file stays silent, and an unreadable one is reported. Both cases return an empty
    // list.
    switch (ReadFileBytes(fileName, text)) {
    case TFileStatus::Ok: return LoadFromText(text, fileName);
    case TFileStatus::Missing: break;
    case TFileStatus::NotAFile:
    case TFileStatus::Failed:
        MessageDlg("The custom award file cannot be read:\r" + fileName, TMsgDlgType::mtError, mbOK);
        break;
    }
    return std::make_unique<TCustAwardList>();
}

TCustAwardList& CustAwardList() { return *Global(); }

void SetCustAwardList(std::unique_ptr<TCustAwardList> list)
{
    // A null argument is replaced by an empty list, so CustAwardList always has a list to
    // dereference.
    Global() = list ? std::move(list) : std::make_unique<TCustAwardList>();
}

void LoadCustAwards()
{
    std::string file = FindFileNoCase(FindFileNoCase(KorvalHome(), "SAVE"), "KORVAL.AWD");
    SetCustAwardList(TCustAwardList::LoadFromFile(file));
}

std::string LongAwdName(std::string_view id)
{
    if (id.empty())
        return {};
    const TCustAward* a = CustAwardList().Find(id);
    return a ? a->LongName : std::string();
}

std::string LongAwdVal(std::string_view id, std::string_view value)
{
    if (id.empty())
        return {};
    const TCustAward* a = CustAwardList().Find(id);
    if (!a)
        return {};
    // Without a table, any value passes through unchanged. With a table, an unknown value gives an
    // empty string.
    return a->HasValueTable() ? a->LongValue(value) : std::string(value);
}

} // namespace korval
