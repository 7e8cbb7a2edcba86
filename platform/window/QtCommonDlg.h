#pragma once

#include "platform/window/CommonDlg.h"
#include "platform/window/FileFilter.h"

#include <QPointer>
#include <QWidget>

#include <vector>

// The file dialog control: no face of its own, it opens a modal file dialog over its window.
// A save dialog asks before an existing file is replaced; an open dialog takes only an existing
// file. A filter entry without a pattern lists every file.
class QtCommonDlg final : public CommonDlg {
public:
    explicit QtCommonDlg(QWidget* owner);

    void SetDialogType(DialogType type) override;
    void SetFilter(const Text& filter) override;
    bool Open() override;
    Text FileName() const override;

private:
    QPointer<QWidget> owner_;
    DialogType type_ = DialogType::OpenFile;
    std::vector<FileFilterEntry> filters_;
    Text fileName_;
};
