#pragma once
// Escape from a menu bar's menu (or any way of closing it without a choice) leaves the menus
// altogether: the keyboard goes back to the window and field it was in. Left to itself the menu
// bar keeps the keyboard after Escape, and the operator's next call walks the menus (a letter
// that begins a menu's name opens it, and one that begins an item runs that item).
namespace korval {

// Watches every menu of the program from now on; calling it again changes nothing.
void ReturnKeyboardFromMenus();

} // namespace korval
