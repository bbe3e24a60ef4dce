#pragma once
// A horizontal track bar: range 0..Max, position, a selection (start and end) drawn on the groove,
// ticks above it at a fixed spacing, line and page sizes for the keys and clicks beside the
// slider. With the slider hidden it shows only the groove and takes no input (still images).
// valueChanged is its change event, also for changes made by the program.

#include <QSlider>

class TTrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit TTrackBar(QWidget* parent = nullptr);

  int Max() const { return maximum(); }
  void SetMax(int max) { setRange(0, max < 0 ? 0 : max); }
  int Position() const { return value(); }
  void SetPosition(int position) { setValue(position); }

  int SelStart() const { return FSelStart; }
  int SelEnd() const { return FSelEnd; }
  void SetSelStart(int value);
  void SetSelEnd(int value);

  int Frequency() const { return FFrequency; }
  void SetFrequency(int ticks);
  int LineSize() const { return singleStep(); }
  void SetLineSize(int size) { setSingleStep(size); }
  int PageSize() const { return pageStep(); }
  void SetPageSize(int size) { setPageStep(size); }

  bool SliderVisible() const { return FSliderVisible; }
  void SetSliderVisible(bool visible);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int FSelStart = 0;
  int FSelEnd = 0;
  int FFrequency = 1;
  bool FSliderVisible = true;
};
