#pragma once
// The program's 8-bit character set is Windows-1252. Engines keep bytes; windows convert here.
#include <QString>
#include <string>
#include <string_view>

namespace korval {

// A line (bars part the lines of a note) that an import kept in UTF-8, because Windows-1252
// lacks some of its characters, reads as UTF-8.
QString FromWin1252(std::string_view bytes);
// Characters outside Windows-1252 become '?'.
std::string ToWin1252(const QString& text);
// For text shown through FromWin1252 and edited: a line (bars part the lines) holding characters
// Windows-1252 lacks is kept in UTF-8, as the import keeps it, instead of losing them.
std::string ToWin1252KeepingUtf8(const QString& text);

} // namespace korval
