/*
 * Sends questions and notices to handlers installed for the whole process under one mutex; without
 * one, the text goes to the error output. A handler is copied out under the lock and called after
 * it is released, so a handler may itself ask a question or install another handler.
 * ScopedMessageRecorder installs both handlers for its lifetime.
 */
#include "platform/message_dlg.h"

#include <cstdio>
#include <mutex>


namespace korval {

namespace {

std::mutex g_mutex;
TMessageHandler g_handler;
TNoticeHandler g_noticeHandler;

// mbYes|mbNo gives mrYes, mbNo alone gives mrNo, an empty mask mrOk; defaultButton plays no part
// here.
int FirstDefault(unsigned buttons)
{
    if (buttons & mbOK) return mrOk;
    if (buttons & mbYes) return mrYes;
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    return mrOk;
}

// Without a handler (an engine run without windows) the text goes to the error output and the
// answer is the first of OK, Yes, Cancel, No that the buttons offer.
int PrintedMessage(const TMessageRequest& req)
{
    std::fprintf(stderr, "%s\n", req.text.c_str());
    return FirstDefault(req.buttons);
}

} // namespace

int MessageDlg(const std::string& text, TMsgDlgType kind, unsigned buttons, unsigned defaultButton)
{
    TMessageHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    // escapeIsLater keeps its default, false; only the request overload can set it.
    TMessageRequest req{text, kind, buttons, defaultButton};
    return handler ? handler(req) : PrintedMessage(req);
}

int MessageDlg(const TMessageRequest& request)
{
    TMessageHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    return handler ? handler(request) : PrintedMessage(request);
}

void ShowMessage(const std::string& text)
{
    MessageDlg(text, TMsgDlgType::mtInformation, mbOK);
}

TMessageHandler SetMessageHandler(TMessageHandler handler)
{
    std::lock_guard lock(g_mutex);
    // The swap leaves the old handler in the argument, which is returned; an empty one puts the
    // printing default back.
    std::swap(g_handler, handler);
    return handler;
}

void Notice(const std::string& text)
{
    TNoticeHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_noticeHandler;
    }
    if (handler)
        handler(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

TNoticeHandler SetNoticeHandler(TNoticeHandler handler)
{
    std::lock_guard lock(g_mutex);
    std::swap(g_noticeHandler, handler);
    return handler;
}

ScopedMessageRecorder::ScopedMessageRecorder(int defaultAnswer) : defaultAnswer_(defaultAnswer)
{
    // Both lambdas capture this; the recorder cannot be copied, and its destructor puts the
    // previous handlers back before its vectors go.
    previousNotice_ = SetNoticeHandler([this](const std::string& text) { notices_.push_back(text); });
    previous_ = SetMessageHandler([this](const TMessageRequest& req) {
        messages_.push_back(req);
        if (answers_.empty())
            return defaultAnswer_;
        // Answers are used first in, first out, in the order answer() queued them.
        int a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    });
}

ScopedMessageRecorder::~ScopedMessageRecorder()
{
    // Recorders must end in the reverse order of their creation, else a handler of one already
    // gone is put back.
    SetMessageHandler(previous_);
    SetNoticeHandler(previousNotice_);
}

std::vector<std::string> ScopedMessageRecorder::texts() const
{
    std::vector<std::string> out;
    for (const auto& m : messages_)
        out.push_back(m.text);
    return out;
}

} // namespace korval
