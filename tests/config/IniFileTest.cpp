/*
 * Tests ReadIniValue and WriteIniValue against a config.ini in a fresh scratch directory for each
 * test. File contents are written in UTF-8 and turned into GB18030 with Gb, so expected bytes can
 * be compared exactly, mostly through Hex. Parameter tables fix the reading rules, the writing
 * rules and the value-length limit. Separate tests cover a directory standing in for the file,
 * links and modes, denied permissions checked from an unprivileged child, and a writer killed in
 * the middle of a save. Most tests also compare the directory listing to show that no extra file
 * is left behind.
 */
#include "platform/config/IniFile.h"

#include "platform/config/Gb18030Codec.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// The section and key names shared by the tests that are not table-driven.
const Text section = "语音设置";
const Text voiceKey = "当前语音库";
const Text rateKey = "语速";
const Text volumeKey = "音量";

// The file's bytes for a text written here in UTF-8.
std::string Gb(const Text& utf8)
{
    return Gb18030Codec().Encode(utf8);
}

class IniFile : public testing::Test {
protected:
    // Both paths resolve inside the scratch directory, which is created and removed with each
    // fixture, so every test starts without a config.ini.
    std::string Path() const { return scratch.PathOf("config.ini"); }
    std::string Bytes() const { return scratch.Read("config.ini"); }

    ScratchDirectory scratch;
};

// Reading ---------------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::optional<std::string> file; // the file's bytes; none for a missing file
    Text key;
    Text expected;
    // Defaults to the section the other tests use; the case-folding rows set their own.
    Text section = "语音设置";
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadIniValueCase : public IniFile, public testing::WithParamInterface<ReadCase> { };

TEST_P(ReadIniValueCase, ReadsTheValue)
{
    // Without bytes nothing is written, so the read meets a missing file and must give empty.
    if (GetParam().file)
        scratch.Write("config.ini", *GetParam().file);
    EXPECT_EQ(ReadIniValue(Path(), GetParam().section, GetParam().key), GetParam().expected);
}

