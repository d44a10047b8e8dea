/*
 * Turns a plain text list of calls into the packed master file, then loads that file and searches
 * it. ParseMasterList collects upper-cased call tokens, sorts them and removes duplicates.
 * EncodeMasterFile writes the longest-call byte, then each call with 128 added to its first byte.
 * ConvertMasterFile joins the two with a file read and an atomic write.
 * TMasterLookupEngine::LoadBytes checks the body and keeps the unmarked calls in block_, with
 * their offsets and a closing sentinel in starts_. Search fills matches_ from these unless the
 * call equals last_.
 */
#include "reference/master_file.h"

#include "base/file_bytes.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace korval {
namespace {

// Ends the list; it cannot be taken for a marked call start, since 0xFF - 128 is not a call
// character.
constexpr unsigned char EndByte = 0xFF;
// Eight magic bytes plus the longest-call byte.
constexpr std::size_t HeaderSize = 9;

bool IsCallChar(unsigned char c)
{
    // Accepts upper case only, so callers upper-case a byte before testing it.
    return c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// '?' in the pattern matches any one character.
bool MatchesAt(std::string_view call, std::size_t at, std::string_view pattern)
{
    // A pattern running past the call's end never matches.
    if (at + pattern.size() > call.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != call[at + i])
            return false;
    return true;
}

} // namespace

TMasterCallList ParseMasterList(std::string_view text, const TMasterProgress& progress)
{
    TMasterCallList list;
    std::string token;
    // Collected, then sorted once and made unique: inserting each call into its sorted place
    // would move half the list for every call of a list that is not in order already.
    auto endToken = [&] {
        // Example: "K1" is dropped as shorter than MasterCallMin. The length is taken after the
        // cut, so Longest is 12 at most.
        if (token.size() >= MasterCallMin) {
            list.Longest = std::max(list.Longest, static_cast<int>(token.size()));
            list.Calls.push_back(token);
        }
        token.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = Upper(static_cast<unsigned char>(text[i]));
        if (IsCallChar(c)) {
            // Characters past MasterCallMax are dropped while the token goes on, so a 15-character
            // run keeps its first 12.
            if (token.size() < MasterCallMax)
                token.push_back(static_cast<char>(c));
        } else {
            endToken();
        }
        // Progress is reported at every MasterProgressStep-th byte, and once more after the loop
        // with done equal to total, even for empty text.
        if (progress && (i + 1) % MasterProgressStep == 0)
            progress(i + 1, text.size());
    }
    endToken(); // the last token counts even without a line end after it
    std::sort(list.Calls.begin(), list.Calls.end());
    list.Calls.erase(std::unique(list.Calls.begin(), list.Calls.end()), list.Calls.end());
    if (progress)
        progress(text.size(), text.size());
    return list;
}

std::string EncodeMasterFile(const TMasterCallList& list)
{
    std::string out(MasterFileMagic, 8);
    out.push_back(static_cast<char>(list.Longest));
    for (const std::string& call : list.Calls) {
        // LoadBytes uses the mark on the first byte to find where each call starts; tokens hold at
        // least 3 characters, so call[0] exists. Calls are written in the order given, so the list
        // must already be sorted.
        out.push_back(static_cast<char>(static_cast<unsigned char>(call[0]) + 128));
        out.append(call, 1, std::string::npos);
    }
    out.push_back(static_cast<char>(EndByte));
    return out;
}

std::size_t ConvertMasterFile(const std::string& source, const std::string& target,
                              const TMasterProgress& progress)
{
    std::string text;
    switch (ReadFileBytes(source, text)) {
    case TFileStatus::Ok: break;
    // Each read failure becomes an exception naming the source, and nothing is written.
    case TFileStatus::Missing: throw std::runtime_error("Cannot open " + source);
    case TFileStatus::NotAFile: throw std::runtime_error(source + " is not a file");
    case TFileStatus::Failed: throw std::runtime_error("Cannot read " + source);
    }
    const TMasterCallList list = ParseMasterList(text, progress);
    WriteFileAtomically(target, EncodeMasterFile(list));
    // This counts unique calls, after duplicates are removed.
    return list.Calls.size();
}

void TMasterLookupEngine::Free()
{
    block_.clear();
    block_.shrink_to_fit();
    starts_.clear();
    // The longest length goes back to the maximum and the last search is forgotten, so a search
    // after a reload runs even for the same call.
    longest_ = MasterCallMax;
    loaded_ = false;
    last_.clear();
    matches_.clear();
}

TMasterLoadResult TMasterLookupEngine::LoadFile(const std::string& fileName)
{
    Free();
    std::string bytes;
    switch (ReadFileBytes(fileName, bytes)) {
    case TFileStatus::Ok: return LoadBytes(bytes);
    case TFileStatus::Missing: return TMasterLoadResult::NotFound;
    case TFileStatus::NotAFile: return TMasterLoadResult::NotAFile;
    // A read failure is reported as a damaged file.
    case TFileStatus::Failed: break;
    }
    return TMasterLoadResult::Damaged;
}

TMasterLoadResult TMasterLookupEngine::LoadBytes(std::string_view bytes)
{
    Free();
    // The magic is checked first, so a short or foreign file is reported as NotMasterFile rather
    // than Damaged.
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view(MasterFileMagic, 8))
        return TMasterLoadResult::NotMasterFile;
    // A header with nothing after it has no end byte.
    if (bytes.size() < HeaderSize + 1)
        return TMasterLoadResult::Damaged;
    const std::string_view body = bytes.substr(HeaderSize);
    // The list must be whole: calls of valid characters and of 12 at most, each begun by a
    // marked byte, up to the end byte. The first end byte ends the list; a file without one is
    // refused, as is one too long for the offsets kept.
    if (body.size() > UINT32_MAX)
        return TMasterLoadResult::Damaged;
    std::vector<std::uint32_t> starts;
    std::size_t end = std::string_view::npos;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c == EndByte) {
            end = i;
            break;
        }
        // A marked byte starts a new call and must be a call character once the mark is taken off.
        if (c & 0x80) {
            if (!IsCallChar(c - 128))
                return TMasterLoadResult::Damaged;
            starts.push_back(static_cast<std::uint32_t>(i));
        } else if (!IsCallChar(c) || starts.empty() || i - starts.back() >= MasterCallMax) {
            return TMasterLoadResult::Damaged;
        }
    }
    // Bytes after the first end byte are never looked at.
    if (end == std::string_view::npos)
        return TMasterLoadResult::Damaged;
    // block_ keeps the body up to, but not including, the end byte; the marks are then taken off
    // so calls compare as plain text.
    block_.assign(body.substr(0, end));
    for (std::uint32_t s : starts)
        block_[s] = static_cast<char>(static_cast<unsigned char>(block_[s]) - 128);
    // The sentinel lets CallAt take each call's length from the next offset; an empty list leaves
    // starts_ holding only the sentinel, and CallCount() is 0.
    starts.push_back(static_cast<std::uint32_t>(end));
    starts_ = std::move(starts);
    const int longest = static_cast<unsigned char>(bytes[8]);
    // A longest byte of 0, or one over 12, falls back to 12.
    longest_ = longest > 0 && longest <= static_cast<int>(MasterCallMax) ? longest : MasterCallMax;
    loaded_ = true;
    return TMasterLoadResult::Loaded;
}

