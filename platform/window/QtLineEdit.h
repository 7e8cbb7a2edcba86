#pragma once

#include "platform/window/EditBox.h"
#include "platform/window/WindowDefinition.h"

#include <QLineEdit>

#include <functional>

// A one-line edit box. Its TextChanged handler runs after every change of the text, typed or set.
class QtLineEdit final : public QLineEdit, public EditBox {
    Q_OBJECT

public:
    QtLineEdit(TypedCharacters typed, std::function<void()> textChanged, QWidget* parent);

    Text GetText() const override;
    void SetText(const Text& text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool Accepts(QChar character) const;

    TypedCharacters typed_;
    std::function<void()> textChanged_;
};
