// The search alone, in one process, on the games solve_positions writes:
// one line per game, "microseconds verdict file squares-left reason moves
// quiet cpu-microseconds" (verdict as tavmir-solve's exit status: 0 won, 1 lost, 3
// undecided; the reason as solver::Loss; a completion's moves and how many
// of them remove nothing), so the search's share of scripts/bench-solve
// --from can be read apart from process start.
// Usage: complete_positions [--budget SECONDS | --steps N] [--seed N] FILE...
#include "solver/Complete.h"
#include "solver/Replay.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
    solver::CompleteOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
            options.seconds = std::atof(argv[++i]);
            options.nodeBudget = solver::NodesFor(options.seconds);
            continue;
        }
        if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {  // steps alone, no clock: for a busy machine
            options.seconds = 0;
            options.nodeBudget = std::strtoull(argv[++i], nullptr, 10);
            continue;
        }
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<solver::Move> lines;
        std::string line;
        while (std::getline(in, line)) {
            solver::Move m{};
            if (std::sscanf(line.c_str(), "%d,%d", &m.first, &m.second) == 2) lines.push_back(m);
        }
        const std::clock_t cpuStart = std::clock();  // beside the wall clock: the machine may be busy
        const auto start = std::chrono::steady_clock::now();
        const solver::Replayed replay = solver::ReplayList(lines);
        const solver::Completion c = solver::Complete(replay.board, options);
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        const int verdict = c.status == solver::Completion::Won ? 0 : c.status == solver::Completion::Lost ? 1 : 3;
        solver::Board board = replay.board;
        int quiet = 0;
        for (const auto& [a, b] : c.moves) quiet += board.Apply(a, b).result == solver::Result::Gone;
        const long long cpuUs = static_cast<long long>(std::clock() - cpuStart) * 1000000 / CLOCKS_PER_SEC;
        std::printf("%lld %d %s %d %d %zu %d %lld\n", static_cast<long long>(us), verdict, argv[i],
                    replay.board.Remaining(), static_cast<int>(c.loss), c.moves.size(), quiet, cpuUs);
        std::fflush(stdout);
    }
    return 0;
}
