/*
 * Runs the two worker threads behind an open port. DispatchLoop polls the device into a fixed
 * input ring, collects line errors and posts deliveries to the main-thread queue. WriterLoop
 * drains a circular output queue that PutBlock fills. Start must run first; DonePort marks
 * closing, joins both threads and closes the device. Each thread sleeps in poll on its own
 * eventfd, which Wake and WakeWriter signal. stateLock_ guards the listener, threshold, delivery
 * flags and line errors; inLock_ guards the ring indices; outLock_ guards the output queue.
 */
#include "comms/apd_dispatcher.h"

#include "comms/apd_errors.h"
#include "comms/main_thread_queue.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korval {

namespace {
void Signal(int fd)
{
    // A negative descriptor means not created yet or already closed.
    if (fd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    }
}

void Drain(int fd)
{
    std::uint64_t v;
    // Reading an eventfd resets its counter, so the next poll blocks again.
    [[maybe_unused]] ssize_t n = ::read(fd, &v, sizeof v);
}
} // namespace

TApdBaseDispatcher::TApdBaseDispatcher() = default;

TApdBaseDispatcher::~TApdBaseDispatcher()
{
    StopThreads();
}

void TApdBaseDispatcher::Start(int fd, std::size_t outSize, std::size_t outCapacity)
{
    fd_ = fd;
    ring_.assign(kRingSize, 0);
    // The buffer holds at least outSize bytes; outSize_ is the limit PutBlock enforces, which may
    // be smaller than the capacity.
    out_.assign(std::max(outCapacity, outSize), 0);
    outSize_ = outSize;
    log_.SetOrigin(std::chrono::steady_clock::now());
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    writerWakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Cleared before the threads start, so a dispatcher can be started again after StopThreads.
    kill_ = false;
    dispatchThread_ = std::thread(&TApdBaseDispatcher::DispatchLoop, this);
    writerThread_ = std::thread(&TApdBaseDispatcher::WriterLoop, this);
}

