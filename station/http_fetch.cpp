/*
 * Fetches a web page with HTTP/1.0 through a host that opens, writes to and closes the connection
 * and shows captions; the host reports back through Connected, Receive and Disconnected. Receive
 * cuts the bytes into lines, and Line routes each by state: the status line, then headers up to a
 * blank line, then the body. In the body only text between <PRE> and </PRE> is reshaped by
 * ListingLine and handed to the host. A 301 or 302 with a Location header restarts the fetch at
 * the new address, and while connected the host's spot updates are suspended.
 */
#include "station/http_fetch.h"

#include <exception>

#include "base/string_utils.h"

namespace korval {

namespace {

// "Name: value" with the name compared in upper case; false for another header.
bool HeaderValue(const std::string& line, const char* upperName, std::string& value)
{
    const auto colon = line.find(':');
    // upperName must already be upper case; the name is trimmed before the compare.
    if (colon == std::string::npos || UpperAscii(TrimSpaces(line.substr(0, colon))) != upperName)
        return false;
    value = TrimSpaces(line.substr(colon + 1));
    return true;
}

std::size_t FindNoCase(const std::string& text, const char* upperWord)
{
    return UpperAscii(text).find(upperWord);
}

} // namespace

void THttpFetch::SetAddress(const TInternetAddress& address)
{
    Suspend(false);
    address_ = address;
    state_ = hsIdle;
    redirects_ = 0;
}

std::string THttpFetch::Request(const TInternetAddress& a)
{
    std::string host = a.host;
    // Port 80, or no port, leaves the Host header bare; port 8080 gives "Host: h:8080".
    if (!a.port.empty() && a.port != "80")
        host += ":" + a.port;
    return "GET " + a.path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
}

void THttpFetch::StartOrAbort()
{
    // In idle this starts a fetch with a fresh redirect count; any other state aborts the one
    // under way.
    if (state_ == hsIdle) {
        redirects_ = 0;
        Start();
        return;
    }
    host_.Warn("Transfer aborted");
    // Close comes first, so the Disconnected it may raise is ignored.
    Close();
    Suspend(false);
    state_ = hsIdle;
}

void THttpFetch::Start()
{
    state_ = hsConnecting;
    inside_ = false;
    buffer_.clear();
    lastEnd_ = 0;
    host_.ShowCaption("Connecting to " + address_.Text());
    // A connection that cannot be opened ends like any other failure.
    try {
        host_.OpenConnection(address_);
    } catch (const std::exception& e) {
        OpenFailed(e.what());
    }
}

void THttpFetch::OpenFailed(const std::string& reason)
{
    Fail(reason);
}

void THttpFetch::Connected()
{
    Suspend(true);
    std::string caption = "Connected to " + address_.Text();
    // An unexpected state is shown in the caption, but the request still goes out.
    if (state_ != hsConnecting)
        caption += " Incorrect status = " + std::to_string(static_cast<int>(state_));
    host_.ShowCaption(caption);
    state_ = hsConnected;
    statusSeen_ = acceptable_ = redirect_ = false;
    buffer_.clear();
    lastEnd_ = 0;
    host_.SendRequest(Request(address_));
}

void THttpFetch::Disconnected()
{
    // Set by Close: a disconnect this object caused itself is not treated as an event.
    if (closing_)
        return;
    // The page's last line may come without a line end.
    if (state_ == hsBody && !buffer_.empty()) {
        // Moved out and then cleared, since a moved-from string is left in an unspecified state.
        const std::string last = std::move(buffer_);
        buffer_.clear();
        Line(last);
    }
    Suspend(false);
    // In hsBody a close is the normal end of an HTTP/1.0 body, so it gets no caption.
    if (state_ == hsConnecting || state_ == hsIdle)
        host_.ShowCaption("Unexpected disconnect from " + address_.Text());
    else if (state_ == hsConnected)
        host_.ShowCaption("Error: Connection closed before the end of the headers");
    state_ = hsIdle;
}

void THttpFetch::Receive(std::string_view data)
{
    if (state_ != hsConnected && state_ != hsBody)
        return;
    for (char c : data) {
        if (c == '\r' || c == '\n') {
            // A CR LF or LF CR pair ends one line, while two equal ends make an empty one:
            // "A\r\n\r\nB" gives "A", then "" (the end of the headers), and B starts the next
            // line.
            if (lastEnd_ != 0 && lastEnd_ != c) {
                lastEnd_ = 0;
                continue;
            }
            lastEnd_ = c;
            const std::string line = std::move(buffer_);
            buffer_.clear();
            // False means a failure or a redirect has replaced this connection, so its remaining
            // bytes are dropped.
            if (!Line(line))
                return;
            continue;
        }
        lastEnd_ = 0;
        // Characters beyond MaxLine are dropped until the line ends.
        if (buffer_.size() < MaxLine)
            buffer_ += c;
    }
}

bool THttpFetch::Line(const std::string& line)
{
    if (state_ == hsConnected)
        return statusSeen_ ? HeaderLine(line) : StatusLine(line);
    if (state_ == hsBody) {
        BodyLine(line);
        return true;
    }
    // In hsIdle or hsFailed, a line stops the loop in Receive.
    return false;
}

bool THttpFetch::StatusLine(const std::string& line)
{
    host_.ShowCaption("Reading " + address_.Text());
    if (UpperAscii(line.substr(0, 5)) != "HTTP/") {
        Fail("Unexpected header = " + line);
        return false;
    }
    const auto blank = line.find(' ');
    if (blank == std::string::npos) {
        Fail("No Status code");
        return false;
    }
    // Takes the three characters after the first space: "HTTP/1.0 302 Found" gives "302" and marks
    // a redirect.
    const std::string code = line.substr(blank + 1, 3);
    if (code != "200" && code != "301" && code != "302") {
        Fail("Unknown status code = " + code);
        return false;
    }
    redirect_ = code[0] == '3';
    statusSeen_ = true;
    return true;
}

bool THttpFetch::HeaderLine(const std::string& line)
{
    // The blank line ends the headers; the body is read only if a text/html Content-Type, with or
    // without a charset, was seen.
    if (line.empty()) {
        if (!acceptable_) {
            Fail("Not an HTML/TEXT document");
            return false;
        }
        state_ = hsBody;
        return true;
    }
    std::string value;
    // Location counts only after a 301 or 302.
    if (HeaderValue(line, "CONTENT-TYPE", value)) {
        // "text/html; charset=..." is a web page as well.
        if (UpperAscii(TrimSpaces(value.substr(0, value.find(';')))) == "TEXT/HTML")
            acceptable_ = true;
    } else if (redirect_ && HeaderValue(line, "LOCATION", value)) {
        host_.ShowCaption("New location = " + value);
        TInternetAddress next;
        // The count grows before the test, so MaxRedirects redirects are followed and the next one
        // fails. Start does not reset it, so it covers the whole chain.
        if (++redirects_ > MaxRedirects) {
            Fail("Too many redirections");
            return false;
        }
        if (!ResolveLocation(address_, value, next)) {
            Fail("Cannot fetch location = " + value);
            return false;
        }
        // The old connection is closed before the new address is set and opened; returning false
        // stops Receive from reading the old connection's data.
        Close();
        address_ = next;
        state_ = hsIdle;
        Start();
        return false;
    }
    return true;
}

void THttpFetch::BodyLine(const std::string& line)
{
    if (!inside_) {
        // Text after the tag on the same line is read as inside the block.
        const auto pre = FindNoCase(line, "<PRE>");
        if (pre == std::string::npos)
            return;
        inside_ = true;
        BodyLine(line.substr(pre + 5));
        return;
    }
    // Text after </PRE> is dropped, and a later <PRE> opens a new block.
    const auto end = FindNoCase(line, "</PRE>");
    if (end != std::string::npos) {
        Deliver(line.substr(0, end));
        inside_ = false;
        return;
    }
    Deliver(line);
}

void THttpFetch::Deliver(const std::string& text)
{
    const std::string line = ListingLine(text);
    if (!line.empty())
        host_.DeliverLine(line);
}

std::string THttpFetch::ListingLine(const std::string& line)
{
    // Lines under 30 characters are dropped. The last 12 characters lose one character (the 'Z' at
    // index 4 if present, else the first) and get '-' at index 7: a tail of "0123Z5678901" becomes
    // " <0123567-901>\r\n". In the 'Z' case, a ':' among the head's first 12 characters becomes a
    // space.
    if (line.size() < 30)
        return {};
    std::string head = line.substr(0, line.size() - 12);
    std::string tail = line.substr(line.size() - 12);
    if (tail[4] == 'Z') {
        tail.erase(4, 1);
        if (const auto colon = head.find(':'); colon != std::string::npos && colon < 12)
            head[colon] = ' ';
    } else {
        tail.erase(0, 1);
    }
    tail[7] = '-';
    return head + " <" + tail + ">\r\n";
}

void THttpFetch::Fail(const std::string& reason)
{
    host_.ShowCaption("Error: " + reason);
    // hsFailed holds only while closing; the state ends as hsIdle, so a StartOrAbort after a
    // failure starts a new fetch.
    state_ = hsFailed;
    Suspend(false);
    Close();
    state_ = hsIdle;
}

void THttpFetch::Close()
{
    // closing_ is cleared also when CloseConnection throws.
    closing_ = true;
    try {
        host_.CloseConnection();
    } catch (...) {
        closing_ = false;
        throw;
    }
    closing_ = false;
}

void THttpFetch::Suspend(bool on)
{
    // Only changes reach the host, so its suspend calls come in on/off pairs.
    if (suspended_ == on)
        return;
    suspended_ = on;
    host_.SuspendSpotUpdates(on);
}

} // namespace korval
