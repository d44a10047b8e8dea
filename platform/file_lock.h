#pragma once
// An exclusive advisory lock held on an open file. It belongs to this open file, not to the
// process: a second open of the same file (in another program, or in this one) cannot take it,
// and it ends when the file is closed or the program ends, killed or not.
#include <string>

namespace korval {

class TFileLock {
public:
    enum TResult {
        lkLocked,  // the lock is held now
        lkInUse,   // another open of the file holds it
        lkNoLock,  // the file cannot be opened or its file system keeps no locks
    };

    TFileLock() = default;
    // Takes over an open file descriptor that already holds the lock.
    explicit TFileLock(int fd) : fd_(fd) {}
    ~TFileLock() { Release(); }
    TFileLock(TFileLock&& other) noexcept;
    TFileLock& operator=(TFileLock&& other) noexcept;
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Locks the file the path names now, without waiting. A lock taken on a file that was
    // replaced under the path meanwhile is given up and tried again on the new file.
    TResult Lock(const std::string& path);
    bool Held() const { return fd_ >= 0; }
    // Whether the held lock is on the file the path names now.
    bool IsOn(const std::string& path) const;
    void Release();

    // Takes the lock on an open file without waiting: 0, or the errno of the refusal
    // (EWOULDBLOCK where another open of the file holds it).
    static int TryLock(int fd);

private:
    int fd_ = -1;
};

// Whether the program may replace the file at path in place: it exists, has a write bit
// (a file of mode 444 counts as read-only even for root, who would pass every check), the
// operator may write it, and its folder takes the temporary of an atomic rewrite.
bool FileWritable(const std::string& path);

} // namespace korval
