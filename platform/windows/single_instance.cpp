#include "platform/windows/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korval {

namespace {
// A Unix socket path must fit in sockaddr_un (108 bytes); longer homes get a short name in the
// temp folder that is still unique per home.
constexpr int kMaxSocketPath = 100;
} // namespace

TSingleInstance::TSingleInstance(const QString& folder, QObject* parent) : QObject(parent), folder_(folder) {}

TSingleInstance::~TSingleInstance()
{
    if (server_)
        server_->close();
    lock_.Release();
}

QString TSingleInstance::lockPath() const
{
    return folder_ + QStringLiteral("/KORVAL.LCK");
}

QString TSingleInstance::serverName() const
{
    QString path = folder_ + QStringLiteral("/KORVAL.SCK");
    if (path.toLocal8Bit().size() <= kMaxSocketPath)
        return path;
    return tempServerName();
}

QString TSingleInstance::tempServerName() const
{
    // Still unique per home.
    QByteArray hash = QCryptographicHash::hash(QDir(folder_).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir::tempPath() + QStringLiteral("/korval-") + QString::fromLatin1(hash) + QStringLiteral(".sck");
}

bool TSingleInstance::TryAcquire()
{
    if (!QDir().mkpath(folder_)) {
        lockUsable_ = false;
        return false;
    }
    const std::string path = QFile::encodeName(lockPath()).toStdString();
    // Open for writing where the home takes writes (a network file system locks only such files),
    // made when missing; where it takes none (read-only), the file an earlier run left still holds
    // the lock. The file of a killed run is taken as it stands: nothing needs writing to take it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        lockUsable_ = false;
        return false;
    }
    // Only a holder that runs keeps the lock (it ends with its process, killed or not): age or
    // the file's contents never decide.
    if (const int err = TFileLock::TryLock(fd); err != 0) {
        ::close(fd);
        lockUsable_ = err == EWOULDBLOCK;
        return false;
    }
    lock_ = TFileLock(fd);
    // The holder's process as an earlier Korval wrote it (its lock took a run as ended by the
    // process id there). Where there is no room for it, the lock holds all the same.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, holder.constData(), static_cast<std::size_t>(holder.size()), 0);
    // A socket file left by a crashed run would make listen() fail (this instance holds the lock:
    // no other listens under these names).
    QLocalServer::removeServer(serverName());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::onNewConnection);
    // A home that takes no new file listens in the temp folder; without a listener at all the
    // program still runs, it just is not woken.
    if (!server_->listen(serverName()) && tempServerName() != serverName()) {
        QLocalServer::removeServer(tempServerName());
        server_->listen(tempServerName());
    }
    return true;
}

void TSingleInstance::onNewConnection()
{
    while (QLocalSocket* sock = server_->nextPendingConnection()) {
        connect(sock, &QLocalSocket::disconnected, sock, &QObject::deleteLater);
        connect(sock, &QLocalSocket::readyRead, this, [this, sock] {
            QByteArray line = sock->readAll();
            if (line.startsWith(kInstanceName) && !terminating_)
                emit activateRequested();
            sock->disconnectFromServer();
        });
    }
}

bool TSingleInstance::SignalFirst(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        for (const QString& name : {serverName(), tempServerName()}) {
            QLocalSocket sock;
            sock.connectToServer(name);
            if (sock.waitForConnected(200)) {
                sock.write(QByteArray(kInstanceName) + '\n');
                bool ok = sock.waitForBytesWritten(1000);
                sock.disconnectFromServer();
                if (sock.state() != QLocalSocket::UnconnectedState)
                    sock.waitForDisconnected(500);
                return ok;
            }
        }
        // The first instance may hold the lock but not listen yet.
        QThread::msleep(50);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

} // namespace korval
