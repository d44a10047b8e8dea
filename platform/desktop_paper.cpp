#include "platform/desktop_paper.h"

#include <langinfo.h>

#include <cstdint>

namespace korval {

bool DesktopPaperSize(int& widthMm, int& heightMm)
{
    widthMm = heightMm = 0;
#ifdef __GLIBC__
    // glibc gives the LC_PAPER sizes as numbers in the place of the string pointer.
    widthMm = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    heightMm = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
#endif
    if (widthMm <= 0 || heightMm <= 0 || widthMm > 2000 || heightMm > 2000) {
        widthMm = heightMm = 0;
        return false;
    }
    return true;
}

} // namespace korval
