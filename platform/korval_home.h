#pragma once
#include <string>

namespace korval {

// The folder that stands in for the program directory: $KORVAL_HOME when set and not empty,
// else $XDG_DATA_HOME/korval, else ~/.local/share/korval. No trailing '/'.
std::string KorvalHome();

// Case-insensitive lookup of a name in a folder: the path of an existing entry whose name
// matches `name` ignoring ASCII case, or folder + "/" + name when none does.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// Why the program cannot write a file into folder now, in the system's words ("No space left on
// device", "Read-only file system"), or "" when it can: a page written there, flushed to the
// disk and removed again, as the program's own files are written.
std::string FolderWriteProblem(const std::string& folder);

} // namespace korval
