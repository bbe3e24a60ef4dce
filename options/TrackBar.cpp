#include "options/TrackBar.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksAbove);
  setTickInterval(1);
}

void TTrackBar::SetSelStart(int value) {
  FSelStart = value;
  update();
}

void TTrackBar::SetSelEnd(int value) {
  FSelEnd = value;
  update();
}

void TTrackBar::SetFrequency(int ticks) {
  FFrequency = ticks;
  // A spacing of 0 would let the style pick its own; one tick per unit is what 0 means here.
  setTickInterval(ticks > 0 ? ticks : 1);
}

void TTrackBar::SetSliderVisible(bool visible) {
  FSliderVisible = visible;
  setFocusPolicy(visible ? Qt::StrongFocus : Qt::NoFocus);
  update();
}

void TTrackBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  // Name the parts as QSlider does: Fusion draws nothing when handed SC_All.
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
  painter.drawComplexControl(QStyle::CC_Slider, option);

  // The selection: a dark band on the groove with a mark at each end, under the handle.
  if (FSelEnd > FSelStart && maximum() > minimum()) {
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    const int offset = groove.left() + handle.width() / 2;
    const int x1 = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), FSelStart, span);
    const int x2 = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), FSelEnd, span);
    const QColor band = palette().color(QPalette::Highlight).darker(170);
    painter.fillRect(QRect(x1, groove.center().y() - 2, x2 - x1 + 1, 5), band);
    painter.fillRect(QRect(x1, groove.top() - 3, 1, groove.height() + 6), band);
    painter.fillRect(QRect(x2, groove.top() - 3, 1, groove.height() + 6), band);
  }
  if (FSliderVisible) {
    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
  }
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
  if (!FSliderVisible) {
    event->ignore();
    return;
  }
  QSlider::mousePressEvent(event);
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
  if (!FSliderVisible) {
    event->ignore();
    return;
  }
  QSlider::keyPressEvent(event);
}

void TTrackBar::wheelEvent(QWheelEvent* event) {
  if (!FSliderVisible) {
    event->ignore();
    return;
  }
  QSlider::wheelEvent(event);
}
