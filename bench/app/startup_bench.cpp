// Process start to main window shown: Korinto against a bare Qt window, offscreen. The two run
// in turns within one loop, so a busy machine slows both alike; medians are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Wall time of one run of the probe, in milliseconds; negative when it failed.
double runProbe(const char* path) {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(path), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StartupKorintoAgainstBareQt(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<double> bare, korinto;
    for (auto _ : state) {
        const double b = runProbe(BARE_PROBE);
        const double k = runProbe(KORINTO_PROBE);
        if (b < 0 || k < 0) {
            state.SkipWithError("a probe failed");
            return;
        }
        bare.push_back(b);
        korinto.push_back(k);
        state.SetIterationTime((b + k) / 1000.0);
    }
    state.counters["bare_ms"] = median(bare);
    state.counters["korinto_ms"] = median(korinto);
    state.counters["ratio"] = median(korinto) / median(bare);
}

BENCHMARK(BM_StartupKorintoAgainstBareQt)
    ->Iterations(41)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
