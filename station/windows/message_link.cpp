/*
 * Passes text to another program over a local socket and receives such text from others. Send
 * connects to the target named by the setting, frames the text with a trailing zero byte through
 * EncodeCopyData, and waits for a one-byte answer. The connected target is kept between sends
 * until Forget drops it. Listen runs a local server in which each connection has its own
 * TCopyDataReader and each message it decodes is answered with one byte.
 */
#include "station/windows/message_link.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

#include "base/string_utils.h"
#include "platform/message_dlg.h"

namespace korval {

TMessageLink::TMessageLink(QObject* parent) : QObject(parent) {}

TMessageLink::~TMessageLink()
{
    Forget();
}

// Uses abort, so any unsent output is discarded rather than flushed.
void TMessageLink::Forget()
{
    if (target_) {
        target_->abort();
        delete target_.data();
    }
    target_ = nullptr;
}

bool TMessageLink::Find(const std::string& setting)
{
    Forget();
    // The whole trimmed setting is the server name, including any "|" part; bar is used only to
    // build the error message.
    const auto bar = setting.find('|');
    const std::string name = TrimSpaces(setting);
    if (!name.empty()) {
        auto* s = new QLocalSocket(this);
        s->connectToServer(QString::fromLocal8Bit(name.c_str()));
        // Waits up to one second for the target to accept.
        if (s->waitForConnected(1000)) {
            target_ = s;
            return true;
        }
        delete s;
    }
    const std::string cls = UpperAscii(TrimSpaces(setting.substr(0, bar)));
    const std::string title = bar == std::string::npos ? std::string() : UpperAscii(TrimSpaces(setting.substr(bar + 1)));
    MessageDlg("-Target Application Window not found: \rClass: " + cls + "\t, Title: " + title, TMsgDlgType::mtError,
               mbOK);
    return false;
}

int TMessageLink::Deliver(const std::string& frame)
{
    // Returns -1 when there is no connection, the write times out, no answer comes within
    // AnswerMs, or no byte is read; otherwise it returns the answer byte, 0 to 255.
    if (!target_ || target_->state() != QLocalSocket::ConnectedState)
        return -1;
    target_->write(frame.data(), static_cast<qint64>(frame.size()));
    if (!target_->waitForBytesWritten(AnswerMs))
        return -1;
    if (target_->bytesAvailable() == 0 && !target_->waitForReadyRead(AnswerMs))
        return -1;
    char answer = 0;
    if (target_->read(&answer, 1) != 1)
        return -1;
    // Cast through unsigned char so that a byte above 127 comes back positive.
    return static_cast<unsigned char>(answer);
}

bool TMessageLink::Send(const std::string& setting, const std::string& text)
{
    if (!target_ && !Find(setting))
        return false;
    std::string data = text;
    data += '\0';
    const std::string frame = EncodeCopyData(CopyDataTag, data);
    int answer = Deliver(frame);
    // An answer of 0 counts as a failure, just like -1.
    if (answer <= 0) {
        // The program may have gone and come back: look for it once more.
        if (!Find(setting))
            return false;
        answer = Deliver(frame);
        if (answer <= 0) {
            Forget();
            MessageDlg(TargetNotRespondingText, TMsgDlgType::mtError, mbOK);
            return false;
        }
    }
    // Any other positive answer means the target received the frame but did not take it.
    if (answer != CopyDataTaken) {
        MessageDlg(TargetCannotHandleText, TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

bool TMessageLink::Listen(const QString& name)
{
    // removeServer clears a stale name left behind, so listen can take it again.
    delete server_;
    server_ = new QLocalServer(this);
    QLocalServer::removeServer(name);
    connect(server_, &QLocalServer::newConnection, this, &TMessageLink::Accept);
    return server_->listen(name);
}

QString TMessageLink::ListenName() const
{
    return server_ ? server_->fullServerName() : QString();
}

void TMessageLink::Accept()
{
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        // One reader per connection, shared with its lambda, so a frame split across several reads
        // is put back together.
        auto reader = std::make_shared<TCopyDataReader>();
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s, reader] {
            std::vector<TCopyData> messages;
            // Input the reader rejects ends the connection.
            if (!reader->Feed(s->readAll().toStdString(), messages)) {
                s->abort();
                return;
            }
            for (const TCopyData& m : messages) {
                // Each message is answered and flushed before OnText runs, so the sender's wait
                // for its answer is not held up by the handler.
                const char answer = m.tag == CopyDataTag ? CopyDataTaken : CopyDataNotUnderstood;
                s->write(&answer, 1);
                s->flush();
                if (m.tag == CopyDataTag && OnText)
                    OnText(m.data);
            }
        });
    }
}

} // namespace korval
