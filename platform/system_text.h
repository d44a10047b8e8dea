#pragma once
// The system's own texts (the C library's error texts, the sound library's, the name resolver's,
// the dynamic loader's) come in the desktop's language and encoding: on a German desktop in
// UTF-8, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar". Each enters the program's texts
// here, so that messages and panels show it as the desktop wrote it.
#include <string>
#include <string_view>

namespace korval {

// A text of the system, in the encoding of the C library's locale (which the window toolkit takes
// from the desktop at start-up), as the program's text: in the 8-bit set where that holds all its
// characters, else the whole text in UTF-8, as the import keeps such text, which the windows show
// as its characters. A byte the desktop's encoding does not take is read as UTF-8 where it starts
// a sequence, else as a character of the 8-bit set.
std::string SystemText(std::string_view text);

// The system's text of an errno value (what strerror says), as the program's text.
std::string SystemErrorText(int err);

} // namespace korval
