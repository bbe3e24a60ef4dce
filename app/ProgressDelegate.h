#pragma once
// Draws a bar behind a "N%" progress text; the text itself is drawn unchanged.

#include <QStyledItemDelegate>

class TProgressDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
