#pragma once
// The file a name stood for, and the folder it stood in, held as they were when taken (opened for
// their identity only, which reads nothing and locks nothing): a name that has come to stand for
// another file, or for a folder of the same name elsewhere (a share that went away and left its
// empty mount point, a folder moved aside and a new one made under its name), is told from them.
#include <string>

namespace korval {

class TFileIdentity {
public:
    enum TStanding {
        fsNone,          // nothing was taken: nothing to compare
        fsSame,          // the folder, and the file where one was taken, are those taken
        fsFolderOther,   // the folder the name is in is another one, or has gone
        fsFileGone,      // the file taken is not under its name any more, and no other file is
        fsFileReplaced,  // another file stands under its name
    };

    TFileIdentity() = default;
    ~TFileIdentity() { Clear(); }
    TFileIdentity(TFileIdentity&& other) noexcept;
    TFileIdentity& operator=(TFileIdentity&& other) noexcept;
    TFileIdentity(const TFileIdentity&) = delete;
    TFileIdentity& operator=(const TFileIdentity&) = delete;

    // The folder of path as it is now, and the regular file path names, when there is one.
    static TFileIdentity Take(const std::string& path);
    // The folder of path alone, for a file written anew under path again and again (a file held
    // would keep each one it was taken of on the disk).
    static TFileIdentity TakeFolderOf(const std::string& path);
    bool Taken() const { return folder_ >= 0; }
    bool HasFile() const { return file_ >= 0; }
    // How path stands now against what was taken for it (fsNone for another name: a file
    // written under a name of its own is a new one).
    TStanding Standing(const std::string& path) const;
    void Clear();

private:
    std::string path_;  // the name they were taken for
    int folder_ = -1;
    int file_ = -1;
};

} // namespace korval
