// What appending a render helper's part costs: a file of samples as large as half of a
// 200,000-character rendering, written as a helper writes it, then appended to a WAV file as the
// engine appends it (WavFileWriter::AppendFile), timed alone, then with the commit.
// Usage: assembly_cost <megabytes> <folder>; prints "assembly_ms", "assembly_commit_ms" and
// "assembly_mb" lines.

#include "bench/Clock.h"
#include "platform/speech/SampleWriter.h"
#include "platform/speech/WavFileWriter.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: assembly_cost <megabytes> <folder>\n");
        return 2;
    }
    const std::size_t megabytes = std::stoul(argv[1]);
    const std::string target = std::string(argv[2]) + "/assembled.wav";
    const std::unique_ptr<WavFileWriter> writer = WavFileWriter::Create(target, 22050);
    if (!writer)
        return 1;
    FileDescriptor part = writer->CreateScratchFile();
    SampleWriter partWriter(part.Get());
    std::vector<std::int16_t> block(1 << 19);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::int16_t>(i * 13);
    for (std::size_t written = 0; written < megabytes; ++written) {
        if (!partWriter.Append(block))
            return 1;
    }
    if (!partWriter.Flush())
        return 1;

    const auto started = Clock::now();
    if (!writer->AppendFile(part.Get()))
        return 1;
    const double appended = Milliseconds(Clock::now() - started);
    part.Close();
    if (!writer->Commit())
        return 1;
    const double committed = Milliseconds(Clock::now() - started);
    std::printf(
        "assembly_ms %.1f\nassembly_commit_ms %.1f\nassembly_mb %zu\n", appended, committed, megabytes);
    std::remove(target.c_str());
    return 0;
}
