#pragma once
// Files the program writes outside its own folders, into a folder the operator chose (an
// export): while they are written, their names stand in a list in the Korval home, so that the
// start after a run that ended abnormally meanwhile finds the temporaries left there, in a folder
// no other start looks into, and removes them.
#include <string>
#include <vector>

namespace korval {

// The list, in the Korval home.
std::string OutsideWritesFileName();

// Names the files in the list while it lives. A list that cannot be written costs nothing but
// the cleaning after a crash.
class TOutsideWrites {
public:
    explicit TOutsideWrites(std::vector<std::string> files);
    ~TOutsideWrites();
    TOutsideWrites(const TOutsideWrites&) = delete;
    TOutsideWrites& operator=(const TOutsideWrites&) = delete;

private:
    std::vector<std::string> files_;
    bool listed_ = false;
};

// At the start: removes the temporaries of the rewrites of the files the list names that their
// writers left (this user's, held by no writer: IsAtomicTemporaryOf them and nothing else), then
// the list. Returns how many were removed.
int RemoveOutsideTemporaries();

} // namespace korval
