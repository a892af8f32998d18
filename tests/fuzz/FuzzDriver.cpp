// Runs a fuzz entry point without libFuzzer, so that any compiler's build
// exercises it: every file of the folders (or files) named on the command
// line, then random inputs mutated from them by a seeded generator.
//   TQ_FUZZ_SEED     first seed (default 1)
//   TQ_FUZZ_RUNS     random inputs at most (default 100000)
//   TQ_FUZZ_SECONDS  time for the random inputs at most (default 20)
//   TQ_FUZZ_MAX_LEN  longest random input in bytes (default 4096)
// An input that fails is written to fuzz-failure-<seed>-<n> in the current
// folder; passing that file alone replays it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

Bytes current;
std::string currentName;
std::atomic<bool> saved{false};

// Keeps the input that brought the process down.
void SaveCurrent() {
    if (saved.exchange(true)) return;
    std::fprintf(stderr, "\nfuzz driver: input %s failed\n", currentName.c_str());
    if (currentName.rfind("random ", 0) != 0) return;   // a file: it is already kept
    const std::string file = "fuzz-failure-" + currentName.substr(7);
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(current.data(), 1, current.size(), f);
        std::fclose(f);
        std::fprintf(stderr, "fuzz driver: written to %s; replay it by passing that file alone\n", file.c_str());
    }
}

void OnSignal(int sig) {
    SaveCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

long EnvNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Run(const Bytes& input, const std::string& name) {
    current = input;
    currentName = name;
    LLVMFuzzerTestOneInput(current.data(), current.size());
}

// Pieces a move list is made of, and some that break the rules.
const std::vector<std::string> kTokens{
    "\r\n", "\r\n", "\n", "\r", ",", ",", "1", "9", "0", "10", "91", "99", "100", "101", "-", "+", ".", "e",
    " ", "\t", "#", "y", "n", "o", "c", "99999999999999999999", "1e400",
    "\xef\xbc\x91", "\xef\xbc\x90", "\xef\xbc\x8c", "\xe3\x80\x80", "\xff", "\xc0\x80", "\xed\xa0\x80"};

Bytes Mutate(Bytes data, const std::vector<Bytes>& pool, std::mt19937& rng, size_t maxLen) {
    auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 7) {
        case 0:   // flip a byte
            if (!data.empty()) data[below(data.size())] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:   // a random byte
            data.insert(data.begin() + long(below(data.size() + 1)), uint8_t(rng()));
            break;
        case 2: {   // a token
            const std::string& t = kTokens[below(kTokens.size())];
            data.insert(data.begin() + long(below(data.size() + 1)), t.begin(), t.end());
            break;
        }
        case 3:   // cut a stretch
            if (!data.empty()) {
                const size_t at = below(data.size());
                const size_t n = 1 + below(std::min<size_t>(data.size() - at, 32));
                data.erase(data.begin() + long(at), data.begin() + long(at + n));
            }
            break;
        case 4:   // repeat a stretch
            if (!data.empty()) {
                const size_t at = below(data.size());
                const size_t n = 1 + below(std::min<size_t>(data.size() - at, 64));
                const Bytes piece(data.begin() + long(at), data.begin() + long(at + n));
                data.insert(data.begin() + long(below(data.size() + 1)), piece.begin(), piece.end());
            }
            break;
        case 5:   // splice in part of another input
            if (!pool.empty()) {
                const Bytes& other = pool[below(pool.size())];
                if (!other.empty()) {
                    const size_t at = below(other.size());
                    const size_t n = 1 + below(other.size() - at);
                    data.insert(data.begin() + long(below(data.size() + 1)), other.begin() + long(at),
                                other.begin() + long(at + n));
                }
            }
            break;
        default:   // keep a prefix
            data.resize(below(data.size() + 1));
            break;
        }
    }
    if (data.size() > maxLen) data.resize(maxLen);
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrent);
    std::signal(SIGABRT, OnSignal);
    std::signal(SIGSEGV, OnSignal);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(p)) {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Bytes> pool;
    for (const auto& f : files) {
        pool.push_back(ReadFile(f));
        Run(pool.back(), f.string());
    }
    std::printf("fuzz driver: %zu files replayed\n", files.size());
    std::fflush(stdout);
    // A single file named alone is a replay: nothing random follows.
    if (argc == 2 && std::filesystem::is_regular_file(argv[1])) return 0;

    const unsigned long seed = static_cast<unsigned long>(EnvNumber("TQ_FUZZ_SEED", 1));
    const long runs = EnvNumber("TQ_FUZZ_RUNS", 100000);
    const long seconds = EnvNumber("TQ_FUZZ_SECONDS", 20);
    const size_t maxLen = size_t(std::max(1L, EnvNumber("TQ_FUZZ_MAX_LEN", 4096)));
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < runs; ++done) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
        const Bytes base = pool.empty() || rng() % 8 == 0 ? Bytes() : pool[rng() % pool.size()];
        Run(Mutate(base, pool, rng, maxLen), "random " + std::to_string(seed) + "-" + std::to_string(done));
    }
    std::printf("fuzz driver: %ld random inputs from seed %lu\n", done, seed);
    return 0;
}
