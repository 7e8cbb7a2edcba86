#pragma once

#include <QStyledItemDelegate>

// Draws the items of an opened drop-down list one pixel taller than the style's own list items.
class TallerItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
