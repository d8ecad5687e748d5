#pragma once
// Where the Qt program's windows open: over or alongside the window they belong to, as
// frontend/WindowPlacement decides, on that window's screen. User interface thread only.
class QWidget;

// Centred over `owner`, whole on its screen's available area.
void MoveOver(QWidget* window, const QWidget* owner);
// Alongside `owner`, covering neither it nor its other windows shown where the screen
// allows, whole on its screen's available area.
void MoveAlongside(QWidget* window, const QWidget* owner);
