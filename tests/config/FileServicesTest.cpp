/*
 * Exercises the file-system helpers the settings code relies on, each test working in a fresh
 * ScratchDirectory: where the program runs from, whether a name exists, where per-user
 * configuration goes under a given environment, whether a folder may be written, and making a
 * folder chain. Parameterised cases carry a name that PrintTo and the instantiation use as the
 * test name. ScopedVariable changes HOME and XDG_CONFIG_HOME only for one case and restores them
 * afterwards, so no case sees another's environment.
 */
#include "platform/config/FileServices.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TTS_CONFIG_TESTS_DIR is taken to be this program's folder; the result must be absolute and have
// no trailing slash.
TEST(GetRunDirectory, IsTheDirectoryOfTheProgramFile)
{
    const Text directory = GetRunDirectory();
    EXPECT_EQ(directory, std::filesystem::canonical(TTS_CONFIG_TESTS_DIR).string());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    EXPECT_NE(directory.back(), '/');
}

// The current directory is restored before the check so that later tests run where they started
// even if this one fails.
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

// make lays out the scratch entry named config.ini, and exists is what FileExists must then
// answer.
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

// A directory, an unreadable file and a dangling link all count, so FileExists checks the name
// itself rather than opening it or following the link; otherName shows that config.ini.bak does
// not match by prefix.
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

// An empty path and a path through a missing folder both give false, while a directory given
// directly gives true.
TEST(FileExists, IsFalseForEmptyAndMissingDirectoryPaths)
{
    ScratchDirectory scratch;
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(scratch.PathOf("missing/config.ini")));
    EXPECT_TRUE(FileExists(scratch.Path()));
}

} // namespace

namespace {

// An empty expected value stands for the account's home from the password database plus
// "/.config".
struct ConfigDirectoryCase {
    const char* name;
    const char* xdgConfigHome; // nullptr: unset
    const char* home; // nullptr: unset
    const char* expected; // empty: the account's home directory + "/.config"
};

void PrintTo(const ConfigDirectoryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
public:
    // The old value is copied before the change, since getenv's pointer may not survive setenv;
    // nullptr unsets the variable.
    ScopedVariable(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class UserConfigDirectoryCase : public testing::TestWithParam<ConfigDirectoryCase> { };

// The XDG base directory rules: an absolute $XDG_CONFIG_HOME, else ~/.config; relative paths in
// either variable are ignored.
TEST_P(UserConfigDirectoryCase, FollowsTheBaseDirectoryRules)
{
    const ScopedVariable xdg("XDG_CONFIG_HOME", GetParam().xdgConfigHome);
    const ScopedVariable home("HOME", GetParam().home);
    // Used when HOME is unset or relative: those cases fall back to the account's home directory
    // from the password database.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string expected
        = GetParam().expected[0] != '\0' ? GetParam().expected : std::string(account->pw_dir) + "/.config";
    EXPECT_EQ(GetUserConfigDirectory(), expected);
}

// Trailing slashes are trimmed, e.g. "/x/conf//" gives "/x/conf" and "/h/" gives "/h/.config"; an
// empty or relative XDG_CONFIG_HOME falls back to HOME.
INSTANTIATE_TEST_SUITE_P(Variables, UserConfigDirectoryCase,
    testing::Values(ConfigDirectoryCase { "xdgSet", "/x/conf", "/h", "/x/conf" },
        ConfigDirectoryCase { "xdgWithTrailingSlashes", "/x/conf//", "/h", "/x/conf" },
        ConfigDirectoryCase { "xdgEmpty", "", "/h", "/h/.config" },
        ConfigDirectoryCase { "xdgRelative", "conf", "/h", "/h/.config" },
        ConfigDirectoryCase { "xdgUnset", nullptr, "/h", "/h/.config" },
        ConfigDirectoryCase { "homeWithTrailingSlash", nullptr, "/h/", "/h/.config" },
        ConfigDirectoryCase { "homeRelative", nullptr, "h", "" },
        ConfigDirectoryCase { "homeUnset", nullptr, nullptr, "" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A regular file and a missing path both give false; only an existing folder qualifies.
TEST(IsWritableDirectory, OnlyForAFolderThisUserMayWrite)
{
    ScratchDirectory scratch;
    scratch.Write("file", "x");
    EXPECT_TRUE(IsWritableDirectory(scratch.Path()));
    EXPECT_FALSE(IsWritableDirectory(scratch.PathOf("file")));
    EXPECT_FALSE(IsWritableDirectory(scratch.PathOf("missing")));
}

TEST(MakeDirectories, CreatesMissingParentsForTheUserAlone)
{
    ScratchDirectory scratch;
    // With the umask at 0 the modes seen below are the ones MakeDirectories chose; the old mask is
    // restored before any assertion can end the test.
    const mode_t mask = ::umask(0);
    const bool made = MakeDirectories(scratch.PathOf("config/texttospeech"));
    ::umask(mask);
    ASSERT_TRUE(made);
    for (const char* folder : { "config", "config/texttospeech" }) {
        struct stat info { };
        ASSERT_EQ(::stat(scratch.PathOf(folder).c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Both the created parent and the leaf must be 0700, readable and writable by this user
        // alone.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_TRUE(MakeDirectories(scratch.PathOf("config/texttospeech"))) << "an existing folder is fine";
    scratch.Write("file", "x");
    // A file in the way, or a path that runs through one, makes it fail.
    EXPECT_FALSE(MakeDirectories(scratch.PathOf("file")));
    EXPECT_FALSE(MakeDirectories(scratch.PathOf("file/below")));
}

} // namespace
