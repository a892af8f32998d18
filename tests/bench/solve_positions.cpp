// Writes games in progress for scripts/bench-solve: COUNT move lists, each
// 10 to 97 removing moves played at random from a new board, the same for
// the same SEED (swaps that remove nothing come in where no removing move is
// in line). Random play sometimes runs out of moves before its count; after a
// few tries the game with the most removals is taken as it stands.
#include "solver/Solver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: solve_positions COUNT SEED DIR\n", stderr);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));  // fully specified: the same games everywhere
    for (int i = 1; i <= count; ++i) {
        const int removals = 10 + static_cast<int>(rng() % 88);
        std::vector<solver::Move> moves;
        int best = -1;
        for (int tries = 0; tries < 20 && best < removals; ++tries) {
            std::vector<solver::Move> game = solver::RandomGame(rng(), removals);
            solver::Board board;
            for (const auto& [a, b] : game) board.Apply(a, b);
            if (board.removedCount > best) best = board.removedCount, moves = std::move(game);
        }
        char name[32];
        std::snprintf(name, sizeof name, "/game-%04d.txt", i);
        std::ofstream(argv[3] + std::string(name), std::ios::binary) << solver::FormatSteps(moves);
    }
    return 0;
}
