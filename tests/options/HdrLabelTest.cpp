// The line under the formats that tells what becomes of an HDR source in the chosen format.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "FakeProbe.h"
#include "builder/Choices.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

const QString kKeeps = QStringLiteral("HDR 来源：此格式保持 HDR（10 位）");
const QString kConverts = QStringLiteral("HDR 来源：此格式会转换为 SDR（色调映射）");
const QString kConvertsUnlessCopied =
    QStringLiteral("HDR 来源：此格式会转换为 SDR（色调映射），直接复制时除外");
const QString kHidden;

int FormatIndex(std::string_view item) {
  const auto found = std::find(choices::kFormats.begin(), choices::kFormats.end(), item);
  return found == choices::kFormats.end() ? -1 : static_cast<int>(found - choices::kFormats.begin());
}

class HdrLabelTest : public testing::Test {
 protected:
  ScriptedDialogSeam seam;
  FakeProbe probe;
  TfrmOption dialog{nullptr, seam, [](const QString&) { return false; }};

  void Choose(std::string_view item) {
    const int index = FormatIndex(item);
    ASSERT_GE(index, 0) << item;
    dialog.grpFormats->Button(index)->click();
  }
  // What the label says, or kHidden when it is not shown.
  QString Said() const { return dialog.lblHdr->isVisibleTo(&dialog) ? dialog.lblHdr->text() : kHidden; }
};

// Each source is loaded and the formats are clicked through in turn, so that every step also
// checks that a change of format replaces what the label said before.
TEST_F(HdrLabelTest, SaysWhatBecomesOfTheSourceInEachFormat) {
  struct Source {
    const char* name;
    bool hdr;
    int bitDepth;
  };
  const Source sources[] = {{"HLG, 10-bit", true, 10}, {"SDR, 10-bit", false, 10}, {"HLG, 8-bit", true, 8}};
  const char* const formatItems[] = {"MP4", "MP4 (HEVC)", "MKV (AV1)", "WebM", "M4A", "MP4 (HEVC)", "AVI"};
  // One column per source: a source of 8 bits cannot stay HDR, since only 10-bit outputs do.
  const QString expected[][3] = {
      {kConverts, kHidden, kConverts},  // MP4
      {kKeeps, kHidden, kConverts},     // MP4 (HEVC)
      {kKeeps, kHidden, kConverts},     // MKV (AV1)
      {kConverts, kHidden, kConverts},  // WebM
      {kHidden, kHidden, kHidden},      // M4A: no picture
      {kKeeps, kHidden, kConverts},     // MP4 (HEVC), back from an audio-only format
      {kConverts, kHidden, kConverts},  // AVI
  };
  for (int s = 0; s < static_cast<int>(std::size(sources)); ++s) {
    SCOPED_TRACE(sources[s].name);
    probe.hdr = sources[s].hdr;
    probe.bitDepth = sources[s].bitDepth;
    dialog.LoadProbe(&probe);
    for (size_t f = 0; f < std::size(formatItems); ++f) {
      SCOPED_TRACE(formatItems[f]);
      Choose(formatItems[f]);
      EXPECT_EQ(Said(), expected[f][s]);
    }
  }
}

// The label follows whichever way the source or the format changes: a source loaded while a
// format is chosen, a preset or a task's settings put into the controls, no format at all. With
// "兼容时直接复制" checked a stream may go into the output unchanged, HDR and all.
TEST_F(HdrLabelTest, FollowsTheLoadedSourceAndSettingsPutIntoTheDialog) {
  FakeProbe sdr;
  probe.hdr = true;
  probe.bitDepth = 10;
  Choose("MP4 (HEVC)");
  EXPECT_EQ(Said(), kHidden) << "nothing is loaded yet";
  dialog.LoadProbe(&probe);
  EXPECT_EQ(Said(), kKeeps);

  DialogSnapshot settings = dialog.Snapshot();
  settings.formatIndex = FormatIndex("MP4");
  dialog.ApplySettings(settings);
  EXPECT_EQ(Said(), kConverts);

  dialog.LoadProbe(&sdr);
  EXPECT_EQ(Said(), kHidden);
  dialog.LoadProbe(&probe);
  EXPECT_EQ(Said(), kConverts);

  dialog.grpFormats->SetItemIndex(-1);
  EXPECT_EQ(Said(), kHidden);
  dialog.grpFormats->SetItemIndex(FormatIndex("MKV (AV1)"));
  EXPECT_EQ(Said(), kKeeps);

  dialog.chkCopyCompatible->click();
  EXPECT_EQ(Said(), kKeeps);
  Choose("DVD");
  EXPECT_EQ(Said(), kConverts) << "a disc is always encoded";
  Choose("WebM");
  EXPECT_EQ(Said(), kConvertsUnlessCopied);
  settings = dialog.Snapshot();
  dialog.chkCopyCompatible->click();
  EXPECT_EQ(Said(), kConverts);
  dialog.ApplySettings(settings);
  EXPECT_EQ(Said(), kConvertsUnlessCopied);

  dialog.LoadProbe(nullptr);
  EXPECT_EQ(Said(), kHidden);
}

// Shown, the label sits between the formats and the clip box, in full, and moves none of the
// formats' buttons; the column under it still fits in the dialog.
TEST_F(HdrLabelTest, TakesItsOwnLineWithoutMovingTheFormats) {
  dialog.show();
  dialog.LoadProbe(&probe);
  Choose("MP4 (HEVC)");
  QCoreApplication::processEvents();
  std::vector<QRect> hiddenPlaces;
  for (int i = 0; i < static_cast<int>(formats::kFormatCount); ++i)
    hiddenPlaces.push_back(dialog.grpFormats->Button(i)->geometry());
  const int clipTopHidden = dialog.grpCutClip->y();

  probe.hdr = true;
  probe.bitDepth = 10;
  dialog.LoadProbe(&probe);
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialog.lblHdr->isVisible());
  for (int i = 0; i < static_cast<int>(formats::kFormatCount); ++i)
    EXPECT_EQ(dialog.grpFormats->Button(i)->geometry(), hiddenPlaces[static_cast<size_t>(i)]) << i;
  const QRect label = dialog.lblHdr->geometry();
  EXPECT_GE(label.top(), dialog.grpFormats->geometry().bottom());
  EXPECT_LE(label.bottom(), dialog.grpCutClip->y());
  EXPECT_GT(dialog.grpCutClip->y(), clipTopHidden) << "the clip box makes room for the line";
  EXPECT_GE(label.height(), dialog.lblHdr->heightForWidth(label.width())) << "its text is cut";
  EXPECT_LE(label.right(), dialog.grpFormats->geometry().right());
  EXPECT_LE(dialog.btnOutPath->mapTo(&dialog, QPoint(0, dialog.btnOutPath->height())).y(), dialog.height());
}

}  // namespace
