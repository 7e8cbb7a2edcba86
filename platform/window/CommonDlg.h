#pragma once

#include "platform/Text.h"

// A file dialog without a visible face of its own.
class CommonDlg {
public:
    enum class DialogType { OpenFile, SaveFile };

    virtual ~CommonDlg() = default;

    virtual void SetDialogType(DialogType type) = 0;
    // Pairs of description and pattern separated by "|".
    virtual void SetFilter(const Text& filter) = 0;
    // Modal; true when the user confirmed a name, which then becomes FileName() and the initial
    // name of the next opening.
    virtual bool Open() = 0;
    // The full path confirmed last, or the empty text before the first confirmation.
    virtual Text FileName() const = 0;
};
