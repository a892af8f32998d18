// Writes games in progress for scripts/bench-solve: COUNT move lists, the
// same for the same SEED.
//   random:  10 to 97 removing moves played at random from a new board
//            (swaps that remove nothing come in where no removing move is in
//            line). Random play sometimes runs out of moves before its count;
//            after a few tries the game with the most removals is taken.
//   careful: a careful player stuck late: 70 to 95 removing moves that never
//            name "100" nor add up to 100, fewer when none is left in line.
#include "solver/Solver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

int main(int argc, char** argv) {
    const bool careful = argc == 5 && std::strcmp(argv[4], "careful") == 0;
    if (argc != 4 && !careful) {
        std::fputs("usage: solve_positions COUNT SEED DIR [careful]\n", stderr);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));  // fully specified: the same games everywhere
    for (int i = 1; i <= count; ++i) {
        std::vector<solver::Move> moves;
        if (careful) {
            const int removals = 70 + static_cast<int>(rng() % 26);
            moves = solver::CarefulGame(rng(), removals);
        } else {
            const int removals = 10 + static_cast<int>(rng() % 88);
            int best = -1;
            for (int tries = 0; tries < 20 && best < removals; ++tries) {
                std::vector<solver::Move> game = solver::RandomGame(rng(), removals);
                solver::Board board;
                for (const auto& [a, b] : game) board.Apply(a, b);
                if (board.removedCount > best) best = board.removedCount, moves = std::move(game);
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "/game-%04d.txt", i);
        std::ofstream(argv[3] + std::string(name), std::ios::binary) << solver::FormatSteps(moves);
    }
    return 0;
}
