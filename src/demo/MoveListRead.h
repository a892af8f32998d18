// The reading of move lists in plain C++, shared by the game (MoveList.h)
// and the command-line solver, which reads them without the toolkit.
#pragma once

#include <string_view>
#include <vector>

struct MoveLine {
    int first = 0;
    int second = 0;
    bool inRange() const { return first >= 1 && first <= 100 && second >= 1 && second <= 100; }
};

// Calls f(line) for each line of `list`: a line ends at CR LF or at a lone
// LF; every piece before a line end is a line (even empty), the rest after
// the last one only when not empty. A CR not followed by LF stays in its line.
template <typename F>
void ForEachListLine(std::u16string_view list, F&& f) {
    std::size_t start = 0;
    for (std::size_t lf = list.find(u'\n'); lf != std::u16string_view::npos; lf = list.find(u'\n', start)) {
        const std::size_t end = lf > start && list[lf - 1] == u'\r' ? lf - 1 : lf;
        f(list.substr(start, end - start));
        start = lf + 1;
    }
    if (start < list.size()) f(list.substr(start));
}

// The first two fields, each read as a decimal number (full-width forms as
// ASCII) and truncated toward zero; a missing field reads 0.
MoveLine ReadMoveLine(std::u16string_view line);

// Every line of a list given as UTF-8 bytes, read as the game reads the
// same text pasted: a leading byte order mark is dropped, and a byte that
// is no part of a valid sequence reads as U+FFFD.
std::vector<MoveLine> ReadMoveList(std::string_view utf8);
