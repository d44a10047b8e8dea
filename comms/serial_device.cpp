/*
 * TSerialDevice owns a non-blocking serial descriptor set up for raw byte I/O. Open takes the
 * device exclusively with flock and TIOCEXCL, then records it in a process-wide table keyed by
 * device number. OpenShared can then duplicate the owner's descriptor instead of failing on the
 * lock. Close releases the table entry and the exclusive use only when called on the owner. The
 * line setters read, change and rewrite termios. Errors come back as ec codes or as negated
 * SystemErrorCode values. Line errors are reported as changes in the kernel's error counters since
 * the last call.
 */
#include "comms/serial_device.h"

#include "comms/apd_errors.h"
#include "comms/serial_custom_baud.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace korval {

namespace {
// Maps a rate to its termios constant. It returns 0 for any rate not listed, and ApplyLine then
// treats that rate as a custom one.
speed_t StandardSpeed(int baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return 0;
    }
}

// Missing-device errors become ecFileNotFound. Busy and permission errors become ecAccessDenied,
// including the EWOULDBLOCK that a held flock gives. Any other errno is returned as a negated
// SystemErrorCode.
int OpenError(int err)
{
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR: return ecFileNotFound;
    case EBUSY:
    case EACCES:
    case EPERM:
    case EWOULDBLOCK: return ecAccessDenied;
    default: return -SystemErrorCode(err);
    }
}

// Devices without modem lines answer the line ioctls so; that is not a failure of the port.
bool NoModemLines(int err)
{
    return err == ENOTTY || err == EINVAL || err == ENOTSUP;
}
// The devices this program holds open, by device number, so that a second user in the program
// (the keyer on the radio's port) can share the handle instead of being locked out.
std::mutex g_heldMu;
// Each value is the owner's descriptor. Open adds the entry, and only the owner's Close removes
// it.
std::map<dev_t, int> g_held;

bool DeviceNumber(int fd, dev_t& dev)
{
    struct stat st {};
    // Only character devices have a device number. Anything else is never registered and so cannot
    // be shared.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    dev = st.st_rdev;
    return true;
}
} // namespace

TSerialDevice::~TSerialDevice()
{
    Close();
}

int TSerialDevice::Open(const std::string& path)
{
    // Closing first means that reopening releases the earlier device and its table entry.
    Close();
    // O_NONBLOCK keeps open from waiting on the modem lines. O_NOCTTY keeps the port from becoming
    // the controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenError(errno);
    // TIOCEXCL keeps other programs out (but not root); the lock also keeps out this program's
    // other ports and root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return OpenError(err);
    }
    termios t {};
    // A file that is not a terminal fails here with ENOTTY, which is reported as ecFileNotFound.
    if (tcgetattr(fd, &t) != 0) {
        int err = errno;
        ::close(fd);
        return err == ENOTTY ? ecFileNotFound : -SystemErrorCode(err);
    }
    ioctl(fd, TIOCEXCL);
    // This is raw mode: no input or output translation, no software flow control, no echo, no line
    // editing and no signals. CLOCAL ignores the modem control lines. Hardware flow control stays
    // off until SetRtsCts turns it on.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    // With VMIN and VTIME both 0, a read returns at once with whatever has arrived, possibly
    // nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        int err = errno;
        ::close(fd);
        return -SystemErrorCode(err);
    }
    fd_ = fd;
    // The device is registered only after every setup step has succeeded, so a failed open never
    // appears in the table.
    if (dev_t dev {}; DeviceNumber(fd_, dev)) {
        std::lock_guard lock(g_heldMu);
        g_held[dev] = fd_;
    }
    serial_icounter_struct ic {};
    // This snapshot is the baseline for TakeLineErrors. Where the driver lacks TIOCGICOUNT,
    // TakeLineErrors always returns 0.
    haveCounts_ = ioctl(fd_, TIOCGICOUNT, &ic) == 0;
    if (haveCounts_)
        counts_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    return 0;
}

