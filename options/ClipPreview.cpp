// The source preview: the track bar's scale, one seek and decode per move, the clip points and
// the actual-size window.

#include "options/ClipPreview.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "builder/PreviewRange.h"
#include "options/Image.h"
#include "options/OptionFrm.h"
#include "options/PreviewMath.h"
#include "options/TrackBar.h"

namespace {

// Fill for the preview canvas while no frame has been drawn on it.
const QColor kSkyBlue(166, 202, 240);

// Sets a flag for one scope and clears it on every way out.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~FlagScope() { FFlag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  // A reference, so the flag must outlive the scope that sets it.
  bool& FFlag;
};

QString TimeText(int64_t timeUs) { return QString::fromStdString(FormatTime(timeUs)); }

}  // namespace

QImage ToImage(const TFramePicture& picture) {
  // A missing or short pixel buffer gives a null image, so the view below never reads past the
  // data.
  if (picture.IsEmpty()) return QImage();
  const size_t needed = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
  if (picture.Pixels.size() < needed) return QImage();
  // The row stride is Width * 4: rows are packed at four bytes per pixel, read as Qt's RGB32. The
  // view only borrows the pixels, and copy() gives an image that owns its data.
  const QImage view(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                    static_cast<qsizetype>(picture.Width) * 4, QImage::Format_RGB32);
  return view.copy();
}

void DrawFitted(QImage& canvas, const QImage& picture) {
  // A null or zero-area frame leaves the canvas as it was, for example the sky-blue fill.
  if (picture.isNull() || picture.width() * picture.height() == 0) return;
  const TRect target{0, 0, canvas.width(), canvas.height()};
  const TRect fitted = FitRect(TRect{0, 0, picture.width(), picture.height()}, target);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(fitted.Left, fitted.Top, fitted.Width(), fitted.Height()), picture);
}

void TfrmOption::LoadProbe(TAVProbe* probe) {
  FFrameBitmap = QImage();
  imgPreview->Canvas().fill(kSkyBlue);
  imgPreview->update();
  FProbe = probe;
  // A null probe gives stream -1 and, further down, empty file info.
  FStreamIndex = probe ? probe->VideoStreamIndex() : -1;
  // The range must be set before UpdatePreview, which reads FTimeStep and the bar's maximum.
  SetupPreviewRange();
  UpdatePreview();
  mmoAVFileInfo->setPlainText(probe ? QString::fromStdString(probe->GetFileInfoText()) : QString());
  UpdateHdrLabel();
  // Subtitle files belong to the source they were added to, as its clip does.
  FSubtitleFiles.clear();
  ShowTracks();
}

void TfrmOption::SetupPreviewRange() {
  // Without a probe, still is false, so the slider shows over a zero-duration range.
  const bool still = FProbe && !HasPreviewSlider(FProbe->GetFormatName());
  trcPreview->SetSliderVisible(!still);
  // While these setters move the track bar, UpdatePreview returns at once; LoadProbe then calls it
  // a single time itself.
  FlagScope updating(FUpdating);
  trcPreview->SetSelStart(0);
  trcPreview->SetSelEnd(0);
  chkCutClip->setEnabled(false);
  chkCutClip->setChecked(false);
  edtStartTime->setText(QStringLiteral("N/A"));
  edtEndTime->setText(QStringLiteral("N/A"));
  if (!still) {
    const int64_t duration = FProbe ? FProbe->GetFileStreamInfo().Duration : 0;
    // The scale comes from the duration and the bar's width in pixels.
    const PreviewRange range = ComputePreviewRange(duration, trcPreview->width());
    FTimeStep = range.timeStepUs;
    trcPreview->SetFrequency(range.tickFrequency);
    trcPreview->SetMax(range.maxPosition);
    trcPreview->SetLineSize(range.lineSize);
    trcPreview->SetPageSize(range.pageSize);
    trcPreview->SetPosition(0);
  } else {
    // A still source gets a maximum of 0, so position and time stay at 0.
    trcPreview->SetMax(0);
  }
}

void TfrmOption::trcPreviewChange() { UpdatePreview(); }

