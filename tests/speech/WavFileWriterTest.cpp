// The WAV writer: the header in both forms, streaming writes, and the replacement of the target
// only when the file is complete.

#include "platform/speech/WavFileWriter.h"
#include "platform/speech/SampleWriter.h"
#include "platform/speech/WavHeader.h"

#include "tests/support/SoundFile.h"
#include "tests/support/SoundProcess.h"
#include "tests/support/SystemCallRefusal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Every header the tests build uses this rate, and the format checks derive the byte rate from it:
// 22050 * 2 = 44100 for 16-bit mono.
constexpr std::uint32_t kRate = 22050;

// Assembles count bytes from offset as a little-endian integer, shifting byte i left by 8 * i; the
// bytes 0x10 0x27 give 0x2710, which is 10000. Up to eight bytes fit the 64-bit result, which the
// ds64 fields need.
std::uint64_t Little(const WavHeader::Bytes& bytes, std::size_t offset, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t(bytes[offset + i]) << (8 * i);
    return value;
}

// Returns the four bytes at offset as a chunk or form ID, with no search for a terminator.
std::string Tag(const WavHeader::Bytes& bytes, std::size_t offset)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, 4);
}

// Both forms share the bytes from 48 on: a 16-byte fmt chunk for 16-bit mono PCM with block align
// 2, then the data chunk ID at 72, so the sample data begins at byte 80.
void ExpectPcmFormat(const WavHeader::Bytes& header)
{
    EXPECT_EQ(Tag(header, 48), "fmt ");
    EXPECT_EQ(Little(header, 52, 4), 16u);
    EXPECT_EQ(Little(header, 56, 2), 1u); // PCM
    EXPECT_EQ(Little(header, 58, 2), 1u); // mono
    EXPECT_EQ(Little(header, 60, 4), kRate);
    EXPECT_EQ(Little(header, 64, 4), kRate * 2);
    EXPECT_EQ(Little(header, 68, 2), 2u);
    EXPECT_EQ(Little(header, 70, 2), 16u);
    EXPECT_EQ(Tag(header, 72), "data");
}

// The RIFF size counts everything after its own 8 bytes: 80 - 8 = 72 header bytes plus the data.
// The 28 zero bytes of JUNK at offsets 20 to 47 hold the place a ds64 payload takes, so both forms
// keep the same 80-byte header.
TEST(WavHeaderTest, PlainRiffReservesRoomInAJunkChunk)
{
    const WavHeader::Bytes header = WavHeader::Build(kRate, 1000);
    EXPECT_EQ(Tag(header, 0), "RIFF");
    EXPECT_EQ(Little(header, 4, 4), 72u + 1000u);
    EXPECT_EQ(Tag(header, 8), "WAVE");
    EXPECT_EQ(Tag(header, 12), "JUNK");
    EXPECT_EQ(Little(header, 16, 4), 28u);
    for (std::size_t i = 20; i < 48; ++i)
        EXPECT_EQ(header[i], 0) << "byte " << i;
    ExpectPcmFormat(header);
    EXPECT_EQ(Little(header, 76, 4), 1000u);
}

