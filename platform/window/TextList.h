#pragma once

#include "platform/Text.h"

#include <vector>

// An ordered list of texts whose elements are addressed from 1. Addressing outside the list is
// a fatal error, checked on every access.
class TextList {
public:
    TextList() = default;
    explicit TextList(std::vector<Text> elements) : elements_(std::move(elements)) {}

    int Size() const { return static_cast<int>(elements_.size()); }
    bool IsEmpty() const { return elements_.empty(); }
    const Text& At(int index) const;

    auto begin() const { return elements_.begin(); }
    auto end() const { return elements_.end(); }

private:
    std::vector<Text> elements_;
};
