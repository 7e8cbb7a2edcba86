// Speech without a sound server, and a server that goes away: Speak reports false at once and
// nothing hangs; files are still rendered; once a server is there, the next Speak reconnects.
// A process of its own, since it points the whole process at servers that come and go.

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

bool Loud(std::span<const std::int16_t> samples)
{
    return sound::Peak(samples) > 10000;
}

class NoSoundServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // A socket that does not exist; no engine thread runs yet to read the environment.
        const std::string missing = folder_.filePath(QStringLiteral("no-server/native")).toStdString();
        ::setenv("PULSE_SERVER", ("unix:" + missing).c_str(), 1);
        ASSERT_TRUE(tts_.Create());
        ASSERT_TRUE(tts_.SetVolume(100));
    }
    void TearDown() override
    {
        tts_.Destroy();
        ::unsetenv("PULSE_SERVER");
    }

    // Speak on another thread, so that a hang fails the test instead of blocking it.
    std::optional<bool> SpeakWithin(const Text& text, std::chrono::seconds limit)
    {
        std::future<bool> spoken = std::async(std::launch::async, [&] { return tts_.Speak(0, text); });
        if (spoken.wait_for(limit) != std::future_status::ready)
            return std::nullopt;
        return spoken.get();
    }

    QTemporaryDir folder_;
    ETextToSpeech tts_;
};

TEST_F(NoSoundServerTest, SpeakReportsFalseAndFilesStillWork)
{
    EXPECT_EQ(SpeakWithin(kSentence, 10s), false);
    EXPECT_EQ(SpeakWithin(kSentence, 10s), false) << "and again, without a hang";

    const std::string path = folder_.filePath(QStringLiteral("speech.wav")).toStdString();
    ASSERT_TRUE(tts_.SpeakToFile(0, kSentence, path));
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_GT(sound::SoundingLength(file->Samples()), 22050u);
}

TEST_F(NoSoundServerTest, SpeakConnectsOnceAServerIsThereAndAgainAfterItWentAway)
{
    ASSERT_EQ(SpeakWithin(kSentence, 10s), false);

    Text longText;
    for (int i = 0; i < 40; ++i)
        longText += kSentence + " ";
    {
        PulseSandbox sandbox;
        ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
        sandbox.UseInThisProcess();
        SoundRecorder recorder(sandbox, folder_.filePath(QStringLiteral("first.wav")).toStdString());
        ASSERT_EQ(SpeakWithin(longText, 10s), true);
        ASSERT_TRUE(recorder.WaitUntil(Loud, 20s));
        ASSERT_TRUE(recorder.Stop());
        // The server goes while the long text plays.
    }

    PulseSandbox sandbox;
    ASSERT_TRUE(sandbox.IsRunning()) << sandbox.Error();
    sandbox.UseInThisProcess();
    SoundRecorder recorder(sandbox, folder_.filePath(QStringLiteral("second.wav")).toStdString());
    // The lost connection was dropped: a new text reaches the new server.
    ASSERT_EQ(SpeakWithin(kSentence, 10s), true);
    EXPECT_TRUE(recorder.WaitUntil(Loud, 20s));
}
}
