/*
 * Takes the style's own size hint for each item and adds one pixel of height.
 */
#include "platform/window/TallerItemDelegate.h"

QSize TallerItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rheight() += 1;
    return size;
}
