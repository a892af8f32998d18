#include "solver/SearchKit.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace solver {

namespace {

constexpr std::size_t kDetourSpan = 6;  // swaps that remove nothing tried together with each

// Plays the moves on a copy of the board: a win that never names a locked "100".
bool Finishes(Board board, const std::vector<Move>& moves) {
    for (const auto& [a, b] : moves) {
        if (board.won) return false;
        const Outcome out = board.Apply(a, b);
        if (out.result == Result::Invalid || out.result == Result::Refused || out.usedLockedHundred) return false;
    }
    return board.won;
}

// Plays the moves from `board` until `squares` are left (or the list ends):
// the position there, and in `at` how many moves that took.
Board PlayDownTo(const Board& board, const std::vector<Move>& moves, int squares, std::size_t& at) {
    Board played = board;
    for (at = 0; at < moves.size() && played.Remaining() > squares; ++at)
        played.Apply(moves[at].first, moves[at].second);
    return played;
}

// Drops swaps that remove nothing, alone or two at a time, wherever the list
// still wins without them: the searches wander, and a player replays every
// move. Ends with the time, whatever is left of the list then still wins.
void DropDetours(const Board& board, std::vector<Move>& moves, const detail::Budget& budget) {
    const auto quietMoves = [&] {
        std::vector<std::size_t> quiet;
        Board played = board;
        for (std::size_t i = 0; i < moves.size(); ++i)
            if (played.Apply(moves[i].first, moves[i].second).result == Result::Gone) quiet.push_back(i);
        return quiet;
    };
    const auto tryWithout = [&](std::size_t i, std::size_t j) {  // j == i: one move
        std::vector<Move> shorter = moves;
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(j));
        if (j != i) shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
        if (!Finishes(board, shorter)) return false;
        moves = std::move(shorter);
        return true;
    };
    // After a drop, from the start again: a swap kept so far may go now.
    for (bool dropped = true; dropped && !budget.TimeUp();) {
        dropped = false;
        const std::vector<std::size_t> quiet = quietMoves();
        for (std::size_t x = 0; x < quiet.size() && !dropped && !budget.TimeUp(); ++x)
            for (std::size_t y = x; y < quiet.size() && y < x + kDetourSpan && !dropped; ++y)
                dropped = tryWithout(quiet[x], quiet[y]);
    }
}

// Looks for a win with fewer swaps that remove nothing than `moves` has,
// allowing a few more at each try, each try on a share of the budget.
void Shorten(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget) {
    constexpr uint64_t kTryNodes = 4000;
    const int quiet = detail::QuietSwaps(board, moves);
    for (const int limit : {0, 1, 2, 3, 5, 8, 13, 21}) {
        if (limit >= quiet || budget.left == 0) return;
        std::vector<Move> shorter;
        const bool won = detail::Charged(budget, budget.Share(kTryNodes), [&](detail::Budget& share) {
            return detail::RemovalSearch(board, shorter, rng, share, limit) && Finishes(board, shorter);
        });
        if (won) {
            moves = std::move(shorter);
            return;
        }
    }
    // None: at least the last squares, where the position search may have
    // wandered, by a shortest way.
    constexpr int kTail = 9;
    constexpr uint64_t kTailNodes = 30000;
    std::size_t at = 0;
    const Board tail = PlayDownTo(board, moves, kTail, at);
    if (tail.won || budget.left == 0) return;
    std::vector<Move> end;
    const bool won = detail::Charged(budget, budget.Share(kTailNodes), [&](detail::Budget& share) {
        return detail::ShortWin(tail, end, rng, share, true).status == detail::PositionResult::Wins;
    });
    std::vector<Move> whole(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(at));
    whole.insert(whole.end(), end.begin(), end.end());
    if (won && whole.size() < moves.size() && Finishes(board, whole)) moves = std::move(whole);
}

