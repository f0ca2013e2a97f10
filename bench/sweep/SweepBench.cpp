// How a sweep scales with the cores: players simulated per second of wall time by
// `mansion-sim sweep --jobs J`, for J = 1, 2, 4, ... and every logical core. Each run gives
// every process six short players (five minutes of game time), so a run takes a few seconds
// and the processes stay busy to the end; the counter players_per_s is the figure, and
// scripts/bench-table compares it with J times the rate of one process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPlayersPerJob = 6;
constexpr const char* kGameSeconds = "300";

// Runs the program with `args`, its output thrown away; the exit code, -1 when it did not end
// by itself.
int Run(const std::vector<std::string>& args) {
    std::vector<std::string> words = {MANSION_SIM_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Sweep(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    const int players = jobs * kPlayersPerJob;
    const fs::path dir = fs::temp_directory_path() / ("mansion-sweep-bench-" + std::to_string(::getpid()));
    double wall = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        const auto start = std::chrono::steady_clock::now();
        const int code =
            Run({"sweep", "--players", std::to_string(players), "--seconds", kGameSeconds, "--jobs",
                 std::to_string(jobs), "--content", MANSION_BENCH_CONTENT_DIR, "--out", dir.string()});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) {
            state.SkipWithError(("the sweep ended with exit code " + std::to_string(code)).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        wall += seconds;
    }
    fs::remove_all(dir);
    state.counters["players_per_s"] =
        benchmark::Counter(static_cast<double>(players) * static_cast<double>(state.iterations()) / wall);
    state.counters["jobs"] = jobs;
}

}  // namespace

int main(int argc, char** argv) {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    std::vector<long> counts;
    for (long j = 1; j < cores; j *= 2) counts.push_back(j);
    counts.push_back(cores);
    for (long j : counts)
        benchmark::RegisterBenchmark("BM_Sweep", BM_Sweep)
            ->Arg(j)
            ->ArgName("jobs")
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
