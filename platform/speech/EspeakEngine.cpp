// How the worker and the callers meet.
//
// One mutex guards the hand-over state (the speech queue, the file job, stopping_, output_) and one
// condition variable announces every change of it. Callers only change that state: Speak queues a
// text, SpeakToFile hands over a file job and waits for it to be done, the destructor asks the
// worker to stop. The worker takes one job at a time and does it without the mutex. Meanwhile the
// only thing it looks at is interrupt_, which it polls between buffers of synthesis and in every
// wait on the sound server; whoever needs the worker back sets it and wakes the output
// (CallWorkerBack). The worker clears it when it takes its next job, having seen what was asked.
//
//   waiting ─ file job ──────▶ render it into the file; pending speech stays paused meanwhile
//      │    ─ speech queued ─▶ connect when there is no output (a failure drops the queue), then
//      │                       play one text; a file job pauses it and puts it back first in the
//      │                       queue, from the word it had reached; a lost server gives it one
//      │                       new connection, from where it was
//      │    ─ nothing for a while, output open ─▶ let the output play out, then close it
//      └─── stopping ────────▶ close the output (its sound ends at once) and leave
//
// Every wait on the sound server is bounded (PulseAudioOutput), and the callers never wait on it:
// a hung server costs the worker a few seconds, never the window.

#include "platform/speech/EspeakEngine.h"

#include "platform/FatalErrorReport.h"
#include "platform/mandarin/MandarinReader.h"
#include "platform/speech/PlaybackSink.h"
#include "platform/speech/PulseAudioOutput.h"
#include "platform/speech/Utf8.h"
#include "platform/speech/VoicePlans.h"
#include "platform/speech/WavFileWriter.h"
#include "platform/speech/parts/PartedRender.h"
#include "platform/speech/parts/RenderHelper.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {
constexpr int kNormalWordsPerMinute = 175;
constexpr int kSlowestWordsPerMinute = 80;
constexpr double kFastestFactor = 3.0;

// How long an open output waits for more speech before it is played out and closed: long enough
// that texts handed over one after another share one stream.
constexpr std::chrono::seconds kOutputLinger { 2 };
// How often a caller waiting for a file job looks whether the process is being ended instead.
constexpr std::chrono::milliseconds kFatalErrorPoll { 100 };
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
        CallWorkerBack();
    }
    changed_.notify_all();
    if (!worker_.joinable())
        return;
    if (fatal_error_report::InProgress()) {
        // The worker may be the thread that is ending the process; it never comes back.
        worker_.detach();
        return;
    }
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
    if (index >= plans_.size())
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

Utterance EspeakEngine::CurrentUtterance() const
{
    Utterance utterance;
    if (voice_)
        utterance.plan = plans_[*voice_];
    utterance.wordsPerMinute = wordsPerMinute_;
    utterance.volume = volume_;
    return utterance;
}

void EspeakEngine::CallWorkerBack()
{
    interrupt_ = true;
    if (output_)
        output_->Wake();
}

bool EspeakEngine::Speak(const Text& text)
{
    if (text.empty())
        return true; // nothing to say, so nothing to play
    std::lock_guard lock(mutex_);
    if (stopping_)
        return false;
    // "试听" clicked again and again queues the same text each time: the queued jobs share one copy
    // of it, so a thousand clicks on a long text hold it once, not a thousand times.
    std::shared_ptr<const Text> queued = !speech_.empty() && *speech_.back().text == text
        ? speech_.back().text
        : std::make_shared<const Text>(text);
    speech_.push_back({ std::move(queued), CurrentUtterance(), 0, false });
    changed_.notify_all();
    return true;
}

bool EspeakEngine::SpeakToFile(const Text& text, const Text& fileName)
{
    // Created before the worker is disturbed: a name that cannot be written stops nothing.
    const std::unique_ptr<WavFileWriter> writer
        = WavFileWriter::Create(fileName, static_cast<std::uint32_t>(sampleRate_));
    if (!writer)
        return false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !file_; }); // one file job at a time
        if (stopping_)
            return false;
        FileJob job { text, CurrentUtterance(), *writer };
        file_ = &job;
        CallWorkerBack();
        changed_.notify_all();
        // A fatal error on the worker is shown by this thread's event loop, so this thread must
        // get back there; the worker never touches the job again.
        while (!changed_.wait_for(lock, kFatalErrorPoll, [&job] { return job.done; })) {
            if (fatal_error_report::InProgress()) {
                file_ = nullptr;
                return false;
            }
        }
        if (!job.ok)
            return false;
    }
    return writer->Commit();
}

