/*
 * Paints a light bar that fills the share of the cell given by its "N%" text, then draws the usual
 * item over it.
 */
#include "app/ProgressDelegate.h"

#include <QPainter>
#include <algorithm>

void TProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  bool isNumber = false;
  // Text like "45%" gives 45; anything else, including zero or a negative number, draws no bar.
  const int percent = text.endsWith(QLatin1Char('%')) ? text.chopped(1).toInt(&isNumber) : 0;
  if (isNumber && percent > 0) {
    QRect bar = option.rect.adjusted(1, 2, -1, -2);
    bar.setWidth(bar.width() * std::min(percent, 100) / 100);
    painter->fillRect(bar, QColor(170, 194, 234));
  }
  QStyledItemDelegate::paint(painter, option, index);
}