int TSerialDevice::OpenShared(const std::string& path)
{
    Close();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return ecFileNotFound;
    std::lock_guard lock(g_heldMu);
    const auto it = g_held.find(st.st_rdev);
    if (it == g_held.end())
        return ecFileNotFound;
    // The lock is held across the lookup and the dup. The owner removes its entry under the same
    // lock before closing, so the descriptor duplicated here is still open.
    const int fd = fcntl(it->second, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -SystemErrorCode(errno);
    fd_ = fd;
    shared_ = true;
    return 0;
}

void TSerialDevice::Close()
{
    if (fd_ < 0)
        return;
    // A shared copy closes only its own duplicate and leaves the table untouched.
    if (shared_) {
        // The owner keeps the device, its lock and its exclusive use.
        ::close(fd_);
        fd_ = -1;
        shared_ = false;
        return;
    }
    if (dev_t dev {}; DeviceNumber(fd_, dev)) {
        std::lock_guard lock(g_heldMu);
        // The entry is erased only when it holds this descriptor, so an entry another object has
        // since registered for the device stays.
        if (const auto it = g_held.find(dev); it != g_held.end() && it->second == fd_)
            g_held.erase(it);
    }
    // Exclusive use is released before the descriptor closes.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

int TSerialDevice::ApplyLine(termios& t, const TLineSettings& line)
{
    if (line.baud <= 0)
        return ecBaudRate;
    // Size, parity and stop bits are cleared first, so each call sets them afresh rather than
    // adding to the old flags.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    switch (line.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    case 8: t.c_cflag |= CS8; break;
    default: return ecByteSize;
    }
    switch (line.parity) {
    case pNone: break;
    case pOdd: t.c_cflag |= PARENB | PARODD; break;
    case pEven: t.c_cflag |= PARENB; break;
    // Mark and space use CMSPAR. With PARODD the parity bit is always 1, and without it always 0.
    case pMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case pSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    // "Two" stop bits: with five data bits the UART sends one and a half, the only longer stop
    // it has for that size. One stays one whatever the size.
    if (line.stopBits >= 2)
        t.c_cflag |= CSTOPB;
    // A listed rate is set in both directions and gives 0. A return of 1 means the frame is set
    // but the rate is still to be applied, which SetLine does.
    if (speed_t speed = StandardSpeed(line.baud)) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        return 0;
    }
    return 1;
}

int TSerialDevice::SetLine(const TLineSettings& line)
{
    // The current settings are read first, so flags this call does not touch keep their values.
    termios t {};
    if (tcgetattr(fd_, &t) != 0)
        return -SystemErrorCode(errno);
    int rc = ApplyLine(t, line);
    if (rc < 0)
        return rc;
    if (tcsetattr(fd_, TCSANOW, &t) != 0)
        return -SystemErrorCode(errno);
    // A rate the standard table lacks goes through termios2.
    return rc == 1 ? SetCustomBaud(fd_, line.baud) : 0;
}

int TSerialDevice::SetRtsCts(bool on)
{
    termios t {};
    if (tcgetattr(fd_, &t) != 0)
        return -SystemErrorCode(errno);
    if (on)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;
    return tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : -SystemErrorCode(errno);
}

int TSerialDevice::SetXonXoff(bool receive, bool transmit, char xon, char xoff)
{
    termios t {};
    if (tcgetattr(fd_, &t) != 0)
        return -SystemErrorCode(errno);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (receive)
        t.c_iflag |= IXOFF;
    if (transmit)
        t.c_iflag |= IXON;
    // The XON and XOFF characters are stored even when neither direction is enabled.
    t.c_cc[VSTART] = static_cast<cc_t>(xon);
    t.c_cc[VSTOP] = static_cast<cc_t>(xoff);
    return tcsetattr(fd_, TCSANOW, &t) == 0 ? 0 : -SystemErrorCode(errno);
}

int TSerialDevice::SetModemLine(int bit, bool on)
{
    // Devices without modem lines count as success. Any other failure gives ecBadArgument.
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 || NoModemLines(errno))
        return 0;
    return ecBadArgument;
}

bool TSerialDevice::ModemLines(int& bits) const
{
    // Returns false when the port is closed or the ioctl fails. bits is only valid on true.
    return fd_ >= 0 && ioctl(fd_, TIOCMGET, &bits) == 0;
}

int TSerialDevice::SetDTR(bool on)
{
    return SetModemLine(TIOCM_DTR, on);
}

int TSerialDevice::SetRTS(bool on)
{
    return SetModemLine(TIOCM_RTS, on);
}

int TSerialDevice::FlushInput()
{
    return tcflush(fd_, TCIFLUSH) == 0 ? 0 : -SystemErrorCode(errno);
}

int TSerialDevice::FlushOutput()
{
    return tcflush(fd_, TCOFLUSH) == 0 ? 0 : -SystemErrorCode(errno);
}

int TSerialDevice::OutQueue() const
{
    int n = 0;
    // Bytes still waiting to be sent. It reports 0 when the port is closed or the query fails.
    return fd_ >= 0 && ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : 0;
}

unsigned TSerialDevice::TakeLineErrors()
{
    if (!haveCounts_ || fd_ < 0)
        return 0;
    serial_icounter_struct ic {};
    if (ioctl(fd_, TIOCGICOUNT, &ic) != 0)
        return 0;
    unsigned bits = 0;
    // Each bit records that a counter changed, not how much. Bit 1 is buffer overrun, 2 overrun, 4
    // parity, 8 framing and 16 break. For example, a parity count going from 3 to 5 with the other
    // counters unchanged gives 4. The baseline is then replaced, so each error is reported once.
    if (ic.buf_overrun != counts_.bufOverrun)
        bits |= 1;
    if (ic.overrun != counts_.overrun)
        bits |= 2;
    if (ic.parity != counts_.parity)
        bits |= 4;
    if (ic.frame != counts_.frame)
        bits |= 8;
    if (ic.brk != counts_.brk)
        bits |= 16;
    counts_ = {ic.frame, ic.overrun, ic.parity, ic.brk, ic.buf_overrun};
    return bits;
}

} // namespace korval
