/*
 * Cuts a text at the given offsets into parts, has a separate helper process say each part after
 * the first while this process says the first, and then appends the parts to one WAV writer in
 * text order. Helpers read the whole text from one in-memory file and learn their own byte range
 * from a RenderRequest. A part whose helper could not start or failed is said here, in its turn.
 * PartsFor picks the part count from the usable cores and the text size, and partsByHelpers_
 * counts, for the latest Render call, the parts that helpers supplied.
 */
#include "platform/speech/parts/PartedRender.h"

#include "platform/speech/FileSink.h"
#include "platform/speech/WavFileWriter.h"
#include "platform/speech/parts/RenderHelper.h"

#include <algorithm>
#include <memory>
#include <sched.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {
std::size_t UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // Counts only the cores in this process's affinity mask. If that call fails, it falls back to
    // hardware_concurrency, which may report 0, so the result is clamped to at least 1.
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<std::size_t>(CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The whole text in memory that the helpers map: they need no copy of their own, and nothing
// reaches a disk.
FileDescriptor SharedText(std::string_view text)
{
    // MFD_CLOEXEC means a helper gets this file only through the standard-input redirection that
    // RenderHelper sets up.
    FileDescriptor file(::memfd_create("texttospeech-text", MFD_CLOEXEC));
    // A failed write returns a closed descriptor, so Render starts no helper and says every part
    // itself.
    if (file.IsOpen() && !file.WriteAll(text))
        return FileDescriptor();
    return file;
}
}

std::size_t PartedRender::PartsFor(std::size_t textBytes)
{
    // For example, 5000 bytes on 8 cores gives min(8, 5000/1024 = 4) = 4 parts. 500 bytes gives 0,
    // which is raised to 1.
    return std::max<std::size_t>(1, std::min(UsableCores(), textBytes / kMinPartBytes));
}

PartedRender::PartedRender(EspeakSynthesizer& synthesizer, std::string_view text, const Utterance& utterance,
    const MandarinReader* reader, std::filesystem::path lexicon)
    : synthesizer_(synthesizer)
    , text_(text)
    , utterance_(utterance)
    , reader_(reader)
    , lexicon_(std::move(lexicon))
{
}

bool PartedRender::Render(const std::vector<std::size_t>& cuts,
    const std::optional<std::filesystem::path>& helper, WavFileWriter& writer, const std::atomic<bool>& stop)
{
    // Reset on each call, so PartsByHelpers reports only this render.
    partsByHelpers_ = 0;
    std::vector<std::size_t> bounds { 0 };
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(text_.size());
    // With cuts {1500, 3200} and 5000 bytes, bounds is {0, 1500, 3200, 5000}: 3 parts, and part i
    // spans bounds[i] to bounds[i+1].
    const std::size_t parts = bounds.size() - 1;

    // Every helper is started before this process begins its own part.
    std::vector<std::unique_ptr<RenderHelper>> helpers(parts);
    // Part 0 never gets a helper, because this process says it while the helpers run.
    if (parts > 1 && helper) {
        const FileDescriptor text = SharedText(text_);
        for (std::size_t part = 1; text.IsOpen() && part < parts; ++part) {
            FileDescriptor output = writer.CreateScratchFile();
            // Once a scratch file cannot be had, no further helpers start; the remaining parts are
            // said here.
            if (!output.IsOpen())
                break;
            const RenderRequest request { ::getpid(), bounds[part], bounds[part + 1],
                synthesizer_.SampleRate(), utterance_, lexicon_.string() };
            // Start may return null; that part then falls through to SayPart below.
            helpers[part] = RenderHelper::Start(*helper, request, text.Get(), std::move(output));
        }
    }

    FileSink sink(writer, stop);
    for (std::size_t part = 0; part < parts; ++part) {
        if (const std::unique_ptr<RenderHelper>& partHelper = helpers[part]) {
            // Waiting in part order keeps the file in text order; later helpers keep running
            // meanwhile.
            switch (partHelper->Wait(stop)) {
            case RenderHelper::Outcome::Rendered:
                if (!writer.AppendFile(partHelper->Output()))
                    return false;
                helpers[part].reset(); // frees its file
                ++partsByHelpers_;
                continue;
            case RenderHelper::Outcome::Failed:
                helpers[part].reset(); // said here instead
                break;
            case RenderHelper::Outcome::OutputFailed:
            case RenderHelper::Outcome::Stopped:
                // Returning destroys the helpers vector, whose destructors kill and reap any
                // helper still running.
                return false;
            }
        }
        // Reached for part 0, for parts that never had a helper, and for parts whose helper
        // failed.
        if (!SayPart(synthesizer_, text_, bounds[part], bounds[part + 1], utterance_, reader_, sink))
            return false;
    }
    return true;
}
