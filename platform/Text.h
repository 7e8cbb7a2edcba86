#pragma once

#include <string>

// The program's texts. They are UTF-8 throughout; conversion to other encodings happens only
// at the edges that need it (the settings file, the speech engine).
using Text = std::string;
