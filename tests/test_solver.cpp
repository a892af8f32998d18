// The solver library: its rules simulator against the game's rules and the
// built-in solution, its model of the replay, the move lists it finds, its
// proofs of loss; and tavmir-solve --from with tavmir-check as the judge.
#include "support/SolverCases.h"
#include "support/TestSupport.h"

#include "solver/Complete.h"
#include "solver/Replay.h"
#include "solver/SearchKit.h"
#include "solver/Solver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <random>
#include <set>

using solver::Move;
using solver::Result;
using namespace solvercases;

Q_DECLARE_METATYPE(solver::Board)

namespace {

// The built-in solution, ten lines to a row.
const std::vector<Move> kBuiltIn = {
    {1, 91},   {91, 11}, {91, 12}, {91, 13}, {91, 14}, {91, 15}, {91, 16}, {91, 17}, {91, 18}, {91, 19},
    {91, 20},  {91, 12}, {91, 21}, {91, 22}, {91, 23}, {91, 24}, {91, 25}, {91, 26}, {91, 27}, {91, 28},
    {91, 29},  {91, 30}, {91, 22}, {91, 31}, {91, 32}, {91, 33}, {91, 34}, {91, 35}, {91, 36}, {91, 37},
    {91, 38},  {91, 39}, {91, 40}, {91, 32}, {91, 41}, {91, 42}, {91, 43}, {91, 44}, {91, 45}, {91, 46},
    {91, 47},  {91, 48}, {91, 49}, {91, 50}, {91, 42}, {91, 51}, {91, 52}, {91, 53}, {91, 54}, {91, 55},
    {91, 56},  {91, 57}, {91, 58}, {91, 59}, {91, 60}, {91, 52}, {91, 61}, {91, 62}, {91, 63}, {91, 64},
    {91, 65},  {91, 66}, {91, 67}, {91, 68}, {91, 69}, {91, 70}, {91, 62}, {91, 71}, {91, 72}, {91, 73},
    {91, 74},  {91, 75}, {91, 76}, {91, 77}, {91, 78}, {91, 79}, {91, 80}, {91, 72}, {91, 81}, {91, 82},
    {91, 83},  {91, 84}, {91, 85}, {91, 86}, {91, 87}, {91, 88}, {91, 89}, {91, 90}, {99, 93}, {99, 94},
    {99, 95},  {99, 96}, {99, 97}, {99, 98}, {100, 98}, {82, 1}, {84, 89}, {1, 90}, {90, 89}, {89, 1},
    {1, 88},   {82, 100}, {88, 87}, {87, 1}, {1, 86}, {86, 85}, {85, 1}, {1, 84}, {84, 100}, {1, 99},
    {1, 99},
};



int HundredUses(const std::vector<Move>& moves) {
    int uses = 0;
    for (const auto& [a, b] : moves) uses += a == solver::kHundred || b == solver::kHundred;
    return uses;
}


std::vector<int> LinesWith(const solver::Replayed& r, Result result) {
    std::vector<int> lines;
    for (std::size_t i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].kind == solver::LineReplay::Played && r.lines[i].pair && r.lines[i].outcome.result == result)
            lines.push_back(int(i) + 1);
    return lines;
}


// Whether some order of removals wins, squares paired only when `joined`:
// every square tried next, by a sum of two others or through a free "100".
// `squares` leaves "100" out.
bool AnyOrderWins(const std::vector<int>& squares, int lock, const std::function<bool(int, int)>& joined,
                  std::map<std::pair<std::vector<int>, int>, bool>& memo) {
    if (squares.size() <= 2)
        return squares.size() == 2 && squares[0] + squares[1] == 100 && joined(squares[0], squares[1]);
    const auto [at, fresh] = memo.try_emplace({squares, lock}, false);
    if (!fresh) return at->second;
    bool wins = false;
    for (std::size_t i = 0; i < squares.size() && !wins; ++i) {
        std::vector<int> rest = squares;
        rest.erase(rest.begin() + long(i));
        bool bySum = false;
        for (const int a : rest)
            for (const int b : rest)
                bySum |= a < b && a + b != 100 && solver::SumResult(a, b) == squares[i] && joined(a, b);
        wins = (bySum && AnyOrderWins(rest, std::min(lock + 1, 3), joined, memo)) ||
               (lock == 3 && joined(squares[i], 100) && AnyOrderWins(rest, 0, joined, memo));
    }
    return memo[{squares, lock}] = wins;
}



}  // namespace

class SolverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInSolutionReplaysAsDescribed() {
        QCOMPARE(kBuiltIn.size(), std::size_t(111));
        QCOMPARE(solver::FormatMoveList(kBuiltIn).size(), std::size_t(767));  // CR LF joined, none after the last

        QVERIFY(solver::WinsCleanly(kBuiltIn));
        const solver::Replayed r = solver::ReplayList(kBuiltIn);
        QCOMPARE(r.wonAtLine, 111);
        QCOMPARE(r.swaps, kBuiltIn);
        QCOMPARE(LinesWith(r, Result::Gone), (std::vector<int>{12, 23, 34, 45, 56, 67, 78, 89, 97, 99, 103, 106}));
        QCOMPARE(LinesWith(r, Result::Removed).size() + LinesWith(r, Result::Won).size(), std::size_t(99));
    }

    // The replay as the game's demonstration makes it: lines it asks about
    // (answered Yes), refused pairs, a square named twice putting every later
    // click one out of step, a locked "100" that clicks bypass, a won game.
    void demonstrationReplay_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("kinds");  // per line: P played, O out of range, M missing, A after the win
        QTest::addColumn<QString>("swaps");
        QTest::addColumn<int>("pending");

        QTest::newRow("asked and skipped") << "1,91; 0,5; 92,3; 91,11" << "POMP" << "1,91; 91,11" << 0;
        QTest::newRow("refused pair") << "1,12; 1,91" << "PP" << "1,91" << 0;
        // 5 stays selected; 6 completes its pair, 7 is selected, 8 completes.
        QTest::newRow("one square twice") << "5,5; 6,7; 8,9" << "PPP" << "5,6; 7,8" << 9;
        // 5 + 6 removes 11, which the line's second click then misses.
        QTest::newRow("second square removed by the first click") << "5,5; 6,11; 1,2" << "PPP" << "5,6; 1,2" << 0;
        QTest::newRow("locked 100 played") << "95,100; 96,100" << "PP" << "95,100; 96,100" << 0;
    }

    void demonstrationReplay() {
        QFETCH(QString, lines);
        QFETCH(QString, kinds);
        QFETCH(QString, swaps);
        QFETCH(int, pending);

        const solver::Replayed r = solver::ReplayList(ParseMoves(lines));
        QString seen;
        for (const solver::LineReplay& line : r.lines) seen += QStringLiteral("POMA")[int(line.kind)];
        QCOMPARE(seen, kinds);
        QCOMPARE(r.swaps, ParseMoves(swaps));
        QCOMPARE(r.pending, pending);
        QCOMPARE(r.wonAtLine, 0);
        QVERIFY(!solver::WinsCleanly(ParseMoves(lines)));
    }

    void linesAfterAWinAreNotPlayed() {
        std::vector<Move> lines = kBuiltIn;
        lines.push_back({1, 2});
        const solver::Replayed r = solver::ReplayList(lines);
        QCOMPARE(r.wonAtLine, 111);
        QCOMPARE(r.lines.back().kind, solver::LineReplay::AfterWin);
        QCOMPARE(r.swaps, kBuiltIn);
        QVERIFY(!solver::WinsCleanly(lines));
    }

    void rules_data() {
        QTest::addColumn<QString>("moves");  // the last one is examined
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("removedCount");
        QTest::addColumn<int>("swapsSinceHundred");
        QTest::addColumn<bool>("lockedUse");

        const int free = 3;  // a new board's count: "100" usable
        QTest::newRow("diagonal pair refused") << "1,12" << int(Result::Refused) << 0 << 0 << free << false;
        QTest::newRow("same row, three apart") << "1,4" << int(Result::Removed) << 5 << 1 << 4 << false;
        // 58 + 68 brings 68 beside 57, in row 5.
        QTest::newRow("57 + 68 removes 25") << "58,68; 57,68" << int(Result::Removed) << 25 << 2 << 5 << false;
        // 9 + 99 brings 99 into row 0, beside 1.
        QTest::newRow("01 + 99 removes 100") << "9,99; 1,99" << int(Result::Removed) << 100 << 2 << 5 << false;
        QTest::newRow("100 + n removes n, locks") << "95,100" << int(Result::Removed) << 95 << 1 << 0 << false;
        QTest::newRow("still locked after two") << "95,100; 1,2; 4,5" << int(Result::Removed) << 9 << 3 << 2 << false;
        QTest::newRow("free after the third") << "95,100; 1,2; 4,5; 6,7" << int(Result::Removed) << 13 << 4 << 3
                                              << false;
        QTest::newRow("locked 100 named") << "95,100; 96,100" << int(Result::Removed) << 96 << 2 << 0 << true;
        // 1 and 2 swapped places: still one row, and 3 is gone.
        QTest::newRow("gone counts nothing") << "95,100; 1,2; 1,2" << int(Result::Gone) << 0 << 2 << 1 << false;
        QTest::newRow("same square twice") << "5,5" << int(Result::Invalid) << 0 << 0 << free << false;
        QTest::newRow("number out of range") << "0,5" << int(Result::Invalid) << 0 << 0 << free << false;
        QTest::newRow("removed square named") << "1,2; 3,4" << int(Result::Invalid) << 0 << 1 << 4 << false;
    }

    void rules() {
        QFETCH(QString, moves);
        QFETCH(int, result);
        QFETCH(int, removed);
        QFETCH(int, removedCount);
        QFETCH(int, swapsSinceHundred);
        QFETCH(bool, lockedUse);

        solver::Board board;
        solver::Outcome last;
        for (const auto& [a, b] : ParseMoves(moves)) last = board.Apply(a, b);
        QCOMPARE(int(last.result), result);
        QCOMPARE(last.removed, removed);
        QCOMPARE(board.removedCount, removedCount);
        QCOMPARE(board.swapsSinceHundred, swapsSinceHundred);
        QCOMPARE(board.HundredFree(), swapsSinceHundred > 2);
        QCOMPARE(last.usedLockedHundred, lockedUse);
        if (removed) QVERIFY(!board.Present(removed));
    }

    // Each proof of loss on a small position, confirmed by a search that
    // knows only the rules and tries every position that can follow.
    void proofsOfLoss_data() {
        QTest::addColumn<solver::Board>("board");
        QTest::addColumn<int>("loss");
        using solver::Loss;
        QTest::newRow("one square") << BoardWith({{37, 5}}, 3) << int(Loss::LastSquares);
        QTest::newRow("last two not adding to 100") << BoardWith({{37, 0}, {45, 1}}, 3) << int(Loss::LastSquares);
        QTest::newRow("final pair not in line") << BoardWith({{30, 0}, {70, 11}}, 3) << int(Loss::LastSquares);
        QTest::newRow("100 gone") << BoardWith({{1, 0}, {99, 1}, {5, 2}, {6, 3}}, 3) << int(Loss::HundredGone);
        QTest::newRow("no pair to 100") << BoardWith({{100, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 4}}, 3)
                                        << int(Loss::NoPairTo100);
        QTest::newRow("100 locked too long") << BoardWith({{100, 0}, {1, 1}, {99, 2}, {5, 3}, {6, 4}}, 1)
                                             << int(Loss::HundredLocked);
        QTest::newRow("strays") << BoardWith({{100, 0}, {1, 1}, {99, 2}, {3, 3}, {7, 4}, {13, 5}}, 3)
                                << int(Loss::Strays);
        QTest::newRow("no removal order")
            << BoardWith({{100, 2}, {11, 38}, {89, 84}, {74, 46}, {48, 96}, {22, 64}}, 3) << int(Loss::NoRemovalOrder);
        // 15 stands alone: it can neither move nor meet "100".
        QTest::newRow("apart") << BoardWith({{100, 0}, {30, 1}, {70, 10}, {15, 55}}, 3) << int(Loss::Apart);
        // 27 and 73, the only pair to 100, are joined only through "100"'s
        // cell, and a square swapped into it is removed: never in line.
        QTest::newRow("apart across 100")
            << BoardWith({{100, 30}, {27, 10}, {60, 11}, {73, 3}, {33, 33}}, 3) << int(Loss::Apart);
        // 62 goes only through "100", from the side of its row; 14 and 42
        // each need the other to go by a sum, so "100" must take one of
        // them too, from the side of its column: after its first use it
        // stands on one side for good.
        QTest::newRow("100 on both sides")
            << BoardWith({{100, 22}, {14, 11}, {28, 3}, {42, 13}, {62, 24}, {70, 2}, {72, 42}, {86, 30}}, 3)
            << int(Loss::Apart);
        // 46 reaches "100"'s lines only by swaps that remove 23 or "100".
        QTest::newRow("every position tried")
            << BoardWith({{100, 86}, {23, 16}, {46, 29}, {77, 19}}, 3) << int(Loss::Exhausted);
    }

    void proofsOfLoss() {
        QFETCH(solver::Board, board);
        QFETCH(int, loss);

        const solver::Completion c = solver::Complete(board, StepsOnly());
        QCOMPARE(int(c.status), int(solver::Completion::Lost));
        QCOMPARE(int(c.loss), loss);

        std::vector<Move> moves;
        solver::detail::Rng rng{1};
        solver::detail::Budget budget{10'000'000};
        const auto rulesOnly = solver::detail::PositionSearch(board, moves, rng, budget, false);
        QCOMPARE(int(rulesOnly.status), int(solver::detail::PositionResult::Lost));
    }

    // The removal order over numbers against every order tried one by one,
    // with and without groups, on small random boards; a plan it gives must
    // replay by the rules over numbers.
    void removalOrdersAgreeWithEveryOrderTried() {
        std::mt19937 random(5);
        int winning = 0, losing = 0;
        for (int round = 0; round < 300; ++round) {
            std::vector<std::pair<int, int>> placed;
            std::set<int> numbers{100}, cells;
            const int p = 1 + int(random() % 49);
            numbers.insert({p, 100 - p, 1 + int(random() % 99)});
            // Mostly sums of squares already chosen, as a won game's squares
            // are when taken backwards; sometimes any number.
            const std::size_t size = 5 + random() % 6;
            while (numbers.size() < size) {
                const std::vector<int> chosen(numbers.begin(), std::prev(numbers.end()));
                const int a = chosen[random() % chosen.size()], b = chosen[random() % chosen.size()];
                const int n = random() % 4 ? solver::SumResult(a, b) : 1 + int(random() % 99);
                if (n != 100 && a != b) numbers.insert(n);
            }
            // Crowded in a corner, so that groups form and split.
            for (const int n : numbers) {
                int cell;
                do cell = int(random() % 6) * 10 + int(random() % 6);
                while (!cells.insert(cell).second);
                placed.push_back({n, cell});
            }
            const int lock = int(random() % 4);
            const solver::Board board = BoardWith(placed, lock);
            if (solver::ProvenLoss(board) != solver::Loss::None) continue;
            std::vector<int> squares(numbers.begin(), std::prev(numbers.end()));
            for (const bool apart : {false, true}) {
                // Groups as the planner sees them: joined through shared rows
                // and columns, but not through "100"'s cell (a square swapped
                // into it is removed). "100" takes from the group of its row
                // or of its column (`side`); once used, it stands in the one
                // it took from, so all its uses come from one side.
                const int wall = board.cellOf[100];
                const auto inLine = [](int x, int y) { return x / 10 == y / 10 || x % 10 == y % 10; };
                std::map<int, std::set<int>> groupOf;  // square: the cells it can reach
                for (const auto& [a, start] : placed) {
                    std::set<int>& reached = groupOf[a] = {start};
                    for (bool grew = true; grew;) {
                        grew = false;
                        for (const auto& [n, cell] : placed)
                            for (const int r : std::set<int>(reached))
                                if (cell != wall && !reached.count(cell) && inLine(cell, r))
                                    grew = reached.insert(cell).second;
                    }
                }
                const auto onSide = [&](int a, int side) {
                    const std::set<int>& group = groupOf[a];
                    return std::any_of(group.begin(), group.end(), [&](int cell) {
                        return side == 0 ? cell / 10 == wall / 10 : cell % 10 == wall % 10;
                    });
                };
                const auto joinedOn = [&](int side) {
                    return [&, side](int a, int b) {
                        if (!apart) return true;
                        if (a == 100 || b == 100) return onSide(a == 100 ? b : a, side);
                        return groupOf[a].count(board.cellOf[b]) > 0;
                    };
                };
                const auto joined = [&](int a, int b) { return joinedOn(0)(a, b) || joinedOn(1)(a, b); };
                bool expected = false;
                for (const int side : {0, 1}) {
                    std::map<std::pair<std::vector<int>, int>, bool> memo;
                    expected = expected || AnyOrderWins(squares, lock, joinedOn(side), memo);
                }
                solver::detail::Rng rng{uint64_t(round)};
                solver::detail::Budget budget{1'000'000};
                const solver::detail::RemovalPlan plan = solver::detail::PlanRemovals(board, apart, budget, rng);
                QCOMPARE(plan.status == solver::detail::RemovalPlan::Wins, expected);
                QVERIFY(plan.status != solver::detail::RemovalPlan::Unknown);
                (expected ? winning : losing)++;
                if (!expected) continue;
                std::vector<int> left = squares;
                int steps = lock;
                bool sides[2] = {true, true};  // every use of "100" on that side
                for (const int r : plan.order)
                    for (const int side : {0, 1}) sides[side] = sides[side] && (r > 0 || joinedOn(side)(-r, 100));
                QVERIFY(sides[0] || sides[1]);
                for (const int r : plan.order) {
                    const int square = std::abs(r);
                    const auto at = std::find(left.begin(), left.end(), square);
                    QVERIFY(at != left.end());
                    left.erase(at);
                    bool bySum = false;
                    for (const int a : left)
                        for (const int b : left) bySum |= a < b && solver::SumResult(a, b) == square && joined(a, b);
                    QVERIFY(r < 0 ? steps >= 3 && joined(square, 100) : bySum);
                    steps = r < 0 ? 0 : steps + 1;
                }
                QCOMPARE(left.size(), std::size_t(2));
                QCOMPARE(left[0] + left[1], 100);
            }
        }
        QVERIFY(winning > 50);
        QVERIFY(losing > 50);
    }

    // Orders of rows, of columns, and rows for columns give one key and one
    // hash; a swap, a removal or another lock gives others.
    void positionsAlikeShareAKey() {
        const solver::Board board = solver::ReplayList(solver::RandomGame(5, 70)).board;
        const auto moved = [&](auto cellFor) {
            std::vector<std::pair<int, int>> squares;
            for (int s = 1; s <= solver::kSquares; ++s)
                if (board.Present(s)) squares.push_back({s, cellFor(board.cellOf[s] / 10, board.cellOf[s] % 10)});
            return BoardWith(squares, board.swapsSinceHundred);
        };
        const int order[10] = {7, 2, 9, 0, 4, 1, 8, 3, 6, 5};
        const std::vector<solver::Board> alike{
            moved([&](int r, int c) { return order[r] * 10 + c; }),
            moved([&](int r, int c) { return r * 10 + order[c]; }),
            moved([](int r, int c) { return c * 10 + r; }),
            moved([&](int r, int c) { return order[c] * 10 + order[9 - r]; }),
        };
        for (const solver::Board& other : alike) {
            QCOMPARE(solver::detail::CanonicalKey(other), solver::detail::CanonicalKey(board));
            QCOMPARE(solver::detail::CanonicalHash(other), solver::detail::CanonicalHash(board));
        }
        std::vector<solver::Board> unlike;
        solver::detail::ForEachPairInLine(board, [&](int a, int b) {
            solver::Board next = board;
            if (next.Apply(a, b).result != Result::Invalid) unlike.push_back(next);
        });
        solver::Board locked = board;
        locked.swapsSinceHundred = board.HundredFree() ? 0 : 3;
        unlike.push_back(locked);
        QVERIFY(unlike.size() > 20);
        for (const solver::Board& other : unlike) {
            if (solver::detail::CanonicalKey(other) == solver::detail::CanonicalKey(board)) continue;  // a swap may give the same
            QVERIFY(solver::detail::CanonicalHash(other) != solver::detail::CanonicalHash(board));
        }
    }

    // Games played at random to any length: every completion found must
    // replay in the game's rules after the player's moves, clickable.
    void completionsFromRandomGamesWin() {
        int won = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            const std::vector<Move> played = solver::RandomGame(seed, 10 + int(seed * 37 % 85));
            const solver::Board board = solver::ReplayList(played).board;
            const solver::Completion c = solver::Complete(board, StepsOnly());
            if (c.status != solver::Completion::Won) continue;
            ++won;
            std::vector<Move> whole = played;
            whole.insert(whole.end(), c.moves.begin(), c.moves.end());
            QVERIFY2(solver::WinsCleanly(whole, played.size()), qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
        QVERIFY(won >= 10);
    }

    void smallWinsUseSwapsThatRemoveNothing() {
        // Neither 15 nor the pair 30, 70 is in line where needed; swapping 15
        // and 70 (85 is gone) puts 15 beside 100 and 70 beside 30.
        const solver::Board board = BoardWith({{100, 0}, {30, 22}, {70, 8}, {15, 28}}, 3);
        const solver::Completion c = solver::Complete(board, StepsOnly());
        QCOMPARE(int(c.status), int(solver::Completion::Won));
        solver::Board played = board;
        bool gone = false;
        for (const auto& [a, b] : c.moves) gone |= played.Apply(a, b).result == Result::Gone;
        QVERIFY(played.won);
        QVERIFY(gone);
    }

    void everySeedGivesAShortestWin() {
        std::set<std::vector<Move>> distinct;
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            const std::vector<Move> moves = solver::Solve(Options(seed));
            VerifyShortestWin(moves);
            distinct.insert(moves);
        }
        QCOMPARE(distinct.size(), std::size_t(50));
        QCOMPARE(solver::Solve(Options(7)), solver::Solve(Options(7)));
        QCOMPARE(solver::FormatMoveList({{1, 91}, {91, 11}}), std::string("1,91\r\n91,11"));
    }

    void hundredOnlyOnce() {
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            const std::vector<Move> moves = solver::Solve(Options(seed, true));
            VerifyShortestWin(moves);
            QCOMPARE(HundredUses(moves), 1);
        }
    }

    void firstMove_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("hundredOnce");
        QTest::addColumn<bool>("solvable");

        QTest::newRow("column pair") << "1,91" << false << true;
        QTest::newRow("row pair") << "45,48" << false << true;
        QTest::newRow("100 leaves its column") << "91,100" << false << true;
        QTest::newRow("100 within its column") << "50,100" << false << true;
        QTest::newRow("once, column pair") << "1,91" << true << true;
        QTest::newRow("once, last column loses one") << "43,47" << true << true;
        QTest::newRow("diagonal") << "1,12" << false << false;
        QTest::newRow("removes 100") << "10,90" << false << false;
        QTest::newRow("once, 100 first") << "95,100" << true << false;
        QTest::newRow("same square") << "5,5" << false << false;
    }

    void firstMove() {
        QFETCH(QString, first);
        QFETCH(bool, hundredOnce);
        QFETCH(bool, solvable);

        const Move move = ParseMoves(first).front();
        const std::vector<Move> moves = solver::Solve(Options(3, hundredOnce, move));
        if (!solvable) {
            QVERIFY(moves.empty());
            return;
        }
        VerifyShortestWin(moves);
        QCOMPARE(moves.front(), move);
        if (hundredOnce) QCOMPARE(HundredUses(moves), 1);
    }

    // The player's moves, then a completion; tavmir-check replays the whole
    // list in the game and must see a clean win.
    void finishedGamesWinInTheGame() {
        QTemporaryDir dir;
        // Cuts of a winning list, and games played at random (swaps that
        // remove nothing among them) that can still be won.
        const std::vector<Move> win = solver::Solve(Options(11));
        std::vector<std::vector<Move>> games;
        for (const int cut : {1, 50, 70, 93}) games.emplace_back(win.begin(), win.begin() + cut);
        for (uint64_t seed = 1; games.size() < 7; ++seed) {
            std::vector<Move> game = solver::RandomGame(seed, 40 + int(seed % 50));
            if (solver::Complete(solver::ReplayList(game).board, StepsOnly()).status == solver::Completion::Won)
                games.push_back(std::move(game));
        }
        for (std::size_t game = 0; game < games.size(); ++game) {
            const std::vector<Move>& played = games[game];
            // Lines the game asks about or refuses change nothing and are left out.
            const solver::Board board = solver::ReplayList(played).board;
            QByteArray refused;
            for (int a = 1; a <= 100 && refused.isEmpty(); ++a)
                for (int b = a + 1; b <= 100 && refused.isEmpty(); ++b)
                    if (board.Present(a) && board.Present(b) && !board.InLine(a, b))
                        refused = QByteArray::number(a) + ',' + QByteArray::number(b) + "\r\n";
            const QByteArray list = QByteArray::fromStdString(solver::FormatSteps(played)) + "0,5\r\n" + refused;
            // No time limit: the steps decide, as in the choice of the games above.
            const Run solve = Execute(TQ_SOLVE_EXE, {QStringLiteral("--budget"), QStringLiteral("0"),
                                                     QStringLiteral("--from"), QStringLiteral("-")}, list);
            QVERIFY2(solve.exitCode == 0, solve.err.constData());
            QVERIFY(solve.out.startsWith(QByteArray::fromStdString(solver::FormatSteps(played))));

            const QString path = dir.filePath(QStringLiteral("finish%1.txt").arg(game));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(solve.out);
            file.close();
            const Run check = Execute(TQ_CHECK_EXE, {QStringLiteral("--json"), path});
            const QJsonObject j = QJsonDocument::fromJson(check.out).object();
            QVERIFY2(check.exitCode == 0, qPrintable(QStringLiteral("game %1 does not win").arg(game)));
            QCOMPARE(j[QStringLiteral("skippedLines")].toInt(), 0);
            QCOMPARE(j[QStringLiteral("refusedPairs")].toInt(), 0);
            QCOMPARE(j[QStringLiteral("totalMoves")].toInt(), j[QStringLiteral("lines")].toInt());
            QCOMPARE(j[QStringLiteral("steps")].toString().toUtf8(), solve.out);
        }
    }

    void answersForWonLostAndBadInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("says");

        const QStringList fromInput{QStringLiteral("--from"), QStringLiteral("-")};
        QByteArray won = QByteArray::fromStdString(solver::FormatMoveList(kBuiltIn));
        QTest::newRow("already won, a line after") << fromInput << won + "\r\n1,2" << 0 << QByteArray("已经获胜");
        // 9 + 99 brings 99 beside 1; 1 + 99 = 100 takes "100".
        QTest::newRow("100 gone") << fromInput << QByteArray("9,99\r\n1,99\r\n") << 1 << QByteArray("100 已被消去");
        QTest::newRow("no value") << QStringList{QStringLiteral("--from")} << QByteArray() << 2 << QByteArray("needs a value");
        QTest::newRow("with --first") << QStringList{QStringLiteral("--from"), QStringLiteral("-"), QStringLiteral("--first"),
                                                     QStringLiteral("1,91")}
                                      << QByteArray() << 2 << QByteArray("does not go with");
        QTest::newRow("missing file") << QStringList{QStringLiteral("--from"), QStringLiteral("/nonexistent/steps.txt")}
                                      << QByteArray() << 2 << QByteArray("cannot read");
    }

    void answersForWonLostAndBadInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, says);

        const Run r = Execute(TQ_SOLVE_EXE, args, input);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(says), r.err.constData());
        if (exitCode == 0) QCOMPARE(r.out, QByteArray::fromStdString(solver::FormatSteps(kBuiltIn)));
        else QVERIFY(r.out.isEmpty());
    }
};

TQ_TEST_MAIN(SolverTest)
#include "test_solver.moc"
