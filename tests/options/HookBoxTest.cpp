// The watermark box's enabling from the hook modules on disk, and the handlers behind its panel.

#include "FakeProbe.h"
#include "ModalDriver.h"

#include "tests/support/ScriptedDialogSeam.h"
#include "options/Image.h"
#include "options/OptionFrm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class HookBoxTest : public testing::Test {
 protected:
  QTemporaryDir exe;
  QString exeFolder = exe.path() + QLatin1Char('/');
  ScriptedDialogSeam seam;
  FakeProbe probe;
  TfrmOption dialog{nullptr, seam, exeFolder, [](const QString&) { return false; }};

  void SetUp() override {
    ASSERT_TRUE(exe.isValid());
    HookFolder = QStringLiteral("hooks/");
    dialog.LoadProbe(&probe);
  }
  void TearDown() override { HookFolder.clear(); }

  void Put(const QString& relativePath) {
    const QString path = exeFolder + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void ShowAndClose() {
    RunModal(dialog, {[this](QWidget*) { dialog.btnCancel->click(); }});
  }
  bool On(const QWidget* w) const { return w->isEnabledTo(&dialog); }
};

TEST_F(HookBoxTest, ModulesInTheHookFolderEnableTheirKinds) {
  struct Case {
    const char* name;
    QString hookFolder;
    QStringList files;  // relative to the executable's folder
    bool delphi, imlib2, watermark;
  };
  const QStringList imlib2 = {QStringLiteral("hooks/imlib2.dll"), QStringLiteral("hooks/libImlib2-1.dll"),
                              QStringLiteral("hooks/libfreetype-6.dll")};
  const Case cases[] = {
      {"nothing present", QStringLiteral("hooks/"), {}, false, false, false},
      {"DelphiHook only",
       QStringLiteral("hooks/"),
       {QStringLiteral("hooks/DelphiHook.dll")},
       true,
       false,
       false},
      {"all imlib2 files", QStringLiteral("hooks/"), imlib2, false, true, false},
      {"imlib2 without freetype", QStringLiteral("hooks/"), imlib2.mid(0, 2), false, false, false},
      {"watermark", QStringLiteral("hooks/"), {QStringLiteral("hooks/watermark.dll")}, false, false, true},
      {"empty folder setting looks beside the executable",
       QString(),
       {QStringLiteral("DelphiHook.dll")},
       true,
       false,
       false},
      {"no trailing separator joins names",
       QStringLiteral("hooks"),
       {QStringLiteral("hooksDelphiHook.dll")},
       true,
       false,
       false},
      {"no trailing separator misses the folder",
       QStringLiteral("hooks"),
       {QStringLiteral("hooks/DelphiHook.dll")},
       false,
       false,
       false},
      {"a folder named like a module does not count",
       QStringLiteral("hooks/"),
       {QStringLiteral("hooks/DelphiHook.dll/x")},
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(exeFolder).removeRecursively();
    QDir().mkpath(exeFolder);
    for (const QString& f : c.files) Put(f);
    HookFolder = c.hookFolder;
    ShowAndClose();
    EXPECT_EQ(On(dialog.chkDelphiHookImg), c.delphi);
    EXPECT_EQ(On(dialog.chkDelphiHookTxt), c.delphi);
    EXPECT_EQ(On(dialog.chkImlib2Img), c.imlib2);
    EXPECT_EQ(On(dialog.chkImlib2Txt), c.imlib2);
    EXPECT_EQ(On(dialog.chkWaterMark), c.watermark);
    // With nothing checked, everything that depends on a check mark stays disabled.
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             dialog.edtDelphiHookTxt, dialog.rdoStandardHook, dialog.rdoPTSs, dialog.rdoBeforeHook,
             dialog.edtPTSs, dialog.chkImgDancing, dialog.chkTxtScrolling, dialog.chkWaterMarkMode,
             dialog.edtImlib2Txt})
      EXPECT_FALSE(On(w)) << w->objectName().toStdString();
    // Controls the rules never touch.
    for (const QWidget* w :
         std::initializer_list<const QWidget*>{dialog.syimg, dialog.Button1, dialog.SpeedButton1, dialog.zuo,
                                               dialog.you, dialog.sysize, dialog.btnPTSs})
      EXPECT_TRUE(On(w));
  }
}

