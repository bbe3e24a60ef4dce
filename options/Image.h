#pragma once
// A picture control with a canvas of its own size that the program draws into; a click on it is
// reported by clicked(). The preview and the actual-size window use it.

#include <QImage>
#include <QWidget>

class TImage : public QWidget {
  Q_OBJECT

 public:
  TImage(int width, int height, QWidget* parent = nullptr);

  QImage& Canvas() { return FCanvas; }
  const QImage& Canvas() const { return FCanvas; }
  void SetPicture(const QImage& picture);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage FCanvas;
};
