// The settings file under bad contents and faults, through the program's own load and save
// routines in a helper process that lies in a folder of its own (the file is found beside the
// program file): what loads, what a save keeps, and that the file is never left broken.

#include "platform/config/Gb18030Codec.h"
#include "tests/config/ScratchDirectory.h"
#include "tests/faults/TmpfsMount.h"
#include "tests/support/SoundProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Gb(const Text& utf8)
{
    return Gb18030Codec().Encode(utf8);
}

// The settings block as the save writes it, in the file's bytes.
std::string Block(const std::string& voice, const std::string& rate, const std::string& volume)
{
    return Gb("[语音设置]\r\n当前语音库=") + voice + Gb("\r\n语速=") + rate + Gb("\r\n音量=") + volume
        + "\r\n";
}

// What the helper's load prints: volume, rate, voice.
std::string Loaded(int volume, int rate, const std::string& voice)
{
    return std::to_string(volume) + "\n" + std::to_string(rate) + "\n" + voice + "\n";
}

const std::string kNewVoice = "Chinese (Cantonese)";
const std::string kNewBlock = Block(kNewVoice, "3", "80");

class SettingsFileFaults : public testing::Test {
protected:
    void SetUp() override { saver_ = InstallSaver(scratch_.Path()); }

    // A copy of the helper in the folder, so that its settings file is the folder's config.ini.
    static std::string InstallSaver(const std::string& folder)
    {
        const std::string saver = folder + "/settings_saver";
        fs::copy_file(TTS_SETTINGS_SAVER_PATH, saver, fs::copy_options::overwrite_existing);
        return saver;
    }

    std::optional<std::string> Load(const std::vector<std::string>& prefix = {}) const
    {
        std::vector<std::string> command = prefix;
        command.insert(command.end(), { saver_, "load" });
        return SoundProcess::Output(command, {}, 60s);
    }

    std::optional<int> SaveNew(const std::vector<std::string>& prefix = {}) const
    {
        std::vector<std::string> command = prefix;
        command.insert(command.end(), { saver_, "save", "1", kNewVoice, "3", "80" });
        return SoundProcess::Run(command, {}, 60s);
    }

    std::string Settings() const { return scratch_.Read("config.ini"); }
    std::string SettingsPath() const { return scratch_.PathOf("config.ini"); }

    ScratchDirectory scratch_;
    std::string saver_;
};

// Contents -------------------------------------------------------------------------------------

struct ContentCase {
    const char* name;
    std::string head; // before the settings block
    std::string block; // the settings block, or empty for none
    std::string tail; // after it
    std::string loaded; // what the load gives
};

