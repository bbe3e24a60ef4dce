// The settings dialog's general controls: first-showing defaults, settings carried over, the
// unlock handlers, the CD-ROM refusals and the output folder chooser.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "FakeProbe.h"
#include "ModalDriver.h"
#include "builder/Choices.h"
#include "formats/OutputFormats.h"
#include "options/Image.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"
#include "presets/SettingsFields.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

// The output folder edit shows this text while output goes beside the source.
const QString kSameAsInput = QStringLiteral("<same as input>");
const QString kCdromMessage =
    QStringLiteral("Input folder is located in CD-ROM, please select output folder.");
const QString kCdromFolderMessage = QStringLiteral("输出文件夹不能指定为光驱 CD-ROM.");

// The drive predicate treats any path that begins with /media/cdrom as the optical drive; SetUp
// sets the probe's file but leaves LoadProbe to each test.
class OptionFormTest : public testing::Test {
 protected:
  QTemporaryDir disk;  // stands for a hard disk; "/media/cdrom" for the optical drive
  ScriptedDialogSeam seam;
  FakeProbe probe;
  // A prefix test, so /media/cdrom itself and everything under it count as the drive.
  TfrmOption dialog{nullptr, seam,
                    [](const QString& path) { return path.startsWith(QStringLiteral("/media/cdrom")); }};

  void SetUp() override {
    ASSERT_TRUE(disk.isValid());
    // The source is named inside the temporary folder, so same-as-input resolves to a writable
    // folder; the file itself is never created.
    probe.fileName = (disk.path() + QStringLiteral("/movie.avi")).toStdString();
  }
  // Creates the subfolder if it is missing and returns its path without a trailing slash; tests
  // add the slash when comparing with the edit.
  QString DiskFolder(const QString& name) {
    QDir(disk.path()).mkpath(name);
    return disk.path() + QLatin1Char('/') + name;
  }
};

// The 24 formats of the first design keep their six columns of four; the later ones sit in rows of
// their own under them (video, then audio only), each with a hint on hover, and widen nothing.
TEST_F(OptionFormTest, LaterFormatsSitInRowsUnderTheDesignedColumns) {
  // Showing the dialog and processing events gives the buttons real geometry.
  dialog.show();
  QCoreApplication::processEvents();
  TRadioGroup* group = dialog.grpFormats;
  const auto at = [&](int i) { return group->Button(i)->geometry(); };
  // Button i sits in column i/4 and row i%4: for i = 9 it shares its x with button 8 and its y
  // with button 1.
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(at(i).x(), at(i / 4 * 4).x());  // its column
    EXPECT_EQ(at(i).y(), at(i % 4).y());      // its row
    if (i >= 4) {
      // Each column starts strictly right of the previous one, so no two columns overlap.
      EXPECT_GT(at(i).x(), at(i - 4).right());
    }
  }
  // The bottom of the fourth designed row, which every later format must lie below.
  const int designedBottom = at(3).bottom();
  for (int i = 24; i < static_cast<int>(formats::kFormatCount); ++i) {
    SCOPED_TRACE(i);
    QRadioButton* button = group->Button(i);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(formats::kOutputFormats[i].item.data(),
                                                static_cast<int>(formats::kOutputFormats[i].item.size())));
    EXPECT_GT(at(i).y(), designedBottom);
    // Buttons 24 and 28 serve as the first of the video row and of the sound-only row.
    EXPECT_EQ(at(i).y(), at(formats::kOutputFormats[i].audioOnly ? 28 : 24).y());
    EXPECT_FALSE(button->toolTip().isEmpty());
    // A button narrower than its size hint would cut its caption.
    EXPECT_GE(button->width(), button->sizeHint().width()) << "its caption is cut";
    EXPECT_TRUE(group->rect().contains(at(i)));
  }
  // The sound-only row lies below the video row.
  EXPECT_GT(at(28).y(), at(24).bottom());
  // A group holding only the 24 designed items in 6 columns; the full group must need no more
  // width than it.
  TRadioGroup designedOnly(group->title(), group->Items().mid(0, 24), 6);
  EXPECT_LE(group->minimumSizeHint().width(), designedOnly.minimumSizeHint().width());

  // A click on a later row's button is read back as that format index.
  group->Button(29)->click();
  EXPECT_EQ(dialog.Snapshot().formatIndex, 29);
}

