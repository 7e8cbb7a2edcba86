// ReadIniValue over arbitrary file bytes, with names taken from the file itself (often matching) or
// from the input. Checked: the result is valid UTF-8 of at most 10,239 characters; it is exactly the
// decoding of the value a plain second reading of the rules (IniModel) finds, which is a byte range of
// the file of at most 10,239 bytes; a path that is missing or a directory reads as empty; the file is
// left as it was.
#include "platform/config/Gb18030Codec.h"
#include "platform/config/IniFile.h"
#include "support/FuzzCheck.h"
#include "support/IniFuzzCase.h"
#include "support/IniModel.h"
#include "support/ScratchDirectory.h"
#include "support/SettingsFileLayout.h"
#include "support/Utf8Validation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchDirectory directory;
    static Gb18030Codec codec;

    const IniFuzzCase input = IniFuzzCase::FromBytes(data, size, false);
    directory.Clear();
    const std::string path = LaySettingsFile(directory, input.pathKind, input.file);

    const Text value = ReadIniValue(path, input.section, input.key);

    const std::initializer_list<FuzzValue> shown
        = { { "section", input.section }, { "key", input.key }, { "file", input.file }, { "read", value } };
    FuzzCheck(IsValidUtf8(value), "a read value is valid UTF-8", shown);
    FuzzCheck(CountCodePoints(value) <= IniModel::maxValueBytes, "a read value has at most 10,239 characters",
        shown);

    std::string_view raw;
    if (HoldsContent(input.pathKind)) {
        const IniModel model(input.file);
        const IniModel::Lookup lookup = model.Find(
            codec.Encode(IniModel::Trim(input.section)), codec.Encode(IniModel::Trim(input.key)));
        if (lookup.keyFound)
            raw = IniModel::ValueAsRead(lookup.value);
        FuzzCheck(raw.size() <= IniModel::maxValueBytes, "the model keeps at most 10,239 bytes", shown);
        FuzzCheck(ReadWholeFile(path) == input.file, "a read leaves the file as it was", shown);
    }
    const Text expected = codec.Decode(raw);
    FuzzCheck(value == expected, "the read value is the decoded value the rules give",
        { { "section", input.section }, { "key", input.key }, { "file", input.file }, { "read", value },
            { "expected", expected } });
    return 0;
}
