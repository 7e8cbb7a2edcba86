// "生成文件" in a process of its own, for tests that kill it part-way: renders the text held in
// TEXT_FILE into TARGET with the component the program uses, at full volume.
//
//   wav_renderer TEXT_FILE TARGET
//       exit code 0 when the file was written, 1 when the component reported a failure.

#include "platform/speech/ETextToSpeech.h"

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const Text text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ETextToSpeech speech;
    if (!speech.Create())
        return 3;
    speech.SetVolume(100);
    const bool written = speech.SpeakToFile(0, text, argv[2]);
    speech.Destroy();
    return written ? 0 : 1;
}