TEST(WavHeaderTest, Rf64TurnsTheJunkChunkIntoDs64)
{
    // 5 GiB of data, more than a 32-bit size field can hold.
    const std::uint64_t data = 5ull << 30;
    const WavHeader::Bytes header = WavHeader::Build(kRate, data);
    EXPECT_EQ(Tag(header, 0), "RF64");
    // The 32-bit size fields hold all ones, and the real sizes move into the ds64 payload that
    // follows.
    EXPECT_EQ(Little(header, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Tag(header, 8), "WAVE");
    EXPECT_EQ(Tag(header, 12), "ds64");
    EXPECT_EQ(Little(header, 16, 4), 28u);
    EXPECT_EQ(Little(header, 20, 8), 72u + data); // RIFF size
    EXPECT_EQ(Little(header, 28, 8), data); // data size
    // Two bytes make one mono 16-bit sample.
    EXPECT_EQ(Little(header, 36, 8), data / 2); // sample count
    EXPECT_EQ(Little(header, 44, 4), 0u); // no table
    ExpectPcmFormat(header);
    EXPECT_EQ(Little(header, 76, 4), 0xFFFFFFFFu);
}

TEST(WavHeaderTest, FormChangesWhereTheSizesLeaveThirtyTwoBits)
{
    // Zero bytes of data still take the plain form.
    EXPECT_EQ(WavHeader::FormFor(0), WavHeader::Form::Riff);
    EXPECT_EQ(WavHeader::FormFor(WavHeader::kMaxRiffDataBytes), WavHeader::Form::Riff);
    // Two bytes past the limit, which is one sample more, switch the header to RF64.
    EXPECT_EQ(WavHeader::FormFor(WavHeader::kMaxRiffDataBytes + 2), WavHeader::Form::Rf64);
    // The largest plain file has a RIFF size of exactly 2^32 - 1 or one less.
    const WavHeader::Bytes largest = WavHeader::Build(kRate, WavHeader::kMaxRiffDataBytes);
    EXPECT_GE(Little(largest, 4, 4), 0xFFFFFFFEu);
}

// The RF64 form as sox, an independent reader, sees it. The form is the same whatever the size
// (the sizes past 4 GiB are checked above); a real file of that size is left out because sox reads
// RF64 files through to their end, 45 s for 4 GiB even of a sparse file.
TEST(WavHeaderTest, SoxReadsTheRf64Form)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("rf64.wav")).toStdString();
    // 30000 samples make 60000 bytes of data.
    std::vector<std::int16_t> samples(30'000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 31);
    // The overload that takes a form forces RF64, although 60000 bytes would fit the plain form.
    const WavHeader::Bytes header = WavHeader::Build(WavHeader::Form::Rf64, kRate, samples.size() * 2);
    {
        // The stream closes when this block ends, so the file is complete before sox opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        out.write(
            reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    }

    EXPECT_EQ(SoundProcess::Output({ "soxi", "-s", path }), std::to_string(samples.size()) + "\n");
    EXPECT_EQ(SoundProcess::Output({ "soxi", "-r", path }), "22050\n");
    // sox writes the samples back to standard output as raw little-endian signed 16-bit values,
    // which can be compared byte for byte.
    const std::optional<std::string> raw = SoundProcess::Output({ "sox", path, "-t", "s16", "-L", "-" });
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}

// Each test gets its own temporary folder, which is removed with its contents when the fixture is
// destroyed.
class WavFileWriterTest : public testing::Test {
protected:
    std::string PathOf(const char* name) const
    {
        return folder_.filePath(QString::fromUtf8(name)).toStdString();
    }
    // The names are sorted, so comparisons with the expected lists do not depend on directory
    // order.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path().toStdString()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The writer's unfinished file has no name: it is found among this process's open files, as
    // /proc shows them, by the folder it lies in. Empty when there is none.
    std::string UnfinishedFile() const
    {
        // The trailing slash keeps a sibling folder whose name begins with this folder's name from
        // matching.
        const std::string prefix = folder_.path().toStdString() + "/";
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            // An entry whose link cannot be read is skipped through the error code instead of
            // throwing.
            const std::string target = fs::read_symlink(entry.path(), error).string();
            // Returns the /proc/self/fd path, not its target, because open() on that path reaches
            // the file even though it has no name; only the first match is returned.
            if (!error && target.rfind(prefix, 0) == 0)
                return entry.path().string();
        }
        return {};
    }
    // The temporary stream is flushed and closed at the end of the statement.
    static void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    QTemporaryDir folder_;
};

TEST_F(WavFileWriterTest, WritesAPlainWavThatSoxReads)
{
    const std::string path = PathOf("speech.wav");
    std::vector<std::int16_t> samples(100'000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * 7919) % 65536 - 32768);

    // The loop below appends pieces of 1081 samples: 92 full pieces and a last one of 100000 -
    // 99452 = 548 samples.
    const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(path, kRate);
    ASSERT_TRUE(writer);
    // In pieces, as synthesis delivers them, across the writer's buffer size.
    for (std::size_t offset = 0; offset < samples.size(); offset += 1081)
        ASSERT_TRUE(writer->Append(
            std::span(samples).subspan(offset, std::min<std::size_t>(1081, samples.size() - offset))));
    EXPECT_FALSE(fs::exists(path)) << "the target name appears only when the file is complete";
    ASSERT_TRUE(writer->Commit());

    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Form(), "RIFF");
    EXPECT_TRUE(file->HasChunk("JUNK"));
    EXPECT_EQ(file->SampleRate(), 22050);
    EXPECT_EQ(file->Channels(), 1);
    EXPECT_EQ(file->BitsPerSample(), 16);
    // 100000 samples declare 200000 bytes.
    EXPECT_EQ(file->DeclaredDataBytes(), samples.size() * 2);
    EXPECT_EQ(file->Samples(), samples);
    EXPECT_EQ(SoundProcess::Output({ "soxi", "-s", path }), std::to_string(samples.size()) + "\n");
    // Only the target remains, so no working file is left behind under another name.
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" });
}

