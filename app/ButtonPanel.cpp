/*
 * A plain frame that emits Click for a left press and release on its free area, and moves its
 * anchored controls when its width changes.
 */
#include "app/ButtonPanel.h"

#include <QMouseEvent>

TButtonPanel::TButtonPanel(QWidget* parent) : QFrame(parent) {}

// A control at x=324 in a 668-wide panel is stored as 344; at width 800 it moves to x=456.
void TButtonPanel::AnchorRight(QWidget* control) { anchored_.append({control, width() - control->x()}); }

void TButtonPanel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QFrame::mousePressEvent(event);
}

void TButtonPanel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit Click();
  QFrame::mouseReleaseEvent(event);
}

void TButtonPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  for (const auto& [control, fromRight] : anchored_) control->move(width() - fromRight, control->y());
}
