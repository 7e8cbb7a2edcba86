#pragma once

#include "platform/mandarin/MandarinReader.h"

#include <string>
#include <string_view>

// The reader over the lexicon of this build, opened once for all tests.
const MandarinReader& Reader();

// The Chinese runs' text of a reading, joined by " | " when there are several.
std::string ChineseReading(std::string_view text);