// Each row fixes one reading rule. The first section of a matching name is searched for the first
// matching key, with ASCII-only case folding. Blanks and tabs are trimmed around names and values.
// One pair of matching quotes is stripped after trimming, and the first '=' splits the line. Lines
// starting with ';' or '#', lines without '=', headers without ']' and lines with empty keys are
// skipped. Every miss gives empty. Raw bytes added outside Gb reach the file unconverted, and each
// malformed byte reads back as one U+FFFD.
INSTANTIATE_TEST_SUITE_P(Rules, ReadIniValueCase,
    testing::Values(ReadCase { "plain", Gb("[语音设置]\r\n语速=5\r\n"), rateKey, "5" },
        ReadCase { "lfOnlyNoFinalBreak", Gb("[语音设置]\n音量=80"), volumeKey, "80" },
        ReadCase {
            "sectionAndKeyIgnoreCase", Gb("[Voice Settings]\r\nRATE=5\r\n"), "rate", "5", "voice SETTINGS" },
        ReadCase { "mixedNameIgnoresCase", Gb("[语音Ab]\r\n键Cd=x\r\n"), "键cD", "x", "语音aB" },
        // 丄 is 81 41 and 乤 is 81 61: their trail bytes are 'A' and 'a', yet the characters differ.
        ReadCase { "trailBytesAreNotLetters", Gb("[丄]\r\n乤=x\r\n"), "丄", "", "乤" },
        ReadCase { "trailBytesAreNotLettersInKeys", Gb("[s]\r\n乤=x\r\n"), "丄", "", "s" },
        // 乚 is 81 5D: its trail byte is ']' but does not close the section name.
        ReadCase { "trailByteIsNotABracket", Gb("[乚]\r\nk=v\r\n"), "k", "v", "乚" },
        ReadCase { "blanksAndTabs", Gb("[语音设置]\r\n \t语速 \t= \t5 \t\r\n"), rateKey, "5" },
        ReadCase { "blanksAroundSection", Gb(" [ 语音设置 ] \r\n语速=5\r\n"), rateKey, "5" },
        ReadCase { "blanksInsideValueKept", Gb("[语音设置]\r\n当前语音库=  A  B  \r\n"), voiceKey, "A  B" },
        ReadCase { "doubleQuotes", Gb("[语音设置]\r\n当前语音库=\" Voice A \"\r\n"), voiceKey, " Voice A " },
        ReadCase { "singleQuotes", Gb("[语音设置]\r\n当前语音库='声音'\r\n"), voiceKey, "声音" },
        ReadCase { "quotesThenBlanks", Gb("[语音设置]\r\n当前语音库= \"v\" \r\n"), voiceKey, "v" },
        ReadCase { "unmatchedQuotes", Gb("[语音设置]\r\n当前语音库='v\"\r\n"), voiceKey, "'v\"" },
        ReadCase { "openingQuoteOnly", Gb("[语音设置]\r\n当前语音库=\"v\r\n"), voiceKey, "\"v" },
        ReadCase { "loneQuote", Gb("[语音设置]\r\n当前语音库=\"\r\n"), voiceKey, "\"" },
        ReadCase { "emptyQuotes", Gb("[语音设置]\r\n当前语音库=''\r\n"), voiceKey, "" },
        ReadCase { "firstEqualsSign", Gb("[语音设置]\r\n当前语音库=a=b\r\n"), voiceKey, "a=b" },
        ReadCase { "commentsAndOtherLines",
            Gb("[语音设置]\r\n;语速=9\r\n#语速=8\r\n语速\r\n[broken\r\n=7\r\n语速=5\r\n"), rateKey, "5" },
        ReadCase { "keyBeforeAnySection", Gb("语速=9\r\n[语音设置]\r\n音量=1\r\n"), rateKey, "" },
        ReadCase { "keyInOtherSection", Gb("[其他]\r\n语速=9\r\n[语音设置]\r\n音量=1\r\n"), rateKey, "" },
        ReadCase { "longerKeyName", Gb("[语音设置]\r\n语速x=9\r\n"), rateKey, "" },
        ReadCase { "missingSection", Gb("[其他]\r\n语速=9\r\n"), rateKey, "" },
        ReadCase { "missingKey", Gb("[语音设置]\r\n音量=1\r\n"), rateKey, "" },
        ReadCase { "emptyValue", Gb("[语音设置]\r\n语速=\r\n"), rateKey, "" },
        ReadCase { "emptyFile", "", rateKey, "" }, ReadCase { "missingFile", std::nullopt, rateKey, "" },
        ReadCase { "firstDuplicateKey", Gb("[语音设置]\r\n语速=1\r\n语速=2\r\n"), rateKey, "1" },
        ReadCase {
            "firstDuplicateSection", Gb("[语音设置]\r\n语速=1\r\n[语音设置]\r\n语速=2\r\n"), rateKey, "1" },
        ReadCase { "laterDuplicateSectionIgnored", Gb("[语音设置]\r\n语速=1\r\n[语音设置]\r\n音量=2\r\n"),
            volumeKey, "" },
        ReadCase {
            "outside936", Gb("[语音设置]\r\n当前语音库=Tiếng Việt 😀 𠀀\r\n"), voiceKey, "Tiếng Việt 😀 𠀀" },
        ReadCase { "invalidBytesInValue",
            Gb("[语音设置]\r\n当前语音库=")
                + "a\x80\xFF"
                  "b\x81\r\n",
            voiceKey, "a\uFFFD\uFFFDb\uFFFD" },
        ReadCase { "invalidBytesElsewhere",
            "\x80\xFF\x81\r\n" + Gb("[语音设置]\r\n") + "\x81=\x80\r\n" + Gb("语速=5"), rateKey, "5" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(IniFile, ReadsNothingFromADirectoryOfThatName)
{
    // A directory stands where the file should be: reading gives empty, writing refuses, and the
    // directory must stay in place and empty rather than be replaced by a file.
    ASSERT_EQ(::mkdir(Path().c_str(), 0755), 0);
    EXPECT_EQ(ReadIniValue(Path(), section, rateKey), "");
    EXPECT_FALSE(WriteIniValue(Path(), section, rateKey, "5"));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    EXPECT_TRUE(std::filesystem::is_empty(Path()));
    // Listing ends each name with a blank, so this asserts that config.ini is the only entry.
    EXPECT_EQ(scratch.Listing(), "config.ini ");
}

// Writing ---------------------------------------------------------------------------------------

// The file that the first save of the program creates, byte for byte.
TEST_F(IniFile, ThreeWritesCreateTheSettingsFile)
{
    // Starting from no file, the first write creates the section header and each later key is
    // added after the section's last key, in call order, with CR LF endings.
    ASSERT_TRUE(WriteIniValue(Path(), section, voiceKey, "Chinese (Mandarin)"));
    ASSERT_TRUE(WriteIniValue(Path(), section, rateKey, "-2"));
    ASSERT_TRUE(WriteIniValue(Path(), section, volumeKey, "80"));
    EXPECT_EQ(Hex(Bytes()),
        "5B D3 EF D2 F4 C9 E8 D6 C3 5D 0D 0A " // [语音设置]
        "B5 B1 C7 B0 D3 EF D2 F4 BF E2 3D "
            + Hex("Chinese (Mandarin)")
            + " 0D 0A " // 当前语音库=
              "D3 EF CB D9 3D 2D 32 0D 0A " // 语速=-2
              "D2 F4 C1 BF 3D 38 30 0D 0A"); // 音量=80
    EXPECT_EQ(scratch.Listing(), "config.ini ");
    // Reading back each key shows that what the writer produced is what the reader parses.
    EXPECT_EQ(ReadIniValue(Path(), section, voiceKey), "Chinese (Mandarin)");
    EXPECT_EQ(ReadIniValue(Path(), section, rateKey), "-2");
    EXPECT_EQ(ReadIniValue(Path(), section, volumeKey), "80");
}

TEST_F(IniFile, EmptyVoiceIsWrittenAsEmptyValue)
{
    // An empty value still writes the key and '=', and it reads back empty, just as a missing key
    // would.
    ASSERT_TRUE(WriteIniValue(Path(), section, voiceKey, ""));
    EXPECT_EQ(Bytes(), Gb("[语音设置]\r\n当前语音库=\r\n"));
    EXPECT_EQ(ReadIniValue(Path(), section, voiceKey), "");
}

// A hand-edited file: other sections, comments, reordered and decorated keys, LF and CR LF lines, bytes
// that are not GB18030 and no final line break. Only the three lines written change.
TEST_F(IniFile, SaveReplacesValuesInPlaceAndKeepsEveryOtherByte)
{
    // The raw bytes concatenated outside Gb are not valid GB18030. Decoding and re-encoding them
    // would turn them into replacement bytes, so the save must copy them through as they are.
    const std::string before = Gb("; 设置 of the program\r\n"
                                  "[其他]\n"
                                  "语速=99\n"
                                  "\n"
                                  "[语音设置]\r\n"
                                  "音量 = 50\r\n"
                                  "; comment=with equals\r\n"
                                  "  语速\t=\t'3'\n"
                                  "Extra=keep\r\n"
                                  "当前语音库=\"Old Voice\"\r\n"
                                  "\r\n")
        + ";\x80\xFF bad\x81\r\n" + Gb("[Tail]\n当前语音库=other\n") + "x=\x81";
    // Only the three key lines of [语音设置] change. Each is rewritten as key=value with its blanks,
    // tabs and quotes dropped, in its old position and with its own line ending, so the rate line
    // keeps LF. The same keys in [其他] and [Tail] stay untouched.
    const std::string after = Gb("; 设置 of the program\r\n"
                                 "[其他]\n"
                                 "语速=99\n"
                                 "\n"
                                 "[语音设置]\r\n"
                                 "音量=80\r\n"
                                 "; comment=with equals\r\n"
                                 "语速=-2\n"
                                 "Extra=keep\r\n"
                                 "当前语音库=New Voice\r\n"
                                 "\r\n")
        + ";\x80\xFF bad\x81\r\n" + Gb("[Tail]\n当前语音库=other\n") + "x=\x81";
    scratch.Write("config.ini", before);
    ASSERT_TRUE(WriteIniValue(Path(), section, voiceKey, "New Voice"));
    ASSERT_TRUE(WriteIniValue(Path(), section, rateKey, "-2"));
    ASSERT_TRUE(WriteIniValue(Path(), section, volumeKey, "80"));
    EXPECT_EQ(Hex(Bytes()), Hex(after));
    EXPECT_EQ(scratch.Listing(), "config.ini ");
}

// before and after are the whole file's bytes. readsAs is set when reading strips quotes or outer
// blanks from the written value.
struct WriteCase {
    const char* name;
    std::string before;
    Text key;
    Text value;
    std::string after;
    Text section = "语音设置";
    std::optional<Text> readsAs = std::nullopt; // when not the value itself
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteIniValueCase : public IniFile, public testing::WithParamInterface<WriteCase> { };

TEST_P(WriteIniValueCase, ChangesOnlyTheKeyLine)
{
    scratch.Write("config.ini", GetParam().before);
    ASSERT_TRUE(WriteIniValue(Path(), GetParam().section, GetParam().key, GetParam().value));
    EXPECT_EQ(Hex(Bytes()), Hex(GetParam().after));
    // value_or falls back to the written value, so most rows assert a plain round trip.
    EXPECT_EQ(ReadIniValue(Path(), GetParam().section, GetParam().key),
        GetParam().readsAs.value_or(GetParam().value));
}

// Rows fix where a line goes. A matching key line is rewritten in place, with the name as given
// and no blanks, even when the value is unchanged. A new key goes after the section's last key
// line, ahead of blank lines and comments. A missing section is appended at the end. New lines use
// a line ending the file already has, or CR LF when it has none, and a break is added first after
// an unterminated last line.
INSTANTIATE_TEST_SUITE_P(Rules, WriteIniValueCase,
    testing::Values(WriteCase { "emptyFile", "", rateKey, "5", Gb("[语音设置]\r\n语速=5\r\n") },
        WriteCase { "replaceLonger", Gb("[语音设置]\n语速=5\n音量=1\n"), rateKey, "-10",
            Gb("[语音设置]\n语速=-10\n音量=1\n") },
        WriteCase { "replaceWithEmpty", Gb("[语音设置]\r\n当前语音库=v\r\n"), voiceKey, "",
            Gb("[语音设置]\r\n当前语音库=\r\n") },
        WriteCase {
            "replaceOtherCase", "[Voice]\r\nRATE=1\r\n", "rate", "2", "[Voice]\r\nrate=2\r\n", "VOICE" },
        WriteCase { "unchangedValue", Gb("[语音设置]\r\n 语速 = 5 \r\n"), rateKey, "5",
            Gb("[语音设置]\r\n语速=5\r\n") },
        WriteCase { "keyAfterLastKey", Gb("[语音设置]\r\n语速=1\r\n\r\n; note\r\n[其他]\na=b\n"), volumeKey,
            "5", Gb("[语音设置]\r\n语速=1\r\n音量=5\r\n\r\n; note\r\n[其他]\na=b\n") },
        WriteCase { "keyIntoEmptySection", Gb("[语音设置]\n[其他]\n"), volumeKey, "5",
            Gb("[语音设置]\n音量=5\n[其他]\n") },
        WriteCase { "keyAfterUnterminatedLine", Gb("[语音设置]\r\n语速=1"), volumeKey, "5",
            Gb("[语音设置]\r\n语速=1\r\n音量=5\r\n") },
        WriteCase { "sectionAppended", Gb("[其他]\r\na=b\r\n"), volumeKey, "5",
            Gb("[其他]\r\na=b\r\n[语音设置]\r\n音量=5\r\n") },
        WriteCase { "sectionAfterUnterminatedLine", Gb("[其他]\na=b"), volumeKey, "5",
            Gb("[其他]\na=b\n[语音设置]\n音量=5\n") },
        WriteCase {
            "sectionWhenOnlyGlobalKeys", "a=b", volumeKey, "5", "a=b\r\n" + Gb("[语音设置]\r\n音量=5\r\n") },
        WriteCase { "firstDuplicateSection", Gb("[语音设置]\r\n语速=1\r\n[语音设置]\r\n音量=2\r\n"),
            volumeKey, "5", Gb("[语音设置]\r\n语速=1\r\n音量=5\r\n[语音设置]\r\n音量=2\r\n") },
        WriteCase { "firstDuplicateKey", Gb("[语音设置]\r\n语速=1\r\n语速=2\r\n"), rateKey, "3",
            Gb("[语音设置]\r\n语速=3\r\n语速=2\r\n") },
        WriteCase { "valueOutside936", Gb("[语音设置]\r\n当前语音库=\r\n"), voiceKey, "Tiếng Việt 😀 𠀀",
            Gb("[语音设置]\r\n当前语音库=")
                + "Ti\x81\x36\x83\x35ng Vi\x81\x36\x84\x33t \x94\x39\xFC\x36 "
                  "\x95\x32\x82\x36\r\n" },
        WriteCase { "blanksAndQuotesKept", "", voiceKey, " 'v' ", Gb("[语音设置]\r\n当前语音库= 'v' \r\n"),
            section, "v" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(IniFile, RefusesWhatCouldNotBeReadBack)
{
    const std::string before = Gb("[语音设置]\r\n语速=1\r\n");
    scratch.Write("config.ini", before);
    // Values with line breaks, keys containing '=', keys starting with ';' or '[', blank-only
    // keys, and section names that contain ']' or are empty would read back differently. Each such
    // write is refused, and the file stays byte for byte the same.
    EXPECT_FALSE(WriteIniValue(Path(), section, voiceKey, "a\r\n[x]"));
    EXPECT_FALSE(WriteIniValue(Path(), section, voiceKey, "a\nb"));
    EXPECT_FALSE(WriteIniValue(Path(), section, "a=b", "1"));
    EXPECT_FALSE(WriteIniValue(Path(), section, ";a", "1"));
    EXPECT_FALSE(WriteIniValue(Path(), section, "[a", "1"));
    EXPECT_FALSE(WriteIniValue(Path(), section, " \t", "1"));
    EXPECT_FALSE(WriteIniValue(Path(), "a]b", rateKey, "1"));
    EXPECT_FALSE(WriteIniValue(Path(), "", rateKey, "1"));
    EXPECT_EQ(Bytes(), before);
    // A path inside a directory that does not exist fails rather than creating the directory.
    EXPECT_FALSE(WriteIniValue(scratch.PathOf("missing/config.ini"), section, rateKey, "1"));
    EXPECT_EQ(scratch.Listing(), "config.ini ");
}

struct LengthCase {
    const char* name;
    Text value;
    // The expected size, in UTF-8 bytes, of what a read returns after value is written.
    std::size_t readLength;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueLengthCase : public IniFile, public testing::WithParamInterface<LengthCase> { };

// Writes keep the whole value; reads give at most 10,239 of the file's bytes, and never half a character.
TEST_P(ValueLengthCase, ReadsAtMost10239Bytes)
{
    ASSERT_TRUE(WriteIniValue(Path(), section, voiceKey, GetParam().value));
    EXPECT_NE(Bytes().find(Gb(GetParam().value)), std::string::npos);
    const Text read = ReadIniValue(Path(), section, voiceKey);
    EXPECT_EQ(read.size(), GetParam().readLength);
    // The read must be a prefix of what was written, so a cut can fall only between characters.
    EXPECT_EQ(read, GetParam().value.substr(0, GetParam().readLength));
}

// 10,237 v plus 语 is 10,239 file bytes, which fits, and reads as 10,237 + 3 = 10,240 UTF-8 bytes.
// With 10,238 v, the two bytes of 语 would end at byte 10,240, past the limit, so 语 is dropped
// whole. The four bytes of 😀 after 10,236 v are dropped the same way.
INSTANTIATE_TEST_SUITE_P(Limits, ValueLengthCase,
    testing::Values(LengthCase { "exactly10239", Text(10239, 'v'), 10239 },
        LengthCase { "10240Cut", Text(10240, 'v'), 10239 },
        LengthCase { "muchLonger", Text(100000, 'v'), 10239 },
        // 语 is two bytes in the file and three in UTF-8.
        LengthCase { "doubleByteFits", Text(10237, 'v') + "语", 10240 },
        LengthCase { "doubleByteSplitDropped", Text(10238, 'v') + "语", 10238 },
        LengthCase { "fourByteSplitDropped", Text(10236, 'v') + "😀", 10236 }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(IniFile, HandlesLongLines)
{
    // An 8 MiB comment and a 1 MiB value make lines far longer than any small buffer. The new key
    // must still land after the long value, with both lines left whole.
    const std::string longComment = ";" + std::string(8 << 20, 'x') + "\r\n";
    const std::string longValue(1 << 20, 'w');
    scratch.Write("config.ini", longComment + Gb("[语音设置]\r\n当前语音库=") + longValue + "\r\n");
    ASSERT_TRUE(WriteIniValue(Path(), section, rateKey, "3"));
    EXPECT_EQ(Bytes(), longComment + Gb("[语音设置]\r\n当前语音库=") + longValue + "\r\n" + Gb("语速=3\r\n"));
    // Even the 1 MiB value reads back as only its first 10,239 bytes.
    EXPECT_EQ(ReadIniValue(Path(), section, voiceKey), longValue.substr(0, 10239));
}

TEST_F(IniFile, KeepsPermissionsAndFollowsLinks)
{
    ASSERT_EQ(::mkdir(scratch.PathOf("real").c_str(), 0755), 0);
    scratch.Write("real/target.ini", Gb("[语音设置]\r\n语速=1\r\n"));
    ASSERT_EQ(::chmod(scratch.PathOf("real/target.ini").c_str(), 0640), 0);
    // config.ini is a relative link to real/target.ini, which has mode 0640. The save must change
    // the target while keeping both the link and the mode, so replacing the link with a new file
    // would fail these checks.
    ASSERT_EQ(::symlink("real/target.ini", Path().c_str()), 0);

    ASSERT_TRUE(WriteIniValue(Path(), section, rateKey, "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(scratch.Read("real/target.ini"), Gb("[语音设置]\r\n语速=2\r\n"));
    struct stat info { };
    ASSERT_EQ(::stat(scratch.PathOf("real/target.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(scratch.Listing(), "config.ini real ");
}

// Runs `action` in a child process that has given up root's rights, since permissions do not stop
// root; without root it runs here. nullopt when the rights cannot be dropped.
std::optional<bool> RunUnprivileged(const std::function<bool()>& action)
{
    if (::geteuid() != 0)
        return action();
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        // Supplementary groups, then the group, then the user are dropped, in this order, because
        // after setuid the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(action() ? 1 : 0);
    }
    int status = 0;
    // A failed fork or wait, an abnormal end, or status 2 all count as unable to run unprivileged.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

// Modes applied to the scratch directory and to config.ini; readable says whether the unprivileged
// read is expected to find the value "1".
struct PermissionCase {
    const char* name;
    mode_t directoryMode;
    mode_t fileMode;
    bool readable;
};

void PrintTo(const PermissionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PermissionDenied : public IniFile, public testing::WithParamInterface<PermissionCase> { };

// A save that may not write fails and leaves the file exactly as it was, with no stray files.
TEST_P(PermissionDenied, WriteFailsAndChangesNothing)
{
    const std::string before = Gb("[语音设置]\r\n语速=1\r\n");
    scratch.Write("config.ini", before);
    ASSERT_EQ(::chmod(Path().c_str(), GetParam().fileMode), 0);
    ASSERT_EQ(::chmod(scratch.Path().c_str(), GetParam().directoryMode), 0);

    const auto read = RunUnprivileged([&] { return ReadIniValue(Path(), section, rateKey) == "1"; });
    const auto wrote = RunUnprivileged([&] { return WriteIniValue(Path(), section, rateKey, "2"); });
    // Skips rather than passes, because root would pass every permission check and the test would
    // prove nothing.
    if (!read || !wrote)
        GTEST_SKIP() << "running as root and unable to drop to an unprivileged user";
    EXPECT_EQ(*read, GetParam().readable);
    EXPECT_FALSE(*wrote);
    // Rights are restored before Bytes and Listing, since the test process could not read a 0222
    // file.
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(scratch.Listing(), "config.ini ");
}

INSTANTIATE_TEST_SUITE_P(Rights, PermissionDenied,
    testing::Values(PermissionCase { "readOnlyDirectory", 0555, 0666, true },
        PermissionCase { "readOnlyFile", 0777, 0444, true },
        PermissionCase { "unreadableFile", 0777, 0222, false }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A write killed at any moment leaves the old or the new complete file, never a mixture or a cut.
TEST_F(IniFile, KillDuringWriteLeavesOldOrNewFile)
{
    // A large comment makes each write take long enough to be caught in the middle.
    const std::string padding = ";" + std::string(4 << 20, 'x') + "\r\n";
    const std::string one = Gb("[语音设置]\r\n语速=1\r\n") + padding;
    const std::string two = Gb("[语音设置]\r\n语速=2\r\n") + padding;
    for (int round = 1; round <= 5; ++round) {
        scratch.Write("config.ini", one);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        // The child only ever alternates writes until SIGKILL stops it, so it never returns into
        // gtest code.
        if (writer == 0) {
            for (long i = 0;; ++i)
                WriteIniValue(Path(), section, rateKey, i % 2 == 0 ? "2" : "1");
        }
        // Let a few writes complete, a different number each round, then kill the next one.
        // A replaced file is a new inode; its change time tells it apart should the number be reused.
        const auto identity = [this] {
            struct stat info { };
            ::stat(Path().c_str(), &info);
            return std::tuple(info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
        };
        auto last = identity();
        int replacements = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A poll sees at most one change, so two replacements between polls count as one, and more
        // writes may have completed than were counted.
        while (replacements < round && std::chrono::steady_clock::now() < deadline) {
            if (const auto now = identity(); now != last) {
                last = now;
                ++replacements;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        // Falls short only when the 30-second deadline passed before the writer replaced the file
        // that many times.
        EXPECT_EQ(replacements, round);
        const std::string content = Bytes();
        // one and two have the same size, so a reported size that differs shows a cut or grown
        // file.
        EXPECT_TRUE(content == one || content == two)
            << "round " << round << ": " << content.size() << " bytes";
        // Right after the kill, the file must still give a complete one-character value.
        EXPECT_EQ(ReadIniValue(Path(), section, rateKey).size(), 1u);
    }
}

} // namespace
