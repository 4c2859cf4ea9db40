// Start-up time: from process start to the main window shown with its adapters listed,
// against a minimal Qt Widgets program that shows one window, alternating in the same run.
// Run by bench/startup.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds from spawning `path` to the moment it prints; negative when it failed.
double startOnce(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const long long start = nowNs();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
    return static_cast<double>(std::atoll(text.c_str()) - start) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM_PROBE MINIMAL_PROBE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // One start of each first, so that both find their libraries in the page cache.
    startOnce(argv[1]);
    startOnce(argv[2]);
    std::vector<double> program;
    std::vector<double> minimal;
    for (int round = 0; round < rounds; ++round) {
        const double p = startOnce(argv[1]);
        const double m = startOnce(argv[2]);
        if (p < 0 || m < 0) {
            std::fprintf(stderr, "round %d: a start failed\n", round);
            return 1;
        }
        program.push_back(p);
        minimal.push_back(m);
    }
    const double p = median(program);
    const double m = median(minimal);
    std::printf("start-up to the window shown, %d rounds (medians)\n", rounds);
    std::printf("  minimal Qt Widgets window:            %7.1f ms\n", m);
    std::printf("  main window shown, adapters listed:   %7.1f ms\n", p);
    std::printf("  ratio (program / minimal): %.2f\n", p / m);
    return 0;
}
