/*
 * Keeps one RGB32 canvas drawn at the widget's top-left; a left-button release that ends inside
 * the widget emits clicked().
 */
#include "options/Image.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(int width, int height, QWidget* parent)
    : QWidget(parent), FCanvas(width, height, QImage::Format_RGB32) {
  FCanvas.fill(palette().color(QPalette::Window));
  setFixedSize(width, height);
}

void TImage::SetPicture(const QImage& picture) {
  // The widget resizes to each new picture, so the canvas and the control always match in size.
  FCanvas = picture.convertToFormat(QImage::Format_RGB32);
  setFixedSize(FCanvas.size());
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, FCanvas);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}