TEST_F(HookBoxTest, AModuleRemovedBetweenShowingsGreysItsChoicesAtTheNextShowing) {
  Put(QStringLiteral("hooks/DelphiHook.dll"));
  ShowAndClose();
  EXPECT_TRUE(On(dialog.chkDelphiHookImg));
  ASSERT_TRUE(QFile::remove(exeFolder + QStringLiteral("hooks/DelphiHook.dll")));
  EXPECT_TRUE(On(dialog.chkDelphiHookImg));  // nothing looks until the dialog shows again
  ShowAndClose();
  EXPECT_FALSE(On(dialog.chkDelphiHookImg));
  EXPECT_FALSE(On(dialog.chkDelphiHookTxt));
}

TEST_F(HookBoxTest, CheckedChoicesChainTheirDependentsAndKeepTheirMarkWhenDisabled) {
  Put(QStringLiteral("hooks/DelphiHook.dll"));
  Put(QStringLiteral("hooks/watermark.dll"));
  // The panel takes no input; the program can still set the marks the rules read.
  dialog.chkDelphiHookTxt->setChecked(true);
  dialog.chkWaterMark->setChecked(true);
  dialog.rdoPTSs->setChecked(true);
  dialog.DoUpdateHook();
  EXPECT_TRUE(On(dialog.edtDelphiHookTxt));
  EXPECT_TRUE(On(dialog.chkWaterMarkMode));
  EXPECT_TRUE(On(dialog.rdoStandardHook));
  EXPECT_TRUE(On(dialog.rdoBeforeHook));
  EXPECT_TRUE(On(dialog.rdoPTSs));
  EXPECT_TRUE(On(dialog.edtPTSs));
  EXPECT_FALSE(On(dialog.chkImgDancing));

  ASSERT_TRUE(QFile::remove(exeFolder + QStringLiteral("hooks/DelphiHook.dll")));
  dialog.DoUpdateHook();
  EXPECT_FALSE(On(dialog.chkDelphiHookTxt));
  EXPECT_TRUE(dialog.chkDelphiHookTxt->isChecked());
  EXPECT_FALSE(On(dialog.edtDelphiHookTxt));
  EXPECT_TRUE(On(dialog.rdoStandardHook));  // the watermark module still carries it

  ASSERT_TRUE(QFile::remove(exeFolder + QStringLiteral("hooks/watermark.dll")));
  dialog.DoUpdateHook();
  EXPECT_FALSE(On(dialog.rdoStandardHook));
  EXPECT_FALSE(On(dialog.rdoPTSs));
  EXPECT_FALSE(On(dialog.edtPTSs));
  EXPECT_TRUE(dialog.rdoPTSs->isChecked());
}

TEST_F(HookBoxTest, TheFirstShowingHasThePanelDefaults) {
  Put(QStringLiteral("hooks/DelphiHook.dll"));
  ShowAndClose();
  EXPECT_EQ(dialog.grpVideoHook->title(), QStringLiteral(" 视频水印 "));
  EXPECT_TRUE(dialog.rdoExternalHook->isChecked());
  EXPECT_FALSE(dialog.pnlHook->property("acceptsInput").toBool());
  EXPECT_FALSE(dialog.chkDelphiHookImg->isChecked());
  EXPECT_FALSE(dialog.chkDelphiHookTxt->isChecked());
  EXPECT_EQ(dialog.edtDelphiHookTxt->text(), QStringLiteral("Brelvane"));
  EXPECT_EQ(dialog.edtImlib2Txt->text(), QStringLiteral("Brelvane"));
  EXPECT_TRUE(dialog.syimg->text().isEmpty());
  EXPECT_EQ(dialog.zuo->text(), QStringLiteral("10"));
  EXPECT_EQ(dialog.you->text(), QStringLiteral("20"));
  EXPECT_EQ(dialog.sysize->text(), QStringLiteral("16"));
  EXPECT_TRUE(dialog.rdoStandardHook->isChecked());
  EXPECT_FALSE(dialog.rdoPTSs->isChecked());
  EXPECT_FALSE(dialog.rdoBeforeHook->isChecked());
  EXPECT_EQ(dialog.edtPTSs->text(), QStringLiteral("0-5000,10000-15000"));
  for (const QWidget* hidden : std::initializer_list<const QWidget*>{
           dialog.chkImlib2Img, dialog.chkImgDancing, dialog.chkImlib2Txt, dialog.chkTxtScrolling,
           dialog.chkWaterMark, dialog.chkWaterMarkMode, dialog.edtImlib2Txt, dialog.rdoBeforeHook})
    EXPECT_TRUE(hidden->isHidden());
  for (const QCheckBox* box : {dialog.chkImlib2Img, dialog.chkImgDancing, dialog.chkImlib2Txt,
                               dialog.chkTxtScrolling, dialog.chkWaterMark, dialog.chkWaterMarkMode})
    EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(dialog.grpVideoFilter->title(), QStringLiteral(" 视频特效 "));
  EXPECT_EQ(dialog.edtScale->text(), QStringLiteral("320:240"));
  EXPECT_EQ(dialog.edtRotate->text(), QStringLiteral("45"));
}

