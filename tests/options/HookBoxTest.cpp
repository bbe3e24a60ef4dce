// The watermark box's enabling from the engine's filters and the hook modules on disk, the
// handlers behind its panel, the check of its time spans on OK and the effect preview.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "FakeProbe.h"
#include "ModalDriver.h"
#include "options/Image.h"
#include "options/OptionFrm.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

// Each test gets its own temporary program folder, scripted seam, probe and dialog, so no file
// written by Put and no tick made in one test reaches another.
class HookBoxTest : public testing::Test {
 protected:
  QTemporaryDir exe;
  // Built from exe.path() while members initialise, which works because exe is declared above it;
  // the trailing slash lets Put append relative paths directly.
  QString exeFolder = exe.path() + QLatin1Char('/');
  ScriptedDialogSeam seam;
  FakeProbe probe;
  // The third argument decides whether a path lies on an optical drive; here it answers false for
  // every path, so no CD-ROM refusal can get in the way of OK.
  TfrmOption dialog{nullptr, seam, [](const QString&) { return false; }};

  void SetUp() override {
    ASSERT_TRUE(exe.isValid());
    // Tests set the probe's flags after this call and expect the next showing or DoUpdateHook to
    // reflect them.
    dialog.LoadProbe(&probe);
  }

  // Creates an empty file at the relative path, making any missing parent folders first; the file
  // is closed when QFile leaves scope. A failed ASSERT here only returns from Put, not from the
  // test.
  void Put(const QString& relativePath) {
    const QString path = exeFolder + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Shows the dialog modally and clicks Cancel on the first turn of its loop, so the show-time
  // enabling rules run and nothing is accepted; RunModal reports a failure if the dialog stays
  // open.
  void ShowAndClose() {
    RunModal(dialog, {[this](QWidget*) { dialog.btnCancel->click(); }});
  }
  // isEnabledTo checks the widget and its ancestors up to the dialog, so a control switched off
  // through its panel also reads as off, while the dialog itself, hidden again after ShowAndClose,
  // is left out.
  bool On(const QWidget* w) const { return w->isEnabledTo(&dialog); }
};

// The imlib2 and watermark kinds stood for Windows hook modules that this engine never loads: they
// stay off whatever files lie beside the program, and so does everything that hangs on them.
TEST_F(HookBoxTest, TheModuleKindsStayOffWhateverFilesLieBesideTheProgram) {
  // Each file name is placed both in a hooks subfolder and beside the program, covering both
  // places a module could be looked for.
  for (const QString& f : {QStringLiteral("hooks/imlib2.dll"), QStringLiteral("hooks/libImlib2-1.dll"),
                           QStringLiteral("hooks/libfreetype-6.dll"), QStringLiteral("hooks/watermark.dll"),
                           QStringLiteral("imlib2.dll"), QStringLiteral("watermark.dll")})
    Put(f);
  // Both engine filters are present, so only the files could explain the module kinds staying off.
  probe.canOverlay = true;
  probe.canDrawText = true;
  ShowAndClose();
  // The two kinds driven by the engine's filters come on.
  EXPECT_TRUE(On(dialog.chkDelphiHookImg));
  EXPECT_TRUE(On(dialog.chkDelphiHookTxt));
  // The streamed object name says which control failed, since the loop gives no other clue.
  for (const QWidget* w : std::initializer_list<const QWidget*>{
           dialog.chkImlib2Img, dialog.chkImlib2Txt, dialog.chkWaterMark, dialog.edtDelphiHookTxt,
           dialog.rdoStandardHook, dialog.rdoPTSs, dialog.rdoBeforeHook, dialog.edtPTSs, dialog.chkImgDancing,
           dialog.chkTxtScrolling, dialog.chkWaterMarkMode, dialog.edtImlib2Txt})
    EXPECT_FALSE(On(w)) << w->objectName().toStdString();
  // Controls the rules never touch.
  for (const QWidget* w :
       std::initializer_list<const QWidget*>{dialog.syimg, dialog.Button1, dialog.SpeedButton1, dialog.zuo,
                                             dialog.you, dialog.sysize, dialog.btnPTSs})
    EXPECT_TRUE(On(w));
}

// Each row is overlay, drawtext and the external-hook choice; a kind is expected on only when its
// filter is present and the external hook is chosen. For example, {true, false, true} gives the
// picture kind on and the text kind off, and {true, true, false} gives both off.
TEST_F(HookBoxTest, TheEnginesFiltersEnableThePictureAndTextKinds) {
  const struct {
    bool overlay, drawText, external;
  } cases[] = {{false, false, true},
               {true, false, true},
               {false, true, true},
               {true, true, true},
               {true, true, false}};
  // One dialog serves every row, so each row sets all three inputs again before showing.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.overlay << c.drawText << c.external);
    probe.canOverlay = c.overlay;
    probe.canDrawText = c.drawText;
    dialog.rdoExternalHook->setChecked(c.external);
    ShowAndClose();
    EXPECT_EQ(On(dialog.chkDelphiHookImg), c.overlay && c.external);
    EXPECT_EQ(On(dialog.chkDelphiHookTxt), c.drawText && c.external);
    EXPECT_FALSE(On(dialog.rdoPTSs));  // nothing ticked yet
  }
}

