/*
 * Turns a RenderRequest into the helper's command line and back. Arguments writes every field as
 * an option-and-value pair. Parse reads the pairs from argv[1] on, requires exactly the options of
 * kOptions, parses the numbers strictly, and range-checks the reading, the flag and from/to,
 * returning nullopt on any failure.
 */
#include "platform/speech/parts/RenderRequest.h"

#include <charconv>
#include <map>
#include <string_view>

namespace {
// Parse demands each of these once and no others, so Arguments must emit exactly this set.
constexpr std::string_view kOptions[]
    = { "--parent", "--from", "--to", "--sample-rate", "--voice", "--reading", "--chinese-voice",
          "--latin-voice", "--latin-as-written", "--words-per-minute", "--volume", "--lexicon" };

template <typename Number> bool ParseNumber(const std::string& text, Number& number)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // Requiring stop == end rejects empty text and trailing characters, such as "12x". A nonzero
    // error rejects values that overflow Number, and it also rejects "-1" read into the unsigned
    // from or to.
    return error == std::errc() && stop == end;
}
}

std::vector<std::string> RenderRequest::Arguments() const
{
    const VoicePlan& plan = utterance.plan;
    // The reading goes out as its enum's integer and the flag as "1" or "0", which are the only
    // forms Parse accepts.
    return { "--parent", std::to_string(parent), "--from", std::to_string(from), "--to", std::to_string(to),
        "--sample-rate", std::to_string(sampleRate), "--voice", plan.voice, "--reading",
        std::to_string(static_cast<int>(plan.reading)), "--chinese-voice", plan.chineseVoice, "--latin-voice",
        plan.latinVoice, "--latin-as-written", plan.latinAsWritten ? "1" : "0", "--words-per-minute",
        std::to_string(utterance.wordsPerMinute), "--volume", std::to_string(utterance.volume), "--lexicon",
        lexicon };
}

std::optional<RenderRequest> RenderRequest::Parse(int argc, const char* const* argv)
{
    std::map<std::string_view, std::string> values;
    // A repeated option keeps its last value, and an unknown name becomes an entry of its own.
    for (int i = 1; i + 1 < argc; i += 2)
        values[argv[i]] = argv[i + 1];
    // An odd argc means the program name plus whole pairs; a duplicate shrinks the map below the
    // option count, and an extra unknown name grows it.
    if (argc % 2 != 1 || values.size() != std::size(kOptions))
        return std::nullopt;
    // Catches an unknown name that stands in for a missing option, which leaves the count
    // unchanged.
    for (const std::string_view option : kOptions) {
        if (!values.contains(option))
            return std::nullopt;
    }
    RenderRequest request;
    VoicePlan& plan = request.utterance.plan;
    int reading = -1;
    int latinAsWritten = -1;
    const bool numbers = ParseNumber(values["--parent"], request.parent)
        && ParseNumber(values["--from"], request.from) && ParseNumber(values["--to"], request.to)
        && ParseNumber(values["--sample-rate"], request.sampleRate)
        && ParseNumber(values["--reading"], reading)
        && ParseNumber(values["--latin-as-written"], latinAsWritten)
        && ParseNumber(values["--words-per-minute"], request.utterance.wordsPerMinute)
        && ParseNumber(values["--volume"], request.utterance.volume);
    // A reading beyond Cantonese is rejected. from == to passes, which gives an empty range.
    if (!numbers || reading < 0 || reading > static_cast<int>(VoicePlan::Reading::Cantonese)
        || latinAsWritten < 0 || latinAsWritten > 1 || request.from > request.to)
        return std::nullopt;
    // String options are copied unchecked; an empty lexicon is valid.
    plan.voice = values["--voice"];
    plan.reading = static_cast<VoicePlan::Reading>(reading);
    plan.chineseVoice = values["--chinese-voice"];
    plan.latinVoice = values["--latin-voice"];
    plan.latinAsWritten = latinAsWritten == 1;
    request.lexicon = values["--lexicon"];
    return request;
}
