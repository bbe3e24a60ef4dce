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
  if (!FSliderVisible) option.subControls &= ~QStyle::SC_SliderHandle;
  painter.drawComplexControl(QStyle::CC_Slider, option);

  // The selection as a band on the groove, between the positions of its two ends.
  if (FSelEnd > FSelStart && maximum() > minimum()) {
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    const int offset = groove.left() + handle.width() / 2;
    const int x1 = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), FSelStart, span);
    const int x2 = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), FSelEnd, span);
    const QRect band(x1, groove.center().y() - 2, x2 - x1 + 1, 5);
    painter.fillRect(band, palette().highlight());
    if (FSliderVisible) {
      option.subControls = QStyle::SC_SliderHandle;
      painter.drawComplexControl(QStyle::CC_Slider, option);
    }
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
