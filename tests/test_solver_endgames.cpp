// The solver's answers on hard and small endgames: a cancel flag and a
// deadline, verdicts and completion lengths against searches that know only
// the rules, and tavmir-solve --from on a new board, on many skipped lines
// and with --budget.
#include "support/SolverCases.h"
#include "support/TestSupport.h"

#include "solver/Complete.h"
#include "solver/Replay.h"
#include "solver/SearchKit.h"
#include "solver/Solver.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>

using solver::Move;
using solver::Result;
using namespace solvercases;

// Random games of 12 to 31 removals: 8 of the first 12 can be won. With
// steps alone, their completions carry 42 swaps that remove nothing in all
// when only the first win's way down to a sparse board is tried, 32 with
// other ways too.
constexpr uint64_t kCrowdedGames = 12;
constexpr int kCrowdedWins = 8, kCrowdedQuiet = 36;

// The moves win from `board` in the game's rules, never clicking a locked "100".
bool finishes(solver::Board board, const std::vector<Move>& moves) {
    for (const auto& [a, b] : moves) {
        const solver::Outcome out = board.Apply(a, b);
        if (out.result == Result::Invalid || out.result == Result::Refused || out.usedLockedHundred) return false;
    }
    return board.won;
}

// Complete with a cancel flag set `ms` milliseconds after the search starts.
solver::Completion cancelledAfter(const solver::Board& board, solver::CompleteOptions options, int ms) {
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        cancel = true;
    });
    const solver::Completion cut = solver::Complete(board, options);
    stopper.join();
    return cut;
}

class SolverEndgamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A cancel flag ends the search with no verdict, and so does a deadline
    // already past. Without either, the same position is won.
    void cancelAndDeadlineEndTheSearchUndecided() {
        const std::vector<Move> win = solver::Solve(Options(11));
        const solver::Board board = solver::ReplayList({win.begin(), win.begin() + 60}).board;
        QCOMPARE(int(solver::Complete(board, StepsOnly()).status), int(solver::Completion::Won));

        std::atomic<bool> cancel{true};
        solver::CompleteOptions options = StepsOnly();
        options.cancel = &cancel;
        solver::Completion c = solver::Complete(board, options);
        QCOMPARE(int(c.status), int(solver::Completion::Undecided));
        QVERIFY(c.moves.empty());

        // A lost position too: cancelled means no answer at all.
        const solver::Board lost = BoardWith({{1, 0}, {99, 1}, {5, 2}, {6, 3}}, 3);
        QCOMPARE(int(solver::Complete(lost, options).status), int(solver::Completion::Undecided));

        options.cancel = nullptr;
        options.seconds = 1e-9;
        c = solver::Complete(board, options);
        QCOMPARE(int(c.status), int(solver::Completion::Undecided));
    }

    // With a clock, a late board's searches run on two threads, the first to
    // win stopping the other: the list is one search's whole win, and a
    // cancel flag ends both (no answer, nothing half-kept, no wait). After a
    // win the search for fewer swaps that remove nothing runs on two threads
    // too, from a crowded board over several ways down: the list kept is a
    // whole win, never one thread's end on the other's way.
    void clockedSearchesBesideEachOther() {
        std::atomic<bool> flag{false};
        solver::detail::Budget budget{1000};
        budget.beaten = &flag;
        QVERIFY(!budget.Stopped() && !budget.Slice(0.5).TimeUp());
        flag = true;
        QVERIFY(budget.Share(10).TimeUp() && budget.Slice(0.5).TimeUp() && budget.Stopped() && budget.left == 0);

        for (const auto& [game, removals] : {std::pair{14817094865727719610ull, 75}, {15591693370982025109ull, 93}}) {
            const solver::Board board = solver::ReplayList(solver::CarefulGame(game, removals)).board;
            const QByteArray where = QByteArray::number(board.Remaining()) + " squares";
            solver::CompleteOptions options;
            options.seconds = 60;
            options.nodeBudget = solver::NodesFor(60);
            const solver::Completion c = solver::Complete(board, options);
            QVERIFY2(c.status == solver::Completion::Won && finishes(board, c.moves), where.constData());

            const solver::Completion cut = cancelledAfter(board, options, 20);
            QVERIFY2(cut.status == solver::Completion::Won ? finishes(board, cut.moves)
                                                           : cut.status == solver::Completion::Undecided && cut.moves.empty(),
                     where.constData());
        }

        for (const uint64_t seed : {1ull, 4ull}) {  // games that kept "100"
            const solver::Board board = solver::ReplayList(solver::RandomGame(seed, 25)).board;
            solver::CompleteOptions options;
            options.seconds = 1;
            options.nodeBudget = solver::NodesFor(1);
            const solver::Completion c = solver::Complete(board, options);
            QVERIFY(c.status == solver::Completion::Won && finishes(board, c.moves));

            // The first win comes within milliseconds: a cancel falls on the
            // two threads' search for fewer such swaps.
            const solver::Completion cut = cancelledAfter(board, options, 100);
            QVERIFY(cut.status == solver::Completion::Undecided && cut.moves.empty());
        }
    }

    // Small endgames reached by legal play (a winning list cut at 88 to 95
    // moves, then up to two random removals, so "100" is used, locked and
    // free and many are lost), judged by the solver without a time limit and
    // by searches that know only the rules: never "lost" where the rules find
    // a win, every win replays, and a completion is at most 10 % longer than
    // the shortest. The rules' searches have a budget; the few endgames they
    // cannot settle in it are counted, not judged (at most a quarter).
    // (Slow under sanitizers: its executable has a longer time limit.)
    void verdictsAgreeWithTheRulesOnSmallEndgames() {
        using solver::detail::PositionResult;
        constexpr uint64_t kRulesSteps = 10'000;  // per search that knows only the rules
        std::mt19937_64 random(19);
        int won = 0, lost = 0, unsettled = 0, checked = 0;
        std::vector<double> excess;  // completion length over the shortest, in percent
        std::map<int, int> bySize;
        for (uint64_t seed = 1; checked < 300; ++seed) {
            const std::vector<Move> win = solver::Solve(Options(seed));
            for (int cut = 88; cut <= 95 && checked < 300; ++cut) {
                solver::Board board = solver::ReplayList({win.begin(), win.begin() + cut}).board;
                for (int extra = int(random() % 3); extra > 0; --extra) {
                    std::vector<Move> removing;
                    solver::detail::ForEachPairInLine(board, [&](int a, int b) {
                        if ((a == 100 || b == 100) && !board.HundredFree()) return;
                        const int r = solver::SumResult(a, b);
                        if (r != 100 && board.Present(r)) removing.push_back({a, b});
                    });
                    if (removing.empty()) break;
                    const Move m = removing[random() % removing.size()];
                    board.Apply(m.first, m.second);
                }
                // The simple proofs have fixtures of their own (proofsOfLoss).
                if (board.Remaining() < 6 || board.Remaining() > 11 || solver::ProvenLoss(board) != solver::Loss::None)
                    continue;
                ++checked;
                ++bySize[board.Remaining()];

                const solver::CompleteOptions options = StepsOnly(200'000);
                const solver::Completion c = solver::Complete(board, options);
                QVERIFY2(c.status != solver::Completion::Undecided, qPrintable(QStringLiteral("endgame %1").arg(checked)));

                // The rules' shortest win: every win removes the same squares,
                // so the fewest swaps that remove nothing, tried upwards.
                const int most = c.status == solver::Completion::Won ? solver::detail::QuietSwaps(board, c.moves) : 3;
                int shortest = -1;
                bool cutOff = false;
                for (int limit = 0; limit <= most && shortest < 0; ++limit) {
                    std::vector<Move> moves;
                    solver::detail::Rng rng{1};
                    solver::detail::Budget budget{kRulesSteps};
                    const PositionResult r = solver::detail::PositionSearch(board, moves, rng, budget, false, limit);
                    if (r.status == PositionResult::Wins) shortest = int(moves.size());
                    cutOff |= budget.left == 0;
                }
                if (c.status == solver::Completion::Lost) {
                    QVERIFY2(shortest < 0, qPrintable(QStringLiteral("lost (%1) but winnable").arg(int(c.loss))));
                    std::vector<Move> moves;
                    solver::detail::Rng rng{1};
                    solver::detail::Budget budget{kRulesSteps};
                    const PositionResult r = solver::detail::PositionSearch(board, moves, rng, budget, false);
                    QVERIFY(r.status != PositionResult::Wins);
                    (r.status == PositionResult::Lost ? lost : unsettled)++;
                    continue;
                }
                solver::Board played = board;
                for (const auto& [a, b] : c.moves) {
                    const solver::Outcome out = played.Apply(a, b);
                    QVERIFY(out.result != Result::Invalid && out.result != Result::Refused && !out.usedLockedHundred);
                }
                QVERIFY(played.won);
                if (shortest < 0) {
                    QVERIFY(cutOff);  // the completion itself is a win within the last limit
                    ++unsettled;
                    continue;
                }
                excess.push_back(100.0 * (int(c.moves.size()) - shortest) / shortest);
                QVERIFY2(excess.back() <= 10.0,
                         qPrintable(QStringLiteral("%1 moves, shortest %2").arg(c.moves.size()).arg(shortest)));
                ++won;
            }
        }
        std::sort(excess.begin(), excess.end());
        QString sizes;
        for (const auto& [size, n] : bySize) sizes += QStringLiteral(" %1:%2").arg(size).arg(n);
        qInfo("%d endgames (squares:count%s): %d won and %d lost as the rules say, %d beyond the rules' budget; "
              "completion over the shortest: median %.1f %%, max %.1f %%",
              checked, qPrintable(sizes), won, lost, unsettled, excess.empty() ? 0.0 : excess[excess.size() / 2],
              excess.empty() ? 0.0 : excess.back());
        QVERIFY(won >= 50);
        QVERIFY(lost >= 50);
        QVERIFY(unsettled <= checked / 4);
    }

    // Endgames that need swaps removing nothing: where a careful player's
    // game, finished by the beam, has 6 to 8 squares left. With no position
    // left out, the search by fewest such swaps finds as few as the search
    // that knows only the rules. After such a swap it may try only the moves
    // that need the squares it moved: then it still wins every one, and
    // mostly with as few (not where a move needs two such swaps apart).
    void fewestFirstOnEndgamesThatNeedSwaps() {
        using solver::detail::PositionResult;
        constexpr uint64_t kRulesSteps = 20'000;
        constexpr int kAll = 1'000'000;  // positions per count: more than these endgames have
        std::vector<solver::Board> ends;
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            const solver::Board careful = solver::ReplayList(solver::CarefulGame(seed, 70 + int(seed * 7 % 26))).board;
            std::vector<Move> win;
            solver::detail::Budget budget{200'000};
            solver::detail::Rng rng{seed};
            if (solver::detail::BeamSearch(careful, win, rng, budget, 64) != solver::detail::BeamResult::Wins) continue;
            solver::Board board = careful;
            for (const auto& [a, b] : win) {
                if (board.Remaining() <= 8 && board.Remaining() >= 6) ends.push_back(board);
                board.Apply(a, b);
            }
        }
        int compared = 0, needing = 0, asFew = 0;
        solver::detail::Rng rng{1};
        for (const solver::Board& board : ends) {
            int fewest = -1;
            bool cutOff = false;
            for (int limit = 0; limit <= 8 && fewest < 0 && !cutOff; ++limit) {
                std::vector<Move> moves;
                solver::detail::Budget budget{kRulesSteps};
                if (solver::detail::PositionSearch(board, moves, rng, budget, false, limit).status == PositionResult::Wins)
                    fewest = limit;
                cutOff = budget.left == 0;
            }
            if (fewest < 0) continue;  // beyond the rules' budget
            ++compared;
            needing += fewest > 0;
            for (const bool neededOnly : {false, true}) {
                std::vector<Move> levels;
                solver::detail::Budget budget{kRulesSteps * 50};
                QVERIFY(solver::detail::QuietLevels(board, levels, rng, budget, kAll, kAll, INT_MAX, neededOnly));
                QVERIFY(finishes(board, levels));
                const int quiet = solver::detail::QuietSwaps(board, levels);
                if (!neededOnly) QCOMPARE(quiet, fewest);
                asFew += neededOnly && quiet == fewest;
            }
        }
        qInfo("%d endgames, %d of them need swaps that remove nothing; %d won with as few after only moves that "
              "need them", compared, needing, asFew);
        QVERIFY(needing >= compared / 2);
        QVERIFY(asFew >= compared * 9 / 10);
    }

    // A careful player's stuck games, the beam of positions alone and the
    // whole search: every win found replays in the game's rules from the
    // board, never clicking a locked "100".
    void carefulGamesFinishCleanly() {
        // The most swaps that remove nothing in a row, before any removal.
        const auto longestQuietRun = [](solver::Board board, const std::vector<Move>& moves) {
            int run = 0, longest = 0;
            for (const auto& [a, b] : moves) {
                run = board.Apply(a, b).result == Result::Gone ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            return longest;
        };
        int beamWins = 0, wins = 0;
        for (uint64_t seed = 1; seed <= 24; ++seed) {
            const std::vector<Move> played = solver::CarefulGame(seed, 70 + int(seed * 7 % 26));
            const solver::Board board = solver::ReplayList(played).board;
            const QByteArray where = QByteArray("careful game ") + QByteArray::number(qulonglong(seed));

            std::vector<Move> beam{{1, 2}};  // a win is added after what is there
            solver::detail::Budget budget{200'000};
            solver::detail::Rng rng{seed};
            if (solver::detail::BeamSearch(board, beam, rng, budget, 64) == solver::detail::BeamResult::Wins) {
                ++beamWins;
                QVERIFY2(beam.front() == Move(1, 2), where.constData());
                QVERIFY2(finishes(board, {beam.begin() + 1, beam.end()}), where.constData());
            }
            const solver::Completion c = solver::Complete(board, StepsOnly(300'000));
            if (c.status == solver::Completion::Won) {
                ++wins;
                QVERIFY2(finishes(board, c.moves), where.constData());
            }
        }
        qInfo("24 careful games: %d won by the beam alone, %d by the whole search", beamWins, wins);
        QVERIFY(beamWins >= 2);

        // 17 squares where no win has at most 3 swaps that remove nothing in
        // all, but some have at most 3 before each removal (about 30 in all).
        const solver::Board stuck = solver::ReplayList(solver::CarefulGame(15591693370982025109ull, 93)).board;
        QCOMPARE(stuck.Remaining(), 17);
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            std::vector<Move> total, few{{1, 2}};
            solver::detail::Budget budget{100'000};
            solver::detail::Rng rng{seed};
            const auto inAll = solver::detail::PositionSearch(stuck, total, rng, budget, true, 3);
            QCOMPARE(inAll.status, solver::detail::PositionResult::Unknown);
            QVERIFY(budget.left > 0);  // every such position was tried
            budget = solver::detail::Budget{100'000};
            QCOMPARE(solver::detail::PerRemovalSearch(stuck, few, rng, budget, 3).status,
                     solver::detail::PositionResult::Wins);
            const std::vector<Move> win(few.begin() + 1, few.end());
            QCOMPARE(few.front(), Move(1, 2));
            QVERIFY(finishes(stuck, win));
            QVERIFY(longestQuietRun(stuck, win) <= 3);
            QVERIFY(solver::detail::QuietSwaps(stuck, win) > 3);
        }
        QVERIFY(wins >= beamWins);

        // 25 squares where the depth-first search's win walks a square into
        // line for nearly every removal (over 30 swaps that remove nothing),
        // while a few such swaps, well placed, serve many removals.
        const solver::Board sparse = solver::ReplayList(solver::CarefulGame(14817094865727719610ull, 75)).board;
        QCOMPARE(sparse.Remaining(), 25);
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            std::vector<Move> walked, levels{{1, 2}};
            solver::detail::Rng rng{seed};
            solver::detail::Budget budget{300'000};
            QVERIFY(solver::detail::RemovalSearch(sparse, walked, rng, budget));
            budget = solver::detail::Budget{300'000};
            QVERIFY(solver::detail::QuietLevels(sparse, levels, rng, budget, 3000, 20000));
            const std::vector<Move> win(levels.begin() + 1, levels.end());
            QCOMPARE(levels.front(), Move(1, 2));
            QVERIFY(finishes(sparse, win));
            qInfo("careful game of 25 squares, order %d: %d swaps that remove nothing depth first, %d fewest first",
                  int(seed), solver::detail::QuietSwaps(sparse, walked), solver::detail::QuietSwaps(sparse, win));
            QVERIFY(solver::detail::QuietSwaps(sparse, win) <= 8);
        }
    }

    // Crowded boards: the planned walk's first win may leave an end that
    // needs a dozen swaps that remove nothing, while other ways down leave
    // ends that need few. Every completion still replays cleanly after the
    // player's moves.
    void crowdedBoardsEndWithFewSwapsThatRemoveNothing() {
        int won = 0, quiet = 0;
        for (uint64_t seed = 1; seed <= kCrowdedGames; ++seed) {
            const std::vector<Move> played = solver::RandomGame(seed, 12 + int(seed * 5 % 20));
            const solver::Board board = solver::ReplayList(played).board;
            QVERIFY(board.Remaining() > 60);
            const solver::Completion c = solver::Complete(board, StepsOnly());
            if (c.status != solver::Completion::Won) continue;
            ++won;
            quiet += solver::detail::QuietSwaps(board, c.moves);
            std::vector<Move> whole = played;
            whole.insert(whole.end(), c.moves.begin(), c.moves.end());
            QVERIFY2(solver::WinsCleanly(whole, played.size()), qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
        qInfo("%d crowded games won, %d swaps that remove nothing in all", won, quiet);
        QCOMPARE(won, kCrowdedWins);
        QVERIFY(quiet <= kCrowdedQuiet);
    }

    // An empty list is a new board: the shortest win, 99 moves. Thousands of
    // skipped lines are told ten at a time, then counted. --budget takes
    // seconds, and only with --from.
    void newBoardsSkippedLinesAndBudget() {
        const Run fresh = Execute(TQ_SOLVE_EXE, {QStringLiteral("--from"), QStringLiteral("-")}, QByteArray(""));
        QCOMPARE(fresh.exitCode, 0);
        const QString lines = QString::fromLatin1(fresh.out.trimmed()).replace(QStringLiteral("\r\n"), QStringLiteral(";"));
        VerifyShortestWin(ParseMoves(lines));

        const Run skipped = Execute(TQ_SOLVE_EXE, {QStringLiteral("--budget"), QStringLiteral("0.5"),
                                                   QStringLiteral("--from"), QStringLiteral("-")},
                                    QByteArray("0,101\r\n").repeated(5000));
        QCOMPARE(skipped.exitCode, 0);
        QCOMPARE(skipped.err.count("Line "), 10);
        QVERIFY2(skipped.err.contains("4990 more lines"), skipped.err.constData());

        const QString from = QStringLiteral("--from"), input = QStringLiteral("-"), budget = QStringLiteral("--budget");
        for (const QStringList& args : {QStringList{budget, QStringLiteral("-1"), from, input},
                                        QStringList{budget, QStringLiteral("abc"), from, input},
                                        QStringList{budget, QStringLiteral("2")}}) {
            const Run bad = Execute(TQ_SOLVE_EXE, args, QByteArray(""));
            QCOMPARE(bad.exitCode, 2);
            QVERIFY2(bad.err.contains("--budget"), bad.err.constData());
        }
    }
};

TQ_TEST_MAIN(SolverEndgamesTest)
#include "test_solver_endgames.moc"
