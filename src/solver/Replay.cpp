/*
 * Replays a move list click by click on one board and records what each line did. A line is
 * checked against an earlier win, the range and the board before it may click; board and selection
 * carry over, so its result depends on the lines before it.
 */
#include "solver/Replay.h"

namespace solver {

namespace {

class Replayer {
public:
    Replayed Run(const std::vector<Move>& lines) {
        for (const Move& line : lines) out_.lines.push_back(Play(line));
        // Moves the record out, so a Replayer serves for one run.
        return std::move(out_);
    }

private:
    LineReplay Play(const Move& line) {
        LineReplay r;
        const auto [a, b] = line;
        if (out_.wonAtLine) r.kind = LineReplay::AfterWin;
        else if (a < 1 || a > kSquares || b < 1 || b > kSquares) r.kind = LineReplay::OutOfRange;
        else if (!out_.board.Present(a) || !out_.board.Present(b)) {
            r.kind = LineReplay::Missing;
            r.missing = out_.board.Present(a) ? b : a;  // the first is looked up first
        } else {
            Click(a, r);
            Click(b, r);
            // Play's result is stored only after it returns, hence + 1: a win on the third line
            // finds two stored and gives 3.
            if (out_.board.won) out_.wonAtLine = static_cast<int>(out_.lines.size()) + 1;
        }
        return r;
    }

    void Click(int square, LineReplay& r) {
        Board& board = out_.board;
        if (board.won || !board.Present(square)) return;  // removed by this line's first click
        if (out_.pending == 0) {
            out_.pending = square;
            return;
        }
        if (out_.pending == square) return;  // "already selected": the selection stays
        r.pair = Move{out_.pending, square};
        out_.pending = 0;
        r.outcome = board.Apply(r.pair->first, r.pair->second);
        if (r.outcome.result != Result::Refused) out_.swaps.push_back(*r.pair);
    }

    Replayed out_;
};

}  // namespace

Replayed ReplayList(const std::vector<Move>& lines) { return Replayer().Run(lines); }

bool WinsCleanly(const std::vector<Move>& moves, std::size_t clickableFrom) {
    const Replayed r = ReplayList(moves);
    // A win before the last line fails here too.
    if (moves.empty() || r.wonAtLine != static_cast<int>(moves.size())) return false;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const LineReplay& line = r.lines[i];
        if (!line.InStep(moves[i]) || line.outcome.result == Result::Refused ||
            (i >= clickableFrom && line.outcome.usedLockedHundred))
            return false;
    }
    return true;
}

}  // namespace solver
