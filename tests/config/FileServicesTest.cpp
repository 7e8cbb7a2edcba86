#include "platform/config/FileServices.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(GetRunDirectory, IsTheDirectoryOfTheProgramFile)
{
    const Text directory = GetRunDirectory();
    EXPECT_EQ(directory, std::filesystem::canonical(TTS_CONFIG_TESTS_DIR).string());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    EXPECT_NE(directory.back(), '/');
}

TEST(GetRunDirectory, DoesNotFollowTheCurrentDirectory)
{
    const Text before = GetRunDirectory();
    const auto current = std::filesystem::current_path();
    ScratchDirectory scratch;
    std::filesystem::current_path(scratch.Path());
    const Text after = GetRunDirectory();
    std::filesystem::current_path(current);
    EXPECT_EQ(after, before);
}

struct ExistsCase {
    const char* name;
    bool exists;
    void (*make)(const ScratchDirectory&);
};

void PrintTo(const ExistsCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileExistsCase : public testing::TestWithParam<ExistsCase> {
protected:
    ScratchDirectory scratch;
};

TEST_P(FileExistsCase, CountsAnythingOfThatName)
{
    GetParam().make(scratch);
    EXPECT_EQ(FileExists(scratch.PathOf("config.ini")), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileExistsCase,
    testing::Values(
        ExistsCase { "regularFile", true, [](const ScratchDirectory& s) { s.Write("config.ini", "x"); } },
        ExistsCase { "emptyFile", true, [](const ScratchDirectory& s) { s.Write("config.ini", ""); } },
        ExistsCase { "directory", true,
            [](const ScratchDirectory& s) { ::mkdir(s.PathOf("config.ini").c_str(), 0755); } },
        ExistsCase { "unreadableFile", true,
            [](const ScratchDirectory& s) {
                s.Write("config.ini", "x");
                ::chmod(s.PathOf("config.ini").c_str(), 0);
            } },
        ExistsCase { "danglingLink", true,
            [](const ScratchDirectory& s) { ::symlink("nowhere", s.PathOf("config.ini").c_str()); } },
        ExistsCase { "missing", false, [](const ScratchDirectory&) {} },
        ExistsCase { "otherName", false, [](const ScratchDirectory& s) { s.Write("config.ini.bak", "x"); } }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FileExists, IsFalseForEmptyAndMissingDirectoryPaths)
{
    ScratchDirectory scratch;
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(scratch.PathOf("missing/config.ini")));
    EXPECT_TRUE(FileExists(scratch.Path()));
}

} // namespace
