#include "platform/window/QtTextEdit.h"

#include "platform/window/QtText.h"

#include <QSignalBlocker>
#include <QTextDocument>

QtTextEdit::QtTextEdit(std::function<void()> textChanged, QWidget* parent)
    : QPlainTextEdit(parent)
    , textChanged_(std::move(textChanged))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);

    // The text control paints the selection in the inactive colours whenever the box has no
    // focus; making those the ground and text colours hides it.
    QPalette colours = palette();
    colours.setColor(
        QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(
        QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (auto handler = textChanged_)
            handler();
    });
}

// The raw text keeps every character as typed (toPlainText would turn no-break spaces into
// spaces); only the paragraph separators become line feeds.
Text QtTextEdit::GetText() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return ToText(text);
}

// The signal is held back while the text is replaced and the handler raised here, so that it
// runs exactly once per SetText, whatever the document reports.
void QtTextEdit::SetText(const Text& text)
{
    {
        const QSignalBlocker blocker(this);
        setPlainText(ToQString(text));
    }
    if (auto handler = textChanged_)
        handler();
}
