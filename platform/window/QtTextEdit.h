#pragma once

#include "platform/window/EditBox.h"

#include <QPlainTextEdit>

#include <functional>

// A several-line edit box: lines wrap at the right edge, there are never scroll bars, the view
// follows the caret, Enter inserts a line break, and a selection shows only while the box has
// the focus. Its TextChanged handler runs after every change of the text, typed or set.
class QtTextEdit final : public QPlainTextEdit, public EditBox {
    Q_OBJECT

public:
    QtTextEdit(std::function<void()> textChanged, QWidget* parent);

    Text GetText() const override;
    void SetText(const Text& text) override;

private:
    std::function<void()> textChanged_;
};
