#pragma once

#include "platform/speech/Utterance.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// What a render helper is asked to do, as its command line carries it: say the pieces of the
// segments that begin in [from, to) of the text on its standard input, as the parent would have
// said them, and write the samples to its standard output (SampleWriter's form).
//
//   texttospeech-render --parent PID --from N --to N --sample-rate N --voice ID --reading N
//       --chinese-voice ID --latin-voice ID --latin-as-written 0|1 --words-per-minute N
//       --volume N --lexicon PATH
//
// An empty lexicon means that the parent reads without one, so the helper must too.
struct RenderRequest {
    pid_t parent = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    int sampleRate = 0;
    Utterance utterance;
    std::string lexicon;

    // The helper's exit codes beside 0, which means that the part is written whole.
    static constexpr int kOutputFailed = 3; // the disk refused the samples: a retry would fail too
    static constexpr int kFailed = 4; // anything else: the parent says the part itself

    std::vector<std::string> Arguments() const;
    static std::optional<RenderRequest> Parse(int argc, const char* const* argv);
};
