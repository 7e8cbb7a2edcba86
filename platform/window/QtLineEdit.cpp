#include "platform/window/QtLineEdit.h"

#include "platform/window/QtText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

QtLineEdit::QtLineEdit(TypedCharacters typed, std::function<void()> textChanged, QWidget* parent)
    : QLineEdit(parent)
    , typed_(typed)
    , textChanged_(std::move(textChanged))
{
    setMaxLength(std::numeric_limits<int>::max());
    // Signals from SetText are blocked; SetText raises the handler itself.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (auto handler = textChanged_)
            handler();
    });
}

Text QtLineEdit::GetText() const
{
    return ToText(text());
}

// QLineEdit reports nothing when the new text equals the old one, yet the handler must run once
// for every SetText: so the signal is held back and the handler raised here, in this one place.
void QtLineEdit::SetText(const Text& text)
{
    {
        const QSignalBlocker blocker(this);
        setText(ToQString(text));
    }
    if (auto handler = textChanged_)
        handler();
}

bool QtLineEdit::Accepts(QChar character) const
{
    return typed_ == TypedCharacters::Any || !character.isPrint() || character == u'-'
        || (character >= u'0' && character <= u'9');
}

// Printable characters outside the accepted set are dropped without a sound. Control keys pass,
// and so does whatever is pressed with Ctrl or Alt (the clipboard shortcuts): that types nothing,
// whatever text a platform attaches to it. Pasted text is not looked at.
void QtLineEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typedText = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut
        && !std::all_of(typedText.begin(), typedText.end(), [this](QChar c) { return Accepts(c); })) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Characters committed by an input method are typed characters too.
void QtLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (typed_ == TypedCharacters::Any) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString accepted = event->commitString();
    accepted.removeIf([this](QChar c) { return !Accepts(c); });
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}
