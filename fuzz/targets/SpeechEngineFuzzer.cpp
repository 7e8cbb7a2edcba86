// SLOW: the real espeak-ng in the loop, tens of executions a second rather than thousands, so
// scripts/fuzz.sh gives it a smaller run count (options/speech_engine.txt). speech_text covers the
// same preparation of the text at full speed; this target shows what actually reaches the library.
//
// The text is rendered into a WAV file by EspeakEngine::SpeakToFile, the path of "生成文件", with a
// voice picked by the first input byte (the Mandarin voice separates Han runs). The library's text
// entry points are wrapped at link time (-Wl,--wrap): each call is recorded and then passed on to the
// real function. Checked:
// - text reaches the library only through espeak_ng_Synthesize, as UTF-8 (espeakCHARS_UTF8), never
//   with espeakSSML or espeakPHONEMES, so "<break time="60s"/>", "<audio src=...>" and "[[a]]" are
//   read as the characters they are;
// - each text handed over is valid UTF-8 without NUL, its size is its length plus the NUL, and it is
//   bounded: at most three times the piece limit (each byte may become U+FFFD) where the text is
//   read as written, a few times more where the Chinese voices' reader writes it out;
// - with the English voice, the texts together are the input with each invalid unit replaced by
//   U+FFFD: nothing is lost, doubled or reordered (the Chinese voices hand over the reader's
//   pinyin and written-out numbers instead, which its own fuzz target checks);
// - the file is made, and its audio is bounded: no silence longer than any plain reading makes (an
//   interpreted break would make one) and no more speech than a few seconds per character.
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpeechSegmenter.h"
#include "support/EngineTextModel.h"
#include "support/FuzzCheck.h"
#include "support/ScratchDirectory.h"
#include "support/Utf8Validation.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A plain reading pauses for well under a second at a sentence end, the engine's closing pause
// included; two pieces in a row that say nothing (a control character between Han runs) add up
// to a few of those.
constexpr double kLongestPlainSilence = 5.0;
constexpr int kSilenceLevel = 32;
// Long numbers and characters read by their names ("family: man, woman, girl, boy") take up to
// about two seconds per character at the normal rate.
constexpr double kSecondsPerCharacter = 4.0;

// The voices tried, by the descriptions the library gives them. The first reads the text as
// written; the others read it through the Mandarin reader.
constexpr const char* kVoices[] = {
    "English (Great Britain)",
    "Chinese (Mandarin, latin as English)",
    "Chinese (Mandarin, latin as Pinyin)",
    "Chinese (Cantonese)",
};
// A syllable of pinyin for each Han character (three bytes), a written-out number for each digit.
constexpr std::size_t kReaderGrowth = 8;

struct SynthesisCall {
    std::string text; // up to the first NUL
    std::size_t size;
    espeak_POSITION_TYPE positionType;
    unsigned flags;
};

// What the wrapped entry points saw. The wrappers are plain functions called on the engine's
// worker, so the record is process-wide.
struct LibraryCalls {
    std::mutex mutex;
    std::vector<SynthesisCall> synthesis;
    std::vector<std::string> otherEntries;
};

LibraryCalls& Calls()
{
    static LibraryCalls calls;
    return calls;
}

EspeakEngine& Engine()
{
    static const std::unique_ptr<EspeakEngine> engine = [] {
        std::unique_ptr<EspeakEngine> started = EspeakEngine::Start();
        if (!started) {
            std::fprintf(stderr, "speech_engine: espeak-ng cannot be loaded (package espeak-ng-data)\n");
            std::abort();
        }
        return started;
    }();
    return *engine;
}

std::vector<std::size_t> VoiceIndexes()
{
    const std::vector<Text> descriptions = Engine().VoiceDescriptions();
    std::vector<std::size_t> indexes;
    for (const char* voice : kVoices) {
        const auto found = std::find(descriptions.begin(), descriptions.end(), voice);
        if (found == descriptions.end()) {
            std::fprintf(stderr, "speech_engine: the voice \"%s\" is not installed\n", voice);
            std::abort();
        }
        indexes.push_back(static_cast<std::size_t>(found - descriptions.begin()));
    }
    return indexes;
}

struct Sound {
    std::uint32_t sampleRate = 0;
    std::vector<std::int16_t> samples;

    double Seconds(std::size_t count) const
    {
        return sampleRate ? static_cast<double>(count) / sampleRate : 0;
    }
};

// A WAV file as WavFileWriter writes it: 16-bit mono, chunks after "WAVE".
std::optional<Sound> ReadSound(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    const auto le32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 4; i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    Sound sound;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = le32(at + 4);
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 8 && bytes.size() - at - 8 >= size)
            sound.sampleRate = le32(at + 12);
        if (bytes.compare(at, 4, "data") == 0) {
            if (size % 2 != 0 || bytes.size() - at - 8 != size || sound.sampleRate == 0)
                return std::nullopt;
            sound.samples.resize(size / 2);
            if (size > 0)
                std::memcpy(sound.samples.data(), bytes.data() + at + 8, size);
            return sound;
        }
        at += 8 + std::size_t { size } + size % 2;
    }
    return std::nullopt;
}

double LongestSilence(const Sound& sound)
{
    std::size_t longest = 0, run = 0;
    for (const std::int16_t sample : sound.samples) {
        run = std::abs(static_cast<int>(sample)) < kSilenceLevel ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return sound.Seconds(longest);
}

} // namespace

