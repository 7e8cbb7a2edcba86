#pragma once

#include "platform/window/ComboBox.h"

#include <QComboBox>

// A drop-down list whose items can only be chosen, kept in the order they are added. It starts
// without a selection, and adding items does not select one. The opened list hangs below the
// field, and field and list together are at most dropDownHeight pixels tall; its items are one
// pixel taller than the style's list items.
class QtComboBox final : public QComboBox, public ComboBox {
    Q_OBJECT

public:
    QtComboBox(int dropDownHeight, QWidget* parent);

    int AddItem(const Text& text, int itemValue) override;
    Text GetItemText(int index) const override;
    int GetSelection() const override;
    void SetSelection(int index) override;

    void showPopup() override;

private:
    int dropDownHeight_;
};
