// tavmir-solve: prints a shortest winning move list (99 moves), or finishes
// a game in progress from its move list.
#include "demo/MoveListRead.h"
#include "solver/Complete.h"
#include "solver/Replay.h"
#include "solver/Solver.h"
#include "Version.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Printed as it stands by --help. The defaults and exit statuses it quotes are set elsewhere, such
// as the 1 second that main gives to seconds, so a change there needs one here.
const char* const kUsage = R"(Usage: tavmir-solve [--seed N] [--first A,B] [--hundred-once]
       tavmir-solve [--seed N] [--budget SECONDS] --from FILE|-

Finds a shortest way to win TavmirQuenda: 99 moves that clear all 100
squares, each move removing one square and the last one taking the final
pair. The list goes to standard output, one move per line written "A,B"
(the numbers of the two squares to click, in that order), each line ending
in CR LF as in the game's steps box.

The same seed always gives the same list; another seed gives another list.

With --from, it finishes a game in progress instead. FILE (or standard
input for -) holds the game's move list, the steps box's text as copied:
the moves are replayed on a new board as the game's Ctrl+B replay does
them, "100" lock included, and then
  - a way to win is printed: your moves as the steps box records them,
    then the moves that finish the game, so Ctrl+B on the whole list
    replays your game and wins it (exit status 0);
  - or it says why the game can no longer be won, with a proof (exit 1);
  - or it says it found no way to win within its search budget (exit 3).
Lines the replay would ask about (a number outside 1 to 100, a square
already removed) are skipped, as when you answer Yes, and left out of the
printed list; so are pairs the game refuses (not in one row or column) and
lines after a won game, which are not played. The finishing moves never
click "100" while it is locked, and may swap two squares whose sum's square
is already gone (nothing is removed) to bring others into line. Of many
skipped or refused lines only the first few are told, then how many more.

Options:
  --from FILE|-    finish the game of this move list (see above)
  --budget SECONDS with --from, search at most this long (default 1; a
                   decimal such as 0.5 or 10); 0 means no time limit
  --seed N         which list to find: a whole number, 0 or more (default 1)
  --first A,B      start the list with the move A,B; the squares A and B
                   must share a row or a column on the starting board
  --hundred-once   click the square 100 only once in the whole list
  --help           show this text
  --version        show the version

Exit status: 0 a list was printed; 1 no list was found (for example when
--first names two squares that share neither row nor column), or with
--from the game can no longer be won; 2 the arguments are wrong or FILE
cannot be read; 3 with --from, no way to win was found within the budget.

Example:
  tavmir-solve --seed 7 > moves.txt
  tavmir-check moves.txt          replays the list and says whether it wins
To watch the game play it, copy the contents of moves.txt, click into the
game's steps box and press Ctrl+B.
  xclip -o -selection clipboard | tavmir-solve --from - > finish.txt &&
    xclip -selection clipboard < finish.txt
finishes the game whose steps you copied; press Ctrl+B in the steps box.
)";

// Returns 2, the exit status for wrong arguments, so that main can report and leave in one return
// statement.
int BadArguments(const std::string& message) {
    std::fprintf(stderr, "tavmir-solve: %s\nTry 'tavmir-solve --help' for more information.\n", message.c_str());
    return 2;
}

// True only if from_chars uses up the whole text: "7" passes, while "", " 7", "+7", "7x" and a
// number too large for T fail. On false, value may still have been written: "7x" leaves 7 in it.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Splits at the first comma, so "1,2,3" fails because "2,3" is no number. Neither the range nor
// equal numbers are checked here; main does that.
bool ParseMove(std::string_view text, solver::Move& move) {
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && ParseNumber(text.substr(0, comma), move.first) &&
           ParseNumber(text.substr(comma + 1), move.second);
}

