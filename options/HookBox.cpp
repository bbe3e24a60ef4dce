// The watermark box: which of its choices are drawn enabled depends on the hook modules present
// in the hook folder, looked at afresh at every showing. The panel itself never takes input.

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "options/OptionFrm.h"

namespace {

bool AllModulesExist(const QString& folder, const QStringList& names) {
  for (const QString& name : names)
    if (!QFileInfo(folder + name).isFile()) return false;
  return true;
}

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

QString TfrmOption::HookModuleFolder() const { return FExeFolder + HookFolder; }

void TfrmOption::UpdateHookControls() {
  const QString folder = HookModuleFolder();
  // Enabled up to the dialog: the rules chain on each control's own state.
  auto on = [this](const QWidget* w) { return w->isEnabledTo(this); };
  auto onAndChecked = [&on](const QAbstractButton* b) { return on(b) && b->isChecked(); };
  const bool external = rdoExternalHook->isChecked();

  chkImlib2Img->setEnabled(
      external && AllModulesExist(folder, {QStringLiteral("imlib2.dll"), QStringLiteral("libImlib2-1.dll"),
                                           QStringLiteral("libfreetype-6.dll")}));
  chkImlib2Txt->setEnabled(on(chkImlib2Img));
  chkWaterMark->setEnabled(external && AllModulesExist(folder, {QStringLiteral("watermark.dll")}));
  chkDelphiHookImg->setEnabled(external && AllModulesExist(folder, {QStringLiteral("DelphiHook.dll")}));
  chkDelphiHookTxt->setEnabled(on(chkDelphiHookImg));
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
  request.filters << tr("BMP图像 (*.bmp)");
  if (const std::optional<QString> file = FSeam.ChooseOpenFile(this, request)) syimg->setText(*file);
}

void TfrmOption::SpeedButton1Click() {
  const std::optional<QColor> chosen = FSeam.ChooseColor(this, FromBgrHex(HookTextColor));
  if (!chosen || !chosen->isValid()) return;
  HookTextColor = BgrHex(*chosen);
  QPalette pal = edtDelphiHookTxt->palette();
  pal.setColor(QPalette::Text, *chosen);
  edtDelphiHookTxt->setPalette(pal);
}

void TfrmOption::btnPTSsClick() {
  const QStringList lines = {
      tr("设置水印只在指定的时间段内显示."),
      tr("格式: [<pts1>-<pts2>[,pts3-pts4[,...]]]"),
      tr("例如: 指定水印只在这2个期间显示 0-5,10-15 (秒)"),
      tr("         指定(毫秒!!!) -> \"0-5000,10000-15000\""),
  };
  FSeam.ShowMessage(this, lines.join(QStringLiteral("\r\n")), tr("帮助"), MsgIcon::Information,
                    MsgButtons::Ok);
}
