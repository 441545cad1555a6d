// Process start to main window shown: Korinto against a bare Qt window, offscreen, same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

void runProbe(benchmark::State& state, const char* path) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state) {
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(path), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid, path, &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            state.SkipWithError("cannot start the probe");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            return;
        }
    }
}

void BM_StartupKorinto(benchmark::State& state) { runProbe(state, KORINTO_PROBE); }
void BM_StartupBareQt(benchmark::State& state) { runProbe(state, BARE_PROBE); }

BENCHMARK(BM_StartupBareQt)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_StartupKorinto)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