// Says why a forced first move cannot start a 99-move win, when the reason
// is simple to tell.
std::string WhyNot(const solver::Move& first, bool hundredOnce) {
    // Called once Solve has come back empty. The move is tried alone on a new board and the
    // reasons are tested in turn, so the last return covers whatever none of them explains.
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

// Messages go to standard error, which keeps standard output for the move list alone; the list can
// then be redirected to a file or piped on.
void Say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// What the replay made of the lines that did not simply play one exchange:
// the first few skipped or refused lines, then how many more.
void TellSkippedLines(const std::vector<solver::Move>& lines, const solver::Replayed& replay) {
    // With 13 skipped or refused lines, the first 10 are told one by one and untold ends at 3.
    constexpr int kTold = 10;
    bool outOfStep = false;
    int told = 0, untold = 0;
    const auto note = [&](const std::string& text) {
        if (told < kTold) ++told, Say(text);
        else ++untold;
    };
    const auto tellUntold = [&] {
        if (untold)
            Say("另有 " + std::to_string(untold) + " 行同样被跳过或拒绝。/ " + std::to_string(untold) +
                " more lines were skipped or refused likewise.");
    };
    // The replay must have been made from these same lines, since both lists are read with one
    // index. Line numbers in the messages count from 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const solver::LineReplay& r = replay.lines[i];
        const std::string n = std::to_string(i + 1);
        switch (r.kind) {
        case solver::LineReplay::OutOfRange:
            note("第 " + n + " 行已跳过：数字超出范围（1 到 100）。/ Line " + n +
                " skipped: a number outside 1 to 100.");
            break;
        case solver::LineReplay::Missing:
            note("第 " + n + " 行已跳过：方格 " + std::to_string(r.missing) + " 已不存在。/ Line " + n +
                " skipped: square " + std::to_string(r.missing) + " is already gone.");
            break;
        case solver::LineReplay::AfterWin:
            // The held-back count is told first, so the messages keep the order of the lines. The
            // return then passes by the call after the loop, and the count is not told twice.
            tellUntold();
            Say("第 " + n + " 行起不再演示：游戏已在第 " + std::to_string(replay.wonAtLine) + " 行获胜。/ Lines from " +
                n + " on are not played: the game was won at line " + std::to_string(replay.wonAtLine) + ".");
            return;
        case solver::LineReplay::Played:
            // Played does not mean that an exchange took place: the line may have completed no
            // pair, so pair is tested before it is read, or the game may have refused the pair.
            if (r.pair && r.outcome.result == solver::Result::Refused)
                note("第 " + n + " 行被拒绝：" + std::to_string(r.pair->first) + " 和 " + std::to_string(r.pair->second) +
                    " 不在同一行或同一列。/ Line " + n + " refused: " + std::to_string(r.pair->first) + " and " +
                    std::to_string(r.pair->second) + " share neither row nor column.");
            // Told once, at the first line affected. It goes through Say and not note, so it
            // appears even when ten lines have been told already, and it is not counted among the
            // skipped ones.
            if (!outOfStep && !r.InStep(lines[i])) {
                outOfStep = true;
                Say("从第 " + n + " 行起点击错开了一步（某行两次选了同一个方格），按游戏实际的对调输出。/ From line " + n +
                    " on the clicks run one out of step (a line named one square twice); the exchanges the game "
                    "made are printed instead of those lines.");
            }
            break;
        }
    }
    tellUntold();
}

int WriteList(const std::vector<solver::Move>& moves) {
    const std::string text = solver::FormatSteps(moves);
    // The flush is part of the test because fwrite may only have filled the buffer; a full disk or
    // a closed pipe can show up as late as the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tavmir-solve: could not write the list: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// All bytes of the file, or of standard input for "-"; false with errno set
// when it cannot be read.
bool ReadAll(const char* path, std::string& bytes) {
    const bool standardInput = std::strcmp(path, "-") == 0;
    // Binary mode hands over the bytes of the file unchanged, CR LF included, also where text mode
    // would translate line ends.
    std::FILE* file = standardInput ? stdin : std::fopen(path, "rb");
    if (!file) return false;
    // Reads up to 65536 bytes at a time, so the size need not be known beforehand, which standard
    // input could not tell.
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
    // fread returns 0 both at the end of the input and on an error; only ferror tells them apart.
    // It has to be asked before the file is closed.
    const bool read = !std::ferror(file);
    // fclose may change errno, and the caller prints its text, so the value is kept across the
    // close. Standard input was not opened here and stays open.
    const int error = errno;
    if (!standardInput) std::fclose(file);
    errno = error;
    return read;
}

// Reads the list, replays it on a new board and, unless that already wins, searches on from the
// board the replay left. The return value is the exit status of the program.
int FinishGame(const char* path, uint64_t seed, double seconds) {
    std::string bytes;
    if (!ReadAll(path, bytes)) {
        std::fprintf(stderr, "tavmir-solve: cannot read '%s': %s\n", path, std::strerror(errno));
        return 2;
    }
    std::vector<solver::Move> lines;
    // Numbers out of range are kept as entries too. ReplayList judges them, and dropping them here
    // would shift the line numbers in the messages.
    for (const MoveLine& m : ReadMoveList(bytes)) lines.push_back({m.first, m.second});
    const solver::Replayed replay = solver::ReplayList(lines);
    TellSkippedLines(lines, replay);
    // Lines count from 1, so 0 means that the replay did not win. What is printed are the
    // exchanges made in the replay, not the lines as they were read.
    if (replay.wonAtLine) {
        Say("这份走法已经获胜。/ This list already wins.");
        return WriteList(replay.swaps);
    }

    solver::CompleteOptions options;
    options.seed = seed;
    options.seconds = seconds;
    // The search gets two limits from the one --budget value: the seconds themselves and a node
    // count derived from them.
    options.nodeBudget = solver::NodesFor(seconds);
    const solver::Completion c = solver::Complete(replay.board, options);
    switch (c.status) {
    case solver::Completion::Won: {
        // The order matters: the found moves start from the board that these exchanges leave. With
        // 40 exchanges and 30 found moves the whole list has 70, and the 40 passed to the check
        // below marks where the found part begins.
        std::vector<solver::Move> whole = replay.swaps;
        whole.insert(whole.end(), c.moves.begin(), c.moves.end());
        // Replayed from a new board as Ctrl+B would, before anyone sees it.
        if (!solver::WinsCleanly(whole, replay.swaps.size())) {
            // Nothing has been written to standard output by now, so a list that fails the check
            // never reaches the user.
            Say("tavmir-solve: the list found does not replay as a win; please report this.");
            return 3;
        }
        Say("还能获胜：在您的 " + std::to_string(replay.swaps.size()) + " 步之后再走 " + std::to_string(c.moves.size()) +
            " 步。/ Still winnable: " + std::to_string(c.moves.size()) + " more moves after your " +
            std::to_string(replay.swaps.size()) + ".");
        return WriteList(whole);
    }
    case solver::Completion::Lost:
        // The verdict and its proof go to standard error; standard output stays empty.
        Say("这局已无法获胜。/ This game can no longer be won.");
        Say(solver::LossReason(replay.board, c));
        return 1;
    // Leaves the switch for the message below. Neither a win nor a loss has been shown, hence a
    // status of its own, 3.
    case solver::Completion::Undecided: break;
    }
    Say("在搜索限度内没有找到获胜的走法，也没能证明已无法获胜；可以换一个 --seed 或用更大的 --budget 再试。/ No way to win "
        "was found within the search budget, and none was ruled out; another --seed or a larger --budget may find one.");
    return 3;
}

}  // namespace

