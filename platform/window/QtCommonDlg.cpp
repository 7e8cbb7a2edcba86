#include "platform/window/QtCommonDlg.h"

#include "platform/window/QtFileDialog.h"
#include "platform/window/QtText.h"

namespace {
// Qt reads a name filter as "description (patterns)", patterns separated by blanks.
QString NameFilter(const FileFilterEntry& entry)
{
    QString patterns = ToQString(entry.pattern).simplified();
    patterns.replace(u';', u' ');
    if (patterns.trimmed().isEmpty())
        patterns = QStringLiteral("*");
    return ToQString(entry.description) + QStringLiteral(" (") + patterns.simplified() + u')';
}
}

QtCommonDlg::QtCommonDlg(QWidget* owner)
    : owner_(owner)
{
}

void QtCommonDlg::SetDialogType(DialogType type)
{
    type_ = type;
}

void QtCommonDlg::SetFilter(const Text& filter)
{
    filters_ = ParseFileFilter(filter);
}

bool QtCommonDlg::Open()
{
    QtFileDialog dialog(owner_);
    const bool save = type_ == DialogType::SaveFile;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The control's "file must exist" setting is honoured for opening only: a save dialog that
    // insisted on it could never name a new file, which is what saving is mostly for.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList nameFilters;
    for (const FileFilterEntry& entry : filters_)
        nameFilters.push_back(NameFilter(entry));
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
    if (!fileName_.empty())
        dialog.selectFile(ToQString(fileName_));

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName_ = ToText(chosen.first());
    return true;
}

Text QtCommonDlg::FileName() const
{
    return fileName_;
}
