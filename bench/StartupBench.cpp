// Start-up time: from process start to the main window shown with its adapters listed,
// against a minimal Qt Widgets program that shows one window, alternating in the same run.
// Two moments of each start: the window's first paint event, and its first frame drawn. The
// frame is what the user sees; the paint event comes before any text is drawn, and so before
// the minimal window has loaded a font, which the program's window does while it is built.
// Run by bench/startup.
#include <spawn.h>
#include <sys/stat.h>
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

struct Start {
    double paintEventMs = -1;  // from spawning to the first paint event
    double frameMs = -1;       // from spawning to the first frame drawn
};

// Both moments of one start of `path`; negative when it failed.
Start startOnce(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return {};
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
        return {};
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long paintEventAt = 0;
    long long frameDoneAt = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lld %lld", &paintEventAt, &frameDoneAt) != 2) {
        return {};
    }
    return {static_cast<double>(paintEventAt - start) / 1e6,
            static_cast<double>(frameDoneAt - start) / 1e6};
}

// The machine's pace drifts during a run (the rounds of one run may differ by half); a program
// start and the minimal start right after it meet the same pace, so their ratio is steadier.
double medianRatio(const std::vector<double>& program, const std::vector<double>& minimal) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < program.size() && i < minimal.size(); ++i) {
        if (minimal[i] > 0) ratios.push_back(program[i] / minimal[i]);
    }
    return median(ratios);
}

// The rounds' figures in milliseconds, in the order they were taken.
std::string rounded(const std::vector<double>& values) {
    std::string text;
    char one[32];
    for (double v : values) {
        std::snprintf(one, sizeof one, text.empty() ? "%.1f" : " %.1f", v);
        text += one;
    }
    return text;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM_PROBE MINIMAL_PROBE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The program starts with the run's scratch settings (netns-run's GLINTRA_WORK_DIR), as on
    // a machine where it never ran, and never with the user's own.
    if (const char* work = std::getenv("GLINTRA_WORK_DIR"); work && *work) {
        const std::string dir(work);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
        // A runtime folder of its own (Qt wants it private), or every start warns of its lack.
        const std::string runtime = dir + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // One start of each first, so that both find their libraries in the page cache.
    startOnce(argv[1]);
    startOnce(argv[2]);
    std::vector<double> programFrame;
    std::vector<double> minimalFrame;
    std::vector<double> programPaintEvent;
    std::vector<double> minimalPaintEvent;
    for (int round = 0; round < rounds; ++round) {
        const Start p = startOnce(argv[1]);
        const Start m = startOnce(argv[2]);
        if (p.frameMs < 0 || m.frameMs < 0) {
            std::fprintf(stderr, "round %d: a start failed\n", round);
            return 1;
        }
        programFrame.push_back(p.frameMs);
        minimalFrame.push_back(m.frameMs);
        programPaintEvent.push_back(p.paintEventMs);
        minimalPaintEvent.push_back(m.paintEventMs);
    }
    const double pf = median(programFrame);
    const double mf = median(minimalFrame);
    const double pe = median(programPaintEvent);
    const double me = median(minimalPaintEvent);
    std::printf("start-up to the window shown, %d rounds (medians)\n", rounds);
    std::printf("  first frame drawn:\n");
    std::printf("    minimal Qt Widgets window:            %7.1f ms\n", mf);
    std::printf("    main window, adapters listed:         %7.1f ms\n", pf);
    std::printf("    ratio (program / minimal): %.2f\n", pf / mf);
    std::printf("    median of the rounds' own ratios (each program start against the minimal start "
                "right after it): %.2f\n",
                medianRatio(programFrame, minimalFrame));
    std::printf("    rounds, minimal: %s\n", rounded(minimalFrame).c_str());
    std::printf("    rounds, program: %s\n", rounded(programFrame).c_str());
    std::printf("  first paint event (before anything is drawn):\n");
    std::printf("    minimal Qt Widgets window:            %7.1f ms\n", me);
    std::printf("    main window, adapters listed:         %7.1f ms\n", pe);
    std::printf("    ratio (program / minimal): %.2f\n", pe / me);
    std::printf("    median of the rounds' own ratios: %.2f\n",
                medianRatio(programPaintEvent, minimalPaintEvent));
    return 0;
}
