// Where the settings file lies: beside the program while its folder is writable, else in the
// user's configuration directory with the shipped settings standing in until the first save.

#include "app/SettingsLocation.h"

#include "tests/config/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct LocationCase {
    const char* name;
    SettingsLocation::ProgramFolder programFolder;
    bool userConfigKnown; // false: no home directory
    std::vector<const char*> present; // files in the scratch tree before the look-up
    const char* file; // relative to the scratch tree
    const char* shipped; // relative to the scratch tree; empty for none
};

void PrintTo(const LocationCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr auto writable = SettingsLocation::ProgramFolder::Writable;
constexpr auto readOnly = SettingsLocation::ProgramFolder::ReadOnly;

class SettingsLocationTest : public testing::TestWithParam<LocationCase> {
protected:
    ScratchDirectory scratch_;
};

// The scratch tree is laid out as an installation: the program in usr/bin, its data in
// usr/share/texttospeech, the user's configuration in home/.config.
TEST_P(SettingsLocationTest, ChoosesTheFileAndItsStandIn)
{
    const LocationCase& c = GetParam();
    for (const char* file : c.present) {
        fs::create_directories(fs::path(scratch_.PathOf(file)).parent_path());
        scratch_.Write(file, "[x]\r\n");
    }
    fs::create_directories(scratch_.PathOf("usr/bin"));
    const SettingsLocation location(scratch_.PathOf("usr/bin"), c.programFolder,
        c.userConfigKnown ? scratch_.PathOf("home/.config") : std::string());
    EXPECT_EQ(location.File(), scratch_.PathOf(c.file));
    const std::string shipped = location.ShippedFile();
    EXPECT_EQ(shipped.empty() ? shipped : fs::weakly_canonical(shipped).string(),
        c.shipped[0] == '\0' ? std::string() : scratch_.PathOf(c.shipped));
}

INSTANTIATE_TEST_SUITE_P(Installations, SettingsLocationTest,
    testing::Values(
        // A build folder or a copy in the user's own folder: as it always was.
        LocationCase { "writableFolder", writable, true, { "usr/bin/config.ini" }, "usr/bin/config.ini", "" },
        LocationCase { "writableFolderWithoutAFile", writable, true, {}, "usr/bin/config.ini", "" },
        // Installed into a prefix the user owns (~/.local): the shipped settings stand in until the
        // first save creates the file beside the program.
        LocationCase { "writablePrefix", writable, true, { "usr/share/texttospeech/config.ini" },
            "usr/bin/config.ini", "usr/share/texttospeech/config.ini" },
        // Installed for the system.
        LocationCase { "installed", readOnly, true, { "usr/share/texttospeech/config.ini" },
            "home/.config/texttospeech/config.ini", "usr/share/texttospeech/config.ini" },
        LocationCase { "installedAfterTheFirstSave", readOnly, true,
            { "usr/share/texttospeech/config.ini", "home/.config/texttospeech/config.ini" },
            "home/.config/texttospeech/config.ini", "usr/share/texttospeech/config.ini" },
        LocationCase { "installedWithoutShippedSettings", readOnly, true, {},
            "home/.config/texttospeech/config.ini", "" },
        // A read-only copy that brings its settings beside it: those come first.
        LocationCase { "readOnlyCopyWithItsSettings", readOnly, true,
            { "usr/bin/config.ini", "usr/share/texttospeech/config.ini" },
            "home/.config/texttospeech/config.ini", "usr/bin/config.ini" },
        // No home directory to keep them in: beside the program, where a save fails as it always did.
        LocationCase { "noHome", readOnly, false, { "usr/share/texttospeech/config.ini" },
            "usr/bin/config.ini", "usr/share/texttospeech/config.ini" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SettingsLocation, TheFirstSaveMakesTheUsersFolder)
{
    ScratchDirectory scratch;
    const SettingsLocation location(
        scratch.PathOf("bin"), SettingsLocation::ProgramFolder::ReadOnly, scratch.PathOf("home/.config"));
    ASSERT_TRUE(location.MakeFolder());
    EXPECT_TRUE(fs::is_directory(scratch.PathOf("home/.config/texttospeech")));
}

} // namespace
