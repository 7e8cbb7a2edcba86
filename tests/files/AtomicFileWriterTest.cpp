// Replacing a file in one step, as the settings file and WAV files are written: what the target is
// afterwards (content, permission bits, links), what is refused, and what a writer leaves behind when
// it is dropped or its process dies; and the unnamed files a render's parts go into. The same tests
// run twice: with unnamed files (O_TMPFILE), and with the kernel refusing them, where the writer
// falls back to a hidden named file.

#include "platform/files/AtomicFileWriter.h"
#include "platform/files/UnnamedFile.h"

#include "tests/config/ScratchDirectory.h"
#include "tests/files/UnnamedFileRefusal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Set by main() from the environment: whether this run has the kernel refuse unnamed files.
bool unnamedFilesRefused = false;

mode_t ModeOf(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class AtomicFileWriterTest : public testing::Test {
protected:
    std::string Path(std::string_view name) const { return scratch_.PathOf(name); }
    // The folder's listing while a writer is open, less the writer's hidden file where the fallback
    // makes one (it must be there, named after the target). With unnamed files nothing is taken out,
    // so any extra name shows.
    std::string ListingBesideWriter(const std::string& hiddenPrefix) const
    {
        std::string listing = scratch_.Listing();
        if (!unnamedFilesRefused)
            return listing;
        const auto at = listing.find(hiddenPrefix);
        EXPECT_NE(at, std::string::npos) << listing;
        if (at == std::string::npos)
            return listing;
        const auto end = listing.find(' ', at);
        EXPECT_EQ(listing.substr(end - 4, 4), ".tmp") << listing;
        return listing.erase(at, end + 1 - at);
    }

    ScratchDirectory scratch_;
};

TEST_F(AtomicFileWriterTest, ANewFileAppearsWholeWithTheUsualMode)
{
    const mode_t mask = ::umask(027);
    AtomicFileWriter writer(Path("new.ini"));
    ::umask(mask);
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(writer.Write("first "));
    ASSERT_TRUE(writer.Write("second"));
    EXPECT_EQ(ListingBesideWriter(".new.ini."), "");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(scratch_.Read("new.ini"), "first second");
    EXPECT_EQ(ModeOf(Path("new.ini")), 0640u);
    EXPECT_EQ(scratch_.Listing(), "new.ini ");
}

struct ReplaceCase {
    const char* name;
    mode_t mode;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceTest : public AtomicFileWriterTest, public testing::WithParamInterface<ReplaceCase> { };

// The old content stays until Commit; then the new one is there, with the old file's permission bits.
TEST_P(ReplaceTest, KeepsThePermissionBits)
{
    scratch_.Write("speech.wav", "old");
    ASSERT_EQ(::chmod(Path("speech.wav").c_str(), GetParam().mode), 0);
    AtomicFileWriter writer(Path("speech.wav"));
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(writer.Write("new"));
    EXPECT_EQ(scratch_.Read("speech.wav"), "old");
    EXPECT_EQ(ListingBesideWriter(".speech.wav."), "speech.wav ");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(scratch_.Read("speech.wav"), "new");
    EXPECT_EQ(ModeOf(Path("speech.wav")), GetParam().mode);
    EXPECT_EQ(scratch_.Listing(), "speech.wav ");
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplaceTest,
    testing::Values(ReplaceCase { "private", 0600 }, ReplaceCase { "groupReadable", 0640 },
        ReplaceCase { "everyone", 0666 }, ReplaceCase { "executable", 0755 }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct LinkCase {
    const char* name;
    const char* link; // what the link holds
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkTest : public AtomicFileWriterTest, public testing::WithParamInterface<LinkCase> { };

// A settings file kept as a link into a dotfiles folder stays a link: the file it names is replaced,
// in its own folder, with its own permission bits, and nothing else appears in either folder.
TEST_P(LinkTest, ReplacesTheFileTheLinkNames)
{
    ASSERT_TRUE(fs::create_directories(Path("dotfiles/texttospeech")));
    scratch_.Write("dotfiles/texttospeech/config.ini", "old");
    ASSERT_EQ(::chmod(Path("dotfiles/texttospeech/config.ini").c_str(), 0600), 0);
    const std::string link = GetParam().link;
    fs::create_symlink(link, Path("config.ini"));
    // A chain of links is followed to its end.
    fs::create_symlink("config.ini", Path("chain.ini"));

    for (const char* name : { "config.ini", "chain.ini" }) {
        AtomicFileWriter writer(Path(name));
        ASSERT_TRUE(writer.IsOpen()) << name;
        ASSERT_TRUE(writer.Write(name));
        ASSERT_TRUE(writer.Commit()) << name;
        EXPECT_EQ(scratch_.Read("dotfiles/texttospeech/config.ini"), name);
    }
    EXPECT_TRUE(fs::is_symlink(Path("config.ini")));
    EXPECT_EQ(fs::read_symlink(Path("config.ini")).string(), link);
    EXPECT_EQ(ModeOf(Path("dotfiles/texttospeech/config.ini")), 0600u);
    EXPECT_EQ(scratch_.Listing(), "chain.ini config.ini dotfiles ");
    EXPECT_EQ(fs::directory_iterator(Path("dotfiles/texttospeech"))->path().filename(), "config.ini");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(Path("dotfiles/texttospeech")), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest,
    testing::Values(LinkCase { "relative", "dotfiles/texttospeech/config.ini" },
        LinkCase { "throughAFolderLink", "dotfiles/../dotfiles/texttospeech/config.ini" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct RefusedCase {
    const char* name;
    void (*make)(const ScratchDirectory&);
    const char* target;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedTest : public AtomicFileWriterTest, public testing::WithParamInterface<RefusedCase> { };

// What cannot be replaced as a file is refused before anything is written, and left as it was.
TEST_P(RefusedTest, OpensNothingAndChangesNothing)
{
    GetParam().make(scratch_);
    const std::string before = scratch_.Listing();
    AtomicFileWriter writer(GetParam().target[0] == '\0' ? std::string() : Path(GetParam().target));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Write("x"));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(scratch_.Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusedTest,
    testing::Values(RefusedCase { "emptyName", [](const ScratchDirectory&) {}, "" },
        RefusedCase { "trailingSlash", [](const ScratchDirectory&) {}, "speech.wav/" },
        RefusedCase { "missingFolder", [](const ScratchDirectory&) {}, "missing/speech.wav" },
        RefusedCase { "folder",
            [](const ScratchDirectory& s) { fs::create_directory(s.PathOf("speech.wav")); }, "speech.wav" },
        RefusedCase { "fifo",
            [](const ScratchDirectory& s) { ::mkfifo(s.PathOf("speech.wav").c_str(), 0644); }, "speech.wav" },
        // A link that leads nowhere is not followed to create a file wherever it points.
        RefusedCase { "danglingLink",
            [](const ScratchDirectory& s) {
                fs::create_symlink("elsewhere/config.ini", s.PathOf("config.ini"));
            },
            "config.ini" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A name as long as the folder allows still works: the hidden name cuts it to fit.
TEST_F(AtomicFileWriterTest, ANameOfTheLongestLengthWorks)
{
    const std::string name = std::string(251, 'n') + ".wav";
    AtomicFileWriter writer(Path(name));
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(writer.Write("long"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(scratch_.Read(name), "long");
    EXPECT_EQ(scratch_.Listing(), name + " ");
}

// A writer dropped without Commit leaves the folder as it was.
TEST_F(AtomicFileWriterTest, AnUncommittedWriterLeavesNothing)
{
    scratch_.Write("config.ini", "old");
    {
        AtomicFileWriter writer(Path("config.ini"));
        ASSERT_TRUE(writer.Write(std::string(1 << 20, 'x')));
    }
    EXPECT_EQ(scratch_.Read("config.ini"), "old");
    EXPECT_EQ(scratch_.Listing(), "config.ini ");
}

// A process that dies while writing (a fatal error ends it without clean-up) leaves nothing when
// the file had no name; with the fallback its hidden file stays, and the target is untouched either way.
TEST_F(AtomicFileWriterTest, AProcessThatDiesWhileWritingLeaves)
{
    scratch_.Write("config.ini", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileWriter writer(Path("config.ini"));
        writer.Write(std::string(1 << 20, 'x'));
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(scratch_.Read("config.ini"), "old");
    const std::string listing = scratch_.Listing();
    if (!unnamedFilesRefused) {
        EXPECT_EQ(listing, "config.ini ");
    } else {
        EXPECT_EQ(listing.rfind(".config.ini.", 0), 0u) << listing;
        EXPECT_EQ(listing.substr(listing.find(' ') + 1), "config.ini ");
    }
}

// The file a render helper writes its part into: readable and writable, and without a name from
// the start, whichever way the file system makes it.
TEST_F(AtomicFileWriterTest, AnUnnamedFileHasNoName)
{
    const FileDescriptor file = CreateUnnamedFile(scratch_.Path());
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.WriteAll("part"));
    char back[4] = {};
    ASSERT_EQ(::pread(file.Get(), back, sizeof back, 0), 4);
    EXPECT_EQ(std::string(back, sizeof back), "part");
    EXPECT_EQ(scratch_.Listing(), "");
    EXPECT_FALSE(CreateUnnamedFile(Path("missing")).IsOpen());
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Before any test: the filter applies to this process and all it starts from now on.
    const char* refuse = std::getenv("TTS_REFUSE_UNNAMED_FILES");
    unnamedFilesRefused = refuse != nullptr && refuse[0] == '1';
    if (unnamedFilesRefused && !RefuseUnnamedFiles()) {
        std::fputs("cannot install the seccomp filter that refuses unnamed files\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