extern "C" {
espeak_ng_STATUS __real_espeak_ng_Synthesize(const void* text, std::size_t size, unsigned position,
    espeak_POSITION_TYPE positionType, unsigned endPosition, unsigned flags, unsigned* identifier,
    void* userData);

espeak_ng_STATUS __wrap_espeak_ng_Synthesize(const void* text, std::size_t size, unsigned position,
    espeak_POSITION_TYPE positionType, unsigned endPosition, unsigned flags, unsigned* identifier,
    void* userData)
{
    {
        std::lock_guard lock(Calls().mutex);
        Calls().synthesis.push_back({ text ? std::string(static_cast<const char*>(text)) : std::string(),
            size, positionType, flags });
    }
    return __real_espeak_ng_Synthesize(
        text, size, position, positionType, endPosition, flags, identifier, userData);
}

// Other ways of handing the library text or phonemes: none may be used.
espeak_ng_STATUS __real_espeak_ng_SynthesizeMark(const void* text, std::size_t size, const char* mark,
    unsigned endPosition, unsigned flags, unsigned* identifier, void* userData);
espeak_ERROR __real_espeak_Synth(const void* text, std::size_t size, unsigned position,
    espeak_POSITION_TYPE positionType, unsigned endPosition, unsigned flags, unsigned* identifier,
    void* userData);

espeak_ng_STATUS __wrap_espeak_ng_SynthesizeMark(const void* text, std::size_t size, const char* mark,
    unsigned endPosition, unsigned flags, unsigned* identifier, void* userData)
{
    {
        std::lock_guard lock(Calls().mutex);
        Calls().otherEntries.push_back("espeak_ng_SynthesizeMark");
    }
    return __real_espeak_ng_SynthesizeMark(text, size, mark, endPosition, flags, identifier, userData);
}

espeak_ERROR __wrap_espeak_Synth(const void* text, std::size_t size, unsigned position,
    espeak_POSITION_TYPE positionType, unsigned endPosition, unsigned flags, unsigned* identifier,
    void* userData)
{
    {
        std::lock_guard lock(Calls().mutex);
        Calls().otherEntries.push_back("espeak_Synth");
    }
    return __real_espeak_Synth(text, size, position, positionType, endPosition, flags, identifier, userData);
}
}

// libespeak-ng 1.51 reads memory it has freed when a letter of another script makes it switch its
// rules to another language and back (a Mandarin voice and "϶" U+03F6, Armenian or Devanagari
// letters; even an English voice and "֍" U+058D); the espeak-ng command line under valgrind shows the
// same. That fault is the library's, not on the path of our code, so the address sanitizer's reports
// from inside the library's own calls are left out. Our own code stays fully checked, and the
// properties above check the buffers we hand over.
extern "C" const char* __asan_default_suppressions()
{
    return "interceptor_via_lib:libespeak-ng.so.1\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::vector<std::size_t> voices = VoiceIndexes();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t voice = data[0] % voices.size();
    const bool asWritten = voice == 0;
    FuzzCheck(Engine().SelectVoice(voices[voice]), "the voice is selected");

    {
        std::lock_guard lock(Calls().mutex);
        Calls().synthesis.clear();
        Calls().otherEntries.clear();
    }
    const ScratchDirectory scratch;
    const std::string path = scratch.Path() + "/speech.wav";
    const bool made = Engine().SpeakToFile(text, path);
    std::vector<SynthesisCall> calls;
    std::vector<std::string> otherEntries;
    {
        std::lock_guard lock(Calls().mutex);
        calls.swap(Calls().synthesis);
        otherEntries.swap(Calls().otherEntries);
    }

    FuzzCheck(made, "the file is made", { { "text", text } });
    FuzzCheck(otherEntries.empty(), "text reaches the library only through espeak_ng_Synthesize",
        { { "text", text }, { "entry", otherEntries.empty() ? "" : otherEntries.front() } });
    std::string handedOver;
    for (const SynthesisCall& call : calls) {
        const std::initializer_list<FuzzValue> shown = { { "text", text }, { "handed over", call.text } };
        FuzzCheck((call.flags & espeakSSML) == 0 && (call.flags & espeakPHONEMES) == 0,
            "the library never reads markup or phonemes", shown);
        FuzzCheck((call.flags & 7u) == espeakCHARS_UTF8, "the library reads the text as UTF-8", shown);
        FuzzCheck(call.positionType == POS_CHARACTER, "positions count characters", shown);
        FuzzCheck(
            call.size == call.text.size() + 1, "the size handed over is the whole text and its NUL", shown);
        FuzzCheck(IsValidUtf8(call.text), "the library gets valid UTF-8", shown);
        FuzzCheck(call.text.size() <= (asWritten ? 3 : 3 * kReaderGrowth) * SpeechSegmenter::kMaxSegmentBytes,
            "a text handed over is bounded", shown);
        handedOver += call.text;
    }
    const std::string repaired = engine_text::Repaired(text);
    if (asWritten) {
        FuzzCheck(handedOver == repaired, "the texts handed over are the repaired input, in order",
            { { "text", text }, { "handed over", handedOver }, { "repaired", repaired } });
    }

    const std::optional<Sound> sound = ReadSound(path);
    FuzzCheck(sound.has_value(), "the file is a WAV file with its audio", { { "text", text } });
    const double seconds = sound->Seconds(sound->samples.size());
    const double silence = LongestSilence(*sound);
    const std::string figures
        = std::to_string(seconds) + " s, longest silence " + std::to_string(silence) + " s";
    FuzzCheck(silence <= kLongestPlainSilence, "no silence longer than a plain reading makes",
        { { "text", text }, { "audio", figures } });
    FuzzCheck(seconds <= 1.0 + kSecondsPerCharacter * static_cast<double>(CountCodePoints(repaired)),
        "no more speech than the characters can say", { { "text", text }, { "audio", figures } });
    return 0;
}
