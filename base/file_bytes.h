#pragma once
// Opening and reading the program's data files. Only a regular file is read: a folder, a device
// or a pipe where a data file belongs (or a name that cannot be a file name, such as one holding
// a NUL byte) is refused before anything is read from it, so that no reader waits on a pipe,
// reads a device without end, or meets the error a folder gives only when it is read.
#include <stdexcept>
#include <string>

namespace korval {

// Raised by readers that report an unreadable file by exception; the message names the file.
class EFileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TFileStatus {
    Ok,       // opened (or read whole)
    Missing,  // nothing at that path
    NotAFile, // something that is not a regular file (links are followed)
    Failed,   // there, but it cannot be opened or read; errno tells why
};

// Opens the regular file at path for reading; fd is -1 unless the result is Ok, and the caller
// then closes it.
TFileStatus OpenRegularFile(const std::string& path, int& fd);
// The whole of the regular file at path; bytes is empty unless the result is Ok.
TFileStatus ReadFileBytes(const std::string& path, std::string& bytes);

} // namespace korval
