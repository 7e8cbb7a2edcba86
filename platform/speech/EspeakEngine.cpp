#include "platform/speech/EspeakEngine.h"

#include "platform/speech/FileSink.h"
#include "platform/speech/PlaybackSink.h"
#include "platform/speech/PulseAudioOutput.h"
#include "platform/speech/SpeechSegmenter.h"
#include "platform/speech/Utf8.h"
#include "platform/speech/WavFileWriter.h"

#include <cmath>
#include <string_view>

namespace {
constexpr int kNormalWordsPerMinute = 175;
constexpr int kSlowestWordsPerMinute = 80;
constexpr double kFastestFactor = 3.0;

constexpr std::string_view kMandarinVoice = "sit/cmn";
constexpr std::string_view kPinyinVoice = "sit/cmn-Latn-pinyin";
}

std::unique_ptr<SpeechEngine> CreateSpeechEngine()
{
    return EspeakEngine::Start();
}

std::unique_ptr<EspeakEngine> EspeakEngine::Start()
{
    std::unique_ptr<EspeakEngine> engine(new EspeakEngine());
    std::promise<bool> started;
    std::future<bool> ready = started.get_future();
    engine->worker_ = std::thread(&EspeakEngine::Run, engine.get(), std::move(started));
    if (!ready.get())
        return nullptr; // the destructor joins the worker, which has already returned
    return engine;
}

EspeakEngine::~EspeakEngine()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        stopRequested_ = true;
        if (output_)
            output_->Interrupt();
    }
    workAvailable_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

int EspeakEngine::WordsPerMinute(int rate)
{
    const double step = rate / 10.0;
    const double factor = rate >= 0 ? std::pow(kFastestFactor, step)
                                    : std::pow(double(kSlowestWordsPerMinute) / kNormalWordsPerMinute, -step);
    return static_cast<int>(std::lround(kNormalWordsPerMinute * factor));
}

std::vector<Text> EspeakEngine::VoiceDescriptions()
{
    return descriptions_;
}

bool EspeakEngine::SelectVoice(std::size_t index)
{
    if (index >= identifiers_.size())
        return false;
    std::lock_guard lock(mutex_);
    voice_ = index;
    return true;
}

void EspeakEngine::SetRate(int rate)
{
    std::lock_guard lock(mutex_);
    wordsPerMinute_ = WordsPerMinute(rate);
}

void EspeakEngine::SetVolume(int volume)
{
    // The library's 100 is its normal loudness, and its gain control keeps the loudest voices
    // (the Chinese ones reach full scale there) from clipping; above 100 it would only compress.
    std::lock_guard lock(mutex_);
    volume_ = volume;
}

EspeakEngine::Utterance EspeakEngine::CurrentUtterance() const
{
    Utterance utterance;
    if (voice_) {
        utterance.voice = identifiers_[*voice_];
        utterance.hanVoice = hanVoices_[*voice_];
    }
    utterance.wordsPerMinute = wordsPerMinute_;
    utterance.volume = volume_;
    return utterance;
}

EspeakSynthesizer::Settings EspeakEngine::SettingsFor(const Utterance& utterance, bool han)
{
    return { han && !utterance.hanVoice.empty() ? utterance.hanVoice : utterance.voice, utterance.wordsPerMinute,
        utterance.volume };
}

bool EspeakEngine::Speak(const Text& text)
{
    if (text.empty())
        return true; // nothing to say, so nothing to play
    std::unique_lock lock(mutex_);
    if (stopping_)
        return false;
    if (!output_) {
        // Connecting takes about a millisecond, failing without a server as long; not under
        // the lock, so that the worker never waits on a slow server because of it.
        lock.unlock();
        std::unique_ptr<PulseAudioOutput> opened = PulseAudioOutput::Open(sampleRate_);
        if (!opened)
            return false;
        lock.lock();
        if (!output_)
            output_ = std::move(opened);
    }
    // "试听" clicked again and again queues the same text each time: the queued jobs share one copy
    // of it, so a thousand clicks on a long text hold it once, not a thousand times.
    std::shared_ptr<const Text> queued = !speech_.empty() && *speech_.back().text == text
        ? speech_.back().text
        : std::make_shared<const Text>(text);
    speech_.push_back({ std::move(queued), CurrentUtterance(), 0 });
    workAvailable_.notify_all();
    return true;
}

bool EspeakEngine::SpeakToFile(const Text& text, const Text& fileName)
{
    std::lock_guard serial(fileCallers_);
    // Created before the worker is disturbed: a name that cannot be written stops nothing.
    const std::unique_ptr<WavFileWriter> writer
        = WavFileWriter::Create(fileName, static_cast<std::uint32_t>(sampleRate_));
    if (!writer)
        return false;
    {
        std::unique_lock lock(mutex_);
        if (stopping_)
            return false;
        FileJob job { text, CurrentUtterance(), *writer };
        file_ = &job;
        fileWaiting_ = true;
        if (output_)
            output_->Interrupt(); // a write may wait for the sound server
        workAvailable_.notify_all();
        fileDone_.wait(lock, [&] { return job.done; });
        if (!job.ok)
            return false;
    }
    return writer->Commit();
}

