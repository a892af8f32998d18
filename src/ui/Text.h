// Text and number conversions with the runtime's rules. Qt Core only, so the
// command-line tools can read move lists without the widgets. Texts are Unicode; byte counts follow the
// double-byte rule (1 for ASCII, 2 for anything else).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Full-width ASCII forms read as ASCII and U+3000 as a blank, then the longest
// leading decimal literal (blanks, sign, digits, point, exponent); none is 0.
double ToNumber(const QString& text);
// An integer in decimal; a real by "%.13g" with a three-digit exponent.
QString ToText(qint64 value);
QString ToText(int value);
QString ToText(double value);
// Half away from zero at the given decimal places (negative: tens, hundreds...).
double RoundTo(double x, int places = 0);
// Each separator ends a piece (empty ones too); the rest after the last
// separator is a piece only when not empty; at most maxCount pieces
// (negative: no limit).
QStringList SplitText(const QString& text, const QString& separator = QStringLiteral(","),
                      int maxCount = -1);
int TextLength(const QString& text);
QString LeftBytes(const QString& text, int n);
QString RightBytes(const QString& text, int n);
// Replaces full-width ASCII forms by ASCII and U+3000 by a blank.
QString NarrowText(const QString& text);

quint32 MakeColour(int red, int green, int blue);
