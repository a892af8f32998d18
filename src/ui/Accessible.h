// What assistive technologies (through Qt's accessibility, AT-SPI on Linux)
// see of MainWindow: a frame named by its caption holding the board, a table
// "棋盘" of 10 x 10 cells whose squares are cells named by their captions
// (focused, selected, disabled as they are, with a press action that clicks
// them), and the steps box "步骤". Qt 6.4 asks the factory for each widget it
// shows even with no assistive technology listening, so it stays a few casts;
// the announcements below do nothing unless one is.
#pragma once

class QWidget;

// Registers the factory with Qt; cheap, and only once.
void InstallAccessibility();
// The keyboard's focus is on this square now.
void AnnounceFocus(QWidget* square);
// The square's selected state changed.
void AnnounceSelected(QWidget* square);
// The square left the board.
void AnnounceRemoved(QWidget* square);
// A window's caption changed: after a move it holds the move's result.
void AnnounceNameChanged(QWidget* window);