// From the last removal back to the first: the rest of the game from there
// again, with fewer swaps that remove nothing than the list has after that
// point. Late tries are small and cheap, and each win found becomes the
// baseline for the tries before it.
void ShortenTails(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget) {
    constexpr uint64_t kTryNodes = 5000;
    std::vector<std::size_t> points{0};  // where the list stands just after a removal
    std::vector<Board> at{board};
    Board played = board;
    for (std::size_t i = 0; i + 1 < moves.size(); ++i)
        if (played.Apply(moves[i].first, moves[i].second).result == Result::Removed) {
            points.push_back(i + 1);
            at.push_back(played);
        }
    for (std::size_t p = points.size(); p-- > 0 && budget.left > 0;) {
        const std::vector<Move> tail(moves.begin() + static_cast<std::ptrdiff_t>(points[p]), moves.end());
        int quiet = detail::QuietSwaps(at[p], tail);
        // A quarter, a half, or one fewer: the least that wins.
        for (bool better = true; better && quiet > 0 && budget.left > 0;) {
            better = false;
            int tried = -1;
            for (const int limit : {quiet / 4, quiet / 2, quiet - 1}) {
                if (limit == tried || budget.left == 0) continue;
                tried = limit;
                std::vector<Move> shorter;
                const bool won = detail::Charged(budget, budget.Share(kTryNodes), [&](detail::Budget& share) {
                    return detail::RemovalSearch(at[p], shorter, rng, share, limit) && Finishes(at[p], shorter);
                });
                if (!won) continue;
                moves.resize(points[p]);
                moves.insert(moves.end(), shorter.begin(), shorter.end());
                quiet = detail::QuietSwaps(at[p], shorter);
                better = true;
                break;
            }
        }
    }
}

// The beams' widths (see Late).
constexpr int kBeamWidth = 256, kWidestBeam = 1024;
// Once a win is found, a share of what is left for shorter ones: a player
// waits for the answer. A budget without a clock (steps alone, or none at
// all) spends at most `steps` on them.
detail::Budget WinShare(const detail::Budget& budget, double part, uint64_t steps) {
    const detail::Budget share = budget.Slice(part);
    return share.Clocked() ? share : share.Share(steps);
}
constexpr double kShortenPart = 0.3;
constexpr uint64_t kShortenNodes = 60000;

// Beams ever wider, up to a width whose positions still take little memory
// (some tens of megabytes), then more of that width: a wider one keeps more
// of the positions a narrow one dropped, and another one of the same width
// other positions among equals. At most `rounds` of them (0: while the
// budget lasts); Dropped when the last one left positions out.
detail::BeamResult Beams(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget,
                         int width, int rounds) {
    for (int round = 0; budget.left > 0 && (rounds == 0 || round < rounds); ++round) {
        const detail::BeamResult r = detail::BeamSearch(board, moves, rng, budget, width);
        if (r != detail::BeamResult::Dropped) return r;
        width = std::min(width * 4, kWidestBeam);
    }
    return detail::BeamResult::Dropped;
}

// Every position reached with at most one swap that removes nothing before
// each removal, then two, then three, each on a slice of the budget: the
// late board is sparse, so some wins need a few before every removal, too
// many in all for the other searches. A limit whose positions have all been
// tried gives its time to the next.
constexpr double kFewSlices[] = {0.15, 0.3, 0.5};

bool FewBeforeEachRemoval(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget) {
    for (int limit = 1; limit <= 3 && budget.left > 0; ++limit) {
        const std::size_t base = moves.size();
        const auto found = detail::Charged(budget, budget.Slice(kFewSlices[limit - 1]), [&](detail::Budget& part) {
            return detail::PerRemovalSearch(board, moves, rng, part, limit);
        });
        if (found.status == detail::PositionResult::Wins) return true;
        moves.resize(base);
    }
    return false;
}

// The search by fewest swaps that remove nothing (QuietLevels): how many
// positions each count of them opens, and how many removals alone may reach.
// Narrow, it finds a first win on a hard board several times sooner; wide,
// one with fewer such swaps. Each width wins some boards the others miss.
// After such a swap only moves that need its squares, as a rule: a search
// that keeps to it wins more boards, with fewer such swaps, but a few wins
// cannot keep to it, and a few boards only the search without it wins.
struct Levels {
    int width;
    std::size_t closureCap;
    bool neededOnly = true;  // see QuietLevels
};
constexpr Levels kNarrow{1000, 10000}, kWide{5000, 20000}, kNarrowAnyOrder{1000, 10000, false};

bool FewestQuiet(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget,
                 double part, Levels levels) {
    const std::size_t base = moves.size();
    const bool won = detail::Charged(budget, budget.Slice(part), [&](detail::Budget& slice) {
        return detail::QuietLevels(board, moves, rng, slice, levels.width, levels.closureCap, INT_MAX,
                                   levels.neededOnly);
    });
    if (!won) moves.resize(base);
    return won;
}

// From 12 to 40 squares: short tries of the depth-first removal search, of
// the planned walk and of a narrow beam win most games within a few hundred
// milliseconds, or not at all; the search by fewest swaps that remove
// nothing, narrow, then narrow without the rule on what follows such a swap,
// then wide, wins most of the rest on most of the budget (the shorter
// ending comes after a win). Then two beams, the few swaps before each
// removal, wider beams, and the planned walk with what is left.
constexpr double kDepthFirstPart = 0.1, kPlanPart = 0.1, kBeamPart = 0.4, kFewestPart = 0.6;

