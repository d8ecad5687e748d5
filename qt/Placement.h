#pragma once
// Where the Qt program's windows open: over or beside the window they belong to, as
// frontend/WindowPlacement decides, on that window's screen. User interface thread only.
class QWidget;

// Centred over `owner`, whole on its screen's available area.
void MoveOver(QWidget* window, const QWidget* owner);
// Beside `owner` where its screen has room (narrowed to no less than `minWidth`), else
// over it at the screen's edge.
void MoveBeside(QWidget* window, const QWidget* owner, int minWidth);