void TApdBaseDispatcher::StopThreads()
{
    // Both threads are woken, because the writer may be waiting in poll with no timeout.
    kill_ = true;
    Wake();
    WakeWriter();
    if (dispatchThread_.joinable())
        dispatchThread_.join();
    if (writerThread_.joinable())
        writerThread_.join();
    // Closed only after the joins, so no thread polls a closed descriptor; a second call finds -1
    // and skips.
    for (int* fd : {&wakeFd_, &writerWakeFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void TApdBaseDispatcher::DonePort()
{
    {
        std::lock_guard<std::mutex> g(stateLock_);
        // Set before the threads stop, so a Deliver or DeliverEnd already queued finds no
        // listener.
        closing_ = true;
    }
    StopThreads();
    // Output still queued is dropped, not flushed.
    Discard();
    if (fd_ >= 0) {
        CloseDevice();
        fd_ = -1;
    }
}

void TApdBaseDispatcher::Discard()
{
    std::lock_guard<std::mutex> g(outLock_);
    sendIdx_ = 0;
    outUsed_ = 0;
}

bool TApdBaseDispatcher::Closing() const
{
    std::lock_guard<std::mutex> g(stateLock_);
    return closing_;
}

bool TApdBaseDispatcher::Delivering() const
{
    std::lock_guard<std::mutex> g(stateLock_);
    return delivering_;
}

void TApdBaseDispatcher::SetListener(TDispatchListener* listener)
{
    TDispatchListener* old;
    {
        std::lock_guard<std::mutex> g(stateLock_);
        old = listener_;
        listener_ = listener;
    }
    // The log records only real changes of the listener.
    if (old && old != listener)
        log_.Add(dtTriggerHandlerDispose, dstWndHandler, 0);
    if (listener && old != listener)
        log_.Add(dtTriggerHandlerAlloc, dstWndHandler, 0);
}

void TApdBaseDispatcher::SetAvailThreshold(unsigned threshold)
{
    {
        std::lock_guard<std::mutex> g(stateLock_);
        threshold_ = threshold;
    }
    log_.Add(dtTriggerDataChange, dstAvail, threshold);
    // Wakes DispatchLoop so ReceiveCheck applies the new threshold now, not after its 50 ms
    // timeout.
    Wake();
}

unsigned TApdBaseDispatcher::AvailThreshold() const
{
    std::lock_guard<std::mutex> g(stateLock_);
    return threshold_;
}

void TApdBaseDispatcher::Wake()
{
    Signal(wakeFd_);
}

void TApdBaseDispatcher::WakeWriter()
{
    Signal(writerWakeFd_);
}

long TApdBaseDispatcher::ReadDevice(std::uint8_t* buf, std::size_t cap)
{
    // A raw terminal answers "nothing there" with 0, not EAGAIN; a hung-up one fails with EIO.
    ssize_t n = ::read(fd_, buf, cap);
    if (n >= 0)
        return n;
    // 0 means nothing now and -1 a real failure; ReadIntoRing relies on this split.
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

long TApdBaseDispatcher::WriteDevice(const std::uint8_t* buf, std::size_t len)
{
    ssize_t n = ::write(fd_, buf, len);
    if (n >= 0)
        return n;
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

void TApdBaseDispatcher::DispatchLoop()
{
    while (!kill_) {
        bool wantInput;
        {
            std::lock_guard<std::mutex> g(inLock_);
            // Input is not polled once the ring is full (GetChar wakes the loop when a slot frees)
            // or once input has ended.
            wantInput = !inputEnded_ && inCount_ < kRingSize;
        }
        short extra = ExtraPollEvents();
        const int fd = PollFd();
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd, 0, 0}};
        nfds_t n = 1;
        // The device is polled only when input is wanted or a subclass asks for extra events.
        if (fd >= 0 && (wantInput || extra)) {
            fds[1].events = static_cast<short>((wantInput ? POLLIN : 0) | extra);
            n = 2;
        }
        // The 50 ms timeout makes line errors and pending deliveries get checked even when the
        // device is silent.
        int rc = ::poll(fds, n, 50);
        if (kill_)
            break;
        if (rc > 0 && fds[0].revents)
            Drain(wakeFd_);
        if (rc > 0 && n == 2 && fds[1].revents) {
            const short events = fds[1].revents;
            const bool hungUp = events & (POLLHUP | POLLERR | POLLNVAL);
            if (extra)
                HandlePollEvents(events);
            // What came before a hang-up is read first; then a device that keeps reporting it
            // with nothing to read has gone, and is not polled again (it would answer at once).
            if (wantInput && (hungUp || (events & POLLIN)) && ReadIntoRing() == 0 && hungUp && EndsOnHangUp())
                inputEnded_ = true;
        }
        // Error bits accumulate until GetLineError or CheckLineBreak clears them.
        if (unsigned bits = ReadLineErrors()) {
            std::lock_guard<std::mutex> g(stateLock_);
            lineErrors_ |= bits;
        }
        ReceiveCheck();
        FlowCheck();
    }
}

long TApdBaseDispatcher::ReadIntoRing()
{
    // Only this thread writes the free part of the ring; the main thread only ever frees more,
    // so the bytes are read outside the lock and published under it.
    long total = 0;
    // Two pieces because the free area can wrap. With a ring of 8, readIdx_ 6 and 1 byte held, the
    // first read goes to slot 7 with room 1, the second to slot 0 with room 6.
    for (int piece = 0; piece < 2; ++piece) {
        std::size_t at, room;
        {
            std::lock_guard<std::mutex> g(inLock_);
            if (inCount_ == kRingSize)
                return total;
            at = (readIdx_ + inCount_) % kRingSize;
            room = std::min(kRingSize - inCount_, kRingSize - at);
        }
        long n = ReadDevice(ring_.data() + at, room);
        if (n < 0) {
            // A read failure ends input, but bytes already read in this call are still reported.
            inputEnded_ = true;
            return total > 0 ? total : -1;
        }
        if (n == 0)
            return total;
        total += n;
        // Logged before it is published: until then no other thread looks at these bytes.
        log_.Add(dtDispatch, dstReadCom, static_cast<std::uint32_t>(n), ring_.data() + at, static_cast<std::size_t>(n));
        {
            std::lock_guard<std::mutex> g(inLock_);
            inCount_ += static_cast<std::size_t>(n);
            inTotal_ += static_cast<std::uint64_t>(n);
        }
        // A short read means the device has nothing more for now.
        if (static_cast<std::size_t>(n) < room)
            return total;
    }
    return total;
}

void TApdBaseDispatcher::ReceiveCheck()
{
    TMainThreadQueue* queue = MainThreadQueue();
    std::lock_guard<std::mutex> g(stateLock_);
    // Only one delivery is in flight at a time, and none once closing or without a listener.
    if (delivering_ || closing_ || !listener_ || !queue)
        return;
    std::size_t unread;
    std::uint64_t total;
    {
        std::lock_guard<std::mutex> gi(inLock_);
        unread = inCount_;
        total = inTotal_;
    }
    // Threshold 0 disables delivery. Comparing totals keeps unread bytes from being announced
    // again until new ones arrive.
    if (threshold_ != 0 && total != lastNotified_ && unread >= threshold_) {
        lastNotified_ = total;
        delivering_ = true;
        // Capped to fit the 16-bit count of the port's events.
        int count = static_cast<int>(std::min<std::size_t>(unread, 65535));
        // The weak reference skips the delivery if the dispatcher is gone when the queue runs it.
        queue->Post([w = weak_from_this(), count] {
            if (auto self = w.lock())
                self->Deliver(count, 0);
        });
        // The end notice waits for a later pass, after this delivery has finished.
        return;
    }
    // The end of the device is reported only after every byte before it was offered.
    if (inputEnded_ && !endPosted_) {
        endPosted_ = true;
        queue->Post([w = weak_from_this()] {
            if (auto self = w.lock())
                self->DeliverEnd(0, 0);
        });
    }
}

void TApdBaseDispatcher::Deliver(int count, int)
{
    TDispatchListener* listener;
    {
        std::lock_guard<std::mutex> g(stateLock_);
        listener = closing_ ? nullptr : listener_;
        // Clearing delivering_ lets ReceiveCheck post again later.
        if (!listener) {
            delivering_ = false;
            return;
        }
    }
    {
        std::lock_guard<std::mutex> g(inLock_);
        // While the handler runs, GetChar reads ahead without freeing ring slots, so DispatchLoop
        // cannot overwrite bytes being read.
        readAhead_ = true;
        readAheadCount_ = 0;
    }
    log_.Add(dtTrigger, dstAvail, static_cast<std::uint32_t>(count));
    listener->DispatchAvail(static_cast<unsigned>(count));
    {
        std::lock_guard<std::mutex> g(inLock_);
        // The bytes read during the handler are freed in one step afterward.
        readIdx_ = (readIdx_ + readAheadCount_) % kRingSize;
        inCount_ -= readAheadCount_;
        readAhead_ = false;
        readAheadCount_ = 0;
    }
    {
        std::lock_guard<std::mutex> g(stateLock_);
        delivering_ = false;
    }
    // Lets DispatchLoop read into the freed space and check for a new delivery at once.
    Wake();
}

void TApdBaseDispatcher::DeliverEnd(int, int)
{
    TDispatchListener* listener;
    {
        std::lock_guard<std::mutex> g(stateLock_);
        listener = closing_ ? nullptr : listener_;
    }
    if (listener)
        listener->DispatchDeviceEnded();
}

void TApdBaseDispatcher::PostToMain(void (TApdBaseDispatcher::*member)(int, int), int a, int b)
{
    // Without a main-thread queue the call is dropped.
    if (TMainThreadQueue* queue = MainThreadQueue())
        queue->Post([w = weak_from_this(), member, a, b] {
            if (auto self = w.lock())
                ((*self).*member)(a, b);
        });
}

void TApdBaseDispatcher::DeliverSocketEvent(int event, int code)
{
    TDispatchListener* listener;
    {
        std::lock_guard<std::mutex> g(stateLock_);
        listener = closing_ ? nullptr : listener_;
    }
    if (listener)
        listener->DispatchSocketEvent(event, code);
}

int TApdBaseDispatcher::GetChar()
{
    std::uint8_t c;
    bool wasFull;
    {
        std::lock_guard<std::mutex> g(inLock_);
        // The ring is empty before Start.
        if (ring_.empty())
            return ecBufferIsEmpty;
        // Freeing a slot in a full ring lets DispatchLoop resume polling for input, so it is
        // woken; read-ahead frees nothing and does not wake it.
        wasFull = inCount_ == kRingSize;
        if (readAhead_) {
            if (readAheadCount_ >= inCount_)
                return ecBufferIsEmpty;
            c = ring_[(readIdx_ + readAheadCount_) % kRingSize];
            ++readAheadCount_;
            wasFull = false;
        } else {
            if (inCount_ == 0)
                return ecBufferIsEmpty;
            c = ring_[readIdx_];
            readIdx_ = (readIdx_ + 1) % kRingSize;
            --inCount_;
        }
    }
    trace_.Add('R', &c, 1);
    if (wasFull)
        Wake();
    return c;
}

int TApdBaseDispatcher::PutBlock(const std::uint8_t* block, std::size_t len)
{
    // An empty block is accepted and neither queued nor logged.
    if (len == 0)
        return 0;
    // The block is queued whole or not at all.
    if (!QueueRaw(block, len, outSize_))
        return ecOutputBufferTooSmall;
    Queued(block, len);
    return 0;
}

void TApdBaseDispatcher::Queued(const std::uint8_t* block, std::size_t len)
{
    trace_.Add('T', block, len);
    log_.Add(dtDispatch, dstWriteCom, static_cast<std::uint32_t>(len), block, len);
}

bool TApdBaseDispatcher::QueueRaw(const std::uint8_t* bytes, std::size_t len, std::size_t limit)
{
    {
        std::lock_guard<std::mutex> g(outLock_);
        const std::size_t cap = out_.size();
        // The limit never exceeds the buffer's real capacity.
        limit = std::min(limit, cap);
        if (cap == 0 || outUsed_ > limit || len > limit - outUsed_)
            return false;
        // The copy wraps. With capacity 8, sendIdx_ 5, 2 bytes queued and 3 new ones, writing
        // starts at slot 7 with 1 byte, and 2 bytes go to slot 0.
        std::size_t at = (sendIdx_ + outUsed_) % cap;
        std::size_t first = std::min(len, cap - at);
        std::memcpy(out_.data() + at, bytes, first);
        std::memcpy(out_.data(), bytes + first, len - first);
        outUsed_ += len;
    }
    WakeWriter();
    return true;
}

unsigned TApdBaseDispatcher::OutBuffFree() const
{
    std::lock_guard<std::mutex> g(outLock_);
    // Reports 0 at or above the limit instead of wrapping below zero.
    return outUsed_ >= outSize_ ? 0 : static_cast<unsigned>(outSize_ - outUsed_);
}

unsigned TApdBaseDispatcher::OutBuffUsed() const
{
    std::lock_guard<std::mutex> g(outLock_);
    return static_cast<unsigned>(outUsed_);
}

unsigned TApdBaseDispatcher::InBuffUsed() const
{
    std::lock_guard<std::mutex> g(inLock_);
    // Bytes already read ahead in the running handler are not counted.
    return static_cast<unsigned>(inCount_ - (readAhead_ ? readAheadCount_ : 0));
}

void TApdBaseDispatcher::WriterLoop()
{
    bool blocked = false;
    while (!kill_) {
        std::size_t at = 0, len = 0;
        {
            std::lock_guard<std::mutex> g(outLock_);
            if (outUsed_ > 0) {
                at = sendIdx_;
                // Only the run up to the end of the buffer is written; the wrapped rest goes on
                // the next pass.
                len = std::min(outUsed_, out_.size() - sendIdx_);
            }
        }
        if (len > 0 && !blocked && fd_ >= 0) {
            // The writer alone reads the queued part; the main thread only writes the free part.
            long n = WriteDevice(out_.data() + at, len);
            if (n != 0) {
                std::lock_guard<std::mutex> g(outLock_);
                // A failed write drops the whole run, so a dead device does not make the writer
                // spin.
                std::size_t done = n > 0 ? static_cast<std::size_t>(n) : len;
                sendIdx_ = (sendIdx_ + done) % out_.size();
                outUsed_ -= done;
                // Restarting at slot 0 when empty keeps the next block in one contiguous run.
                if (outUsed_ == 0)
                    sendIdx_ = 0;
                continue;
            }
            // A write of 0 means the device is full; the loop then waits for POLLOUT with a 50 ms
            // timeout.
            blocked = true;
        }
        const int fd = PollFd();
        pollfd fds[2] = {{writerWakeFd_, POLLIN, 0}, {fd, POLLOUT, 0}};
        // When not blocked, the writer sleeps with no timeout until PutBlock or StopThreads wakes
        // it.
        int rc = ::poll(fds, blocked && fd >= 0 ? 2 : 1, blocked ? 50 : -1);
        if (rc > 0 && fds[0].revents)
            Drain(writerWakeFd_);
        blocked = false;
    }
}

unsigned TApdBaseDispatcher::GetLineError()
{
    std::lock_guard<std::mutex> g(stateLock_);
    static constexpr struct {
        unsigned bit, result;
    } order[] = {{1, 1}, {2, 2}, {4, 3}, {8, 4}};
    for (auto e : order)
        if (lineErrors_ & e.bit) {
            lineErrors_ &= ~15u;
            return e.result;
        }
    // The break bit is reported as 9 but left set; only CheckLineBreak clears it.
    if (lineErrors_ & 16)
        return 9;
    // A hang-up is reported only when no other error is pending.
    return inputEnded_ && EndsOnHangUp() ? leHangUp : 0;
}

bool TApdBaseDispatcher::CheckLineBreak()
{
    std::lock_guard<std::mutex> g(stateLock_);
    bool brk = lineErrors_ & 16;
    lineErrors_ &= ~16u;
    return brk;
}

} // namespace korval