// DoUpdateHook is called without showing the dialog; it recomputes the enabling from the probe's
// flags and the current ticks.
TEST_F(HookBoxTest, CheckedChoicesChainTheirDependentsAndKeepTheirMarkWhenDisabled) {
  probe.canDrawText = true;
  probe.canOverlay = true;
  // Both kinds and the time-span choice are ticked first, so every dependent has a reason to come
  // on.
  dialog.chkDelphiHookTxt->setChecked(true);
  dialog.chkDelphiHookImg->setChecked(true);
  dialog.rdoPTSs->setChecked(true);
  dialog.DoUpdateHook();
  // The text edit follows the text kind.
  EXPECT_TRUE(On(dialog.edtDelphiHookTxt));
  EXPECT_TRUE(On(dialog.rdoStandardHook));
  EXPECT_TRUE(On(dialog.rdoBeforeHook));
  EXPECT_TRUE(On(dialog.rdoPTSs));
  EXPECT_TRUE(On(dialog.edtPTSs));
  // chkImgDancing stays off although the picture kind is ticked, because it belongs to the module
  // kinds that are always kept off.
  EXPECT_FALSE(On(dialog.chkImgDancing));

  probe.canDrawText = false;  // an engine without drawtext
  dialog.DoUpdateHook();
  // Disabling keeps the mark, so the choice comes back when the filter does.
  EXPECT_FALSE(On(dialog.chkDelphiHookTxt));
  EXPECT_TRUE(dialog.chkDelphiHookTxt->isChecked());
  EXPECT_FALSE(On(dialog.edtDelphiHookTxt));
  EXPECT_TRUE(On(dialog.rdoStandardHook));  // the picture still carries it

  // With neither filter, nothing carries the placement choices, so they and the span edit go off.
  probe.canOverlay = false;
  dialog.DoUpdateHook();
  EXPECT_FALSE(On(dialog.rdoStandardHook));
  EXPECT_FALSE(On(dialog.rdoPTSs));
  EXPECT_FALSE(On(dialog.edtPTSs));
  // The chosen span mode keeps its mark while disabled.
  EXPECT_TRUE(dialog.rdoPTSs->isChecked());
}

