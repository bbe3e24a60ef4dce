// Settings that outlive the session (window and dialog, through a settings file), the dialog's
// "恢复默认" and its presets.

#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QRadioButton>
#include <QSettings>

#include "options/OptionFrm.h"
#include "tests/app/WindowFixture.h"

namespace {

class SettingsMemoryTest : public WindowTest {
 protected:
  // The file sits at a fixed path under workDir, so a QSettings opened on it later in the same
  // test reads what an earlier one wrote. The tests use this to stand in for a restart.
  QString SettingsFile() const { return workDir.path() + QStringLiteral("/brelvane.conf"); }

  // Each dialog made here keeps its presets in the same folder under workDir. A second dialog
  // therefore finds the presets a first one saved, which the presets test treats as the next
  // session.
  std::unique_ptr<TfrmOption> Dialog() {
    auto dialog = std::make_unique<TfrmOption>(nullptr, seam);
    dialog->UsePresetFolder(workDir.path() + QStringLiteral("/presets"));
    return dialog;
  }

  // A dialog far from its first settings, in every kind of control.
  static void Customise(TfrmOption& d, const QString& outFolder) {
    d.grpFormats->SetItemIndex(21);
    d.grpAudioSampleRate->SetItemIndex(4);
    d.cboFrameSize->setCurrentIndex(27);
    d.chkAudioBitRate->setChecked(true);
    d.edtAudioBitRate->setText(QStringLiteral("192"));
    d.chkCrop->setChecked(true);
    d.edtCropLeft->setText(QStringLiteral("16"));
    d.chkOverwrite->setChecked(false);
    d.chkNegate->setChecked(true);
    d.edtRotate->setText(QStringLiteral("90"));  // typed, box left unchecked
    d.edtOutPath->setText(outFolder);
    d.chkDelphiHookTxt->setChecked(true);
    d.edtDelphiHookTxt->setText(QStringLiteral("© 明 2026"));
    d.zuo->setText(QStringLiteral("30"));
    // The hook text colour is set through a setter taking a hex string, since it has no plain
    // widget to type into.
    d.SetHookTextColor(QStringLiteral("0000FF"));
    d.rdoPTSs->setChecked(true);
    d.edtPTSs->setText(QStringLiteral("0-2000"));
    d.chkCopyCompatible->setChecked(true);
  }
};

TEST_F(SettingsMemoryTest, DialogSettingsSurviveARestartAndRestoreDefaultsBringsBackTheFirstOnes) {
  // This is an existing folder ending in a separator, so it can stand as a remembered output
  // folder.
  const QString outFolder = exeDir.path() + QLatin1Char('/');
  // The snapshot is taken before saving, so it is what the restored dialog must equal.
  DialogSnapshot saved;
  {
    auto first = Dialog();
    Customise(*first, outFolder);
    saved = first->Snapshot();
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    // The block's end destroys this QSettings, which writes it to the file, and also destroys the
    // first dialog. Only after that does the second dialog read the file.
    first->SaveSettings(settings);
  }
  auto second = Dialog();
  // This is taken before RestoreSettings. It is what a dialog looks like with no saved settings,
  // and it is what "恢复默认" must bring back.
  const DialogSnapshot fresh = second->Snapshot();
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  second->RestoreSettings(settings);
  EXPECT_EQ(second->Snapshot(), saved);
  // Snapshot compares values only, so enabled states are checked apart. The crop edit follows its
  // ticked box; the rotate edit stays disabled because only its text was set.
  EXPECT_TRUE(second->edtCropLeft->isEnabled());
  EXPECT_FALSE(second->edtRotate->isEnabled());

  second->btnDefaults->click();
  EXPECT_EQ(second->Snapshot(), fresh);
  EXPECT_FALSE(second->edtCropLeft->isEnabled());
  // After defaults, the output path shows the placeholder text instead of a folder.
  EXPECT_EQ(second->edtOutPath->text(), QStringLiteral("<same as input>"));
}

TEST_F(SettingsMemoryTest, WindowRemembersPlaceColumnsConcurrencyAndFolder) {
  {
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    TfrmMain& w = Window();
    w.UseSettings(&settings);
    // A position away from the default, checked again after the restart.
    w.move(240, 160);
    w.lvFiles->setColumnWidth(3, 222);
    w.tongshi->setText(QStringLiteral("3"));
    w.OpenDialog1.initialFolder = exeDir.path();
    w.SaveSettings();
    window.reset();
  }
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  TfrmMain& w = Window();
  w.UseSettings(&settings);
  EXPECT_EQ(w.lvFiles->columnWidth(3), 222);
  EXPECT_EQ(w.tongshi->text(), QStringLiteral("3"));
  EXPECT_EQ(w.OpenDialog1.initialFolder, exeDir.path());
  EXPECT_EQ(w.pos(), QPoint(240, 160));
}

// Whatever the file holds, the window and the dialog come up with their first settings.
TEST_F(SettingsMemoryTest, DamagedOlderOrUnreadableSettingsGiveTheDefaults) {
  // The cases are bytes that are not INI at all, a version-1 file with unreadable values and
  // cut-off JSON, a version-0 file, and a version-1 file with an out-of-range format and a missing
  // folder. Each must fall back to the defaults.
  const QByteArray contents[] = {
      QByteArray("\x00\xff\xfe garbage [[[ = = \n\x01", 20),
      "[window]\nversion=1\ngeometry=@ByteArray(nonsense)\ncolumns=@ByteArray(\\0\\0)\nconcurrent=99\n"
      "openFolder=/no/such/folder\n[dialog]\nversion=1\nsettings=\"{\\\"format\\\": 99, \\\"cropOn\\\": \"\n",
      "[window]\nversion=0\nconcurrent=4\n[dialog]\nversion=0\nsettings=\"{\\\"format\\\": 2}\"\n",
      "[dialog]\nversion=1\nsettings=\"{\\\"format\\\": 400, \\\"outputFolder\\\": \\\"/no/such/\\\"}\"\n"};
  // Both baselines are measured at run time from objects made with no settings file applied,
  // rather than written in as numbers.
  const DialogSnapshot fresh = Dialog()->Snapshot();
  const int firstStartWidth = Window().lvFiles->columnWidth(3);
  // Each case below then gets a freshly built window.
  window.reset();
  for (const QByteArray& content : contents) {
    SCOPED_TRACE(content.toStdString());
    // The old file is removed first, so each case reads only its own bytes.
    QFile::remove(SettingsFile());
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The QSettings is opened only after the file is closed, so it sees the complete contents.
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    TfrmMain& w = Window();
    w.UseSettings(&settings);
    EXPECT_EQ(w.tongshi->text(), QStringLiteral("1"));
    EXPECT_EQ(w.lvFiles->columnWidth(3), firstStartWidth);
    EXPECT_TRUE(w.OpenDialog1.initialFolder.isEmpty());
    auto d = Dialog();
    d->RestoreSettings(settings);
    EXPECT_EQ(d->Snapshot(), fresh);
    window.reset();
  }
  // A folder where the file should be cannot be read at all.
  QFile::remove(SettingsFile());
  // mkpath puts a directory where the settings file should be, so QSettings cannot read it as a
  // file.
  ASSERT_TRUE(QDir().mkpath(SettingsFile()));
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  auto d = Dialog();
  d->RestoreSettings(settings);
  EXPECT_EQ(d->Snapshot(), fresh);
}

TEST_F(SettingsMemoryTest, PresetsSaveLoadAndDeleteFromTheDialog) {
  auto d = Dialog();
  // The built-in list must contain "DVD PAL", and the phone preset must come first, at index 0.
  const int dvd = d->cboPreset->findText(QStringLiteral("DVD PAL"));
  ASSERT_GE(dvd, 0);
  EXPECT_EQ(d->cboPreset->findText(QStringLiteral("手机 MP4 720p")), 0);

  // Picking a built-in loads it; it cannot be deleted.
  d->edtOutPath->setText(exeDir.path() + QLatin1Char('/'));
  d->cboPreset->setCurrentIndex(dvd);
  // setCurrentIndex does not emit QComboBox::activated, which Qt emits only for a user's choice.
  // The signal is emitted by hand so the preset-loading slot runs.
  emit d->cboPreset->activated(dvd);
  EXPECT_EQ(d->grpFormats->ItemIndex(), 2);
  EXPECT_EQ(d->grpNorm->ItemIndex(), 1);
  EXPECT_EQ(d->edtOutPath->text(), exeDir.path() + QLatin1Char('/'));  // not part of a preset
  EXPECT_FALSE(d->btnDeletePreset->isEnabled());

  // Save the current settings under a new name.
  d->chkNegate->setChecked(true);
  {
    // The callback receives the modal dialog and types the name only when it is a QInputDialog.
    // The true answer then accepts it.
    ModalAnswer answer(true, [](QDialog* dialog) {
      if (auto* input = qobject_cast<QInputDialog*>(dialog)) input->setTextValue(QStringLiteral("我的 DVD"));
    });
    d->btnSavePreset->click();
    EXPECT_TRUE(answer.answered);
  }
  // The saved preset becomes the current entry and, unlike a built-in, can be deleted.
  EXPECT_EQ(d->cboPreset->currentText(), QStringLiteral("我的 DVD"));
  EXPECT_TRUE(d->btnDeletePreset->isEnabled());

  // A second dialog (the next session) finds it and loads it.
  auto next = Dialog();
  const int mine = next->cboPreset->findText(QStringLiteral("我的 DVD"));
  ASSERT_GE(mine, 0);
  // Loading gives both the DVD format and the ticked negate box. This shows that the preset stored
  // all settings as they were when it was saved.
  emit next->cboPreset->activated(mine);
  EXPECT_EQ(next->grpFormats->ItemIndex(), 2);
  EXPECT_TRUE(next->chkNegate->isChecked());

  // Delete asks first; No keeps it, Yes removes it.
  seam.messageAnswers = {MsgAnswer::No};
  d->btnDeletePreset->click();
  EXPECT_GE(d->cboPreset->findText(QStringLiteral("我的 DVD")), 0);
  // The entry is made current again before the second delete, since deleting acts on the current
  // entry.
  d->cboPreset->setCurrentIndex(d->cboPreset->findText(QStringLiteral("我的 DVD")));
  seam.messageAnswers = {MsgAnswer::Yes};
  d->btnDeletePreset->click();
  EXPECT_EQ(d->cboPreset->findText(QStringLiteral("我的 DVD")), -1);
  EXPECT_EQ(seam.messages.back().text, QStringLiteral("确信要删除预设吗？"));
}

}  // namespace