// `beside`, when given: the depth-first removal search runs on another
// thread, and this is set once that thread has moved on to the search
// without the rule, which this one then leaves to it.
bool Late(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget,
          const std::atomic<bool>* beside = nullptr) {
    using namespace detail;
    if ((!beside && Charged(budget, budget.Slice(kDepthFirstPart),
                            [&](Budget& part) { return RemovalSearch(board, moves, rng, part); })) ||
        Charged(budget, budget.Slice(kPlanPart), [&](Budget& part) { return FollowPlan(board, moves, rng, part); }) ||
        Charged(budget, budget.Slice(kBeamPart),
                [&](Budget& part) { return BeamSearch(board, moves, rng, part, kBeamWidth) == BeamResult::Wins; }) ||
        FewestQuiet(board, moves, rng, budget, kFewestPart, kNarrow) ||
        (!(beside && *beside) && FewestQuiet(board, moves, rng, budget, kFewestPart, kNarrowAnyOrder)) ||
        FewestQuiet(board, moves, rng, budget, kFewestPart, kWide))
        return true;
    const BeamResult beams = Beams(board, moves, rng, budget, kBeamWidth, 2);
    return beams == BeamResult::Wins || FewBeforeEachRemoval(board, moves, rng, budget) ||
           (beams == BeamResult::Dropped && Beams(board, moves, rng, budget, kWidestBeam, 0) == BeamResult::Wins) ||
           FollowPlan(board, moves, rng, budget);
}

