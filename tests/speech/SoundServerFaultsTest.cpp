// Speech when the sound server is missing, goes away, or hangs: Speak and Destroy return at once
// whatever the server does, files are still rendered, and once a server answers again the next
// text is heard. A process of its own, since it points the whole process at servers that come
// and go.
//
// The time limits below tell a hang from an answer (each call takes milliseconds, a hang lasts
// as long as the server is stopped); they are no measure of speed.

#include "platform/speech/ETextToSpeech.h"

#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

using namespace std::chrono_literals;

namespace {
const Text kSentence = "The quick brown fox jumps over the lazy dog.";
constexpr auto kHangLimit = 5s;

bool Loud(std::span<const std::int16_t> samples)
{
    return sound::Peak(samples) > 10000;
}

Text LongText()
{
    Text text;
    for (int i = 0; i < 40; ++i)
        text += kSentence + " ";
    return text;
}

class SoundServerFaultsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    void TearDown() override
    {
        tts_.Destroy();
        ::unsetenv("PULSE_SERVER");
    }

    // Creates the component once the process points at its sound server.
    void Create()
    {
        ASSERT_TRUE(tts_.Create());
        ASSERT_TRUE(tts_.SetVolume(100));
    }

    // Runs a call on another thread, so that a hang fails the test instead of blocking it.
    template <class Call>
    static std::optional<std::invoke_result_t<Call>> Within(Call call, std::chrono::seconds limit)
    {
        auto result = std::async(std::launch::async, call);
        if (result.wait_for(limit) != std::future_status::ready) {
            // The future's destructor would wait for the hung call: leave it behind.
            new auto(std::move(result));
            return std::nullopt;
        }
        return result.get();
    }

    std::optional<bool> SpeakWithin(const Text& text)
    {
        return Within([&] { return tts_.Speak(0, text); }, kHangLimit);
    }

    bool DestroyWithin()
    {
        return Within(
            [&] {
                tts_.Destroy();
                return true;
            },
            kHangLimit)
            .has_value();
    }

    std::string PathOf(const char* name) const
    {
        return folder_.filePath(QString::fromUtf8(name)).toStdString();
    }

    QTemporaryDir folder_;
    ETextToSpeech tts_;
};

TEST_F(SoundServerFaultsTest, WithoutAServerSpeakReturnsAtOnceAndFilesStillWork)
{
    // A socket that does not exist.
    ::setenv("PULSE_SERVER", ("unix:" + PathOf("no-server/native")).c_str(), 1);
    Create();
    EXPECT_EQ(SpeakWithin(kSentence), true) << "the text is taken; it has nowhere to play";
    EXPECT_EQ(SpeakWithin(kSentence), true) << "and again, without a hang";

    const std::string path = PathOf("speech.wav");
    ASSERT_TRUE(tts_.SpeakToFile(0, kSentence, path));
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_GT(sound::SoundingLength(file->Samples()), 22050u);
    EXPECT_TRUE(DestroyWithin());
}

TEST_F(SoundServerFaultsTest, SpeakConnectsOnceAServerIsThereAndAgainAfterItWentAway)
{
    ::setenv("PULSE_SERVER", ("unix:" + PathOf("no-server/native")).c_str(), 1);
    Create();
    ASSERT_EQ(SpeakWithin(kSentence), true);
    {
        PulseSandbox sandbox;
        ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
        sandbox.UseInThisProcess();
        SoundRecorder recorder(sandbox, PathOf("first.wav"));
        ASSERT_EQ(SpeakWithin(LongText()), true);
        ASSERT_TRUE(recorder.WaitUntil(Loud, 20s));
        ASSERT_TRUE(recorder.Stop());
        // The server goes while the long text plays.
    }

    PulseSandbox sandbox;
    ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
    sandbox.UseInThisProcess();
    SoundRecorder recorder(sandbox, PathOf("second.wav"));
    // The lost connection was dropped: a new text reaches the new server.
    ASSERT_EQ(SpeakWithin(kSentence), true);
    EXPECT_TRUE(recorder.WaitUntil(Loud, 20s));
}

// The server is restarted just after a text has been heard, while the engine still holds its
// connection for more (a desktop restarting its sound server): the next text is heard all the
// same, over a new connection.
TEST_F(SoundServerFaultsTest, TheNextTextAfterAServerRestartIsHeard)
{
    PulseSandbox sandbox;
    ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
    sandbox.UseInThisProcess();
    Create();
    {
        SoundRecorder before(sandbox, PathOf("before.wav"));
        ASSERT_EQ(SpeakWithin("Hello."), true);
        const auto heardAndOver = [](std::span<const std::int16_t> samples) {
            const std::optional<std::size_t> last = sound::LastAbove(samples, 10000);
            return last && samples.size() > *last + 22050 / 2;
        };
        ASSERT_TRUE(before.WaitUntil(heardAndOver, 20s));
    }
    ASSERT_TRUE(sandbox.Restart()) << sandbox.Error();
    SoundRecorder after(sandbox, PathOf("after.wav"));
    ASSERT_EQ(SpeakWithin(kSentence), true);
    EXPECT_TRUE(after.WaitUntil(Loud, 20s));
}

// A server that hangs before the first text: the text waits on the worker, never on the caller,
// and is given up after a few seconds; once the server answers again, the next text is heard.
TEST_F(SoundServerFaultsTest, AServerThatHangsBeforeSpeechCostsTheCallerNothing)
{
    PulseSandbox sandbox;
    ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
    sandbox.UseInThisProcess();
    Create();
    SoundRecorder recorder(sandbox, PathOf("hung.wav"));
    ASSERT_TRUE(recorder.IsRecording());

    sandbox.Hang();
    EXPECT_EQ(SpeakWithin(kSentence), true);
    const std::string path = PathOf("speech.wav");
    EXPECT_EQ(Within([&] { return tts_.SpeakToFile(0, kSentence, path); }, 30s), true)
        << "a file is rendered while the server hangs";
    sandbox.Resume();

    // The first text may have been given up; whether it is heard or not, the next one is.
    ASSERT_EQ(SpeakWithin("Now the server answers again."), true);
    EXPECT_TRUE(recorder.WaitUntil(Loud, 30s));
}

// The server hangs while a long text plays: the speech stops with it, a file is still rendered,
// and Destroy returns at once.
TEST_F(SoundServerFaultsTest, AServerThatHangsWhileSpeakingHoldsNothingUp)
{
    PulseSandbox sandbox;
    ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
    sandbox.UseInThisProcess();
    Create();
    {
        SoundRecorder recorder(sandbox, PathOf("playing.wav"));
        ASSERT_EQ(SpeakWithin(LongText()), true);
        ASSERT_TRUE(recorder.WaitUntil(Loud, 20s));
    }
    sandbox.Hang();
    EXPECT_EQ(SpeakWithin(kSentence), true);
    const std::string path = PathOf("speech.wav");
    EXPECT_EQ(Within([&] { return tts_.SpeakToFile(0, kSentence, path); }, 30s), true);
    EXPECT_TRUE(DestroyWithin()) << "Destroy waits for the hung server";
    sandbox.Resume();
}
}
