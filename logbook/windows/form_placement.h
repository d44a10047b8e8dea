#pragma once
// The window side of the configuration: placing windows from their slots in the record,
// keeping them on the screen, the configured fonts, and noting the screen at start.
#include "logbook/config_record.h"

class QFont;
class QWidget;

namespace korval {

// Notes the primary screen's pixels per inch and size (SetScreenMetrics); call once at start.
void NoteScreenMetrics();

// The main window, a strip across the top of the screen that other windows keep clear of.
void SetPlacementMainWindow(QWidget* mainWindow);
QWidget* PlacementMainWindow();

// Stores the window's Top, Left, Height and Width into the slot of the live record (a
// maximised or minimised window is first set back to normal).
void SaveFormPlacement(QWidget* form, int slot);
// Restores a stored placement (size only for resizable slots) and returns true; without one the
// window goes just below the main window. Either way its "Tag" property becomes slot + 1 and
// it is kept on the screen.
bool RestoreFormPlacement(QWidget* form, int slot);
void KeepFormOnScreen(QWidget* form);
// Places a window that has no place of its own yet where it hides no other window of the program:
// below its owner, else beside it or beside another window (see PlaceClearOf); where the screen
// has no such place, below its owner.
void PlaceClearOfOtherWindows(QWidget* form, QWidget* owner);

// The QSO window, whose entry fields the station's windows keep clear of (null: none open). A
// station window the program placed itself (it had no place of its own) that lies over the
// fields moves clear of them; one the operator placed stays where he put it.
void SetPlacementQsoWindow(QWidget* qsoWindow);
// Places a window the station opens (a terminal, the spot list, the CW keyboard, the talk window)
// when it is first shown: its stored place, or, without one, where it covers none of the QSO
// window's entry fields (at any of its sizes) nor, where the screen has room, another window. From
// then on a place the operator gives it (moved or resized, as the window manager reports it) is
// stored in the slot once the move has settled, so that the settings written within the next
// second keep it through a crash. True when a stored place was taken.
bool PlaceStationWindow(QWidget* form, int slot);
// How long a window given a place stays there before the place is stored (a drag reports every
// step of the way).
inline constexpr int kPlacementSettleMs = 400;

// Sets a font's family, size and weight from the record's font entry 0..2.
void ApplyConfiguredFont(QFont& font, int index);

} // namespace korval
