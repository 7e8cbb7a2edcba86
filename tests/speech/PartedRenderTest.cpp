// A text rendered in parts by helper processes beside this one: each part holds, sample for sample,
// what a process of its own says for it, in order, wherever the cuts fall; a helper that fails
// costs only time; a full disk or a stop fails the render and leaves neither a file nor a process.
//
// libespeak-ng carries its pitch flutter and waveform phase from one synthesis to the next, so
// samples repeat exactly only from a fresh process (render_part): a render in this process is
// compared by its length, which that phase moves by a few samples a piece.

#include "platform/speech/parts/PartedRender.h"
#include "platform/mandarin/MandarinReader.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/VoicePlans.h"
#include "platform/speech/WavFileWriter.h"
#include "platform/speech/parts/RenderHelper.h"
#include "tests/config/ScratchDirectory.h"
#include "tests/faults/TmpfsMount.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Prose with numbers, dates, signs, pauses and line breaks: a segment of the Mandarin reading
// holds at most 8 KB, so this gives a few.
std::string ChineseText()
{
    std::string text;
    for (int i = 1; i <= 75; ++i) {
        text += "第" + std::to_string(i) + "章：2024年3月15日，气温零下5.5℃，湿度百分之"
            + std::to_string(30 + i)
            + "。老人坐在门口晒太阳，一边喝茶一边讲着过去的故事；那一年的雪下得特别大，村里的路都被封住了。\n"
              "电话是010-12345678，价格是1,280元，比去年涨了12%！\n";
    }
    return text;
}

// No punctuation and no blank for more than a segment holds: segments end for size, inside the
// clause, right beside the digits.
std::string ChineseWithoutPauses()
{
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "他买了" + std::to_string(i % 10) + "本书";
    return text;
}

// For the pinyin voice, which takes Han and Latin runs apart: a cut between every two runs.
std::string MixedText()
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "我们在New York住了" + std::to_string(i + 2)
            + "天, then we flew home。Hello, 2024年的春天来了。\nThe end.\n";
    return text;
}

std::string EnglishText()
{
    std::string text;
    for (int i = 0; i < 170; ++i)
        text += "Chapter " + std::to_string(i)
            + ": the quick brown fox jumps over 3 lazy dogs, at 10:45 pm.\n"
            + "It ran 2.5 miles; then it rested!\n";
    return text;
}

// Within a hundredth: far less than a part lost or said twice, far more than the carried phase.
void ExpectSameLength(const std::vector<std::int16_t>& samples, const std::vector<std::int16_t>& reference)
{
    EXPECT_NEAR(double(samples.size()) / double(reference.size()), 1.0, 0.01)
        << samples.size() << " samples against " << reference.size();
}

// Every process this one has started and not yet reaped.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid = 0; list >> pid;)
            children.push_back(pid);
    }
    return children;
}

// Waits for this process's first child, then does `act` to it, on a thread of its own.
class ChildWatcher {
public:
    explicit ChildWatcher(std::function<void(pid_t)> act)
        : thread_([this, act = std::move(act)] {
            while (!done_) {
                if (const std::vector<pid_t> children = Children(); !children.empty()) {
                    std::this_thread::sleep_for(100ms); // well into its part
                    act(children.front());
                    acted_ = true;
                    return;
                }
                std::this_thread::sleep_for(1ms);
            }
        })
    {
    }
    ~ChildWatcher() { Join(); }

    bool Join()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return acted_;
    }

private:
    std::atomic<bool> done_ { false };
    std::atomic<bool> acted_ { false };
    std::thread thread_;
};

struct Rendered {
    bool ok = false;
    std::vector<std::int16_t> samples;
    std::size_t partsByHelpers = 0;
};

class PartedRenderTest : public ::testing::Test {
protected:
    // One synthesizer per process, so one for the whole suite.
    static void SetUpTestSuite()
    {
        synthesizer_ = EspeakSynthesizer::Open();
        lexicon_ = MandarinReader::FindLexicon().value_or(fs::path());
        reader_ = MandarinReader::Open(lexicon_);
    }
    static void TearDownTestSuite()
    {
        reader_.reset();
        synthesizer_.reset();
    }

    void SetUp() override
    {
        ASSERT_NE(synthesizer_, nullptr);
        ASSERT_NE(reader_, nullptr) << "no Mandarin lexicon beside the test";
        ASSERT_TRUE(helper_) << "no render helper beside the test";
    }

    static Utterance UtteranceFor(std::string_view voice)
    {
        const std::vector<EspeakSynthesizer::Voice>& voices = synthesizer_->Voices();
        const std::vector<VoicePlan> plans = PlanVoices(voices);
        for (std::size_t i = 0; i < voices.size(); ++i) {
            if (voices[i].identifier == voice)
                return { plans[i], 175, 100 };
        }
        ADD_FAILURE() << voice << " is not installed";
        return {};
    }

