// StartupBench: the time from starting a program until its first window is mapped, for the editor
// and, in the same run on the same private Xvfb, for a bare GTK 3 window program doing nothing else
// (as GTK starts by default, and with its GL support off as the editor has it); the editor also
// with GTK's GL support left on, to show what turning it off saves. Run by hand; never
// a test. Each iteration starts the program, waits for the X server to report the map of a
// top-level window (no window manager runs, so top-level windows are children of the root), and
// ends the program. The editor starts in a scratch folder holding a small sms.ini, so it loads a
// file and opens no dialog; the folder is removed at the end. At the end the medians and the ratio
// of the editor to the bare program are printed.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

Display* GDisplay = nullptr;
pid_t GXvfb = 0;
std::filesystem::path GFolder;
std::map<std::string, std::vector<double>> GTimes; // seconds per program, every iteration

// A private X server; -displayfd reports the display number it picked. A server that reports a
// number and then loses it to another one starting at the same time is replaced by a new one.
bool TryStartXvfb() {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
        throw std::runtime_error("pipe");
    }
    GXvfb = fork();
    if (GXvfb == 0) {
        close(Pipe[0]);
        const std::string Fd = std::to_string(Pipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(Pipe[1]);
    char Number[32] = {};
    const ssize_t Read = read(Pipe[0], Number, sizeof(Number) - 1);
    close(Pipe[0]);
    if (Read <= 0) {
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    const std::string Display = ":" + std::to_string(std::atoi(Number));
    GDisplay = XOpenDisplay(Display.c_str());
    if (!GDisplay) {
        kill(GXvfb, SIGTERM);
        waitpid(GXvfb, nullptr, 0);
        GXvfb = 0;
        return false;
    }
    setenv("DISPLAY", Display.c_str(), 1);
    XSelectInput(GDisplay, DefaultRootWindow(GDisplay), SubstructureNotifyMask);
    XSync(GDisplay, True);
    return true;
}

void StartXvfb() {
    for (int Attempt = 0; Attempt < 5; ++Attempt) {
        if (TryStartXvfb()) {
            return;
        }
    }
    throw std::runtime_error("cannot open a private display");
}

// The same conditions for every program: no accessibility bus and no settings daemon to wait for.
void SetCommonEnvironment() {
    GFolder = std::filesystem::temp_directory_path() / ("kx_startup_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(GFolder / "config");
    std::ofstream(GFolder / "sms.ini", std::ios::binary)
        << "\xEF\xBB\xBF[TEL 1]\r\nNUMBER=+79001234567\r\n[POWERUP]\r\nPATTERN=Start\r\nTELIDS=1\r\n";
    setenv("XDG_CONFIG_HOME", (GFolder / "config").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("GDK_GL");
}

// Waits for the map of a top-level window that is not override-redirect (menus and pop-ups are).
bool WaitForMap(double LimitSeconds) {
    const auto Deadline = TClock::now() + std::chrono::duration<double>(LimitSeconds);
    const int Fd = ConnectionNumber(GDisplay);
    while (TClock::now() < Deadline) {
        while (XPending(GDisplay) > 0) {
            XEvent Event;
            XNextEvent(GDisplay, &Event);
            if (Event.type == MapNotify && !Event.xmap.override_redirect) {
                return true;
            }
        }
        fd_set Read;
        FD_ZERO(&Read);
        FD_SET(Fd, &Read);
        timeval Wait{0, 20000};
        select(Fd + 1, &Read, nullptr, nullptr, &Wait);
    }
    return false;
}

void EndProgram(pid_t Child) {
    kill(Child, SIGTERM);
    int ChildStatus = 0;
    waitpid(Child, &ChildStatus, 0);
    // Let the server report the windows' destruction before the next start.
    XSync(GDisplay, True);
}

double TimeToFirstMap(const char* Program, const char* GdkGl) {
    XSync(GDisplay, True);
    const auto Start = TClock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        if (chdir(GFolder.c_str()) != 0) {
            _exit(126);
        }
        if (GdkGl) {
            setenv("GDK_GL", GdkGl, 1);
        }
        execl(Program, Program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool Mapped = WaitForMap(20);
    const double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    EndProgram(Child);
    if (!Mapped) {
        throw std::runtime_error(std::string(Program) + " mapped no window within 20 s");
    }
    return Seconds;
}

void Measure(benchmark::State& State, const char* Name, const char* Program, const char* GdkGl) {
    for (auto _ : State) {
        const double Seconds = TimeToFirstMap(Program, GdkGl);
        GTimes[Name].push_back(Seconds);
        State.SetIterationTime(Seconds);
    }
}

void BM_BareGtkWindow(benchmark::State& State) {
    Measure(State, "bare", KX_BARE_GTK_WINDOW, nullptr);
}
void BM_BareGtkWindowWithoutGl(benchmark::State& State) {
    Measure(State, "bare without GL", KX_BARE_GTK_WINDOW, "disable");
}
void BM_Kestrix(benchmark::State& State) {
    Measure(State, "kestrix", KX_KESTRIX, nullptr);
}
// An empty GDK_GL is one the user set, so the editor leaves GTK's GL support as GTK has it.
void BM_KestrixWithGtkGl(benchmark::State& State) {
    Measure(State, "kestrix with GTK's GL", KX_KESTRIX, "");
}
BENCHMARK(BM_BareGtkWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGtkWindowWithoutGl)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kestrix)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrixWithGtkGl)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

void StopXvfb() {
    if (GDisplay) {
        XCloseDisplay(GDisplay);
    }
    if (GXvfb > 0) {
        kill(GXvfb, SIGTERM);
        waitpid(GXvfb, nullptr, 0);
    }
    std::error_code Ignored;
    std::filesystem::remove_all(GFolder, Ignored);
}

} // namespace

int main(int Argc, char** Argv) {
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv)) {
        return 1;
    }
    int ExitStatus = 0;
    try {
        SetCommonEnvironment();
        StartXvfb();
        benchmark::RunSpecifiedBenchmarks();
        for (const auto& [Name, Times] : GTimes) {
            std::printf("median time to the first window, %s: %.1f ms\n", Name.c_str(), Median(Times) * 1000);
        }
        if (GTimes.count("bare") && GTimes.count("kestrix")) {
            std::printf("editor / bare GTK window: %.2f (target at most 1.2)\n",
                        Median(GTimes["kestrix"]) / Median(GTimes["bare"]));
        }
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "kx_startup_bench: %s\n", Error.what());
        ExitStatus = 1;
    }
    StopXvfb();
    benchmark::Shutdown();
    return ExitStatus;
}
