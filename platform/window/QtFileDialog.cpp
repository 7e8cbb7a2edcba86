/*
 * Refuses a name that Qt's own file dialog is about to accept when its folder is missing or its
 * full path is too long, shows a styled message and keeps the dialog open; every other name, and
 * an empty selection, goes on to QFileDialog::accept.
 */
#include "platform/window/QtFileDialog.h"

#include "platform/window/StyledMessageBox.h"

#include <QFileInfo>

namespace {
constexpr int warningIconOkButton = 48;
}

QtFileDialog::QtFileDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
}

void QtFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    // A folder typed as the name is entered, as the dialog does by itself.
    const QFileInfo file(chosen.first());
    if (!file.isDir()) {
        if (!file.absoluteDir().exists()) {
            ShowStyledMessageBox(
                QStringLiteral("文件夹“%1”不存在。\n请检查路径是否正确。").arg(file.absolutePath()),
                warningIconOkButton, windowTitle(), this);
            return;
        }
        // The length is counted in code points, not UTF-16 units, so a character outside the basic
        // plane counts once.
        if (file.absoluteFilePath().toUcs4().size() > maxPathCharacters) {
            ShowStyledMessageBox(
                QStringLiteral("文件名太长：完整路径最多可有 %1 个字符。").arg(maxPathCharacters),
                warningIconOkButton, windowTitle(), this);
            return;
        }
    }
    QFileDialog::accept();
}
