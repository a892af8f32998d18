// Move lists: lines of two square numbers, "first,second", joined by CR LF
// (or LF, as Linux editors and the clipboard write them).
#pragma once

#include <QString>
#include <QStringList>

// A line ends at CR LF or at a lone LF; every piece before a line end is a
// line (even empty), the rest after the last one only when not empty. A CR
// not followed by LF stays in its line.
QStringList MoveListLines(const QString& list);

struct MoveLine {
    int first = 0;
    int second = 0;
    bool inRange() const { return first >= 1 && first <= 100 && second >= 1 && second <= 100; }
};
// The first two fields, each read as a decimal number (full-width forms as
// ASCII) and truncated toward zero; a missing field reads 0.
MoveLine ParseMoveLine(const QString& line);

// The built-in winning list: 111 lines, 767 bytes.
const QString& BuiltInSolution();
