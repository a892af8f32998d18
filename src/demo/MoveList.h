// Move lists: lines of two square numbers, "first,second", joined by CR LF
// (or LF, as Linux editors and the clipboard write them).
#pragma once

#include "demo/MoveListRead.h"

#include <QString>
#include <QStringList>

// The lines as ForEachListLine cuts them.
QStringList MoveListLines(const QString& list);

// ReadMoveLine of a line.
MoveLine ParseMoveLine(const QString& line);

// The built-in winning list: 111 lines, 767 bytes.
const QString& BuiltInSolution();
