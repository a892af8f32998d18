// The number reading of Text.h in plain C++: the command-line solver reads
// move lists by the game's rules without loading the toolkit, whose start
// alone takes longer than most of its searches.
#pragma once

#include <string_view>

// A full-width ASCII form as its ASCII character, U+3000 as a blank, any
// other UTF-16 unit as it is.
char16_t NarrowChar(char16_t unit);

// Full-width ASCII forms read as ASCII and U+3000 as a blank, then the longest
// leading decimal literal (blanks, sign, digits, point, exponent); none is 0.
double ReadNumber(std::u16string_view text);