void PrintTo(const ContentCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string CommentLines(std::size_t size)
{
    const std::string line = ";" + std::string(1021, 'x') + "\r\n";
    std::string lines;
    lines.reserve(size);
    while (lines.size() < size)
        lines += line;
    return lines;
}

class ContentTest : public SettingsFileFaults, public testing::WithParamInterface<ContentCase> { };

// Whatever surrounds the settings, they load as the reading rules say, and a save replaces the
// three values and keeps every other byte of the file.
TEST_P(ContentTest, LoadsWhatItCanAndTheSaveKeepsEveryOtherByte)
{
    const ContentCase& c = GetParam();
    scratch_.Write("config.ini", c.head + c.block + c.tail);
    EXPECT_EQ(Load(), c.loaded);
    ASSERT_EQ(SaveNew(), 0);
    const std::string after = Settings();
    if (c.block.empty()) {
        // The section is added at the end; everything before stays.
        EXPECT_TRUE(after.compare(0, c.head.size(), c.head) == 0) << "the file's earlier bytes changed";
        EXPECT_LE(after.size(), c.head.size() + kNewBlock.size() + 2);
    } else {
        EXPECT_TRUE(after == c.head + kNewBlock + c.tail) << after.size() << " bytes";
    }
    EXPECT_EQ(Load(), Loaded(80, 3, kNewVoice));
    EXPECT_EQ(scratch_.Listing(), "config.ini settings_saver ") << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Files, ContentTest,
    testing::Values(
        // Bytes of every value, line breaks, NULs and brackets among them: nothing is read.
        ContentCase { "binaryGarbage", RandomBytes(64 << 10, 1), "", "", Loaded(0, 0, "") },
        ContentCase { "garbageAroundTheSection", RandomBytes(32 << 10, 2) + "\r\n", Block("v", "1", "2"),
            "\r\n" + RandomBytes(32 << 10, 3), Loaded(2, 1, "v") },
        // 100 MB of comments before the section.
        ContentCase {
            "hundredMegabytes", CommentLines(100 << 20), Block("v", "1", "2"), "", Loaded(2, 1, "v") },
        // A value of 1 MB on one line loads as its first 10,239 bytes and is replaced whole.
        ContentCase { "megabyteLine", "", Block(std::string(1 << 20, 'w'), "1", "2"), ";end\r\n",
            Loaded(2, 1, std::string(10239, 'w')) },
        // Bytes that are no GB18030 character: each reads as U+FFFD and stays as it was elsewhere.
        ContentCase { "invalidGb18030", "\x80\xFF\x81\r\n[\x81\xFF]\r\n\x80=\xFF\r\n",
            Block("A\x80\xFF"
                  "B\x81",
                "5\x80",
                "\xFF"
                "9"),
            "\x81\x30", Loaded(0, 5, "A\uFFFD\uFFFDB\uFFFD") }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Places that cannot be read or written --------------------------------------------------------

// Anything named config.ini counts as a file: the load sets 0, 0 and the empty voice. The save
// cannot write and leaves the directory as it was.
TEST_F(SettingsFileFaults, ADirectoryNamedConfigIni)
{
    ASSERT_TRUE(fs::create_directory(SettingsPath()));
    EXPECT_EQ(Load(), Loaded(0, 0, ""));
    ASSERT_EQ(SaveNew(), 0);
    EXPECT_TRUE(fs::is_directory(SettingsPath()));
    EXPECT_TRUE(fs::is_empty(SettingsPath()));
    EXPECT_EQ(scratch_.Listing(), "config.ini settings_saver ");
}

// Root reads every file whatever its rights, so the helper runs as the user nobody (setpriv).
TEST_F(SettingsFileFaults, AFileWithoutReadPermission)
{
    const std::string before = Block("v", "1", "2");
    scratch_.Write("config.ini", before);
    ASSERT_EQ(::chmod(SettingsPath().c_str(), 0222), 0);
    ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0777), 0);
    std::vector<std::string> asNobody;
    if (::geteuid() == 0)
        asNobody = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
    const std::optional<std::string> loaded = Load(asNobody);
    if (!loaded && ::geteuid() == 0)
        GTEST_SKIP() << "cannot run the helper as the user nobody";
    EXPECT_EQ(loaded, Loaded(0, 0, ""));
    EXPECT_EQ(SaveNew(asNobody), 0);
    ASSERT_EQ(::chmod(SettingsPath().c_str(), 0644), 0);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(scratch_.Listing(), "config.ini settings_saver ");
}

// The program's folder on a file system mounted read-only, which stops root as well: the settings
// beside the program are read until the first save, which goes to the user's own folder and leaves
// the program's folder as it was.
TEST_F(SettingsFileFaults, AReadOnlyProgramFolder)
{
    const std::string folder = scratch_.PathOf("readonly");
    ASSERT_TRUE(fs::create_directory(folder));
    TmpfsMount mount(folder, 256 << 20);
    if (!mount.IsMounted())
        GTEST_SKIP() << mount.Error();
    saver_ = InstallSaver(folder);
    const std::string before = Block("v", "1", "2");
    {
        std::ofstream(folder + "/config.ini", std::ios::binary) << before;
    }
    ASSERT_TRUE(mount.MakeReadOnly());
    const std::vector<std::string> user
        = { "env", "-u", "XDG_CONFIG_HOME", "HOME=" + scratch_.PathOf("home") };
    EXPECT_EQ(Load(user), Loaded(2, 1, "v"));
    EXPECT_EQ(SaveNew(user), 0);
    EXPECT_EQ(Load(user), Loaded(80, 3, kNewVoice));
    EXPECT_EQ(scratch_.Read("home/.config/texttospeech/config.ini"), kNewBlock);
    std::ifstream file(folder + "/config.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// An installed program ------------------------------------------------------------------------

struct InstalledCase {
    const char* name;
    std::vector<std::string> xdgConfigHome; // what env is given for it, relative to the home folder
    const char* userFile; // relative to the home folder
};

void PrintTo(const InstalledCase& c, std::ostream* os)
{
    *os << c.name;
}

class InstalledTest : public SettingsFileFaults, public testing::WithParamInterface<InstalledCase> { };

// The program in a folder its user may not write, as the user nobody (root writes everywhere), with
// the shipped settings in share/texttospeech: the first start loads those, a save creates the user's
// own file in the same format (the folders made for the user alone), the next start loads it, and
// the program's folder and the shipped file stay as they were.
TEST_P(InstalledTest, SettingsSurviveARestartInTheUsersFolder)
{
    const InstalledCase& c = GetParam();
    const std::string home = scratch_.PathOf("home");
    const std::string shipped = Block("Chinese (Mandarin, latin as English)", "0", "100");
    ASSERT_TRUE(fs::create_directories(scratch_.PathOf("usr/bin")));
    ASSERT_TRUE(fs::create_directories(scratch_.PathOf("usr/share/texttospeech")));
    ASSERT_TRUE(fs::create_directory(home));
    scratch_.Write("usr/share/texttospeech/config.ini", shipped);
    saver_ = InstallSaver(scratch_.PathOf("usr/bin"));
    ASSERT_EQ(::chmod(scratch_.PathOf("usr/bin").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);
    std::vector<std::string> user;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        user = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" };
    }
    user.insert(user.end(), { "env", "-u", "XDG_CONFIG_HOME", "HOME=" + home });
    for (const std::string& variable : c.xdgConfigHome)
        user.push_back(
            "XDG_CONFIG_HOME=" + (variable.empty() || variable.front() != '/' ? variable : home + variable));

    const std::optional<std::string> first = Load(user);
    if (!first && ::geteuid() == 0)
        GTEST_SKIP() << "cannot run the helper as the user nobody";
    EXPECT_EQ(first, Loaded(100, 0, "Chinese (Mandarin, latin as English)"));
    EXPECT_EQ(SaveNew(user), 0);
    EXPECT_EQ(Load(user), Loaded(80, 3, kNewVoice));

    const std::string userFile = home + "/" + c.userFile;
    EXPECT_EQ(scratch_.Read("home/" + std::string(c.userFile)), kNewBlock);
    struct stat info { };
    ASSERT_EQ(::stat(fs::path(userFile).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(scratch_.Read("usr/share/texttospeech/config.ini"), shipped);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.PathOf("usr/bin")), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Environments, InstalledTest,
    testing::Values(InstalledCase { "xdgUnset", {}, ".config/texttospeech/config.ini" },
        InstalledCase { "xdgEmpty", { "" }, ".config/texttospeech/config.ini" },
        InstalledCase { "xdgRelative", { "relative/config" }, ".config/texttospeech/config.ini" },
        // A folder that does not exist yet is made, with its parents.
        InstalledCase { "xdgSet", { "/xdg/config" }, "xdg/config/texttospeech/config.ini" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A program folder that may be written keeps the file beside the program, byte for byte as the
// program has always written it, whatever the user's configuration directory says.
TEST_F(SettingsFileFaults, AWritableProgramFolderKeepsTheFileBesideIt)
{
    const std::vector<std::string> user
        = { "env", "XDG_CONFIG_HOME=" + scratch_.PathOf("xdg"), "HOME=" + scratch_.PathOf("home") };
    ASSERT_EQ(SaveNew(user), 0);
    EXPECT_EQ(Settings(), kNewBlock);
    EXPECT_EQ(Load(user), Loaded(80, 3, kNewVoice));
    EXPECT_EQ(scratch_.Listing(), "config.ini settings_saver ");
}

// Two copies of the program -------------------------------------------------------------------

// The other lines untouched and the three keys, once each, from one and the same save: what every
// reader must always find.
bool IsWhole(const std::string& content, const std::string& head, const std::string& tail)
{
    if (content.size() < head.size() + tail.size() || content.compare(0, head.size(), head) != 0
        || content.compare(content.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string block = content.substr(head.size(), content.size() - head.size() - tail.size());
    return block == Block("A voice", "-4", "40") || block == Block("B voice", "6", "90");
}

// Two copies save at the same time, each many times, while the file is read again and again:
// every read finds the whole file, with one copy's voice, rate and volume together. There is no
// lock between copies, so the last save wins whole.
TEST_F(SettingsFileFaults, TwoCopiesSavingAtTheSameTime)
{
    const std::string head = Gb("; 手工写的注释\r\n[其他]\r\nkey=value\r\n");
    const std::string tail = Gb("[末尾]\r\nx=1\r\n");
    scratch_.Write("config.ini", head + Block("A voice", "-4", "40") + tail);
    SoundProcess a({ saver_, "save", "200", "A voice", "-4", "40" }, {});
    SoundProcess b({ saver_, "save", "200", "B voice", "6", "90" }, {});
    int reads = 0;
    while (a.Running() || b.Running()) {
        const std::string content = Settings();
        ASSERT_TRUE(IsWhole(content, head, tail)) << "read " << reads << ": " << Hex(content);
        ++reads;
    }
    EXPECT_EQ(a.Wait(1s), 0);
    EXPECT_EQ(b.Wait(1s), 0);
    EXPECT_TRUE(IsWhole(Settings(), head, tail));
    EXPECT_EQ(scratch_.Listing(), "config.ini settings_saver ");
    RecordProperty("reads_while_saving", reads);
}

// Killed while saving --------------------------------------------------------------------------

// The helper saves two sets of settings in turn until it is killed at a random moment; many
// times over, the file is always the old or the new one, complete, and never a mixture of the
// two: the three values of one save reach the file together.
TEST_F(SettingsFileFaults, KilledAtRandomMomentsDuringSaves)
{
    const std::string head = Gb("; 注释\r\n");
    const std::string first = head + Block("A voice", "-4", "40");
    const std::string second = head + Block("B voice", "6", "90");
    std::mt19937 random(20261212);
    const auto identity = [this] {
        struct stat info { };
        ::stat(SettingsPath().c_str(), &info);
        return std::tuple(info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    };
    int killedAfterSaves = 0;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        scratch_.Write("config.ini", first);
        const auto before = identity();
        SoundProcess saver({ saver_, "save", "0", "B voice", "6", "90", "A voice", "-4", "40" }, {});
        ASSERT_TRUE(saver.Started());
        // Once the file has been replaced the helper is saving; then a random moment later.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (identity() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        saver.Signal(SIGKILL);
        ASSERT_EQ(saver.Wait(10s), 128 + SIGKILL);
        killedAfterSaves += identity() != before;
        const std::string content = Settings();
        ASSERT_TRUE(content == first || content == second) << "round " << round << ": " << Hex(content);
        // An unfinished save has no name to leave behind; only a kill in the moment between naming
        // the complete file and moving it over config.ini can leave it, complete, under a hidden name.
        for (const auto& entry : fs::directory_iterator(scratch_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "config.ini" && name != "settings_saver") {
                EXPECT_EQ(name.rfind(".config.ini.", 0), 0u) << name;
                const std::string left = scratch_.Read(name);
                EXPECT_TRUE(left == first || left == second) << name << ": " << Hex(left);
                fs::remove(entry.path());
            }
        }
    }
    EXPECT_EQ(killedAfterSaves, kRounds);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: mounts made by the tests vanish with this process.
    TmpfsMount::UsePrivateMounts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
