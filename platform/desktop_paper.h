#pragma once
// The paper the desktop prints on: the paper size of the desktop's locale (LC_PAPER, as the
// desktop's own print dialogs take it), Letter in the United States and Canada, A4 nearly
// everywhere else.
namespace korval {

// Width and height in millimetres; false when the C library gives none.
bool DesktopPaperSize(int& widthMm, int& heightMm);

} // namespace korval
