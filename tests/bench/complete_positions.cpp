// The search alone, in one process, on the games solve_positions writes:
// one line per game, "microseconds verdict file squares-left reason moves"
// (verdict as tavmir-solve's exit status: 0 won, 1 lost, 3 undecided; the
// reason as solver::Loss; the moves of a completion), so the search's share
// of scripts/bench-solve --from can be read apart from process start.
// Usage: complete_positions FILE...
#include "solver/Complete.h"
#include "solver/Replay.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<solver::Move> lines;
        std::string line;
        while (std::getline(in, line)) {
            solver::Move m{};
            if (std::sscanf(line.c_str(), "%d,%d", &m.first, &m.second) == 2) lines.push_back(m);
        }
        const auto start = std::chrono::steady_clock::now();
        const solver::Replayed replay = solver::ReplayList(lines);
        const solver::Completion c = solver::Complete(replay.board);
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        const int verdict = c.status == solver::Completion::Won ? 0 : c.status == solver::Completion::Lost ? 1 : 3;
        std::printf("%lld %d %s %d %d %zu\n", static_cast<long long>(us), verdict, argv[i],
                    replay.board.Remaining(), static_cast<int>(c.loss), c.moves.size());
    }
    return 0;
}
