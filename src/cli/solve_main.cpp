// tavmir-solve: prints a shortest winning move list (99 moves).
#include "solver/Solver.h"
#include "Version.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const char* const kUsage = R"(Usage: tavmir-solve [--seed N] [--first A,B] [--hundred-once]

Finds a shortest way to win TavmirQuenda: 99 moves that clear all 100
squares, each move removing one square and the last one taking the final
pair. The list goes to standard output, one move per line written "A,B"
(the numbers of the two squares to click, in that order), each line ending
in CR LF as in the game's steps box.

The same seed always gives the same list; another seed gives another list.

Options:
  --seed N         which list to find: a whole number, 0 or more (default 1)
  --first A,B      start the list with the move A,B; the squares A and B
                   must share a row or a column on the starting board
  --hundred-once   click the square 100 only once in the whole list
  --help           show this text
  --version        show the version

Exit status: 0 a list was printed; 1 no list was found (for example when
--first names two squares that share neither row nor column); 2 the
arguments are wrong.

Example:
  tavmir-solve --seed 7 > moves.txt
  tavmir-check moves.txt          replays the list and says whether it wins
To watch the game play it, copy the contents of moves.txt, click into the
game's steps box and press Ctrl+B.
)";

int BadArguments(const std::string& message) {
    std::fprintf(stderr, "tavmir-solve: %s\nTry 'tavmir-solve --help' for more information.\n", message.c_str());
    return 2;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool ParseMove(std::string_view text, solver::Move& move) {
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && ParseNumber(text.substr(0, comma), move.first) &&
           ParseNumber(text.substr(comma + 1), move.second);
}

// Says why a forced first move cannot start a 99-move win, when the reason
// is simple to tell.
std::string WhyNot(const solver::Move& first, bool hundredOnce) {
    solver::Board board;
    const solver::Outcome out = board.Apply(first.first, first.second);
    if (out.result == solver::Result::Refused)
        return "the squares " + std::to_string(first.first) + " and " + std::to_string(first.second) +
               " share neither a row nor a column on the starting board, so the game refuses that move.";
    if (out.removed == solver::kHundred)
        return "that move removes the square 100, and every 99-move win needs 100 until its last moves.";
    if (hundredOnce && (first.first == solver::kHundred || first.second == solver::kHundred))
        return "with --hundred-once the square 100 may be clicked only once, and every 99-move win must click "
               "it in its 97th move.";
    return "the search gave up without finding one. Try another --seed.";
}

}  // namespace

int main(int argc, char** argv) {
    solver::SolveOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool takesValue = arg == "--seed" || arg == "--first";
        std::string_view value;
        if (takesValue) {
            if (i + 1 >= argc) return BadArguments(std::string(arg) + " needs a value.");
            value = argv[++i];
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("tavmir-solve " TQ_VERSION);
            return 0;
        } else if (arg == "--seed") {
            if (!ParseNumber(value, options.seed))
                return BadArguments("--seed needs a whole number, 0 or more (got '" + std::string(value) + "').");
        } else if (arg == "--first") {
            solver::Move move;
            if (!ParseMove(value, move) || move.first < 1 || move.first > solver::kSquares || move.second < 1 ||
                move.second > solver::kSquares || move.first == move.second)
                return BadArguments("--first needs two different square numbers from 1 to 100, written A,B (got '" +
                                    std::string(value) + "').");
            options.first = move;
        } else if (arg == "--hundred-once") {
            options.hundredOnce = true;
        } else {
            return BadArguments("unknown argument '" + std::string(arg) + "'.");
        }
    }

    const std::vector<solver::Move> moves = solver::Solve(options);
    if (moves.empty()) {
        std::fprintf(stderr, "tavmir-solve: no winning list found");
        if (options.first)
            std::fprintf(stderr, " that starts with %d,%d: %s\n", options.first->first, options.first->second,
                         WhyNot(*options.first, options.hundredOnce).c_str());
        else
            std::fputs(".\n", stderr);
        return 1;
    }
    const std::string text = solver::FormatMoveList(moves) + "\r\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tavmir-solve: could not write the list: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
