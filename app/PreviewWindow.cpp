/*
 * Shows the component's preview frames in a fixed-size label window made with the first frame; the
 * constructor hooks the component's frame and end callbacks and the destructor unhooks them.
 */
#include "app/PreviewWindow.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

TPreviewWindow::TPreviewWindow(TFFmpegVCL& vcl) : vcl_(vcl) {
  vcl_.OnPreviewFrame = [this](const QImage& frame) { Show(frame); };
  vcl_.OnPreviewEnd = [this] { Hide(); };
}

TPreviewWindow::~TPreviewWindow() {
  // Cleared so that the component calls no handler of a destroyed preview.
  vcl_.OnPreviewFrame = nullptr;
  vcl_.OnPreviewEnd = nullptr;
}

bool TPreviewWindow::IsVisible() const { return window_ && window_->isVisible(); }

void TPreviewWindow::Show(const QImage& frame) {
  if (!window_) {
    window_ = std::make_unique<QLabel>();
    window_->setWindowTitle(tr("预览"));
    window_->setAlignment(Qt::AlignCenter);
    window_->setFixedSize(TFFmpegVCL::kPreviewWidth, TFFmpegVCL::kPreviewHeight);
  }
  window_->setPixmap(QPixmap::fromImage(frame));
  window_->show();
}

void TPreviewWindow::Hide() {
  if (window_) window_->hide();
}