void EspeakEngine::LearnVoices(const EspeakSynthesizer& synthesizer)
{
    sampleRate_ = synthesizer.SampleRate();
    for (const EspeakSynthesizer::Voice& voice : synthesizer.Voices())
        descriptions_.push_back(voice.name);
    plans_ = PlanVoices(synthesizer.Voices());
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
    const auto workWaiting = [this] { return stopping_ || file_ || !speech_.empty(); };
    for (;;) {
        if (output_) {
            if (!changed_.wait_for(lock, kOutputLinger, workWaiting)) {
                lock.unlock();
                output_->Drain();
                lock.lock();
                CloseOutput();
                continue;
            }
        } else {
            changed_.wait(lock, workWaiting);
        }
        if (stopping_)
            break;
        interrupt_ = false; // every request made so far is being seen to now

        if (file_) {
            FileJob& job = *file_;
            lock.unlock();
            const bool ok = Render(*synthesizer, job);
            lock.lock();
            job.ok = ok;
            job.done = true;
            file_ = nullptr;
            changed_.notify_all();
            continue;
        }

        SpeechJob job = std::move(speech_.front());
        speech_.pop_front();
        lock.unlock();
        const PlayResult result = Play(*synthesizer, job);
        lock.lock();
        switch (result) {
        case PlayResult::Finished:
            if (speech_.empty())
                output_->EndOfAudio();
            break;
        case PlayResult::Stopped:
            break;
        case PlayResult::Paused:
            speech_.push_front(std::move(job));
            break;
        case PlayResult::Reconnect:
            CloseOutput();
            speech_.push_front(std::move(job));
            break;
        case PlayResult::OutputLost:
            // The rest of this text is lost with the server; the next text connects anew.
            CloseOutput();
            break;
        }
    }

    // Leaving: the sound ends now, and nothing waits for a job that will not be done.
    CloseOutput();
    speech_.clear();
    if (file_) {
        file_->done = true;
        file_ = nullptr;
        changed_.notify_all();
    }
}

// With mutex_ held; the connection itself is made without it.
bool EspeakEngine::OpenOutput()
{
    output_ = PulseAudioOutput::Create(sampleRate_, interrupt_);
    if (!output_)
        return false;
    PulseAudioOutput& output = *output_;
    mutex_.unlock();
    const PulseAudioOutput::Result connected = output.Connect();
    mutex_.lock();
    if (connected == PulseAudioOutput::Result::Done)
        return true;
    CloseOutput();
    return false;
}

// With mutex_ held. Closing only disconnects, which never waits for the server.
void EspeakEngine::CloseOutput()
{
    if (!output_)
        return;
    if (const std::uint64_t underruns = output_->Underruns())
        std::fprintf(stderr, "texttospeech: the sound ran dry %llu times while speaking\n",
            static_cast<unsigned long long>(underruns));
    output_.reset();
}

EspeakEngine::PlayResult EspeakEngine::Play(EspeakSynthesizer& synthesizer, SpeechJob& job)
{
    {
        std::lock_guard lock(mutex_);
        if (!output_ && !OpenOutput()) {
            if (!interrupt_)
                speech_.clear(); // no server to play on: the queue goes with this text
            else if (!stopping_)
                return PlayResult::Paused;
            return PlayResult::Stopped;
        }
    }
    PulseAudioOutput& output = *output_;
    output.Pause(false);
    const Text& text = *job.text;
    SpeechPieces pieces(text, job.resumeAt, text.size(), job.utterance.plan, ReaderFor(job.utterance.plan));
    while (const std::optional<SpeechPiece> piece = pieces.Next()) {
        PlaybackSink sink(output, interrupt_);
        if (!interrupt_
            && Say(synthesizer, *piece, job.utterance, sink) != EspeakSynthesizer::Outcome::Stopped)
            continue;
        // The server went away (a desktop restarting its sound server): the text gets one new
        // connection and goes on from where it was; should that be lost too, the text goes.
        const bool lost = sink.OutputLost();
        if (lost && job.reconnected)
            return PlayResult::OutputLost;
        job.reconnected = job.reconnected || lost;
        std::lock_guard lock(mutex_);
        if (stopping_)
            return PlayResult::Stopped;
        if (!lost)
            output.Pause(true);
        const std::string_view source
            = std::string_view(text).substr(piece->sourceBegin, piece->sourceEnd - piece->sourceBegin);
        job.resumeAt = piece->sourceBegin
            + (piece->wordsMapToSource ? utf8::ByteOffsetOfChar(source, sink.ResumeChar()) : 0);
        return lost ? PlayResult::Reconnect : PlayResult::Paused;
    }
    return PlayResult::Finished;
}

bool EspeakEngine::Render(EspeakSynthesizer& synthesizer, const FileJob& job)
{
    if (!renderHelperSought_) {
        renderHelperSought_ = true;
        renderHelper_ = RenderHelper::Find();
    }
    const VoicePlan& plan = job.utterance.plan;
    const MandarinReader* reader = ReaderFor(plan);
    PartedRender render(
        synthesizer, job.text, job.utterance, reader, reader ? lexicon_ : std::filesystem::path());
    const std::vector<std::size_t> cuts
        = SpeechPieces::Cuts(job.text, PartedRender::PartsFor(job.text.size()), plan, reader);
    return render.Render(cuts, renderHelper_, job.writer, interrupt_);
}

const MandarinReader* EspeakEngine::ReaderFor(const VoicePlan& plan)
{
    if (plan.reading != VoicePlan::Reading::Mandarin && plan.reading != VoicePlan::Reading::Cantonese)
        return nullptr;
    if (!readerTried_) {
        readerTried_ = true;
        if (const std::optional<std::filesystem::path> lexicon = MandarinReader::FindLexicon()) {
            reader_ = MandarinReader::Open(*lexicon);
            lexicon_ = *lexicon;
        }
    }
    return reader_.get();
}
