#pragma once

#include "platform/Text.h"

// A drop-down list whose items can only be chosen. None of these operations raises an event.
class ComboBox {
public:
    virtual ~ComboBox() = default;

    // Appends the item and returns its index, counted from 0.
    virtual int AddItem(const Text& text, int itemValue = 0) = 0;
    // The empty text for an index outside the items.
    virtual Text GetItemText(int index) const = 0;
    // -1 when no item is selected.
    virtual int GetSelection() const = 0;
    // Clamped to -1 .. last index; -1 clears the selection.
    virtual void SetSelection(int index) = 0;
};