// Cancel ends exec() with 2 and OK with 1; a refused OK leaves the dialog to the guard's done(0),
// giving 0.
TEST_F(OptionFormTest, FirstShowingHasTheDefaults) {
  dialog.LoadProbe(&probe);
  bool formatFocused = false;
  // The focus is read inside the modal loop, before Cancel hides the dialog.
  EXPECT_EQ(RunModal(dialog, {[&](QWidget*) {
                       // The window may not be active yet; the focus it will give is what counts.
                       formatFocused = dialog.focusWidget() == dialog.grpFormats->Button(15);
                       dialog.btnCancel->click();
                     }}),
            2);
  EXPECT_TRUE(formatFocused);

  // The snapshot must equal a default-built one, so the record's defaults and the controls' first
  // state agree.
  EXPECT_EQ(dialog.Snapshot(), DialogSnapshot{});

  struct Group {
    TRadioGroup* group;
    const char* caption;
    int columns;
  };
  const Group groups[] = {
      {dialog.grpFormats, " 请选择输出格式 ", 6}, {dialog.grpNorm, "制式(VCD/SVCD/DVD) ", 3},
      {dialog.grpAudioChannels, " 声道 ", 3},     {dialog.grpAudioSampleRate, " 音频采样率(Hz) ", 5},
      {dialog.grpFrameRate, " 帧速率(FPS) ", 5},  {dialog.grpAspectRatio, " 输出视频长宽比 ", 5},
      {dialog.grpAudioCodec, " 音频编码 ", 5},    {dialog.grpVideoCodec, " 视频编码 ", 4},
  };
  // Each group's caption and column count is compared in turn; the trace names the group.
  for (const Group& g : groups) {
    SCOPED_TRACE(g.caption);
    EXPECT_EQ(g.group->title(), QString::fromUtf8(g.caption));
    EXPECT_EQ(g.group->Columns(), g.columns);
  }
  EXPECT_EQ(dialog.grpFormats->Button(15)->text(), QStringLiteral("WMV"));
  // 29 frame sizes, starting at the original size, and the list takes no typed entry.
  EXPECT_EQ(dialog.cboFrameSize->count(), 29);
  EXPECT_EQ(dialog.cboFrameSize->currentText(), QStringLiteral("原始尺寸"));
  EXPECT_FALSE(dialog.cboFrameSize->isEditable());

  // Every value edit stays disabled until its unlock box is ticked; the trace prints the edit's
  // text.
  for (QLineEdit* edit :
       {dialog.edtAudioVolume, dialog.edtVideoBitRate, dialog.edtAudioBitRate, dialog.edtCropTop,
        dialog.edtCropBottom, dialog.edtCropLeft, dialog.edtCropRight, dialog.edtPadTop, dialog.edtPadBottom,
        dialog.edtPadLeft, dialog.edtPadRight, dialog.edtScale, dialog.edtRotate, dialog.edtSetPTS})
    EXPECT_FALSE(edit->isEnabled()) << edit->text().toStdString();
  EXPECT_EQ(dialog.edtAudioVolume->toolTip(), QStringLiteral("256=normal"));
  EXPECT_EQ(dialog.edtSetPTS->text(), QStringLiteral("0.5*PTS"));
  EXPECT_TRUE(dialog.chkSetPTS->isHidden());
  // The overwrite caption ends in an ideographic space (U+3000).
  EXPECT_EQ(dialog.chkOverwrite->text(), QStringLiteral("覆盖已经存在的输出文件") + QChar(0x3000));
  EXPECT_EQ(dialog.chkCopyCompatible->text(), QStringLiteral("兼容时直接复制（不重新编码）"));
  EXPECT_FALSE(dialog.chkCopyCompatible->isChecked());
  EXPECT_TRUE(dialog.edtOutPath->isReadOnly());
  EXPECT_TRUE(dialog.grpAVFileInfo->isHidden());
  EXPECT_EQ(dialog.imgPreview->toolTip(), QStringLiteral("点击查看当前图像实际尺寸"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  // The text colour starts white, written FFFFFF.
  EXPECT_EQ(dialog.HookTextColor(), QStringLiteral("FFFFFF"));
}

// A value unlike the first-showing one, of each kind a setting holds.
void Alter(int& index, size_t choices) {
  // Steps an index one place and wraps: with 3 choices, 2 becomes 0. choices must not be zero.
  index = static_cast<int>((static_cast<size_t>(index) + 1) % choices);
}
void Alter(bool& on, size_t) { on = !on; }
// A field whose first value is already this text would not change, which the ASSERT_NE below would
// report.
void Alter(std::string& text, size_t) { text = "123456"; }  // a number, a folder and a colour alike

// Each saved setting reaches its own control and comes back from it, moving no other setting: a
// setting bound to no control, to a control of another, or written beside the table but not read
// (or read but not written) shows here.
TEST_F(OptionFormTest, EverySavedSettingIsWrittenToItsControlAndReadBack) {
  // The first state every field is changed from and restored to.
  const DialogSnapshot first = dialog.Snapshot();
  for (const SettingsField& field : kSettingsFields) {
    SCOPED_TRACE(std::string(field.key));
    DialogSnapshot changed = first;
    // Each field's member points into DialogSnapshot with its own type, and std::visit picks the
    // matching Alter overload; the count of choice names matters only for indexes.
    std::visit([&](auto member) { Alter(changed.*member, field.choices.names.size()); }, field.member);
    ASSERT_NE(changed, first);
    // Comparing the whole snapshot catches a control that moves another setting as well as one
    // that loses its own.
    dialog.ApplySettings(changed);
    EXPECT_EQ(dialog.Snapshot(), changed);
    // The first state is put back before the next field, so changes never build up.
    dialog.ApplySettings(first);
  }
  // After every field has been changed and restored, the dialog must be exactly as it started.
  EXPECT_EQ(dialog.Snapshot(), first);
}

TEST_F(OptionFormTest, DisablingAnEditKeepsItsText) {
  struct Unlock {
    QCheckBox* box;
    std::vector<QLineEdit*> edits;
  };
  const Unlock unlocks[] = {
      {dialog.chkAudioVolume, {dialog.edtAudioVolume}},
      {dialog.chkVideoBitRate, {dialog.edtVideoBitRate}},
      {dialog.chkAudioBitRate, {dialog.edtAudioBitRate}},
      {dialog.chkCrop, {dialog.edtCropLeft, dialog.edtCropRight, dialog.edtCropTop, dialog.edtCropBottom}},
      {dialog.chkPad, {dialog.edtPadLeft, dialog.edtPadRight, dialog.edtPadTop, dialog.edtPadBottom}},
      {dialog.chkRotate, {dialog.edtRotate}},
      {dialog.chkScale, {dialog.edtScale}},
      {dialog.chkSetPTS, {dialog.edtSetPTS}},
  };
  for (const Unlock& u : unlocks) {
    SCOPED_TRACE(u.box->text().toStdString());
    // The first click ticks the box, since every unlock box starts unticked.
    u.box->click();
    for (QLineEdit* e : u.edits) {
      EXPECT_TRUE(e->isEnabled());
      e->setText(QStringLiteral("512"));
    }
    // Unticking disables the edits but must not clear what was typed.
    u.box->click();
    for (QLineEdit* e : u.edits) {
      EXPECT_FALSE(e->isEnabled());
      EXPECT_EQ(e->text(), QStringLiteral("512"));
    }
  }
  // After the loop the volume box is unticked again while its text stays 512.
  EXPECT_FALSE(dialog.Snapshot().audioVolumeChecked);
  EXPECT_EQ(dialog.Snapshot().audioVolumeText, "512");
}

// Settings are kept whether the dialog closes through OK or Cancel, while the clip marks are reset
// by the next LoadProbe.
TEST_F(OptionFormTest, SettingsCarryOverAfterOkAndCancelWhileTheClipStartsAfresh) {
  for (QPushButton* closer : {dialog.btnOk, dialog.btnCancel}) {
    SCOPED_TRACE(closer->text().toStdString());
    // Each round loads the probe before showing, as a fresh clip would be loaded.
    dialog.LoadProbe(&probe);
    const int result = RunModal(dialog, {[this, closer](QWidget*) {
                                  QTest::mouseClick(dialog.grpFormats->Button(21), Qt::LeftButton);
                                  QTest::mouseClick(dialog.grpAudioSampleRate->Button(4), Qt::LeftButton);
                                  dialog.cboFrameSize->setCurrentIndex(27);
                                  dialog.chkVertFlip->click();
                                  dialog.chkAudioBitRate->click();
                                  dialog.edtAudioBitRate->setText(QStringLiteral("128"));
                                  dialog.chkOverwrite->click();
                                  dialog.chkCopyCompatible->click();
                                  // The start is taken at 1000 ms and the end at 3000 ms, then the
                                  // cut is ticked.
                                  dialog.trcPreview->SetPosition(1000);
                                  dialog.btnStartTime->click();
                                  dialog.trcPreview->SetPosition(3000);
                                  dialog.btnEndTime->click();
                                  dialog.chkCutClip->click();
                                  closer->click();
                                }});
    EXPECT_EQ(result, closer == dialog.btnOk ? 1 : 2);
    // Loading the same probe again is what resets the clip marks.
    dialog.LoadProbe(&probe);
    const DialogSnapshot s = dialog.Snapshot();
    EXPECT_EQ(s.formatIndex, 21);
    EXPECT_EQ(dialog.grpFormats->Button(21)->text(), QStringLiteral("MP3"));
    EXPECT_EQ(s.audioSampleRateIndex, 4);
    EXPECT_EQ(s.frameSizeIndex, 27);
    EXPECT_TRUE(s.vertFlipChecked);
    EXPECT_TRUE(s.audioBitRateChecked);
    EXPECT_EQ(s.audioBitRateText, "128");
    EXPECT_TRUE(dialog.edtAudioBitRate->isEnabled());
    // Overwrite does not carry over: it reads unticked again after reloading, while copyCompatible
    // stays ticked.
    EXPECT_FALSE(s.overwriteChecked);
    EXPECT_TRUE(s.copyCompatibleChecked);
    // The cut is off and disabled, its times are zero and the start edit shows N/A.
    EXPECT_FALSE(s.cutClipEnabled);
    EXPECT_FALSE(s.cutClipChecked);
    EXPECT_EQ(s.clipStartMs, 0);
    EXPECT_EQ(s.clipEndMs, 0);
    EXPECT_EQ(dialog.edtStartTime->text(), QStringLiteral("N/A"));
    // Back to the start for the next round.
    dialog.chkVertFlip->click();
    dialog.chkAudioBitRate->click();
    dialog.chkOverwrite->click();
    dialog.chkCopyCompatible->click();
    dialog.grpFormats->SetItemIndex(choices::kDefaultFormat);
  }
}

// With a source on CD-ROM, OK and Enter are refused with a message and focus on the folder button,
// while Cancel, Esc and the close box close with 2.
TEST_F(OptionFormTest, OkIsRefusedForASourceOnCdromButCancelEscAndCloseAreNot) {
  probe.fileName = "/media/cdrom/movie.avi";
  dialog.LoadProbe(&probe);
  using Step = std::function<void(TfrmOption&)>;
  struct Case {
    const char* name;
    Step close;
    bool refused;
    int result;
  };
  // Enter acts through the default button, which is OK.
  const Case cases[] = {
      {"OK", [](TfrmOption& d) { d.btnOk->click(); }, true, 0},
      {"Enter", [](TfrmOption& d) { QTest::keyClick(&d, Qt::Key_Return); }, true, 0},
      {"Cancel", [](TfrmOption& d) { d.btnCancel->click(); }, false, 2},
      {"Esc", [](TfrmOption& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, 2},
      {"close box", [](TfrmOption& d) { d.close(); }, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam.messages.clear();
    bool stillOpen = false;
    bool focusOnFolderButton = false;
    // For a refused close the second step reads the still-open dialog and the guard then ends it
    // with done(0), so expectClosed is false there; for the others the second step never runs.
    const int result = RunModal(dialog,
                                {[&](QWidget*) { c.close(dialog); },
                                 [&](QWidget*) {
                                   stillOpen = dialog.isVisible();
                                   focusOnFolderButton = dialog.btnOutPath->hasFocus();
                                 }},
                                !c.refused);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(stillOpen, c.refused);
    // ASSERT stops the case before messages[0] is read when no message came.
    ASSERT_EQ(seam.messages.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(seam.messages[0].text, kCdromMessage);
      EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
      EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
      EXPECT_TRUE(focusOnFolderButton);
    }
  }
}

// OK is refused first, a disk folder is then chosen, and the second OK is accepted.
TEST_F(OptionFormTest, AHardDiskFolderLetsACdromSourceThrough) {
  probe.fileName = "/media/cdrom/movie.avi";
  dialog.LoadProbe(&probe);
  const QString target = DiskFolder(QStringLiteral("out"));
  seam.folderAnswers.push_back(target);
  const int result = RunModal(
      dialog, {[this](QWidget*) { dialog.btnOk->click(); }, [this](QWidget*) { dialog.btnOutPath->click(); },
               [this](QWidget*) { dialog.btnOk->click(); }});
  EXPECT_EQ(result, 1);
  // The only message is the refusal from the first OK.
  EXPECT_EQ(seam.messages.size(), 1u);
  // The chosen folder is shown and stored with a trailing slash.
  EXPECT_EQ(dialog.edtOutPath->text(), target + QLatin1Char('/'));
  EXPECT_EQ(dialog.Snapshot().outPath, (target + QLatin1Char('/')).toStdString());
}

TEST_F(OptionFormTest, TheFolderChooserStartsAtTheRightFolderAndRefusesCdrom) {
  dialog.LoadProbe(&probe);
  const QString first = DiskFolder(QStringLiteral("first"));
  const QString second = DiskFolder(QStringLiteral("second"));

  // Same as input: starts at the source's folder.
  seam.folderAnswers.push_back(first);
  dialog.btnOutPath->click();
  // While output is same-as-input, the chooser starts at the source's folder, with its slash.
  EXPECT_EQ(seam.folderRequests.back(), disk.path() + QLatin1Char('/'));
  EXPECT_EQ(dialog.edtOutPath->text(), first + QLatin1Char('/'));

  // A CD-ROM folder is refused and the previous folder stays.
  seam.folderAnswers.push_back(QStringLiteral("/media/cdrom/video"));
  dialog.btnOutPath->click();
  // Once a folder is chosen, the chooser starts there.
  EXPECT_EQ(seam.folderRequests.back(), first + QLatin1Char('/'));
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, kCdromFolderMessage);
  EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(dialog.edtOutPath->text(), first + QLatin1Char('/'));

  // Cancel changes nothing; a folder given with its separator gets no second one.
  dialog.btnOutPath->click();
  // The seam's queue is empty, which counts as cancel and leaves the folder as it was.
  EXPECT_EQ(dialog.edtOutPath->text(), first + QLatin1Char('/'));
  // A folder given with its separator gets no second one.
  seam.folderAnswers.push_back(second + QLatin1Char('/'));
  dialog.btnOutPath->click();
  EXPECT_EQ(dialog.edtOutPath->text(), second + QLatin1Char('/'));

  // A chosen folder that has gone away opens the chooser with nothing preselected.
  ASSERT_TRUE(QDir(second).removeRecursively());
  dialog.btnOutPath->click();
  // A folder that no longer exists is not offered as the start.
  EXPECT_EQ(seam.folderRequests.back(), QString());
  EXPECT_EQ(dialog.edtOutPath->text(), second + QLatin1Char('/'));
  // Neither the cancel nor the missing folder adds a message.
  EXPECT_EQ(seam.messages.size(), 1u);
}

// A CD-ROM folder is refused even before any folder has been chosen, and the edit keeps the
// same-as-input text.
TEST_F(OptionFormTest, ACdromFolderIsRefusedWhileTheOutputIsStillSameAsInput) {
  dialog.LoadProbe(&probe);
  seam.folderAnswers.push_back(QStringLiteral("/media/cdrom"));
  dialog.btnOutPath->click();
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, kCdromFolderMessage);
  EXPECT_EQ(dialog.edtOutPath->text(), kSameAsInput);
}

}  // namespace

namespace {

// An output folder that cannot take a file is refused on OK, as a CD-ROM one is: the message names
// it, the focus goes to "...", and the dialog stays with every setting; another folder then lets
// the file through.
TEST_F(OptionFormTest, AnUnwritableOutputFolderIsRefusedOnOkWithEverythingKept) {
  // Each case arranges an unwritable output folder and returns the folder the message must name,
  // with its slash.
  struct Case {
    const char* name;
    std::function<QString()> arrange;  // returns the folder the message names
  };
  const Case cases[] = {
      {"chosen folder gone (a drive unplugged)",
       [this] {
         // The folder is chosen while it exists and removed afterwards, so the dialog still holds
         // it when OK is pressed.
         const QString gone = DiskFolder(QStringLiteral("stick"));
         seam.folderAnswers.push_back(gone);
         dialog.btnOutPath->click();
         EXPECT_TRUE(QDir(gone).removeRecursively());
         return gone + QLatin1Char('/');
       }},
      // /proc takes no new file, whoever asks.
      {"same as input, beside a source in a read-only folder",
       [this] {
         // Same-as-input then resolves to /proc/, which takes no new file.
         probe.fileName = "/proc/version";
         dialog.LoadProbe(&probe);
         return QStringLiteral("/proc/");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh seam, source and same-as-input text undo whatever the previous case left.
    seam = ScriptedDialogSeam{};
    probe.fileName = (disk.path() + QStringLiteral("/movie.avi")).toStdString();
    dialog.edtOutPath->setText(kSameAsInput);
    dialog.LoadProbe(&probe);
    // A sound-only format and an unlocked volume are set so the test can see that they survive the
    // refusal.
    dialog.grpFormats->SetItemIndex(21);  // MP3
    dialog.chkAudioVolume->setChecked(true);
    dialog.edtAudioVolume->setText(QStringLiteral("512"));
    const QString folder = c.arrange();
    // What the edit shows before OK, which the refusal must leave unchanged.
    const QString shownFolder = dialog.edtOutPath->text();

    bool stillOpen = false, focusOnFolderButton = false;
    // Queued for the chooser click in the second step.
    const QString other = DiskFolder(QStringLiteral("other"));
    seam.folderAnswers.push_back(other);
    // The steps are a refused OK, an inspection followed by a new folder, and an accepted OK.
    const int result = RunModal(dialog, {[&](QWidget*) { dialog.btnOk->click(); },
                                         [&](QWidget*) {
                                           stillOpen = dialog.isVisible();
                                           focusOnFolderButton = dialog.btnOutPath->hasFocus();
                                           EXPECT_EQ(dialog.edtOutPath->text(), shownFolder);
                                           EXPECT_EQ(dialog.grpFormats->ItemIndex(), 21);
                                           EXPECT_EQ(dialog.edtAudioVolume->text(), QStringLiteral("512"));
                                           EXPECT_TRUE(dialog.chkAudioVolume->isChecked());
                                           dialog.btnOutPath->click();
                                         },
                                         [&](QWidget*) { dialog.btnOk->click(); }});
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focusOnFolderButton);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text,
              QStringLiteral("输出文件夹无法写入，请选择其他输出文件夹:") + QLatin1Char('\r') + folder);
    EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(result, 1);
    // The accepted output path is the newly chosen folder with its slash.
    EXPECT_EQ(dialog.Snapshot().outPath, (other + QLatin1Char('/')).toStdString());
    EXPECT_EQ(dialog.grpFormats->ItemIndex(), 21);
  }
}

// The output folder reads as the design's read-only field: the button face behind its text, and
// the keyboard passes it by.
TEST_F(OptionFormTest, TheOutputFolderLooksReadOnlyAndTakesNoFocus) {
  // The dialog is shown and events processed so focus, Tab order and painting work.
  dialog.LoadProbe(&probe);
  dialog.show();
  QCoreApplication::processEvents();
  // Neither Tab through the whole dialog nor a click puts the text cursor in it.
  bool reached = false;
  dialog.btnOk->setFocus(Qt::OtherFocusReason);
  // Up to 200 Tab presses, stopping as soon as the edit gains focus.
  for (int i = 0; i < 200 && !reached; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached = dialog.edtOutPath->hasFocus();
  }
  EXPECT_FALSE(reached);
  dialog.btnOk->setFocus(Qt::OtherFocusReason);
  // A click must not give it focus either.
  QTest::mouseClick(dialog.edtOutPath, Qt::LeftButton);
  EXPECT_FALSE(dialog.edtOutPath->hasFocus());
  // grab() paints the edit into a picture so its background can be read.
  const QImage picture = dialog.edtOutPath->grab().toImage();
  // Right of the text, inside the frame.
  const QColor inside = picture.pixelColor(picture.width() - 6, picture.height() / 2);
  // The background matches the dialog's button colour and differs from an editable field's base
  // colour.
  EXPECT_EQ(inside, dialog.palette().color(QPalette::Button)) << inside.name().toStdString();
  EXPECT_NE(inside, dialog.edtAudioVolume->palette().color(QPalette::Active, QPalette::Base));
}

}  // namespace
