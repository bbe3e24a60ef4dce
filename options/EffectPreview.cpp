// "预览效果": the current frame as the output will look, made by the engine from the records that
// OK would give, so the preview and the conversion run the same filters.

#include <QApplication>
#include <QGuiApplication>

#include "builder/OptionBuilder.h"
#include "formats/OutputFormats.h"
#include "options/ClipPreview.h"
#include "options/OptionFrm.h"
#include "options/PreviewMath.h"
#include "seam/MessageText.h"

namespace {

// Keeps the wait cursor up for one scope.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void TfrmOption::btnPreviewEffectClick() {
  if (!FProbe || FProbe->VideoStreamCount() <= 0) {
    FSeam.ShowMessage(this, tr("没有可以预览的视频图像."), QApplication::applicationDisplayName(),
                      MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  if (!WatermarkTimesAccepted()) return;
  const DialogSnapshot snapshot = Snapshot();
  const size_t format = static_cast<size_t>(snapshot.formatIndex);
  if (format < formats::kFormatCount && formats::kOutputFormats[format].audioOnly) {
    FSeam.ShowMessage(this, tr("所选的输出格式只含声音，没有可以预览的视频图像."),
                      QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  const TFileStreamInfo info = FProbe->GetFileStreamInfo();
  const ProbeView source{FProbe->GetFileName(), FProbe->GetFormatName(), info.Duration, info.AudioTracks,
                         info.SubtitleTracks};
  NamingContext naming;
  naming.fileExists = [](const std::string&) { return false; };  // the preview writes nothing
  const TOutputOptions output = BuildOutputOptions(snapshot, source, naming);
  const TInputOptions input = BuildInputOptions(snapshot, source);
  const int64_t timeUs = CurrentTimeUs();
  TFramePicture picture;
  bool made = false;
  {
    WaitCursor wait;
    made = FProbe->ReadOutputPicture(input, output, timeUs, picture);
  }
  const QImage shown = made ? ToImage(picture) : QImage();
  if (shown.isNull()) {
    // Why, worded in the dialog's language, with FFmpeg's own text under it; an engine that gives
    // no code is not quoted in English.
    const TMessage why = FProbe->LastMessage();
    const QString text =
        tr("无法预览效果:") + QLatin1Char('\r') +
        (why.HasCode() ? MessageText::WithDetail(why) : tr("按现在的设置做不出这一时刻的画面"));
    FSeam.ShowMessage(this, text, QApplication::applicationDisplayName(), MsgIcon::Warning, MsgButtons::Ok);
    return;
  }
  ShowActualSize(shown, tr("预览效果 %1x%2 PTS: %3")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(QString::fromStdString(FormatTime(timeUs))));
}
