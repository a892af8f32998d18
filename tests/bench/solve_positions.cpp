// Writes games in progress for scripts/bench-solve: COUNT move lists, each
// 10 to 97 removing moves played at random from a new board, the same for
// the same SEED. Random play often runs out of removing moves before 97; after
// a few tries the longest game is taken as it stands.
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
        for (int tries = 0; tries < 20 && static_cast<int>(moves.size()) < removals; ++tries) {
            std::vector<solver::Move> game = solver::RandomGame(rng(), removals);
            if (game.size() > moves.size()) moves = std::move(game);
        }
        char name[32];
        std::snprintf(name, sizeof name, "/game-%04d.txt", i);
        std::ofstream(argv[3] + std::string(name), std::ios::binary) << solver::FormatSteps(moves);
    }
    return 0;
}
