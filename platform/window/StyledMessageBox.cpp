#include "platform/window/StyledMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace {
enum Answer { ok = 0, cancel = 1, abort = 2, retry = 3, ignore = 4, yes = 5, no = 6 };

struct ButtonChoice {
    Answer answer;
    const char* text;
};

std::vector<ButtonChoice> ButtonsFor(int style)
{
    switch (style & 0xF) {
    case 1:
        return { { ok, "确定" }, { cancel, "取消" } };
    case 2:
        return { { abort, "中止" }, { retry, "重试" }, { ignore, "忽略" } };
    case 3:
        return { { yes, "是" }, { no, "否" }, { cancel, "取消" } };
    case 4:
        return { { yes, "是" }, { no, "否" } };
    case 5:
        return { { retry, "重试" }, { cancel, "取消" } };
    default:
        return { { ok, "确定" } };
    }
}

QMessageBox::Icon IconFor(int style)
{
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
}

int ShowStyledMessageBox(const QString& text, int style, const QString& caption, QWidget* owner)
{
    QMessageBox box(owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(caption);
    box.setIcon(IconFor(style));

    // Qt chooses the Esc button from the buttons' roles, so every button but Cancel gets the
    // accepting role and Cancel, when present, is named the Esc button explicitly.
    const std::vector<ButtonChoice> choices = ButtonsFor(style);
    std::vector<QPushButton*> buttons;
    QPushButton* escapeButton = nullptr;
    Answer escapeAnswer = choices.back().answer;
    for (const ButtonChoice& choice : choices) {
        const bool isCancel = choice.answer == cancel;
        QPushButton* button = box.addButton(
            QString::fromUtf8(choice.text), isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        buttons.push_back(button);
        if (isCancel || choices.size() == 1) {
            escapeButton = button;
            escapeAnswer = choice.answer;
        }
    }
    // Without an Esc button Qt ignores Esc and the close request; the close button is hidden too.
    if (escapeButton)
        box.setEscapeButton(escapeButton);
    else
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);

    const size_t defaultIndex = static_cast<size_t>((style >> 8) & 0xF);
    box.setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked)
            return choices[i].answer;
    }
    // Closed without a click: by Esc or the close button where they answer, or, for a box that
    // offers no way to decline, by the system all the same; the last button is the mildest.
    return escapeAnswer;
}
