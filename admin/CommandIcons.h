#pragma once
// The program's own pictures for the toolbar buttons, the menus and the child windows,
// drawn in code on a 32 x 32 grid and rendered at the sizes the window asks for.

#include <QIcon>

// The picture of a command in the command table; null for a command that has none.
QIcon CommandIcon(int commandId);

// The program's emblem: the main window, and the windows that have no picture of their own.
QIcon ProgramIcon();
