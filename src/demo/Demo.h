// Demonstrations: replaying a move list on the board.
#pragma once

#include <QString>
#include <functional>

// Replays the list through the move rules and returns when the replay has
// ended. Refused with a message while another replay is under way.
void RunDemonstration(const QString& list);
// The same; with newGameFirst false it plays on the board as it stands.
void RunDemonstrationOn(const QString& list, bool newGameFirst);
// Shows why a replay cannot start now (one runs, or a move is under way);
// false when it can.
bool DemonstrationRefused();
// Asks whether to skip a bad line: 5 Yes (skip), 6 No (end the replay).
// A line longer than 100 characters is quoted by its first 100 and "…".
int AskSkipLine(int lineNumber, const QString& reason, const QString& line);
// Ctrl+B (and only Ctrl) in the steps box replays the clipboard's text.
void OnStepsBoxKeyDown(int keyCode, int modifiers);
void ShowDemoHelp();
QString DemoHelpText();

// Tools that replay lists follow the driver line by line.
struct DemoObserver {
    std::function<void(int lineNumber)> lineStarted;
    std::function<void(int lineNumber)> linePlayed;   // after both clicks
    // When set, answers the bad-line questions in place of a message box:
    // true skips the line (Yes), false ends the replay (No).
    std::function<bool(int lineNumber)> skipBadLine;
};
void SetDemoObserver(DemoObserver observer);

// DemoControlWindow's handlers.
void OnDemoControlCreated();
// Centres it below MainWindow; again once framed, as its outer width is
// known only then.
void PlaceDemoControl();
void OnPauseButton();
void OnStopButton();
void OnExitButton();
bool OnDemoControlCloseQuery();
