#include "platform/window/QtComboBox.h"

#include "platform/window/QtText.h"
#include "platform/window/TallerItemDelegate.h"

#include <QAbstractItemView>

#include <algorithm>

QtComboBox::QtComboBox(int dropDownHeight, QWidget* parent)
    : QComboBox(parent)
    , dropDownHeight_(dropDownHeight)
{
    setEditable(false);
    setInsertPolicy(QComboBox::InsertAtBottom);
    // The combo box does not own its delegate; as a child the delegate goes with it.
    setItemDelegate(new TallerItemDelegate(this));
}

// QComboBox selects the first item that goes into an empty box; the box keeps what it had.
int QtComboBox::AddItem(const Text& text, int itemValue)
{
    const int selection = currentIndex();
    addItem(ToQString(text), itemValue);
    if (currentIndex() != selection)
        setCurrentIndex(selection);
    return count() - 1;
}

Text QtComboBox::GetItemText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return ToText(itemText(index));
}

int QtComboBox::GetSelection() const
{
    return currentIndex();
}

void QtComboBox::SetSelection(int index)
{
    setCurrentIndex(std::clamp(index, -1, count() - 1));
}

void QtComboBox::showPopup()
{
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (popup == window())
        return;
    const int listHeight = std::max(dropDownHeight_ - height(), view()->sizeHintForRow(0));
    // A list cut to that height scrolls, so it shows a scroll bar where the style would not.
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QPoint below = mapToGlobal(QPoint(0, height()));
    popup->setGeometry(
        below.x(), below.y(), std::max(width(), popup->width()), std::min(popup->height(), listHeight));
}
