// The tracks box: the source's tracks with their ticks, the burn choice, added subtitle files and
// the deinterlace choice, into the settings and back, on to the output preview and into presets by
// language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "FakeProbe.h"
#include "ModalDriver.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "presets/PresetStore.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

TTrackInfo Track(int number, const char* language, const char* codec, bool isDefault = false,
                 bool forced = false) {
  TTrackInfo t;
  t.Number = number;
  t.Language = language;
  t.Codec = codec;
  t.Default = isDefault;
  t.Forced = forced;
  return t;
}

class TracksBoxTest : public testing::Test {
 protected:
  ScriptedDialogSeam seam;
  FakeProbe probe;
  TfrmOption dialog{nullptr, seam, [](const QString&) { return false; }};

  void SetUp() override {
    probe.fileName = "/films/film.mkv";
    probe.audioTracks = {Track(1, "eng", "aac", true), Track(2, "jpn", "ac3")};
    probe.subtitleTracks = {Track(1, "eng", "subrip"), Track(2, "jpn", "ass", false, true)};
    dialog.LoadProbe(&probe);
  }
  QTreeWidgetItem* Row(int i) { return dialog.lvTracks->topLevelItem(i); }
  std::vector<bool> Ticks() {
    std::vector<bool> ticks;
    for (int i = 0; i < dialog.lvTracks->topLevelItemCount(); ++i)
      ticks.push_back(Row(i)->checkState(0) == Qt::Checked);
    return ticks;
  }
  void ChooseBurn(const char* choice) {
    const int index = dialog.cboSubtitleBurn->findData(QString::fromLatin1(choice));
    ASSERT_GE(index, 0) << choice;
    dialog.cboSubtitleBurn->setCurrentIndex(index);
  }
};

