#pragma once

#include "platform/Text.h"

class EditBox {
public:
    virtual ~EditBox() = default;

    virtual Text GetText() const = 0;
    // Replaces the text, then raises TextChanged exactly once, nested inside this call, also
    // when the text is unchanged.
    virtual void SetText(const Text& text) = 0;
};
