// Renders a text file into a WAV file through the program's text-to-speech component, as
// "生成文件" does, for the whole-process figures (time, peak memory).
// Usage: speak_to_file <voice description> <text file> <wav file>
#include "platform/speech/ETextToSpeech.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: speak_to_file <voice description> <text file> <wav file>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const Text text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }

    ETextToSpeech engine;
    if (!engine.Create()) {
        std::fprintf(stderr, "no speech engine\n");
        return 1;
    }
    // The settings a fresh program applies: normal rate, full volume.
    if (!engine.SetVoice(argv[1]) || !engine.SetRate(0) || !engine.SetVolume(100)) {
        std::fprintf(stderr, "voice \"%s\" not installed\n", argv[1]);
        return 1;
    }
    if (!engine.SpeakToFile(0, text, argv[3])) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
