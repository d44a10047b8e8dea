#pragma once
// One running Korval per home folder. The first start takes a lock on a file in the Korval home
// and listens on a local socket next to it; a later start finds the lock taken, tells the first
// one to come to the front and ends. The lock is the system's lock on the open file, which ends
// with the process that holds it, killed or not: the lock of a run that no longer runs is taken
// over as it stands, without writing anything, so that a full disk takes it over too. The file
// stays when the program ends, so that the next start needs no room for it either.
#include <QObject>
#include <QString>
#include <memory>

#include "platform/file_lock.h"

class QLocalServer;

namespace korval {

// The name that both the lock and the wake-up message carry.
inline constexpr const char* kInstanceName = "Prev Inst KORVAL32";

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live (the Korval home).
    explicit TSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock atomically. True: this is the first instance and now listens for others.
    // False: a running instance holds it (call SignalFirst and end), or no lock can be had in the
    // folder (it cannot be made, or the lock file cannot be made there: then lockUsable() is
    // false and the program may run without the guard).
    bool TryAcquire();
    bool lockUsable() const { return lockUsable_; }

    // Sends the wake-up message to the running instance, retrying for up to timeoutMs while it
    // is still starting its listener. True when the message was delivered.
    bool SignalFirst(int timeoutMs = 3000);

    // Set while the program shuts down: wake-up messages are then ignored.
    void setTerminating(bool on) { terminating_ = on; }

    QString lockPath() const;
    // Where the first instance listens: in the folder, or in the temp folder where the folder's
    // name is too long for a socket or the folder takes no new file (read-only).
    QString serverName() const;
    QString tempServerName() const;

signals:
    // A later start asked this instance to come to the front.
    void activateRequested();

private:
    void onNewConnection();

    QString folder_;
    TFileLock lock_;
    QLocalServer* server_ = nullptr;
    bool lockUsable_ = true;
    bool terminating_ = false;
};

} // namespace korval