    Rendered Render(std::string_view text, const Utterance& utterance, const std::vector<std::size_t>& cuts,
        const std::optional<fs::path>& helper, const std::string& folder, const std::atomic<bool>& stop)
    {
        const std::string path = folder + "/speech.wav";
        const std::unique_ptr<WavFileWriter> writer
            = WavFileWriter::Create(path, static_cast<std::uint32_t>(synthesizer_->SampleRate()));
        if (!writer) {
            ADD_FAILURE() << "cannot create " << path;
            return {};
        }
        PartedRender render(*synthesizer_, text, utterance, reader_.get(), lexicon_);
        Rendered rendered;
        rendered.ok = render.Render(cuts, helper, *writer, stop) && writer->Commit();
        rendered.partsByHelpers = render.PartsByHelpers();
        if (rendered.ok)
            rendered.samples = SoundFile::Read(path).value().Samples();
        return rendered;
    }

    Rendered Render(std::string_view text, const Utterance& utterance, const std::vector<std::size_t>& cuts,
        const std::optional<fs::path>& helper)
    {
        return Render(text, utterance, cuts, helper, scratch_.Path(), running_);
    }

    // The samples one process writes for the whole text.
    std::vector<std::int16_t> Whole(std::string_view text, const Utterance& utterance)
    {
        const Rendered whole = Render(text, utterance, {}, std::nullopt);
        EXPECT_TRUE(whole.ok);
        EXPECT_GT(whole.samples.size(), 0u);
        return whole.samples;
    }

    static inline std::unique_ptr<EspeakSynthesizer> synthesizer_;
    static inline fs::path lexicon_;
    static inline std::unique_ptr<MandarinReader> reader_;
    const std::optional<fs::path> helper_ = RenderHelper::Find();
    const std::atomic<bool> running_ { false };
    ScratchDirectory scratch_;
};

struct CutCase {
    const char* name;
    const char* voice;
    std::function<std::string()> text;
    // Which of the text's segment boundaries to cut at; none: every one.
    std::vector<std::function<bool(std::string_view before, std::string_view after)>> wanted;
};

void PrintTo(const CutCase& test, std::ostream* out)
{
    *out << test.name;
}

bool BeforeDigit(std::string_view, std::string_view after)
{
    return !after.empty() && after.front() >= '0' && after.front() <= '9';
}
bool AfterLineBreak(std::string_view before, std::string_view)
{
    return before.ends_with('\n');
}
bool AfterPause(std::string_view before, std::string_view)
{
    return before.ends_with(", ") || before.ends_with("，") || before.ends_with("。");
}

class CutTest : public PartedRenderTest, public ::testing::WithParamInterface<CutCase> { };

// render_part in a process of its own; its samples, and what it printed.
std::pair<std::vector<std::int16_t>, std::string> RenderPart(const ScratchDirectory& scratch,
    const std::string& voice, std::size_t from, std::size_t to, const std::vector<std::size_t>& cuts = {})
{
    const std::string output = scratch.PathOf("part.wav");
    std::vector<std::string> command = { TTS_RENDER_PART_PATH, scratch.PathOf("text.txt"), voice, output,
        std::to_string(from), std::to_string(to) };
    for (const std::size_t cut : cuts)
        command.push_back(std::to_string(cut));
    const std::optional<std::string> printed = SoundProcess::Output(command, {}, 240s);
    EXPECT_TRUE(printed) << "render_part failed";
    const std::optional<SoundFile> file = SoundFile::Read(output);
    return { file && printed ? file->Samples() : std::vector<std::int16_t>(), printed.value_or("") };
}

