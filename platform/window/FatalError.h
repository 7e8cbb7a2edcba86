#pragma once

#include "platform/Text.h"

// Shows the fatal-error box ("运行时出错!" …) without an owner window and ends the process with
// exit code -1, without running any registered clean-up routine.
[[noreturn]] void FatalError(const Text& message, int code);

// The exact text of the fatal-error box, lines separated by CR LF.
Text FatalErrorText(const Text& message, int code);
