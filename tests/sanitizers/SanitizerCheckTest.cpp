// The sanitizer build is only worth its zero findings if a finding would show. A small program with
// one planted fault per run is started the way the tests start the real program (inheriting the
// options that CTest gives every test, suppressions included); each fault must end it with a
// report, and a clean run must end quietly.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/wait.h>

namespace {
struct CanaryRun {
    int exitCode = -1;
    std::string output;
};

CanaryRun RunCanary(std::string_view fault)
{
    const std::string command = std::string(TTS_SANITIZER_CANARY) + " " + std::string(fault) + " 2>&1";
    CanaryRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer {};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

bool Built(std::string_view sanitizer)
{
    return std::string_view(TTS_SANITIZER_LIST).find(sanitizer) != std::string_view::npos;
}

struct PlantedFault {
    const char* name;
    const char* sanitizer; // the one that must find it
    const char* report;
};

void PrintTo(const PlantedFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class PlantedFaultTest : public testing::TestWithParam<PlantedFault> { };
}

TEST_P(PlantedFaultTest, EndsTheProcessWithAReport)
{
    const PlantedFault& fault = GetParam();
    if (!Built(fault.sanitizer))
        GTEST_SKIP() << "built without " << fault.sanitizer;
    const CanaryRun run = RunCanary(fault.name);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(fault.report), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("went on after the fault"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedFaultTest,
    testing::Values(PlantedFault { "leak", "address", "LeakSanitizer: detected memory leaks" },
        PlantedFault { "heap-overflow", "address", "heap-buffer-overflow" },
        PlantedFault { "use-after-free", "address", "heap-use-after-free" },
        PlantedFault { "signed-overflow", "undefined", "signed integer overflow" },
        // The standard library's own bounds check, which the sanitizer build switches on.
        PlantedFault { "index-past-end", "", "__n < this->size()" }),
    [](const testing::TestParamInfo<PlantedFault>& test) {
        std::string name = test.param.name;
        std::erase(name, '-');
        return name;
    });

TEST(SanitizerCheckTest, CleanRunEndsQuietly)
{
    const CanaryRun run = RunCanary("none");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
}