// ShowAndClose cancels, so only what showing the dialog sets is checked here.
TEST_F(HookBoxTest, TheFirstShowingHasThePanelDefaults) {
  ShowAndClose();
  EXPECT_EQ(dialog.grpVideoHook->title(), QStringLiteral(" 视频水印 "));
  EXPECT_TRUE(dialog.rdoExternalHook->isChecked());
  // The panel's readiness is read through a dynamic property rather than from its enabled state.
  EXPECT_TRUE(dialog.pnlHook->property("acceptsInput").toBool());
  EXPECT_FALSE(dialog.chkDelphiHookImg->isChecked());
  EXPECT_FALSE(dialog.chkDelphiHookTxt->isChecked());
  // Both text edits start with the same watermark text.
  EXPECT_EQ(dialog.edtDelphiHookTxt->text(), QStringLiteral("Brelvane"));
  EXPECT_EQ(dialog.edtImlib2Txt->text(), QStringLiteral("Brelvane"));
  EXPECT_TRUE(dialog.syimg->text().isEmpty());
  EXPECT_EQ(dialog.zuo->text(), QStringLiteral("10"));
  EXPECT_EQ(dialog.you->text(), QStringLiteral("20"));
  EXPECT_EQ(dialog.sysize->text(), QStringLiteral("16"));
  EXPECT_TRUE(dialog.rdoStandardHook->isChecked());
  EXPECT_FALSE(dialog.rdoPTSs->isChecked());
  EXPECT_FALSE(dialog.rdoBeforeHook->isChecked());
  // The default holds two spans, 0 to 5000 ms and 10000 to 15000 ms, separated by a comma.
  EXPECT_EQ(dialog.edtPTSs->text(), QStringLiteral("0-5000,10000-15000"));
  // The module kinds, their options and rdoBeforeHook are hidden from the first showing.
  for (const QWidget* hidden : std::initializer_list<const QWidget*>{
           dialog.chkImlib2Img, dialog.chkImgDancing, dialog.chkImlib2Txt, dialog.chkTxtScrolling,
           dialog.chkWaterMark, dialog.chkWaterMarkMode, dialog.edtImlib2Txt, dialog.rdoBeforeHook})
    EXPECT_TRUE(hidden->isHidden());
  // No hidden box starts ticked, so no hidden choice can reach the saved settings.
  for (const QCheckBox* box : {dialog.chkImlib2Img, dialog.chkImgDancing, dialog.chkImlib2Txt,
                               dialog.chkTxtScrolling, dialog.chkWaterMark, dialog.chkWaterMarkMode})
    EXPECT_FALSE(box->isChecked());
  // The effects group's caption and its default scale and rotation are checked in the same first
  // showing.
  EXPECT_EQ(dialog.grpVideoFilter->title(), QStringLiteral(" 视频特效 "));
  EXPECT_EQ(dialog.edtScale->text(), QStringLiteral("320:240"));
  EXPECT_EQ(dialog.edtRotate->text(), QStringLiteral("45"));
}

// The panel is driven by mouse and keys inside the modal loop, then accepted, and the result is
// read back through Snapshot.
TEST_F(HookBoxTest, ThePanelTakesInputAndTheRecordsCarryIt) {
  probe.canOverlay = probe.canDrawText = true;
  // Seam answers are used in the order they are asked for: the picture chooser behind Button1 gets
  // the path and the colour chooser behind SpeedButton1 gets red.
  seam.openFileAnswers.push_back(QStringLiteral("/pictures/logo.png"));
  seam.colorAnswers.push_back(QColor(255, 0, 0));
  RunModal(dialog, {[&](QWidget*) {
             QTest::mouseClick(dialog.chkDelphiHookImg, Qt::LeftButton);
             QTest::mouseClick(dialog.Button1, Qt::LeftButton);
             QTest::mouseClick(dialog.chkDelphiHookTxt, Qt::LeftButton);
             dialog.edtDelphiHookTxt->clear();
             dialog.edtDelphiHookTxt->insert(QStringLiteral("水印"));  // as an input method does
             QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
             dialog.zuo->clear();
             QTest::keyClicks(dialog.zuo, QStringLiteral("99"));
             QTest::mouseClick(dialog.rdoPTSs, Qt::LeftButton);
             dialog.edtPTSs->clear();
             QTest::keyClicks(dialog.edtPTSs, QStringLiteral("0-2000"));
             dialog.btnOk->click();
           }});
  // 1 means the dialog was accepted through OK.
  EXPECT_EQ(dialog.result(), 1);
  const DialogSnapshot s = dialog.Snapshot();
  EXPECT_TRUE(s.hookImgEnabled && s.hookImgChecked);
  EXPECT_EQ(s.hookImagePath, "/pictures/logo.png");
  EXPECT_TRUE(s.hookTxtEnabled && s.hookTxtChecked);
  EXPECT_EQ(s.hookText, "水印");
  // Red 255,0,0 is stored as 0000FF: the colour is written blue, green, red, two hex digits each,
  // so red's FF lands last.
  EXPECT_EQ(s.hookTextColor, "0000FF");
  EXPECT_EQ(s.hookLeftText, "99");
  EXPECT_TRUE(s.ptssEnabled && s.ptssChecked);
  EXPECT_EQ(s.ptssText, "0-2000");
  // Valid spans and a writable setup raise no message at all.
  EXPECT_TRUE(seam.messages.empty());
}