TEST_P(CutTest, EachPartHoldsTheSamplesOfAProcessOfItsOwn)
{
    const CutCase& test = GetParam();
    const std::string text = test.text();
    scratch_.Write("text.txt", text);
    const Utterance utterance = UtteranceFor(test.voice);
    const std::vector<std::size_t> boundaries
        = SpeechPieces::Cuts(text, text.size(), utterance.plan, reader_.get());
    std::vector<std::size_t> cuts;
    if (test.wanted.empty())
        cuts = boundaries;
    for (const auto& wanted : test.wanted) {
        const auto found = std::find_if(boundaries.begin(), boundaries.end(), [&](std::size_t at) {
            return wanted(std::string_view(text).substr(0, at), std::string_view(text).substr(at));
        });
        ASSERT_NE(found, boundaries.end()) << "no boundary of the wanted kind";
        cuts.push_back(*found);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    ASSERT_GE(cuts.size(), 2u);

    const auto [parted, partsByHelpers] = RenderPart(scratch_, test.voice, 0, text.size(), cuts);
    EXPECT_EQ(partsByHelpers, std::to_string(cuts.size()) + "\n") << "a part was said by the parent";
    std::vector<std::int16_t> parts;
    std::vector<std::size_t> bounds { 0 };
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(text.size());
    for (std::size_t part = 0; part + 1 < bounds.size(); ++part) {
        const std::vector<std::int16_t> alone
            = RenderPart(scratch_, test.voice, bounds[part], bounds[part + 1]).first;
        ASSERT_FALSE(alone.empty()) << "part " << part;
        parts.insert(parts.end(), alone.begin(), alone.end());
    }
    ASSERT_EQ(parted.size(), parts.size());
    EXPECT_TRUE(parted == parts) << "the samples differ";
}

INSTANTIATE_TEST_SUITE_P(Texts, CutTest,
    ::testing::Values(CutCase { "MandarinEveryBoundary", "sit/cmn", ChineseText, {} },
        CutCase { "MandarinInsideClauses", "sit/cmn", ChineseWithoutPauses, {} },
        CutCase { "PinyinVoiceMixedText", "sit/cmn-Latn-pinyin", MixedText,
            { BeforeDigit, AfterLineBreak, AfterPause } },
        CutCase { "EnglishEveryBoundary", "gmw/en-US", EnglishText, {} },
        CutCase { "CantoneseEveryBoundary", "sit/yue", ChineseText, {} }),
    [](const ::testing::TestParamInfo<CutCase>& test) { return std::string(test.param.name); });

TEST_F(PartedRenderTest, AHelperKilledMidPartLeavesThePartToThisProcess)
{
    const std::string text = ChineseText();
    const Utterance utterance = UtteranceFor("sit/cmn");
    const std::vector<std::size_t> cuts = SpeechPieces::Cuts(text, 2, utterance.plan, reader_.get());
    ASSERT_EQ(cuts.size(), 1u);
    const std::vector<std::int16_t> whole = Whole(text, utterance);

    ChildWatcher killer([](pid_t helper) { ::kill(helper, SIGKILL); });
    const Rendered parted = Render(text, utterance, cuts, helper_);
    ASSERT_TRUE(killer.Join()) << "no helper was seen";
    ASSERT_TRUE(parted.ok);
    EXPECT_EQ(parted.partsByHelpers, 0u);
    ExpectSameLength(parted.samples, whole);
    EXPECT_TRUE(Children().empty());
}

// A helper that is missing, is not one, or refuses its request.
TEST_F(PartedRenderTest, WithoutAWorkingHelperEveryPartIsSaidHere)
{
    const std::string text = MixedText();
    const Utterance utterance = UtteranceFor("sit/cmn-Latn-pinyin");
    const std::vector<std::size_t> cuts = SpeechPieces::Cuts(text, 3, utterance.plan, reader_.get());
    ASSERT_EQ(cuts.size(), 2u);
    const std::vector<std::int16_t> whole = Whole(text, utterance);
    for (const std::optional<fs::path>& helper : { std::optional<fs::path>(),
             std::optional<fs::path>(scratch_.PathOf("missing")), std::optional<fs::path>("/bin/false") }) {
        SCOPED_TRACE(helper.value_or("no helper"));
        const Rendered parted = Render(text, utterance, cuts, helper);
        ASSERT_TRUE(parted.ok);
        EXPECT_EQ(parted.partsByHelpers, 0u);
        ExpectSameLength(parted.samples, whole);
        EXPECT_TRUE(Children().empty());
    }
}

TEST_F(PartedRenderTest, AStopEndsTheRenderAndEveryHelper)
{
    const std::string text = ChineseText();
    const Utterance utterance = UtteranceFor("sit/cmn");
    std::atomic<bool> stop { false };
    ChildWatcher stopper([&stop](pid_t) { stop = true; });
    const Rendered parted = Render(text, utterance,
        SpeechPieces::Cuts(text, 3, utterance.plan, reader_.get()), helper_, scratch_.Path(), stop);
    ASSERT_TRUE(stopper.Join()) << "no helper was seen";
    EXPECT_FALSE(parted.ok);
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(scratch_.Listing(), "");
}

TEST_F(PartedRenderTest, AFullDiskFailsTheRenderAndLeavesTheOldFile)
{
    // Room for the old file and a few megabytes: the text's audio takes about thirty.
    const std::string folder = scratch_.PathOf("small");
    fs::create_directory(folder);
    TmpfsMount mount(folder, 4 << 20);
    if (!mount.IsMounted())
        GTEST_SKIP() << mount.Error();
    const std::string old = "an older file";
    std::ofstream(folder + "/speech.wav") << old;

    const std::string text = ChineseText();
    const Utterance utterance = UtteranceFor("sit/cmn");
    const Rendered parted = Render(text, utterance,
        SpeechPieces::Cuts(text, 3, utterance.plan, reader_.get()), helper_, folder, running_);
    EXPECT_FALSE(parted.ok);
    EXPECT_TRUE(Children().empty());
    std::ifstream kept(folder + "/speech.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace

int main(int argc, char** argv)
{
    // While the process has one thread (see TmpfsMount).
    TmpfsMount::UsePrivateMounts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
