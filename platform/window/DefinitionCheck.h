#pragma once

struct WindowDefinition;

// Whether a window can be built from the definition: a name, a positive size, controls with
// names that are present and unique, a tab order that names only controls that take the focus
// (each once), and slider ranges that are not upside down.
bool IsBuildable(const WindowDefinition& definition);
