// Figures of the real program under a private X display (Xvfb, no window manager):
//
//   program_timings startup <runs> <program> <minimal window program> <minimal engine window program>
//     process start to the main window shown, beside the same for a Qt Widgets program that
//     shows one empty window, for that window with one Chinese label, and for that window after
//     starting the text-to-speech component; "shown" is the X server's map notification for a
//     top-level window with the expected title, for all alike. Prints "startup_program <ms>",
//     "startup_minimal <ms>", "startup_minimal_text <ms>" and "startup_minimal_engine <ms>" once
//     per run.
//
//   program_timings exit <runs> <program> <text file>
//     the text pasted into the main window through the clipboard, "试听" pressed, and once its
//     sound has reached the sink, "文件" → "退出": from the key that selects "退出" to the end of the
//     process. Prints "exit <ms>" and "exit_code <code>" once per run. The time includes the
//     start of the xdotool process that sends the key.
#include "bench/Clock.h"
#include "bench/MonitorListener.h"
#include "bench/WindowWatcher.h"
#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundProcess.h"
#include "tests/support/XvfbSandbox.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {
const std::string kMainTitle = "文本转语音";
const std::string kMinimalTitle = "minimal_window";

std::size_t CountCharacters(const std::string& text)
{
    std::size_t count = 0;
    for (const char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

class Bench {
public:
    // The watcher stays connected throughout: Xvfb resets itself, refusing clients for a
    // moment, whenever its last client leaves.
    Bench(const XvfbSandbox& display, WindowWatcher& watcher)
        : display_(display.Display().toStdString())
        , watcher_(watcher)
    {
        environment_.emplace_back("DISPLAY", display_);
    }

    void AddEnvironment(const SoundProcess::Environment& more)
    {
        environment_.insert(environment_.end(), more.begin(), more.end());
    }

    // Process start to the window shown; nothing when it did not show in time.
    std::optional<double> StartUp(const std::vector<std::string>& command, const std::string& title)
    {
        watcher_.Forget();
        const Clock::time_point start = Clock::now();
        SoundProcess process(command, environment_);
        const std::optional<WindowWatcher::Shown> shown = watcher_.WaitForShown(title, 20s);
        process.Signal(SIGTERM);
        process.Wait(5s);
        if (!shown)
            return std::nullopt;
        return Milliseconds(shown->when - start);
    }

    bool Exit(const std::string& program, const std::string& textFile, std::size_t characters,
        MonitorListener& monitor)
    {
        watcher_.Forget();
        SoundProcess process({ program }, environment_);
        const std::optional<WindowWatcher::Shown> shown = watcher_.WaitForShown(kMainTitle, 20s);
        if (!shown)
            return Fail("the main window did not show");
        const std::string window = std::to_string(shown->window);

        // xclip takes the clipboard and serves it from the background until another client
        // takes it over (the program does, below) or the display ends.
        if (SoundProcess::Run({ "xclip", "-selection", "clipboard", "-i", textFile }, environment_) != 0)
            return Fail("xclip failed");
        Xdotool({ "windowfocus", "--sync", window });
        Xdotool({ "key", "ctrl+v" });
        // Read the box back, which also waits for the paste to be complete.
        Xdotool({ "key", "ctrl+a", "ctrl+c" });
        const std::optional<std::string> pasted
            = SoundProcess::Output({ "xclip", "-selection", "clipboard", "-o" }, environment_, 60s);
        if (!pasted || CountCharacters(*pasted) != characters)
            return Fail("the text box does not hold the whole text");

        monitor.Arm();
        Xdotool({ "key", "Tab", "space" }); // from the text box to "试听", and press it
        const Clock::time_point deadline = Clock::now() + 20s;
        while (!monitor.FirstSound() && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (!monitor.FirstSound())
            return Fail("no speech reached the sink");

        const WindowWatcher::Geometry geometry = watcher_.GeometryOf(shown->window);
        // "文件" opens its menu, a window of its own; "退出" is its second item.
        Xdotool(
            { "mousemove", std::to_string(geometry.x + 20), std::to_string(geometry.y + 10), "click", "1" });
        if (!watcher_.WaitForShown([](const std::string&) { return true; }, 5s))
            return Fail("the menu did not open");
        Xdotool({ "key", "--delay", "60", "Down", "Down" });

        const Clock::time_point selected = Clock::now();
        SoundProcess key({ "xdotool", "key", "Return" }, environment_);
        while (process.Running() && Clock::now() - selected < 10s)
            std::this_thread::sleep_for(100us);
        const Clock::time_point ended = Clock::now();
        const std::optional<int> code = process.Wait(1s);
        if (!code)
            return Fail("the program did not end within 10 s");
        std::printf("exit %.3f\nexit_code %d\n", Milliseconds(ended - selected), *code);
        std::fflush(stdout);
        key.Wait(5s);
        return true;
    }

private:
    void Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        SoundProcess::Run(arguments, environment_);
    }

    static bool Fail(const char* why)
    {
        std::fprintf(stderr, "exit figure: %s\n", why);
        return false;
    }

    std::string display_;
    WindowWatcher& watcher_;
    SoundProcess::Environment environment_;
};

int StartUpFigures(Bench& bench, int runs, const std::string& program, const std::string& minimal,
    const std::string& minimalEngine)
{
    // Alternating, so that a change in the machine's load falls on both alike.
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> measured = bench.StartUp({ program }, kMainTitle);
        const std::optional<double> reference = bench.StartUp({ minimal }, kMinimalTitle);
        const std::optional<double> withText = bench.StartUp({ minimal, "--text" }, kMinimalTitle);
        const std::optional<double> withEngine = bench.StartUp({ minimalEngine }, kMinimalTitle);
        if (!measured || !reference || !withText || !withEngine) {
            std::fprintf(stderr, "start-up figure: a window did not show within 20 s\n");
            return 1;
        }
        std::printf("startup_program %.3f\nstartup_minimal %.3f\nstartup_minimal_text "
                    "%.3f\nstartup_minimal_engine %.3f\n",
            *measured, *reference, *withText, *withEngine);
        std::fflush(stdout);
    }
    return 0;
}

int ExitFigures(Bench& bench, int runs, const std::string& program, const std::string& textFile)
{
    std::ifstream in(textFile, std::ios::binary);
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    PulseSandbox sound;
    if (!sound.IsRunning()) {
        std::fprintf(stderr, "%s\n", sound.Error().c_str());
        return 1;
    }
    sound.UseInThisProcess();
    bench.AddEnvironment(sound.Environment());
    const std::unique_ptr<MonitorListener> monitor
        = MonitorListener::Open(sound.MonitorSource(), PulseSandbox::kSampleRate, 1000);
    if (!monitor)
        return 1;
    for (int run = 0; run < runs; ++run) {
        if (!bench.Exit(program, textFile, CountCharacters(text), *monitor))
            return 1;
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 0;
    if (!((mode == "startup" && argc == 6) || (mode == "exit" && argc == 5)) || runs <= 0) {
        std::fprintf(stderr,
            "usage: program_timings startup <runs> <program> <minimal window program> <minimal engine window "
            "program>\n"
            "       program_timings exit <runs> <program> <text file>\n");
        return 2;
    }
    XvfbSandbox display;
    if (!display.IsRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::unique_ptr<WindowWatcher> watcher = WindowWatcher::Connect(display.Display().toStdString());
    if (!watcher) {
        std::fprintf(stderr, "cannot watch the display %s\n", qPrintable(display.Display()));
        return 1;
    }
    Bench bench(display, *watcher);
    return mode == "startup" ? StartUpFigures(bench, runs, argv[3], argv[4], argv[5])
                             : ExitFigures(bench, runs, argv[3], argv[4]);
}
