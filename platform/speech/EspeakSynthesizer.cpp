#include "platform/speech/EspeakSynthesizer.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <mutex>

namespace {
// Buffer length asked of the library, in milliseconds; it rounds small values up to about 50.
constexpr int kBufferMilliseconds = 20;

// The library's own state is process-wide, so the record of who uses it is too.
struct LibraryState {
    std::mutex mutex;
    bool initialised = false;
    bool open = false;
    int sampleRate = 0;
};

LibraryState& Library()
{
    static LibraryState state;
    return state;
}

struct CallbackContext {
    EspeakSynthesizer::Sink* sink;
    std::vector<EspeakSynthesizer::WordMark>* words;
};

int OnSynthesis(short* samples, int count, espeak_EVENT* events)
{
    if (!samples || !events)
        return 0;
    auto* context = static_cast<CallbackContext*>(events->user_data);
    if (!context)
        return 0;
    context->words->clear();
    for (const espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // Words of length 0 come with stale positions after some Chinese words.
        if (event->type == espeakEVENT_WORD && event->length > 0 && event->text_position > 0)
            context->words->push_back({ static_cast<std::size_t>(event->text_position - 1) });
    }
    const std::span<const std::int16_t> audio(samples, count > 0 ? static_cast<std::size_t>(count) : 0);
    return context->sink->Consume(audio, *context->words) ? 0 : 1;
}

bool InitialiseLibrary(LibraryState& state)
{
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT error = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&error);
    espeak_ng_ClearErrorContext(&error);
    if (status != ENS_OK)
        return false;
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMilliseconds, nullptr) != ENS_OK)
        return false;
    espeak_SetSynthCallback(OnSynthesis);
    state.sampleRate = espeak_ng_GetSampleRate();
    state.initialised = true;
    return true;
}
}

std::unique_ptr<EspeakSynthesizer> EspeakSynthesizer::Open()
{
    LibraryState& state = Library();
    std::lock_guard lock(state.mutex);
    if (state.open)
        return nullptr;
    if (!state.initialised && !InitialiseLibrary(state))
        return nullptr;

    std::vector<Voice> voices;
    if (const espeak_VOICE** list = espeak_ListVoices(nullptr)) {
        for (; *list; ++list) {
            const espeak_VOICE& voice = **list;
            voices.push_back({ voice.name ? voice.name : "", voice.identifier ? voice.identifier : "" });
        }
    }
    state.open = true;
    return std::unique_ptr<EspeakSynthesizer>(new EspeakSynthesizer(state.sampleRate, std::move(voices)));
}

EspeakSynthesizer::EspeakSynthesizer(int sampleRate, std::vector<Voice> voices)
    : sampleRate_(sampleRate)
    , voices_(std::move(voices))
{
}

EspeakSynthesizer::~EspeakSynthesizer()
{
    LibraryState& state = Library();
    std::lock_guard lock(state.mutex);
    state.open = false;
}

bool EspeakSynthesizer::LoadVoice(const std::string& voice)
{
    // Loading a voice costs 0.2 ms once its dictionary is cached (about 2 ms the first time),
    // but is skipped when the voice is already in force.
    if (voiceLoaded_ && voice == loadedVoice_)
        return true;
    const char* name = voice.empty() ? "en" : voice.c_str();
    if (espeak_ng_SetVoiceByName(name) != ENS_OK)
        return false;
    loadedVoice_ = voice;
    voiceLoaded_ = true;
    return true;
}

EspeakSynthesizer::Outcome EspeakSynthesizer::Synthesize(
    const char* text, const Settings& settings, bool pauseAfter, Sink& sink)
{
    // A voice the library refuses leaves the one in force; the text is still spoken.
    LoadVoice(settings.voice);
    espeak_ng_SetParameter(espeakRATE, settings.wordsPerMinute, 0);
    espeak_ng_SetParameter(espeakVOLUME, settings.volume, 0);

    CallbackContext context { &sink, &words_ };
    // Plain text only: without espeakSSML and espeakPHONEMES, "<break/>" and "[[a]]" are read
    // as the characters they are.
    const unsigned flags = espeakCHARS_UTF8 | (pauseAfter ? espeakENDPAUSE : 0u);
    const espeak_ng_STATUS status
        = espeak_ng_Synthesize(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, flags, nullptr, &context);
    if (status == ENS_OK)
        return Outcome::Finished;
    return status == ENS_SPEECH_STOPPED ? Outcome::Stopped : Outcome::Failed;
}
