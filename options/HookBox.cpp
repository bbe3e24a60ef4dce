// The watermark box: the picture and text choices are enabled when the engine has the filters that
// draw them. The imlib2 and watermark kinds stood for hook modules this engine never loads: they
// stay off.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "builder/Watermark.h"
#include "engine/api/TimeSpans.h"
#include "options/OptionFrm.h"

namespace {

// Colour hex digits as the watermark module reads them: blue, green, red.
QString BgrHex(const QColor& c) {
  return QStringLiteral("%1%2%3")
      .arg(c.blue(), 2, 16, QLatin1Char('0'))
      .arg(c.green(), 2, 16, QLatin1Char('0'))
      .arg(c.red(), 2, 16, QLatin1Char('0'))
      .toUpper();
}

QColor FromBgrHex(const QString& hex) {
  bool ok = false;
  const uint value = hex.toUInt(&ok, 16);
  if (!ok || hex.size() != 6) return QColor(Qt::white);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

void TfrmOption::UpdateHookControls() {
  // Enabled up to the dialog: the rules chain on each control's own state.
  auto on = [this](const QWidget* w) { return w->isEnabledTo(this); };
  auto onAndChecked = [&on](const QAbstractButton* b) { return on(b) && b->isChecked(); };
  const bool external = rdoExternalHook->isChecked();

  chkImlib2Img->setEnabled(false);
  chkImlib2Txt->setEnabled(false);
  chkWaterMark->setEnabled(false);
  // The engine's overlay and drawtext filters stand in for the DelphiHook module.
  chkDelphiHookImg->setEnabled(external && FProbe && FProbe->CanOverlayPicture());
  chkDelphiHookTxt->setEnabled(external && FProbe && FProbe->CanDrawText());
  chkImgDancing->setEnabled(onAndChecked(chkImlib2Img));
  edtImlib2Txt->setEnabled(onAndChecked(chkImlib2Txt));
  chkTxtScrolling->setEnabled(onAndChecked(chkImlib2Txt));
  chkWaterMarkMode->setEnabled(onAndChecked(chkWaterMark));
  edtDelphiHookTxt->setEnabled(onAndChecked(chkDelphiHookTxt));
  rdoStandardHook->setEnabled(onAndChecked(chkImlib2Img) || onAndChecked(chkImlib2Txt) ||
                              onAndChecked(chkWaterMark) || onAndChecked(chkDelphiHookImg) ||
                              onAndChecked(chkDelphiHookTxt));
  rdoBeforeHook->setEnabled(on(rdoStandardHook));
  rdoPTSs->setEnabled(on(rdoStandardHook));
  edtPTSs->setEnabled(onAndChecked(rdoPTSs));
}

void TfrmOption::DoUpdateHook() { UpdateHookControls(); }

void TfrmOption::Button1Click() {
  OpenFileRequest request;
  // Every picture kind the watermark takes is offered at once; the single kinds follow.
  request.filters << tr("所有图像 (*.bmp *.png *.jpg *.jpeg)") << tr("BMP图像 (*.bmp)")
                  << tr("PNG/JPEG图像 (*.png *.jpg *.jpeg)");
  if (const std::optional<QString> file = FSeam.ChooseOpenFile(this, request)) syimg->setText(*file);
}

void TfrmOption::SpeedButton1Click() {
  const std::optional<QColor> chosen = FSeam.ChooseColor(this, FromBgrHex(FHookTextColor));
  if (!chosen || !chosen->isValid()) return;
  SetHookTextColor(BgrHex(*chosen));
}

void TfrmOption::SetHookTextColor(const QString& bgrHex) {
  const QColor colour = FromBgrHex(bgrHex);
  FHookTextColor = BgrHex(colour);
  QPalette pal = edtDelphiHookTxt->palette();
  pal.setColor(QPalette::Text, colour);
  edtDelphiHookTxt->setPalette(pal);
}

void TfrmOption::btnPTSsClick() {
  const QStringList lines = {
      tr("设置水印只在指定的时间段内显示."),
      tr("格式: 开始-结束[,开始-结束[,...]], 时间以毫秒为单位"),
      tr("例如: 0-5000,10000-15000 表示水印只在 0 到 5000 毫秒和 10000 到 15000 毫秒之间显示"),
  };
  FSeam.ShowMessage(this, lines.join(QStringLiteral("\r\n")), tr("帮助"), MsgIcon::Information,
                    MsgButtons::Ok);
}

bool TfrmOption::WatermarkTimesAccepted() {
  if (!WatermarkTimesInForce(Snapshot())) return true;
  const TTimeSpanList list = ParseTimeSpans(edtPTSs->text().toStdString());
  const QString item = QString::fromStdString(list.Item);
  QString problem;
  switch (list.Fault) {
    case TTimeSpanFault::None:
      return true;
    case TTimeSpanFault::Empty:
      problem = tr("没有填写水印的显示时间段.");
      break;
    case TTimeSpanFault::NotASpan:
      problem = item.isEmpty() ? tr("水印的显示时间段中有一个空的时间段.")
                               : tr("水印的显示时间段 \"%1\" 不是 开始-结束 的形式.").arg(item);
      break;
    case TTimeSpanFault::TooLarge:
      problem = tr("水印的显示时间段 \"%1\" 中的时间太大.").arg(item);
      break;
    case TTimeSpanFault::NotAfter:
      problem = tr("水印的显示时间段 \"%1\" 的结束时间不在开始时间之后.").arg(item);
      break;
  }
  FSeam.ShowMessage(this,
                    problem + QStringLiteral("\r\n") +
                        tr("格式: 开始-结束 (毫秒), 多个时间段用逗号分开, 例如 0-5000,10000-15000"),
                    QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
  edtPTSs->setFocus(Qt::OtherFocusReason);
  return false;
}
