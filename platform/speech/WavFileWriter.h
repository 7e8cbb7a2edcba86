#pragma once

#include "platform/files/AtomicFileWriter.h"
#include "platform/files/FileDescriptor.h"
#include "platform/speech/SampleWriter.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Writes a 16-bit mono WAV file as the audio comes, with bounded memory. The audio goes to a new
// file that replaces the target in one step (AtomicFileWriter); Commit() completes the header and
// puts the file in place. Until then an existing file of the target's name is untouched, and a
// writer that is dropped uncommitted, or whose Commit() fails, leaves nothing behind: the target
// name never holds a half-written file. A replaced file keeps its permission bits; a symbolic link
// stays and its target is replaced. Audio past 4 GiB turns the file into RF64 (see WavHeader).
//
// The file goes to disk as it grows (see WriteBehind), so that Commit() has little left to sync
// and a long rendering neither fills the page cache with dirty data nor evicts other files' data.
class WavFileWriter {
public:
    // Null when the file cannot be created: an empty name, a missing folder, no permission to
    // write the folder or the existing file, or a name that is a folder or other than a file.
    static std::unique_ptr<WavFileWriter> Create(const std::string& path, std::uint32_t sampleRate);
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Bytes written to disk and dropped from the page cache at a time.
    static constexpr std::uint64_t kWriteBehindBytes = 8 * 1024 * 1024;

    // False once anything could not be written; the writer then only waits to be dropped.
    bool Append(std::span<const std::int16_t> samples);
    // Appends the whole of a file of samples as SampleWriter writes them, copied by the file
    // system where it can (copy_file_range), else through a small buffer.
    bool AppendFile(int samplesFile);
    bool Commit();

    std::uint64_t DataBytes() const { return dataBytes_; }

    // An unnamed file in the target's folder, for audio on its way into this one: it takes the
    // space that the file will take, on the same disk. Not open when the folder refuses it.
    FileDescriptor CreateScratchFile() const;

private:
    WavFileWriter(const std::string& path, std::uint32_t sampleRate);
    bool CopyFrom(int source, std::uint64_t bytes);
    bool Fail();
    std::uint64_t FileBytes() const; // handed to the file, header included
    void WriteBehind();

    AtomicFileWriter file_;
    std::uint32_t sampleRate_;
    SampleWriter samples_;
    std::uint64_t dataBytes_ = 0;
    std::uint64_t copiedBytes_ = 0; // of dataBytes_, copied from other files
    std::uint64_t writeBackStarted_ = 0; // end of the windows handed to the disk
    bool failed_ = false;
    bool committed_ = false;
};
