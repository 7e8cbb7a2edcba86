// A machine without speech data: the component holds no engine, says nothing, and every operation
// does nothing and reports false. A process of its own, since the engine's data path is read once
// per process.

#include "platform/speech/ETextToSpeech.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
class NoEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emptyData_.isValid());
        ASSERT_TRUE(folder_.isValid());
        // An existing empty folder: the library finds no data there (a path that does not exist
        // would make it fall back to its built-in one). No thread of ours runs yet.
        ::setenv("ESPEAK_DATA_PATH", emptyData_.path().toUtf8().constData(), 1);
    }
    void TearDown() override { ::unsetenv("ESPEAK_DATA_PATH"); }

    QTemporaryDir emptyData_;
    QTemporaryDir folder_;
    ETextToSpeech tts_;
};

TEST_F(NoEngineTest, CreateQuietlyHoldsNoEngine)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool created = tts_.Create();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(created);
    EXPECT_FALSE(tts_.HasEngine());
    EXPECT_FALSE(tts_.Create()) << "a second try finds no data either";
}

TEST_F(NoEngineTest, EveryOperationDoesNothingAndReportsFalse)
{
    ASSERT_FALSE(tts_.Create());
    const std::string path = folder_.filePath(QStringLiteral("speech.wav")).toStdString();
    EXPECT_TRUE(tts_.GetVoiceList().empty());
    EXPECT_FALSE(tts_.SetVoice("Chinese (Mandarin, latin as English)"));
    EXPECT_FALSE(tts_.SetRate(0));
    EXPECT_FALSE(tts_.SetVolume(50));
    EXPECT_FALSE(tts_.Speak(0, "你好"));
    EXPECT_FALSE(tts_.Speak(0, ""));
    EXPECT_FALSE(tts_.SpeakToFile(0, "你好", path));
    EXPECT_FALSE(tts_.SpeakToFile(0, "", path));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path().toStdString()));
    tts_.Destroy();
    EXPECT_FALSE(tts_.HasEngine());
}
}
