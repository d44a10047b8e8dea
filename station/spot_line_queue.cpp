/*
 * Holds cluster lines until idle time, then feeds them to the parser. A parsed line goes to the
 * spot sink, and an unparsed one goes to the talk sink when the talk action is at least 1. While
 * paused, arriving lines are dropped, not held.
 */
#include "station/spot_line_queue.h"

#include <string_view>

#include "base/file_bytes.h"

namespace korval {

TSpotLineQueue::TSpotLineQueue(TSpotParser& parser, SpotSink spots, TalkSink talk)
    : parser_(parser), spots_(std::move(spots)), talk_(std::move(talk)) {}

void TSpotLineQueue::AddPendingLine(const std::string& line) {
    if (!paused_) lines_.push_back(line);
}

bool TSpotLineQueue::ProcessClusterLine(const std::string& line) {
    if (paused_) return false;
    TSpotRecord spot;
    if (!parser_.ParseLine(line, spot)) return false;
    if (spots_) spots_(spot);
    return true;
}

void TSpotLineQueue::ProcessPendingLines() {
    if (paused_ || lines_.empty()) return;
    // Five or more waiting lines count as a burst, which is bracketed by update_(true) and
    // update_(false).
    const bool burst = lines_.size() >= 5;
    if (burst && update_) update_(true);
    // The pause is checked again for each line because a sink may pause the queue; any lines left
    // stay waiting.
    while (!lines_.empty() && !paused_) {
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        if (!ProcessClusterLine(line) && talkAction_ >= 1 && talk_) talk_(line);
    }
    if (burst && update_) update_(false);
}

bool TSpotLineQueue::LoadSpotFile(const std::string& fileName) {
    std::string text;
    if (ReadFileBytes(fileName, text) != TFileStatus::Ok) return false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // A final newline adds no empty line, and each trailing '\r' is stripped, so CRLF files
        // give the same lines.
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        AddPendingLine(std::string(line));
    }
    return true;
}

} // namespace korval
