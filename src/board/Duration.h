// Durations as the score report writes them.
#pragma once

#include <QString>

// A number and one unit word, from milliseconds up to years.
QString FormatDuration(double ms);
