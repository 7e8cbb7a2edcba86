#pragma once

#include <string>
#include <string_view>

// A Latin word as the English voice should get it: capital acronyms spelled letter by letter
// (GDP → "G D P"), everything else as it stands.
std::string SpellLatinWord(std::string_view word);