// Options are read from left to right and the first bad one ends the program, so --help after a
// bad --seed is not reached. Which options go together is checked after the loop, so their order
// does not matter.
int main(int argc, char** argv) {
    solver::SolveOptions options;
    const char* from = nullptr;
    double seconds = 1.0;
    bool budgetGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The value is taken before the option is looked at, whatever it looks like: in "--from
        // --help" the file is named --help. From then on i stands on the value.
        const bool takesValue = arg == "--seed" || arg == "--first" || arg == "--from" || arg == "--budget";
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
            // ParseMove comes first, so the numbers are compared only when both were read. "0,3"
            // fails on the range and "5,5" because a move needs two squares.
            if (!ParseMove(value, move) || move.first < 1 || move.first > solver::kSquares || move.second < 1 ||
                move.second > solver::kSquares || move.first == move.second)
                return BadArguments("--first needs two different square numbers from 1 to 100, written A,B (got '" +
                                    std::string(value) + "').");
            options.first = move;
        } else if (arg == "--hundred-once") {
            options.hundredOnce = true;
        } else if (arg == "--from") {
            // The pointer is kept rather than a copy: argv lasts as long as the program, and fopen
            // needs the terminating zero that a string_view does not promise.
            from = argv[i];
        } else if (arg == "--budget") {
            const std::string text(value);
            char* end = nullptr;
            seconds = std::strtod(text.c_str(), &end);
            // An empty text needs its own test, as strtod reads it as 0 and leaves end on the
            // terminating zero. "2s" stops at the s and fails on *end. The negated comparison also
            // turns away NaN, which a plain seconds < 0 would let through; infinity fails on the
            // upper limit.
            if (text.empty() || *end || !(seconds >= 0) || seconds > 1e6)
                return BadArguments("--budget needs a number of seconds from 0 to 1000000 (got '" + text + "').");
            // The value alone cannot tell whether the option was given, since 1 may be typed as
            // well as left at its default.
            budgetGiven = true;
        } else {
            return BadArguments("unknown argument '" + std::string(arg) + "'.");
        }
    }

    if (from) {
        // A forced first move and a single click on 100 are wishes for a list from the starting
        // board; FinishGame receives neither.
        if (options.first || options.hundredOnce)
            return BadArguments("--from does not go with --first or --hundred-once.");
        return FinishGame(from, options.seed, seconds);
    }
    if (budgetGiven) return BadArguments("--budget goes with --from.");

    const std::vector<solver::Move> moves = solver::Solve(options);
    // An empty list is how Solve reports failure. The reason is worked out only for a forced first
    // move.
    if (moves.empty()) {
        std::fprintf(stderr, "tavmir-solve: no winning list found");
        if (options.first)
            std::fprintf(stderr, " that starts with %d,%d: %s\n", options.first->first, options.first->second,
                         WhyNot(*options.first, options.hundredOnce).c_str());
        else
            std::fputs(".\n", stderr);
        return 1;
    }
    // The added CR LF ends the last line, as the help text promises for each line.
    const std::string text = solver::FormatMoveList(moves) + "\r\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tavmir-solve: could not write the list: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