TEST_F(TracksBoxTest, TicksAndChoicesGoIntoTheSettingsAndBack) {
  ASSERT_EQ(dialog.lvTracks->topLevelItemCount(), 4);
  EXPECT_EQ(Row(0)->text(0), QStringLiteral("声音 1"));
  EXPECT_EQ(Row(0)->text(1), QStringLiteral("eng"));
  EXPECT_EQ(Row(0)->text(4), QStringLiteral("默认"));
  EXPECT_EQ(Row(3)->text(0), QStringLiteral("字幕 2"));
  EXPECT_EQ(Row(3)->text(2), QStringLiteral("ass"));
  EXPECT_EQ(Row(3)->text(4), QStringLiteral("强制"));
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true, true}));

  Row(0)->setCheckState(0, Qt::Unchecked);
  Row(1)->setCheckState(0, Qt::Unchecked);  // the last sound track stays
  Row(3)->setCheckState(0, Qt::Unchecked);
  ChooseBurn("burn:2");
  dialog.grpDeinterlace->Button(2)->click();
  seam.openFileAnswers = {QStringLiteral("/films/film.fr.srt")};
  dialog.btnSubtitleFile->click();
  ASSERT_EQ(dialog.lvTracks->topLevelItemCount(), 5);
  EXPECT_EQ(Row(4)->text(0), QStringLiteral("字幕 3"));
  EXPECT_EQ(Row(4)->text(1), QStringLiteral("fr"));
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, true, false, true}));

  const DialogSnapshot s = dialog.Snapshot();
  EXPECT_EQ(s.audioTracksText, "2");
  EXPECT_EQ(s.subtitleTracksText, "1,3");
  EXPECT_EQ(s.subtitleBurnText, "burn:2");
  EXPECT_EQ(s.subtitleFiles, "/films/film.fr.srt");
  EXPECT_EQ(s.deinterlaceIndex, 2);

  dialog.ApplySettings(DialogSnapshot{});
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(dialog.grpDeinterlace->ItemIndex(), 0);
  dialog.ApplySettings(s);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, true, false, true}));
  EXPECT_EQ(dialog.cboSubtitleBurn->currentData().toString(), QStringLiteral("burn:2"));
  EXPECT_EQ(dialog.Snapshot(), s);

  // No subtitles at all: their ticks are out of play; the next source starts without the file.
  ChooseBurn("none");
  EXPECT_FALSE(Row(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(Row(1)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(dialog.Snapshot().subtitleBurnText, "none");
  dialog.LoadProbe(&probe);
  EXPECT_EQ(dialog.Snapshot().subtitleFiles, "");
  EXPECT_EQ(dialog.lvTracks->topLevelItemCount(), 4);
  // A task opened again for a change gets its own files back with its clip.
  dialog.RestoreClip(s);
  EXPECT_EQ(dialog.Snapshot().subtitleFiles, "/films/film.fr.srt");
  EXPECT_EQ(dialog.lvTracks->topLevelItemCount(), 5);
}

// An output without a picture takes no subtitles and has nothing to deinterlace; its sound ticks stay.
TEST_F(TracksBoxTest, AFormatWithoutAPictureTakesNoSubtitles) {
  const int mp3 = dialog.grpFormats->Items().indexOf(QStringLiteral("MP3"));
  ASSERT_GE(mp3, 0);
  dialog.grpFormats->Button(mp3)->click();
  EXPECT_TRUE(Row(1)->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(Row(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(dialog.cboSubtitleBurn->isEnabled());
  EXPECT_FALSE(dialog.grpDeinterlace->isEnabled());
  dialog.grpFormats->Button(dialog.grpFormats->Items().indexOf(QStringLiteral("MKV")))->click();
  EXPECT_TRUE(Row(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(dialog.cboSubtitleBurn->isEnabled());
  EXPECT_TRUE(dialog.grpDeinterlace->isEnabled());
}

// A preset's languages tick the tracks of that language and stay languages until a tick changes.
TEST_F(TracksBoxTest, LanguagesTickTheirTracksAndStayLanguages) {
  DialogSnapshot preset;
  preset.audioTracksText = "jpn";
  preset.subtitleTracksText = "en";
  preset.subtitleBurnText = "burn:jpn";
  dialog.ApplySettings(preset);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(dialog.cboSubtitleBurn->currentData().toString(), QStringLiteral("burn:2"));
  const DialogSnapshot s = dialog.Snapshot();
  EXPECT_EQ(s.audioTracksText, "jpn");
  EXPECT_EQ(s.subtitleTracksText, "en");
  EXPECT_EQ(s.subtitleBurnText, "burn:jpn");

  // A source without any listed track says so; nothing can be ticked.
  FakeProbe bare;
  dialog.LoadProbe(&bare);
  ASSERT_EQ(dialog.lvTracks->topLevelItemCount(), 1);
  EXPECT_FALSE(Row(0)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(dialog.Snapshot().audioTracksText, "jpn");
}

TEST_F(TracksBoxTest, SavedPresetSpeaksInLanguages) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  dialog.UsePresetFolder(folder.path());
  Row(0)->setCheckState(0, Qt::Unchecked);
  Row(2)->setCheckState(0, Qt::Unchecked);
  ChooseBurn("burn:2");
  // The name is typed as soon as the question shows.
  QTimer typist;
  bool named = false;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!input || !input->isVisible()) return;
    typist.stop();
    named = true;
    input->setTextValue(QStringLiteral("anime"));
    input->accept();
  });
  typist.start(5);
  dialog.btnSavePreset->click();
  ASSERT_TRUE(named);
  std::string error;
  const std::optional<DialogSnapshot> saved =
      PresetStore(folder.path().toStdString()).Load("anime", DialogSnapshot{}, error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->audioTracksText, "jpn");
  EXPECT_EQ(saved->subtitleTracksText, "jpn");
  EXPECT_EQ(saved->subtitleBurnText, "burn:jpn");
  EXPECT_EQ(dialog.Snapshot().audioTracksText, "2");  // the dialog keeps this file's ticks
}

// "预览效果" asks the engine for the frame with the burn and deinterlace choices in the records.
TEST_F(TracksBoxTest, TheOutputPreviewGetsTheBurnAndDeinterlaceChoices) {
  ChooseBurn("burn:2");
  dialog.grpDeinterlace->Button(1)->click();
  RunModal(dialog, {[&](QWidget*) {
             QTimer::singleShot(0, [] {
               if (QWidget* window = QApplication::activeModalWidget()) window->close();
             });
             dialog.btnPreviewEffect->click();
             dialog.btnCancel->click();
           }});
  ASSERT_EQ(probe.outputReads.size(), 1u);
  EXPECT_EQ(probe.outputReads[0].output.SubtitleBurn, "burn:2");
  EXPECT_EQ(probe.outputReads[0].output.Deinterlace, 1);
}

}  // namespace