std::string_view TMasterLookupEngine::CallAt(std::size_t i) const
{
    // Requires i < CallCount(); starts_[i + 1] is the next call's start or the sentinel.
    return std::string_view(block_).substr(starts_[i], starts_[i + 1] - starts_[i]);
}

bool TMasterLookupEngine::Search(std::string_view partial)
{
    if (!loaded_)
        return false;
    // The input is cut to 12 characters and upper-cased before it is compared with the last
    // search.
    std::string call(partial.substr(0, MasterCallMax));
    for (char& c : call)
        c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    if (call == last_)
        return false;
    last_ = call;

    std::string_view pattern = call;
    bool subString = subString_;
    if (!pattern.empty() && pattern.front() == '?') {
        subString = true;
        // For an all-"?" pattern find_first_not_of gives npos, and the min then strips the whole
        // pattern.
        pattern.remove_prefix(std::min(pattern.find_first_not_of('?'), pattern.size()));
    }
    while (!pattern.empty() && pattern.back() == '?')
        pattern.remove_suffix(1);

    matches_.clear();
    // Matches are cleared first, so a pattern that is too short returns true with an empty list.
    if (pattern.size() < 2)
        return true;

    const std::size_t count = CallCount();
    if (subString) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view c = CallAt(i);
            // Each call is added at most once, at its first matching offset. Example: "?K1"
            // becomes the pattern "K1", which matches "DK1AB" at offset 1.
            for (std::size_t at = 0; at + pattern.size() <= c.size(); ++at)
                if (MatchesAt(c, at, pattern)) {
                    matches_.emplace_back(c);
                    break;
                }
        }
        return true;
    }
    // Left match: the calls are sorted, so the literal part before any "?" narrows the range.
    const std::string_view literal = pattern.substr(0, pattern.find('?'));
    std::size_t lo = 0, hi = count;
    // Lower bound: lo ends at the first call not less than the literal, which is where the calls
    // starting with it begin.
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (CallAt(mid) < literal)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (std::size_t i = lo; i < count; ++i) {
        const std::string_view c = CallAt(i);
        // Calls sharing the literal are contiguous, so the first call without it ends the scan.
        // Example: "W1?B" scans from the first "W1" call and keeps "W1AB" but not "W1CD".
        if (c.substr(0, literal.size()) != literal)
            break;
        if (MatchesAt(c, 0, pattern))
            matches_.emplace_back(c);
    }
    return true;
}

} // namespace korval