TEST_F(WavFileWriterTest, CommitReplacesAnExistingFile)
{
    const std::string path = PathOf("speech.wav");
    WriteText(path, "an older file");
    const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(path, kRate);
    ASSERT_TRUE(writer);
    const std::vector<std::int16_t> samples(500, 1234);
    ASSERT_TRUE(writer->Append(samples));
    // Until Commit, the old file is untouched and can still be read.
    EXPECT_EQ(ReadText(path), "an older file");
    ASSERT_TRUE(writer->Commit());
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Samples(), samples);
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" });
}

TEST_F(WavFileWriterTest, AnUncommittedWriterLeavesTheFolderAsItWas)
{
    const std::string path = PathOf("speech.wav");
    WriteText(path, "an older file");
    {
        const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(path, kRate);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->Append(std::vector<std::int16_t>(100'000, 1)));
        EXPECT_FALSE(UnfinishedFile().empty()) << "the audio goes to a file in the target's folder";
        EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" }) << "the file has no name yet";
    }
    // Destroying the writer without Commit keeps the old content and adds nothing to the folder.
    EXPECT_EQ(ReadText(path), "an older file");
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" });
}

TEST_F(WavFileWriterTest, TheFileGetsTheUsualPermissions)
{
    const std::string path = PathOf("speech.wav");
    // Create runs under a known mask of 022. The old mask comes back right after, because the mask
    // applies to the whole process.
    const mode_t mask = ::umask(022);
    const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(path, kRate);
    ::umask(mask);
    ASSERT_TRUE(writer && writer->Commit());
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// A replaced file keeps its permission bits (a recording kept private stays private); a symbolic
// link stays a link, and the file it names is replaced.
TEST_F(WavFileWriterTest, AReplacedFileKeepsItsPermissionsAndItsLink)
{
    ASSERT_TRUE(fs::create_directory(PathOf("recordings")));
    const std::string real = PathOf("recordings/speech.wav");
    WriteText(real, "an older file");
    // These private bits are what Commit must carry over to the new file.
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    const std::string link = PathOf("latest.wav");
    // The relative target is resolved from the link's own folder.
    fs::create_symlink("recordings/speech.wav", link);

    const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(link, kRate);
    ASSERT_TRUE(writer);
    const std::vector<std::int16_t> samples(500, -77);
    ASSERT_TRUE(writer->Append(samples));
    ASSERT_TRUE(writer->Commit());

    // Commit went through the link and did not replace it.
    EXPECT_TRUE(fs::is_symlink(link));
    const std::optional<SoundFile> file = SoundFile::Read(real);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Samples(), samples);
    struct stat status { };
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // Nothing else appears beside the link and the subfolder.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string> { "latest.wav", "recordings" }));
}

// A long rendering goes to disk as it is made: the data written windows ago has left the page
// cache (written, not merely cached), and the file is still complete and exact.
TEST_F(WavFileWriterTest, ALongFileLeavesThePageCacheAsItIsWritten)
{
    struct statfs fileSystem { };
    ASSERT_EQ(::statfs(folder_.path().toStdString().c_str(), &fileSystem), 0);
    // On tmpfs every page stays resident, so mincore could not tell written pages from cached
    // ones.
    if (fileSystem.f_type == TMPFS_MAGIC)
        GTEST_SKIP() << "the temporary folder is on tmpfs, whose files live in the page cache";

    const std::string path = PathOf("long.wav");
    const std::size_t window = WavFileWriter::kWriteBehindBytes;
    // 5 * window / 2 samples make 5 * window bytes; the extra 12345 samples take the file past
    // five windows and end it away from a window edge.
    std::vector<std::int16_t> samples(5 * window / 2 + 12'345);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * 40503) % 65536 - 32768);
    const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(path, kRate);
    ASSERT_TRUE(writer);
    // The loop below appends pieces of 4410 samples, which is 8820 bytes each.
    for (std::size_t offset = 0; offset < samples.size(); offset += 4410)
        ASSERT_TRUE(writer->Append(
            std::span(samples).subspan(offset, std::min<std::size_t>(4410, samples.size() - offset))));

    // Opens the unnamed file read-only through its /proc/self/fd link.
    const int fd = ::open(UnfinishedFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::size_t checked = 2 * window;
    // Maps the first two windows, header included, so the kernel can report which of their pages
    // are resident.
    void* mapped = ::mmap(nullptr, checked, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident(checked / pageSize);
    // mincore fills one byte per page, and bit 0 set means that page is in memory.
    ASSERT_EQ(::mincore(mapped, checked, resident.data()), 0);
    ::munmap(mapped, checked);
    const auto cached
        = std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; });
    // Fewer than one page in twenty may still be cached.
    EXPECT_LT(std::size_t(cached), resident.size() / 20) << "pages of the first two windows still cached";

    // Commit comes after the check, so the file must also be exact once write-behind has dropped
    // the pages.
    ASSERT_TRUE(writer->Commit());
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->DeclaredDataBytes(), samples.size() * 2);
    EXPECT_EQ(file->Samples(), samples);
}

// The engine's order: samples of its own (still in the buffer), a part's file, more of its own. The
// second time the kernel refuses copy_file_range, as file systems that cannot copy ranges do, in
// a child process so that the refusal stays there.
TEST_F(WavFileWriterTest, AppendFilePutsAFileOfSamplesInPlace)
{
    // part holds 3 * window / 2 + 7 samples, which is 3 * window + 14 bytes, so its copy spans
    // more than one window; own and more stay small.
    std::vector<std::int16_t> own(1000), part(3 * WavFileWriter::kWriteBehindBytes / 2 + 7), more(333);
    for (std::size_t i = 0; i < part.size(); ++i)
        part[i] = static_cast<std::int16_t>(i * 7);
    std::fill(own.begin(), own.end(), std::int16_t(-5));
    std::fill(more.begin(), more.end(), std::int16_t(9));
    std::vector<std::int16_t> expected = own;
    expected.insert(expected.end(), part.begin(), part.end());
    expected.insert(expected.end(), more.begin(), more.end());

    // Both cases write the same name, so the second run replaces the first run's file; the child's
    // exit status ties each check to its own run.
    for (const bool refuseRangeCopies : { false, true }) {
        SCOPED_TRACE(refuseRangeCopies ? "copied through a buffer" : "copied by the file system");
        const std::string path = PathOf("assembled.wav");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves only through _exit, without running the teardown it inherited from the
        // test framework: 2 when the refusal could not be installed, 1 when any step fails, 0 when
        // all succeed.
        if (child == 0) {
            if (refuseRangeCopies && !RefuseSystemCall(SYS_copy_file_range, ENOSYS))
                ::_exit(2);
            const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(path, kRate);
            // When Create fails, the empty descriptor makes IsOpen false, and the && chain stops
            // before the part writer or the null writer is used.
            FileDescriptor partFile = writer ? writer->CreateScratchFile() : FileDescriptor();
            SampleWriter partWriter(partFile.Get());
            // Flush puts every part sample into the scratch file before AppendFile copies it, and
            // the calls run in the order own, part, more that expected holds.
            const bool written = partFile.IsOpen() && writer->Append(own) && partWriter.Append(part)
                && partWriter.Flush() && writer->AppendFile(partFile.Get()) && writer->Append(more)
                && writer->Commit();
            ::_exit(written ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED is false when the child died from a signal, and then the exit code means
        // nothing.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const std::optional<SoundFile> file = SoundFile::Read(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->DeclaredDataBytes(), expected.size() * 2);
        EXPECT_TRUE(file->Samples() == expected);
        // The scratch file leaves no name in the folder.
        EXPECT_EQ(FolderEntries(), std::vector<std::string> { "assembled.wav" }) << "the part's file stayed";
    }
}
}
