#pragma once
// The live preview of a run: a small window of its own that shows the frames the conversion
// component hands over, and hides when the preview is switched off or the run ends.
//
// Ownership: owns its window. Attaches to the component's preview handlers when made and detaches
// when destroyed, so the component must outlive it.
// Threading: GUI thread only.

#include <QCoreApplication>
#include <memory>

#include "app/vcl/FFmpegVCL.h"

class QImage;
class QLabel;

class TPreviewWindow {
  Q_DECLARE_TR_FUNCTIONS(TPreviewWindow)

 public:
  explicit TPreviewWindow(TFFmpegVCL& vcl);
  ~TPreviewWindow();
  TPreviewWindow(const TPreviewWindow&) = delete;
  TPreviewWindow& operator=(const TPreviewWindow&) = delete;

  bool IsVisible() const;

 private:
  void Show(const QImage& frame);
  void Hide();

  TFFmpegVCL& vcl_;
  std::unique_ptr<QLabel> window_;  // made with the first frame
};