void EspeakEngine::LearnVoices(const EspeakSynthesizer& synthesizer)
{
    sampleRate_ = synthesizer.SampleRate();
    bool havePinyin = false;
    for (const EspeakSynthesizer::Voice& voice : synthesizer.Voices())
        havePinyin = havePinyin || voice.identifier == kPinyinVoice;
    for (const EspeakSynthesizer::Voice& voice : synthesizer.Voices()) {
        descriptions_.push_back(voice.name);
        identifiers_.push_back(voice.identifier);
        hanVoices_.emplace_back(havePinyin && voice.identifier == kMandarinVoice ? kPinyinVoice : "");
    }
}

void EspeakEngine::Run(std::promise<bool> started)
{
    const std::unique_ptr<EspeakSynthesizer> synthesizer = EspeakSynthesizer::Open();
    if (!synthesizer) {
        started.set_value(false);
        return;
    }
    LearnVoices(*synthesizer);
    started.set_value(true);

    std::unique_lock lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [this] { return stopping_ || file_ || !speech_.empty(); });
        if (stopping_)
            break;
        if (file_)
            RunFileJob(lock, *synthesizer);
        else
            RunSpeechJob(lock, *synthesizer);
    }

    // Stopping: what is still buffered in the server is dropped, so the sound ends now.
    if (output_) {
        output_->Flush();
        output_.reset();
    }
    speech_.clear();
    if (file_) {
        file_->done = true;
        file_ = nullptr;
        fileDone_.notify_all();
    }
}

void EspeakEngine::RunFileJob(std::unique_lock<std::mutex>& lock, EspeakSynthesizer& synthesizer)
{
    FileJob& job = *file_;
    fileWaiting_ = false;
    lock.unlock();
    const bool ok = Render(synthesizer, job);
    lock.lock();
    job.ok = ok;
    job.done = true;
    file_ = nullptr;
    fileDone_.notify_all();
}

void EspeakEngine::RunSpeechJob(std::unique_lock<std::mutex>& lock, EspeakSynthesizer& synthesizer)
{
    if (!output_) {
        // The connection was lost after this speech was queued: once more, else it goes too.
        lock.unlock();
        std::unique_ptr<PulseAudioOutput> reopened = PulseAudioOutput::Open(sampleRate_);
        lock.lock();
        if (!output_)
            output_ = std::move(reopened);
        if (!output_) {
            speech_.clear();
            return;
        }
    }
    SpeechJob job = std::move(speech_.front());
    speech_.pop_front();
    PulseAudioOutput& output = *output_;
    output.ClearInterrupt(); // the requests it served have been seen: flags tell of newer ones
    lock.unlock();
    const PlayResult result = Play(synthesizer, job, output);
    lock.lock();

    switch (result) {
    case PlayResult::Finished:
        if (speech_.empty() && !file_ && !stopping_) {
            // The queue has played out: let the last sound be heard, then release the stream
            // (and with it the sound device) unless more speech came meanwhile.
            // An interrupted drain cuts at most the last 20 ms, the silence that ends the text.
            lock.unlock();
            const PulseAudioOutput::Result drained = output.Drain();
            lock.lock();
            if (speech_.empty() || drained == PulseAudioOutput::Result::Failed)
                output_.reset();
        }
        break;
    case PlayResult::Yielded:
        speech_.push_front(std::move(job));
        break;
    case PlayResult::OutputLost:
        // The server has gone, and the rest of this text with it. Speech queued behind it may
        // have been handed over just before the loss showed; it gets one new connection.
        output_.reset();
        break;
    case PlayResult::Stopped:
        break;
    }
}

EspeakEngine::PlayResult EspeakEngine::Play(EspeakSynthesizer& synthesizer, SpeechJob& job, PulseAudioOutput& output)
{
    const std::string_view text = *job.text;
    SpeechSegmenter segmenter(text, !job.utterance.hanVoice.empty());
    segmenter.Seek(job.resumeAt);
    std::string piece;
    while (const std::optional<SpeechSegment> segment = segmenter.Next()) {
        if (stopRequested_)
            return PlayResult::Stopped;
        if (fileWaiting_) {
            job.resumeAt = segment->begin;
            return PlayResult::Yielded;
        }
        const std::string_view original = text.substr(segment->begin, segment->end - segment->begin);
        piece.clear();
        utf8::AppendSanitized(piece, original);

        PlaybackSink sink(output, stopRequested_, fileWaiting_);
        synthesizer.Synthesize(
            piece.c_str(), SettingsFor(job.utterance, segment->script == SegmentScript::Han), segment->pauseAfter, sink);
        if (sink.OutputLost())
            return PlayResult::OutputLost;
        if (sink.Interrupted()) {
            if (stopRequested_)
                return PlayResult::Stopped;
            job.resumeAt = segment->begin + utf8::ByteOffsetOfChar(original, sink.ResumeChar());
            return PlayResult::Yielded;
        }
    }
    return PlayResult::Finished;
}

bool EspeakEngine::Render(EspeakSynthesizer& synthesizer, const FileJob& job)
{
    FileSink sink(job.writer, stopRequested_);
    SpeechSegmenter segmenter(job.text, !job.utterance.hanVoice.empty());
    std::string piece;
    while (const std::optional<SpeechSegment> segment = segmenter.Next()) {
        piece.clear();
        utf8::AppendSanitized(piece, std::string_view(job.text).substr(segment->begin, segment->end - segment->begin));
        synthesizer.Synthesize(
            piece.c_str(), SettingsFor(job.utterance, segment->script == SegmentScript::Han), segment->pauseAfter, sink);
        if (sink.Failed())
            return false;
    }
    return true;
}