void TfrmOption::UpdatePreview() {
  if (FUpdating) return;
  if (FProbe && FProbe->VideoStreamCount() > 0) {
    // The seek uses CurrentTimeUs, so the right end reaches the final frame. FFrameBitmap keeps
    // the probe's current picture for the actual-size window.
    FProbe->SeekFrame(CurrentTimeUs(), FStreamIndex);
    DrawFitted(imgPreview->Canvas(), ToImage(FProbe->ReadFramePicture(FStreamIndex)));
    imgPreview->update();
    FFrameBitmap = ToImage(FProbe->GetFramePicture());
  }
  // The label uses position × step, not CurrentTimeUs, so at the right end it shows the
  // rounded-down time.
  lblPTS->setText(tr("时间: ") + TimeText(trcPreview->Position() * FTimeStep));
}

void TfrmOption::UpdateCutClipEnabled() {
  // Only a selection that ends after it starts counts: start 5 and end 5, or an end of 0, leaves
  // cutting disabled.
  chkCutClip->setEnabled(trcPreview->SelEnd() > 0 && trcPreview->SelEnd() > trcPreview->SelStart());
}

void TfrmOption::btnStartTimeClick() {
  trcPreview->SetSelStart(trcPreview->Position());
  // Times are in microseconds: position 12 with a 500000 µs step reads as 6 seconds.
  edtStartTime->setText(TimeText(trcPreview->Position() * FTimeStep));
  UpdateCutClipEnabled();
}

void TfrmOption::btnEndTimeClick() {
  trcPreview->SetSelEnd(trcPreview->Position());
  edtEndTime->setText(TimeText(trcPreview->Position() * FTimeStep));
  UpdateCutClipEnabled();
}

int64_t TfrmOption::CurrentTimeUs() const {
  // The right end shows the very last frame, which a rounded-down position would miss.
  return trcPreview->Position() == trcPreview->Max() && FProbe
             ? std::max<int64_t>(0, FProbe->GetFileStreamInfo().Duration)
             : trcPreview->Position() * FTimeStep;
}

void TfrmOption::imgPreviewClick() {
  // No window opens when no frame has been decoded.
  if (FFrameBitmap.isNull() || FFrameBitmap.width() * FFrameBitmap.height() == 0) return;
  ShowActualSize(FFrameBitmap, QStringLiteral("%1x%2 PTS: %3")
                                   .arg(FFrameBitmap.width())
                                   .arg(FFrameBitmap.height())
                                   .arg(TimeText(trcPreview->Position() * FTimeStep)));
}

void TfrmOption::ShowActualSize(const QImage& shown, const QString& title) {
  QDialog window(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  window.setObjectName(QStringLiteral("frmActualSize"));
  // A button of no size that is both default and cancel: Enter and Esc close the window.
  auto* closer = new QPushButton(&window);
  closer->setGeometry(0, 0, 0, 0);
  closer->setDefault(true);
  connect(closer, &QPushButton::clicked, &window, [&window] { window.done(2); });
  // The picture is sized to the frame, and the window below is fixed to that size.
  auto* picture = new TImage(shown.width(), shown.height(), &window);
  picture->move(0, 0);
  picture->SetPicture(shown);
  picture->setFocusPolicy(Qt::NoFocus);
  // Clicking the picture closes the window through PreviewImageClick.
  connect(picture, &TImage::clicked, this, [this, picture] { PreviewImageClick(picture); });
  window.setWindowTitle(title);
  window.setFixedSize(shown.size());
  // The window is centred on the screen that holds the form.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->geometry();
    window.move(area.left() + (area.width() - window.width()) / 2,
                area.top() + (area.height() - window.height()) / 2);
  }
  closer->setFocus();
  // exec blocks until the window closes; the dialog lives on the stack and takes its child widgets
  // with it.
  window.exec();
}

void TfrmOption::PreviewImageClick(QObject* sender) {
  const auto* control = qobject_cast<QWidget*>(sender);
  if (!control) return;
  QWidget* parent = control->parentWidget();
  // Only a top-level parent is closed, here the actual-size dialog that owns the clicked picture.
  if (parent && parent->isWindow()) parent->close();
}

void TfrmOption::FormHide() {
  // A maximum of 0 is set while updating is blocked, so hiding the form triggers no seek or
  // decode.
  FlagScope updating(FUpdating);
  trcPreview->SetMax(0);
}
