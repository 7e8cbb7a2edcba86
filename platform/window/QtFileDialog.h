#pragma once

#include <QFileDialog>

// Qt's own file dialog (the same on every desktop) with two checks before a name is accepted:
// the folder must exist, and the full path may hold at most maxPathCharacters characters. A name
// that fails either is refused with a message, and the dialog stays open.
class QtFileDialog final : public QFileDialog {
    Q_OBJECT

public:
    static constexpr int maxPathCharacters = 259;

    explicit QtFileDialog(QWidget* parent);

    void accept() override;
};
