// Helpers shared by the solver's test executables (header only: the
// support library itself does not link the solver).
#pragma once

#include "solver/Complete.h"
#include "solver/Replay.h"
#include "solver/Solver.h"

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <optional>
#include <vector>

namespace solvercases {

using solver::Move;
using solver::Result;

inline std::vector<Move> ParseMoves(const QString& text) {
    std::vector<Move> moves;
    for (const QString& line : text.split(u';')) {
        const QStringList fields = line.split(u',');
        moves.push_back({fields.value(0).trimmed().toInt(), fields.value(1).trimmed().toInt()});
    }
    return moves;
}

// Complete's options on steps alone, without the wall clock: the same
// answer on any machine, under sanitizers and load too.
inline solver::CompleteOptions StepsOnly(uint64_t steps = 1'000'000) {
    solver::CompleteOptions options;
    options.seconds = 0;
    options.nodeBudget = steps;
    return options;
}

inline solver::SolveOptions Options(uint64_t seed, bool hundredOnce = false, std::optional<Move> first = {}) {
    solver::SolveOptions options;
    options.seed = seed;
    options.hundredOnce = hundredOnce;
    options.first = first;
    return options;
}

// A winning list of 99 moves, each removing a square, that a player could
// click: "100" is never named while locked.
inline void VerifyShortestWin(const std::vector<Move>& moves) {
    QCOMPARE(moves.size(), std::size_t(99));
    QVERIFY(solver::WinsCleanly(moves));
    for (const solver::LineReplay& line : solver::ReplayList(moves).lines)
        QVERIFY(line.outcome.result == Result::Removed || line.outcome.result == Result::Won);
}

// A board holding only the given squares, each at its cell (row * 10 + column).
inline solver::Board BoardWith(const std::vector<std::pair<int, int>>& squares, int swapsSinceHundred) {
    solver::Board board;
    board.cellOf.fill(-1);
    board.squareAt.fill(0);
    for (const auto& [square, cell] : squares) {
        board.cellOf[square] = int8_t(cell);
        board.squareAt[cell] = uint8_t(square);
    }
    board.removedCount = solver::kSquares - int(squares.size());
    board.swapsSinceHundred = swapsSinceHundred;
    return board;
}

struct Run {
    int exitCode;
    QByteArray out, err;
};

inline Run Execute(const char* program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QString::fromUtf8(program), args);
    if (!input.isNull()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) qFatal("%s did not finish", program);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace solvercases
