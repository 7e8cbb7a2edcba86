// "生成文件" killed part-way (SIGKILL, so nothing of the process gets to clean up): a WAV file of
// that name that existed before is intact, the name never holds a half-written file, and the render
// helpers that were saying parts of the text die with the process.

#include "tests/config/ScratchDirectory.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough to be rendered in parts that take a second or more each.
std::string SpeechText()
{
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "春天来了，山上的花都开了。小河里的冰也化了，河水哗哗地流着。孩子们在田野里放风筝，笑声传得很"
                "远很远。\n";
    return text;
}

// The processes a process has started and not yet reaped.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const fs::directory_entry& task :
        fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", error)) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid = 0; list >> pid;)
            children.push_back(pid);
    }
    return children;
}

// Gone, or a zombie that nobody has reaped yet (a container's first process may never do it).
bool HasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t state = line.rfind(')') + 2;
    return state < line.size() && (line[state] == 'Z' || line[state] == 'X');
}

bool IsCompleteWav(const std::string& path)
{
    const std::optional<SoundFile> file = SoundFile::Read(path);
    return file && file->DeclaredDataBytes() == 2 * file->Samples().size() && file->Seconds() > 1.0;
}

TEST(GenerateFileKillTest, AnExistingFileSurvivesAndNoHalfFileAppears)
{
    ScratchDirectory scratch;
    scratch.Write("text.txt", SpeechText());
    const std::string target = scratch.PathOf("speech.wav");
    const std::vector<std::string> render = { TTS_WAV_RENDERER_PATH, scratch.PathOf("text.txt"), target };

    // One whole run tells how long a render takes here (much longer under sanitizers).
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(SoundProcess::Run(render, {}, 120s), 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(IsCompleteWav(target));

    const std::string older = "an older file " + std::string(1000, 'x');
    int keptOld = 0;
    int replaced = 0;
    int withHelpers = 0;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        scratch.Write("speech.wav", older);
        SoundProcess renderer(render, {});
        ASSERT_TRUE(renderer.Started());
        // Moments spread over the whole run and a little beyond, so that some fall after the end.
        std::this_thread::sleep_for(whole * (round + 0.5) * 1.2 / kRounds);
        const std::vector<pid_t> helpers = ChildrenOf(renderer.Pid());
        renderer.Signal(SIGKILL);
        ASSERT_TRUE(renderer.Wait(20s));
        withHelpers += helpers.empty() ? 0 : 1;
        // They are killed as the program dies, long before their parts could be done.
        for (const pid_t helper : helpers) {
            const auto deadline = std::chrono::steady_clock::now() + 500ms;
            while (!HasEnded(helper) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(HasEnded(helper))
                << "round " << round << ": helper " << helper << " outlived the program";
        }

        if (scratch.Read("speech.wav") == older)
            ++keptOld;
        else if (IsCompleteWav(target))
            ++replaced;
        else
            ADD_FAILURE() << "round " << round << ": speech.wav is neither the old file nor a complete one";
        // An unfinished render has no name to leave behind. The complete file is named for a moment
        // under a hidden name before it replaces speech.wav; a kill in that moment is the only way
        // another name can stay, and it then names a complete file.
        for (const auto& entry : fs::directory_iterator(scratch.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "speech.wav" && name != "text.txt") {
                EXPECT_EQ(name.rfind(".speech.wav.", 0), 0u) << name;
                EXPECT_TRUE(IsCompleteWav(entry.path().string())) << name << " is not a complete file";
                fs::remove(entry.path());
            }
        }
    }
    EXPECT_GT(keptOld, 0) << "no render was caught part-way";
    EXPECT_GT(withHelpers, 0) << "no render was caught while helpers said parts";
    RecordProperty("kept_old", keptOld);
    RecordProperty("replaced", replaced);
    RecordProperty("with_helpers", withHelpers);
}

} // namespace