TEST_F(HookBoxTest, ClicksInsideThePanelHaveNoEffect) {
  Put(QStringLiteral("hooks/DelphiHook.dll"));
  bool checkedAfterClicks = true;
  RunModal(dialog, {[&](QWidget*) {
             QTest::mouseClick(dialog.chkDelphiHookImg, Qt::LeftButton);
             QTest::mouseClick(dialog.chkDelphiHookTxt, Qt::LeftButton);
             QTest::mouseClick(dialog.rdoPTSs, Qt::LeftButton);
             QTest::mouseClick(dialog.Button1, Qt::LeftButton);
             QTest::mouseClick(dialog.btnPTSs, Qt::LeftButton);
             QTest::keyClicks(dialog.zuo, QStringLiteral("99"));
             checkedAfterClicks = dialog.chkDelphiHookImg->isChecked() ||
                                  dialog.chkDelphiHookTxt->isChecked() || dialog.rdoPTSs->isChecked();
             dialog.btnCancel->click();
           }});
  EXPECT_FALSE(checkedAfterClicks);
  EXPECT_TRUE(seam.openFileRequests.empty());
  EXPECT_TRUE(seam.messages.empty());
  EXPECT_EQ(dialog.zuo->text(), QStringLiteral("10"));
}

TEST_F(HookBoxTest, HandlersBehindThePanel) {
  seam.openFileAnswers.push_back(QStringLiteral("/pictures/logo.bmp"));
  dialog.Button1Click();
  ASSERT_EQ(seam.openFileRequests.size(), 1u);
  EXPECT_EQ(seam.openFileRequests[0].filters, QStringList{QStringLiteral("BMP图像 (*.bmp)")});
  EXPECT_EQ(dialog.syimg->text(), QStringLiteral("/pictures/logo.bmp"));
  dialog.Button1Click();  // cancelled: keeps the picture
  EXPECT_EQ(dialog.syimg->text(), QStringLiteral("/pictures/logo.bmp"));

  const std::pair<QColor, const char*> colours[] = {
      {QColor(255, 0, 0), "0000FF"}, {QColor(0x12, 0x34, 0xAB), "AB3412"}, {QColor(0, 255, 0), "00FF00"}};
  for (const auto& [colour, hex] : colours) {
    seam.colorAnswers.push_back(colour);
    dialog.SpeedButton1Click();
    EXPECT_EQ(HookTextColor, QString::fromLatin1(hex));
    EXPECT_EQ(dialog.edtDelphiHookTxt->palette().color(QPalette::Text), colour);
  }
  dialog.SpeedButton1Click();  // cancelled
  EXPECT_EQ(HookTextColor, QStringLiteral("00FF00"));

  dialog.btnPTSsClick();
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].caption, QStringLiteral("帮助"));
  EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(seam.messages[0].text,
            QStringLiteral("设置水印只在指定的时间段内显示.\r\n格式: [<pts1>-<pts2>[,pts3-pts4[,...]]]\r\n"
                           "例如: 指定水印只在这2个期间显示 0-5,10-15 (秒)\r\n"
                           "         指定(毫秒!!!) -> \"0-5000,10000-15000\""));
}

}  // namespace
