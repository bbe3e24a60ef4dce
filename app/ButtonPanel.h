#pragma once
// The button panel: a plain panel that reports a click on its free area, and keeps its
// right-anchored controls at their distance from its right edge when it changes width.

#include <QFrame>
#include <QList>
#include <QPair>

class TButtonPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TButtonPanel(QWidget* parent = nullptr);

  // Call once the control has its design place and the panel its design width.
  void AnchorRight(QWidget* control);

 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<QPair<QWidget*, int>> anchored_;  // control, distance of its left edge from the right edge
  bool pressed_ = false;
};