// The text kind and the span mode are ticked once before the loop and stay ticked for every row,
// so the spans are in force in each case.
TEST_F(HookBoxTest, BadSpansAreRefusedOnOkWithWhatIsWrong) {
  probe.canOverlay = probe.canDrawText = true;
  const struct {
    const char* spans;
    const char* part;  // of the message
  } cases[] = {{"", "没有填写"},
               {"0-5000;6000-7000", "\"0-5000;6000-7000\" 不是"},
               {"3000-1000", "\"3000-1000\" 的结束时间"},
               {"0-99999999999", "太大"},
               {"0-5,", "空的时间段"}};
  dialog.chkDelphiHookTxt->setChecked(true);
  dialog.rdoPTSs->setChecked(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spans);
    seam.messages.clear();
    dialog.edtPTSs->setText(QString::fromUtf8(c.spans));
    bool stayedOpen = false;
    // If OK closes the dialog, RunModal stops before the second step and stayedOpen stays false.
    RunModal(dialog, {[&](QWidget*) { dialog.btnOk->click(); },
                      [&](QWidget*) {
                        stayedOpen = dialog.isVisible();
                        dialog.btnCancel->click();
                      }});
    EXPECT_TRUE(stayedOpen);
    // ASSERT stops the test before messages[0] is read from an empty list.
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(seam.messages[0].text.contains(QString::fromUtf8(c.part)))
        << seam.messages[0].text.toStdString();
  }
  // The same spans pass when they are not in force: shown throughout, or no watermark ticked.
  dialog.edtPTSs->setText(QStringLiteral("garbage"));
  // Spans are out of force in two ways: the standard mode shows the watermark throughout, or the
  // span mode stays chosen with no watermark kind ticked (the picture kind is never ticked in this
  // test).
  for (auto untick : {std::function<void()>([this] { dialog.rdoStandardHook->setChecked(true); }),
                      std::function<void()>([this] {
                        dialog.rdoPTSs->setChecked(true);
                        dialog.chkDelphiHookTxt->setChecked(false);
                      })}) {
    untick();
    seam.messages.clear();
    // The unreadable spans are accepted because they are not checked once out of force.
    EXPECT_EQ(RunModal(dialog, {[&](QWidget*) { dialog.btnOk->click(); }}), 1);
    EXPECT_TRUE(seam.messages.empty());
  }
}

// The probe records every output-frame request, and the preview window is found as the active
// modal widget while it is open.
TEST_F(HookBoxTest, PreviewAsksTheEngineForTheOutputFrameAndShowsItAtActualSize) {
  probe.canOverlay = probe.canDrawText = true;
  dialog.chkDelphiHookTxt->setChecked(true);
  dialog.chkRotate->setChecked(true);
  dialog.edtRotate->setText(QStringLiteral("90"));
  QString caption;
  QSize client;
  RunModal(dialog, {[&](QWidget*) {
             // The timer is queued before the click because the click opens the preview's own
             // modal loop; the timer runs inside that loop, reads the caption and size, and closes
             // the window so the click can return.
             QTimer::singleShot(0, [&] {
               QWidget* window = QApplication::activeModalWidget();
               // The ASSERT only leaves this lambda; it guards against reading the options dialog
               // instead of the preview.
               ASSERT_NE(window, &dialog);
               caption = window->windowTitle();
               client = window->size();
               window->close();
             });
             dialog.btnPreviewEffect->click();
             dialog.btnCancel->click();
           }});
  // Exactly one request is made for one preview.
  ASSERT_EQ(probe.outputReads.size(), 1u);
  const FakeProbe::OutputRead& read = probe.outputReads[0];
  EXPECT_EQ(read.input.FileName, probe.fileName);
  // The default watermark text and the ticked rotation reach the engine's output settings as a
  // text and a filter string.
  EXPECT_EQ(read.output.WatermarkText, "Brelvane");
  EXPECT_EQ(read.output.VideoFilters, "rotate=90");
  // The preview window takes exactly the frame's size, with no margin added.
  EXPECT_EQ(client, QSize(200, 100));
  EXPECT_TRUE(caption.startsWith(QStringLiteral("预览效果 200x100"))) << caption.toStdString();

  // A refusal is worded in the dialog's language; FFmpeg's text alone stays as it is, under it.
  probe.refuseOutputPicture = true;
  // Kept so that the %1 in an expected message can be filled with the source's name.
  const std::string file = probe.fileName;
  // The shown text is the prefix, a carriage return, a sentence in the dialog's language, and the
  // engine's detail after a newline only when there is one; an uncoded refusal's English sentence
  // is replaced by a fixed one.
  const struct {
    const char* name;
    TMessage refusal;
    QString shown;
  } refusals[] = {
      {"the filters",
       {TMessageCode::FilteringFailed, {file}, "Invalid argument"},
       QStringLiteral("无法预览效果:\r处理“%1”的画面或声音时出错\nInvalid argument")},
      {"the watermark",
       {TMessageCode::WatermarkUnreadable, {"/p/logo.gif"}, ""},
       QStringLiteral("无法预览效果:\r无法读取水印图片“/p/logo.gif”，它须是 BMP、PNG 或 JPEG 图片")},
      {"no code: no English sentence", UncodedMessage("The filtered picture cannot be shown"),
       QStringLiteral("无法预览效果:\r按现在的设置做不出这一时刻的画面")},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    probe.outputPictureRefusal = c.refusal;
    seam.messages.clear();
    RunModal(dialog, {[&](QWidget*) {
               dialog.btnPreviewEffect->click();
               dialog.btnCancel->click();
             }});
    ASSERT_EQ(seam.messages.size(), 1u);
    // Only the filtering row names the file through %1; the other expected texts are compared as
    // written.
    EXPECT_EQ(seam.messages[0].text,
              c.shown.contains(QLatin1String("%1")) ? c.shown.arg(QString::fromStdString(file)) : c.shown);
  }
  // A format of sound alone has no picture to preview: the engine is not asked.
  const size_t asked = probe.outputReads.size();
  // Choosing a sound-only format makes the preview stop before it reaches the engine.
  dialog.grpFormats->SetItemIndex(21);  // MP3
  seam.messages.clear();
  RunModal(dialog, {[&](QWidget*) {
             dialog.btnPreviewEffect->click();
             dialog.btnCancel->click();
           }});
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, QStringLiteral("所选的输出格式只含声音，没有可以预览的视频图像."));
  // The count of requests is unchanged, so the engine was not asked.
  EXPECT_EQ(probe.outputReads.size(), asked);
}