// Starts `side` on a thread of its own when the budget has a clock and the
// machine a second core. False, with nothing started, when it has not or the
// thread cannot be made: the caller then searches alone, so that a number of
// steps gives the same list on every machine.
template <typename F>
bool StartBeside(const detail::Budget& budget, std::thread& thread, F&& side) {
    if (!budget.Clocked() || std::thread::hardware_concurrency() < 2) return false;
    try {
        thread = std::thread(std::forward<F>(side));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// With a clock and a second core, the depth-first removal search runs on a
// thread of its own beside the others, for the whole budget instead of a
// tenth of it first: it wins most late boards within milliseconds, and some
// hard ones only after a few hundred, where the others may need as long or
// more. Where it gives up (its moves run out, within milliseconds on the
// hardest boards), that thread goes on with the search by fewest swaps
// that remove nothing without the rule on what follows them: some boards
// only that search wins, and in turn it would come late. The first to win
// stops the other. Without a clock the searches take turns, so that a
// number of steps gives the same list on every machine.
bool LateBeside(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget) {
    using namespace detail;
    std::atomic<bool> sideWon{false}, mainWon{false};
    Budget side = budget, main = budget;
    side.beaten = &mainWon;
    main.beaten = &sideWon;
    // The order the search would have taken in turn; the others another.
    Rng sideRng = rng;
    std::vector<Move> sideMoves;
    std::atomic<bool> anyOrderBeside{false};
    std::thread thread;
    if (!StartBeside(budget, thread, [&] {
            if (RemovalSearch(board, sideMoves, sideRng, side) && Finishes(board, sideMoves)) {
                sideWon = true;
                return;
            }
            if (side.TimeUp() || side.left == 0) return;
            sideMoves.clear();
            anyOrderBeside = true;
            if (FewestQuiet(board, sideMoves, sideRng, side, 1.0, kNarrowAnyOrder) && Finishes(board, sideMoves))
                sideWon = true;
        }))
        return Late(board, moves, rng, budget);
    rng.Next();
    const std::size_t base = moves.size();
    const bool won = Late(board, moves, rng, main, &anyOrderBeside);
    mainWon = won;  // else the other goes on with its budget
    thread.join();
    // A beaten search ends with its steps set to none: the winner's count.
    const uint64_t mainUsed = budget.left - main.left, sideUsed = budget.left - side.left;
    if (sideWon && (!won || QuietSwaps(board, sideMoves) < QuietSwaps(board, moves))) {
        moves.resize(base);
        moves.insert(moves.end(), sideMoves.begin(), sideMoves.end());
        budget.left -= won ? std::max(mainUsed, sideUsed) : sideUsed;
        return true;
    }
    budget.left -= won ? mainUsed : std::max(mainUsed, sideUsed);
    return won;
}

// Squares left above which the planned walk alone looks for a win.
constexpr int kCrowded = 40;

// A win found: the search by fewest swaps that remove nothing, on most of
// what is left, from the board itself when it has 30 squares or fewer (late
// boards are sparse, and most such swaps come there), else from where the
// win has 30 left. Above 30 squares the planned walk finds other ways down
// within milliseconds, and the ends they leave need anything from none to a
// dozen such swaps: each way is tried, those with the fewest on the way down
// first, each only for a win with fewer in all than the best so far. The
// more ways there are to choose from, the fewer such swaps the first ones
// tried carry: 32 from a crowded board with a clock, else 10, each on a
// fiftieth of what is left, all of them on at most 0.4 of the share. From a
// crowded board each way is searched from 24 squares left: a smaller end is
// searched sooner, so more ways get their turn (from 31 to 40 squares that
// costs more than it brings). With a clock and a second core a thread of
// its own searches beside: with several ways, each thread takes the next
// way, so twice as many get their turn; with one, it searches that way at
// twice the width, which finds fewer such swaps where it finishes in time,
// the other where it does not. Each tightens the other's bound, and with
// time to spare each searches its one way again, wider (a larger budget
// buys fewer such swaps).
constexpr int kSparse = 30, kWaysDownTo = 24;
constexpr double kFewerPart = 0.85, kWayPart = 0.02, kWaysPart = 0.4;
constexpr uint64_t kFewerNodes = 300000;
constexpr int kOtherWays = 10, kCrowdedWays = 32;
constexpr Levels kWider{10000, 40000};
// With time left after one way's search, it goes on at this many times the
// width, up to the widest: some hundred megabytes for the two threads.
constexpr int kWiden = 4, kWidestLevels = 40000;

void FewerQuiet(const Board& board, std::vector<Move>& moves, detail::Rng& rng, detail::Budget& budget) {
    using namespace detail;
    struct Way {
        std::vector<Move> down;  // to the squares where the search starts
        Board from;
        int quiet;  // in `down`
    };
    int best = QuietSwaps(board, moves);
    std::mutex bestLock;  // `best` and `moves`, when two threads search
    Charged(budget, WinShare(budget, kFewerPart, kFewerNodes), [&](Budget& part) {
        std::vector<Way> ways;
        const int down = board.Remaining() > kCrowded ? kWaysDownTo : kSparse;
        const auto add = [&](const std::vector<Move>& win) {
            std::size_t at = 0;
            Way way{{}, PlayDownTo(board, win, down, at), 0};
            way.down.assign(win.begin(), win.begin() + static_cast<std::ptrdiff_t>(at));
            way.quiet = QuietSwaps(board, way.down);
            if (!way.from.won) ways.push_back(std::move(way));
        };
        add(moves);
        // By steps alone (no clock) 10 from a crowded board too: the ends
        // then have fewer steps than seconds would give them.
        const int others = board.Remaining() <= kSparse                      ? 0
                           : board.Remaining() > kCrowded && part.Clocked() ? kCrowdedWays
                                                                            : kOtherWays;
        const Budget found = part.Slice(kWaysPart);  // for all the ways together
        for (int k = 0; k < others && best > 0 && part.left > 0 && !found.TimeUp(); ++k) {
            std::vector<Move> win;
            if (Charged(part, part.Slice(kWayPart), [&](Budget& slice) { return FollowPlan(board, win, rng, slice); }) &&
                Finishes(board, win))
                add(win);
        }
        std::stable_sort(ways.begin(), ways.end(), [](const Way& x, const Way& y) { return x.quiet < y.quiet; });
        // One way's search, for a win with fewer such swaps in all than the
        // best so far.
        const auto searchWay = [&](const Way& way, Levels levels, Rng& order, Budget& left) {
            int most = 0;
            {
                const std::lock_guard<std::mutex> hold(bestLock);
                most = best - way.quiet - 1;
            }
            std::vector<Move> end;
            if (most < 0 || left.left == 0 ||
                !QuietLevels(way.from, end, order, left, levels.width, levels.closureCap, most) ||
                !Finishes(way.from, end))
                return;
            const int quiet = way.quiet + QuietSwaps(way.from, end);
            const std::lock_guard<std::mutex> hold(bestLock);
            if (quiet >= best) return;
            moves = way.down;
            moves.insert(moves.end(), end.begin(), end.end());
            best = quiet;
        };
        // Several ways: each thread takes the next one not yet taken. One
        // way: both search it, each at its own width, and again, wider,
        // while the time left lets that search (about kWiden times as long)
        // end.
        std::atomic<std::size_t> taken{0};
        const auto search = [&](Levels levels, Rng& order, Budget& left) {
            if (ways.size() != 1) {
                for (std::size_t i = taken++; i < ways.size(); i = taken++) searchWay(ways[i], levels, order, left);
                return;
            }
            for (;;) {
                const Budget::Clock::time_point started = Budget::Clock::now();
                searchWay(ways.front(), levels, order, left);
                const Budget::Clock::time_point now = Budget::Clock::now();
                if (!left.Clocked() || left.TimeUp() || left.left == 0 || levels.width * kWiden > kWidestLevels ||
                    now + (now - started) * kWiden > left.deadline)
                    return;
                levels = {levels.width * kWiden, levels.closureCap * kWiden};
            }
        };
        Budget side = part, main = part;
        Rng sideOrder = rng;
        std::thread thread;
        if (!StartBeside(part, thread, [&] { search(ways.size() > 1 ? kWide : kWider, sideOrder, side); })) {
            search(kWide, rng, part);
            return true;
        }
        rng.Next();
        search(kWide, rng, main);
        thread.join();
        part.left = std::min(main.left, side.left);
        return true;
    });
}

// Squares left up to which every position that follows is tried at once.
constexpr int kSmall = 11;

}  // namespace

namespace {

Completion Search(const Board& board, const CompleteOptions& options) {
    using namespace detail;
    Completion c;
    if (board.won) {
        c.status = Completion::Won;
        return c;
    }
    if ((c.loss = ProvenLoss(board)) != Loss::None) {
        c.status = Completion::Lost;
        return c;
    }
    Budget budget{options.nodeBudget};
    budget.cancel = options.cancel;
    if (options.seconds > 0)
        budget.deadline = Budget::Clock::now() + std::chrono::duration_cast<Budget::Clock::duration>(
                                                     std::chrono::duration<double>(std::min(options.seconds, 1e6)));
    Rng rng{options.seed};
    if (board.Remaining() > 3) {  // with fewer, only the squares' places matter
        for (const bool apart : {false, true}) {
            const RemovalPlan plan = PlanRemovals(board, apart, budget, rng);
            if (plan.status == RemovalPlan::Lost) {
                c.status = Completion::Lost;
                c.loss = apart ? Loss::Apart : Loss::NoRemovalOrder;
                c.tried = plan.tried;
                return c;
            }
        }
    }
    if (board.Remaining() > kSmall) {
        // On a crowded board the planned walk wins fast and the removal
        // search wanders; late, the removal search's backtracking pays. It
        // ends early when its moves run out: the planned walk has the rest.
        const bool crowded = board.Remaining() > kCrowded;
        if ((crowded ? FollowPlan(board, c.moves, rng, budget) : LateBeside(board, c.moves, rng, budget)) &&
            Finishes(board, c.moves)) {
            FewerQuiet(board, c.moves, rng, budget);
            Charged(budget, WinShare(budget, kShortenPart, kShortenNodes), [&](Budget& part) {
                Shorten(board, c.moves, rng, part);
                ShortenTails(board, c.moves, rng, part);
                return true;
            });
            DropDetours(board, c.moves, budget);
            c.status = Completion::Won;
            return c;
        }
        c.moves.clear();
        return c;
    }
    const PositionResult found = ShortWin(board, c.moves, rng, budget);
    if (found.status == PositionResult::Wins && Finishes(board, c.moves)) {
        DropDetours(board, c.moves, budget);
        c.status = Completion::Won;
    } else {
        c.moves.clear();
        if (found.status == PositionResult::Lost) {
            c.status = Completion::Lost;
            c.loss = Loss::Exhausted;
            c.tried = found.tried;
        }
    }
    return c;
}

}  // namespace

uint64_t NodesFor(double seconds) {
    constexpr double kPerSecond = 1e6;
    if (seconds <= 0) return UINT64_MAX;
    return seconds >= 1e7 ? UINT64_MAX : static_cast<uint64_t>(seconds * kPerSecond);
}

Completion Complete(const Board& board, const CompleteOptions& options) {
    const auto cancelled = [&] { return options.cancel && options.cancel->load(); };
    if (cancelled()) return {};
    const Board start;
    if (board.removedCount == 0 && board.HundredFree() && board.cellOf == start.cellOf) {
        // A new board: the shortest win there is.
        SolveOptions fresh;
        fresh.seed = options.seed;
        Completion c;
        c.moves = Solve(fresh);
        if (!c.moves.empty()) {
            c.status = Completion::Won;
            return cancelled() ? Completion{} : c;
        }
    }
    Completion c = Search(board, options);
    return cancelled() ? Completion{} : c;
}

}  // namespace solver
