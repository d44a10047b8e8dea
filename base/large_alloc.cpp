#include "base/large_alloc.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korval {

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
}

void* LargeAlloc(std::size_t bytes)
{
    if (bytes < kLargePage) {
        if (void* p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (!p)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; nothing depends on it
#endif
    return p;
}

void LargeFree(void* p) noexcept { std::free(p); }

struct TLargeBlocksAhead::TState {
    static constexpr std::size_t kAhead = 2;
    std::size_t bytes;
    std::size_t left;  // blocks still to be readied
    std::mutex m;
    std::condition_variable cv;
    std::deque<void*> ready;
    bool filling = false;
    bool stop = false;
    std::thread thread;

    void run()
    {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || (left > 0 && ready.size() < kAhead); });
            if (stop)
                return;
            --left;
            filling = true;
            lock.unlock();
            void* p = nullptr;
            try {
                p = LargeAlloc(bytes);
                // One write a page puts it in place; what is written does not matter.
                for (std::size_t at = 0; at < bytes; at += 4096)
                    static_cast<volatile char*>(p)[at] = 0;
            } catch (const std::bad_alloc&) {
            }
            lock.lock();
            filling = false;
            cv.notify_all();
            if (!p) {
                left = 0;
                return;  // out of memory: the reading thread's own allocation says so
            }
            ready.push_back(p);
        }
    }
};

TLargeBlocksAhead::TLargeBlocksAhead(std::size_t blockBytes, std::size_t count) : s_(std::make_unique<TState>())
{
    s_->bytes = blockBytes;
    s_->left = count;
    try {
        s_->thread = std::thread([s = s_.get()] { s->run(); });
    } catch (const std::system_error&) {
        // no thread to be had: every block is allocated as it is needed
    }
}

TLargeBlocksAhead::~TLargeBlocksAhead()
{
    {
        std::lock_guard<std::mutex> lock(s_->m);
        s_->stop = true;
    }
    s_->cv.notify_all();
    if (s_->thread.joinable())
        s_->thread.join();
    for (void* p : s_->ready)
        LargeFree(p);
}

void* TLargeBlocksAhead::Take()
{
    std::unique_lock<std::mutex> lock(s_->m);
    // A block half readied is ready sooner than a fresh one.
    s_->cv.wait(lock, [s = s_.get()] { return !s->ready.empty() || !s->filling; });
    if (s_->ready.empty()) {
        if (s_->left > 0)
            --s_->left;  // the caller makes this one
        return nullptr;
    }
    void* p = s_->ready.front();
    s_->ready.pop_front();
    s_->cv.notify_all();
    return p;
}

} // namespace korval