// The handlers are called directly, outside any modal loop.
TEST_F(HookBoxTest, HandlersBehindThePanel) {
  seam.openFileAnswers.push_back(QStringLiteral("/pictures/logo.bmp"));
  dialog.Button1Click();
  ASSERT_EQ(seam.openFileRequests.size(), 1u);
  // The first filter lists every accepted picture type together, and the chooser opens with it.
  EXPECT_EQ(seam.openFileRequests[0].filters.value(0), QStringLiteral("所有图像 (*.bmp *.png *.jpg *.jpeg)"));
  EXPECT_TRUE(seam.openFileRequests[0].filters.contains(QStringLiteral("BMP图像 (*.bmp)")));
  EXPECT_TRUE(seam.openFileRequests[0].filters.join(QLatin1Char(' ')).contains(QStringLiteral("*.png")));
  EXPECT_TRUE(seam.openFileRequests[0].filters.join(QLatin1Char(' ')).contains(QStringLiteral("*.jpg")));
  EXPECT_EQ(dialog.syimg->text(), QStringLiteral("/pictures/logo.bmp"));
  // No answer is left in the seam's queue, which the handler treats as a cancelled chooser.
  dialog.Button1Click();  // cancelled: keeps the picture
  EXPECT_EQ(dialog.syimg->text(), QStringLiteral("/pictures/logo.bmp"));

  // (0x12, 0x34, 0xAB) gives AB3412: blue first, green in the middle, red last.
  const std::pair<QColor, const char*> colours[] = {
      {QColor(255, 0, 0), "0000FF"}, {QColor(0x12, 0x34, 0xAB), "AB3412"}, {QColor(0, 255, 0), "00FF00"}};
  for (const auto& [colour, hex] : colours) {
    seam.colorAnswers.push_back(colour);
    dialog.SpeedButton1Click();
    EXPECT_EQ(dialog.HookTextColor(), QString::fromLatin1(hex));
    // The chosen colour also paints the text edit's text.
    EXPECT_EQ(dialog.edtDelphiHookTxt->palette().color(QPalette::Text), colour);
  }
  dialog.SpeedButton1Click();  // cancelled
  // The colour from the last accepted choice stays.
  EXPECT_EQ(dialog.HookTextColor(), QStringLiteral("00FF00"));

  // The help message uses an information icon, an OK button and CR LF line breaks.
  dialog.btnPTSsClick();
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].caption, QStringLiteral("帮助"));
  EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(seam.messages[0].text,
            QStringLiteral(
                "设置水印只在指定的时间段内显示.\r\n格式: 开始-结束[,开始-结束[,...]], 时间以毫秒为单位\r\n"
                "例如: 0-5000,10000-15000 表示水印只在 0 到 5000 毫秒和 10000 到 15000 毫秒之间显示"));
}

}  // namespace
