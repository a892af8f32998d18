// The solver library: its rules simulator against the game's rules and the
// built-in solution, and the move lists it finds.
#include "support/TestSupport.h"

#include "solver/Solver.h"

#include <set>

using solver::Move;
using solver::Result;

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

std::vector<Move> ParseMoves(const QString& text) {
    std::vector<Move> moves;
    for (const QString& line : text.split(u';')) {
        const QStringList fields = line.split(u',');
        moves.push_back({fields.value(0).trimmed().toInt(), fields.value(1).trimmed().toInt()});
    }
    return moves;
}

solver::SolveOptions Options(uint64_t seed, bool hundredOnce = false, std::optional<Move> first = {}) {
    solver::SolveOptions options;
    options.seed = seed;
    options.hundredOnce = hundredOnce;
    options.first = first;
    return options;
}

int HundredUses(const std::vector<Move>& moves) {
    int uses = 0;
    for (const auto& [a, b] : moves) uses += a == solver::kHundred || b == solver::kHundred;
    return uses;
}

// A winning list of 99 moves, each removing a square, that a player could
// click: "100" is never named while locked.
void VerifyShortestWin(const std::vector<Move>& moves) {
    QCOMPARE(moves.size(), std::size_t(99));
    const solver::Verdict v = solver::Check(moves);
    QVERIFY(v.won);
    QCOMPARE(v.wonAtLine, 99);
    QCOMPARE(v.removing, 99);
    QVERIFY(v.goneLines.empty());
    QVERIFY(v.refusedLines.empty());
    QVERIFY(v.invalidLines.empty());
    QVERIFY(v.lockedHundredLines.empty());
}

}  // namespace

class SolverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInSolutionReplaysAsDescribed() {
        QCOMPARE(kBuiltIn.size(), std::size_t(111));
        QCOMPARE(solver::FormatMoveList(kBuiltIn).size(), std::size_t(767));  // CR LF joined, none after the last

        const solver::Verdict v = solver::Check(kBuiltIn);
        QVERIFY(v.won);
        QCOMPARE(v.wonAtLine, 111);
        QCOMPARE(v.swaps, 111);
        QCOMPARE(v.removing, 99);
        QCOMPARE(v.goneLines, (std::vector<int>{12, 23, 34, 45, 56, 67, 78, 89, 97, 99, 103, 106}));
        QVERIFY(v.refusedLines.empty());
        QVERIFY(v.invalidLines.empty());
        QVERIFY(v.lockedHundredLines.empty());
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
};

TQ_TEST_MAIN(SolverTest)
#include "test_solver.moc"
