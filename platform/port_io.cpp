/*
 * Drives up to three parallel ports through Linux ppdev ioctls and keeps one open device per port
 * number in a single process-wide table. TPortIo::Lpt opens a port on its first request, through
 * an installed opener if one is set or else through TPpdevLpt::Open, and hands back that same
 * device afterward until CloseDriver or SetOpener empties the table. TRecordingLpt keeps each
 * write, data or control, in order under a lock and touches no hardware. TPortIo's calls that
 * touch its table or last error take its mutex.
 */
#include "platform/port_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/message_dlg.h"
#include "platform/system_text.h"

namespace korval {

std::unique_ptr<TPpdevLpt> TPpdevLpt::Open(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + SystemErrorText(errno);
        return nullptr;
    }
    // Exclusive use keeps the printer driver off the port while it keys a transmitter; a
    // kernel that refuses it still lets the claim through.
    ioctl(fd, PPEXCL);
    // A refused claim closes the descriptor before returning, so the failed open holds nothing.
    if (ioctl(fd, PPCLAIM) != 0) {
        error = path + ": " + SystemErrorText(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TPpdevLpt>(new TPpdevLpt(fd));
}

TPpdevLpt::~TPpdevLpt()
{
    // The port is released before the descriptor goes, undoing the claim made in Open.
    ioctl(fd_, PPRELEASE);
    ::close(fd_);
}

bool TPpdevLpt::WriteData(std::uint8_t value)
{
    unsigned char v = value;
    return ioctl(fd_, PPWDATA, &v) == 0;
}

bool TPpdevLpt::WriteControl(std::uint8_t value)
{
    unsigned char v = value;
    return ioctl(fd_, PPWCONTROL, &v) == 0;
}

bool TRecordingLpt::WriteData(std::uint8_t value)
{
    std::lock_guard lock(mu_);
    writes_.push_back({false, value});
    return true;
}

bool TRecordingLpt::WriteControl(std::uint8_t value)
{
    std::lock_guard lock(mu_);
    writes_.push_back({true, value});
    return true;
}

std::vector<TRecordingLpt::TWrite> TRecordingLpt::Writes() const
{
    std::lock_guard lock(mu_);
    return writes_;
}

std::string ParallelPortPath(int lpt)
{
    // Port numbers count from 1 and device nodes from 0: LPT1 is /dev/parport0.
    return "/dev/parport" + std::to_string(lpt - 1);
}

TLptDevice* TPortIo::Lpt(int lpt)
{
    // Only LPT1 to LPT3 are served; any other number gives nullptr and leaves lastError_ as it
    // was.
    if (lpt < 1 || lpt > 3)
        return nullptr;
    std::lock_guard lock(mu_);
    if (auto it = ports_.find(lpt); it != ports_.end())
        return it->second.get();
    std::string error;
    std::unique_ptr<TLptDevice> port = opener_ ? opener_(lpt, error) : TPpdevLpt::Open(ParallelPortPath(lpt), error);
    if (!port) {
        // An opener that fails without filling error still leaves a message naming the port's
        // path.
        lastError_ = error.empty() ? ParallelPortPath(lpt) + ": cannot be opened" : error;
        return nullptr;
    }
    // Stored before returning, so the next call for this port finds it in the map and opens
    // nothing.
    return (ports_[lpt] = std::move(port)).get();
}

bool TPortIo::ActiveHW() const
{
    std::lock_guard lock(mu_);
    return !ports_.empty();
}

std::string TPortIo::LastError() const
{
    std::lock_guard lock(mu_);
    return lastError_;
}

void TPortIo::CloseDriver()
{
    std::lock_guard lock(mu_);
    ports_.clear();
}

TPortIo::TOpener TPortIo::SetOpener(TOpener opener)
{
    std::lock_guard lock(mu_);
    // Ports opened by the previous opener are dropped, so the next Lpt call opens through the new
    // one; the old opener is handed back for the caller to restore.
    ports_.clear();
    std::swap(opener_, opener);
    return opener;
}

TPortIo& PortIo()
{
    static TPortIo io;
    return io;
}

TLptDevice* OpenCwDriver(int lpt, bool showError)
{
    TLptDevice* port = PortIo().Lpt(lpt);
    if (!port && showError)
        MessageDlg(CouldNotOpenCwDriverText, TMsgDlgType::mtInformation, mbOK);
    return port;
}

} // namespace korval
