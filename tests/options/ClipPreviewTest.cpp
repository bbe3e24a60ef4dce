// The preview and clip points of the settings dialog against a fake probe.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "FakeProbe.h"
#include "ModalDriver.h"
#include "options/Image.h"
#include "options/OptionFrm.h"
#include "options/TrackBar.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

class ClipPreviewTest : public testing::Test {
 protected:
  ScriptedDialogSeam seam;
  FakeProbe probe;
  // Members are built in declaration order, so seam exists before the dialog is constructed and
  // outlives it.
  TfrmOption dialog{nullptr, seam, [](const QString&) { return false; }};

  void MoveTo(int position) { dialog.trcPreview->SetPosition(position); }
  // Moving the track bar first makes the button take the current position as the clip's start.
  void MarkIn(int position) {
    MoveTo(position);
    QTest::mouseClick(dialog.btnStartTime, Qt::LeftButton);
  }
  void MarkOut(int position) {
    MoveTo(position);
    QTest::mouseClick(dialog.btnEndTime, Qt::LeftButton);
  }
  // isEnabledTo(&dialog) ignores whether the dialog itself is shown, so the check works on a
  // dialog that is never displayed.
  bool CutClipEnabled() const { return dialog.chkCutClip->isEnabledTo(&dialog); }
};

// Each row pairs a duration with the scale the dialog should choose: microseconds per track-bar
// unit, the highest position (duration / step), a tick frequency of a twentieth of that, a line
// size, and a page of 5 lines. 327 670 000 us at step 10 000 gives 32 767. One more 10 ms would
// give 32 768, so the step becomes 100 000 and the highest position 3276.
TEST_F(ClipPreviewTest, StepSearchSetsTheTrackBarScale) {
  struct Row {
    int64_t durationUs;
    int64_t step;
    int highest, ticks, line;
  };
  const Row rows[] = {
      {0, 10, 0, 0, 1},
      {500'000, 100, 5000, 250, 100},
      {3'000'000, 100, 30000, 1500, 1000},
      {10'000'000, 1000, 10000, 500, 100},
      {60'000'000, 10'000, 6000, 300, 100},
      {327'670'000, 10'000, 32767, 1638, 1000},
      {327'680'000, 100'000, 3276, 163, 100},
      {3'600'000'000LL, 1'000'000, 3600, 180, 100},
      {36'000'000'000LL, 10'000'000, 3600, 180, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.durationUs);
    probe.durationUs = r.durationUs;
    // The same dialog is reloaded for each row, so each row also checks that nothing of the
    // previous scale survives.
    dialog.LoadProbe(&probe);
    EXPECT_EQ(dialog.TimeStep(), r.step);
    EXPECT_EQ(dialog.trcPreview->Max(), r.highest);
    EXPECT_EQ(dialog.trcPreview->Frequency(), r.ticks);
    EXPECT_EQ(dialog.trcPreview->LineSize(), r.line);
    EXPECT_EQ(dialog.trcPreview->PageSize(), 5 * r.line);
    EXPECT_EQ(dialog.trcPreview->Position(), 0);
    EXPECT_TRUE(dialog.trcPreview->SliderVisible());
  }
}

TEST_F(ClipPreviewTest, LoadShowsTheFirstFrameAndTheSourceDescription) {
  probe.videoIndex = 3;
  dialog.LoadProbe(&probe);
  // Loading seeks once, to 0, on the probe's video stream index (3 here), not on stream 0.
  ASSERT_EQ(probe.seeks, std::vector<int64_t>{0});
  EXPECT_EQ(probe.seekStreams, std::vector<int>{3});
  EXPECT_EQ(dialog.lblPTS->text(), QStringLiteral("时间: 0.000"));
  EXPECT_EQ(dialog.FrameBitmap().size(), QSize(320, 240));
  EXPECT_EQ(dialog.mmoAVFileInfo->toPlainText(), QStringLiteral("Input #0, avi"));
  // 320x240 fills 13..207 across; the margins keep the sky blue of the load.
  const QImage& canvas = dialog.imgPreview->Canvas();
  EXPECT_EQ(canvas.pixel(5, 70), qRgb(166, 202, 240));
  // The middle holds the fake probe's solid picture colour.
  EXPECT_EQ(canvas.pixel(110, 70), 0xFF204080u);
  EXPECT_EQ(canvas.pixel(214, 70), qRgb(166, 202, 240));
}

TEST_F(ClipPreviewTest, MovesSeekToPositionTimesStepAndTheRightEndToTheExactDuration) {
  // Position 4321 at a step of 1000 us seeks to 4 321 000 us. The last position, 10000, would give
  // 10 000 000, but the seek goes to the exact duration while the label shows whole milliseconds.
  probe.durationUs = 10'000'567;
  dialog.LoadProbe(&probe);
  MoveTo(4321);
  EXPECT_EQ(probe.seeks.back(), 4'321'000);
  EXPECT_EQ(dialog.lblPTS->text(), QStringLiteral("时间: 4.321"));
  MoveTo(dialog.trcPreview->Max());
  EXPECT_EQ(probe.seeks.back(), 10'000'567);
  EXPECT_EQ(dialog.lblPTS->text(), QStringLiteral("时间: 10.000"));
}

TEST_F(ClipPreviewTest, ASourceWithoutVideoIsNeverSoughtYetShowsTheTime) {
  // With no video stream, VideoStreamIndex is -1, so nothing is sought or read, yet the label
  // still follows the track bar.
  probe.videoStreams = 0;
  dialog.LoadProbe(&probe);
  MoveTo(2500);
  EXPECT_TRUE(probe.seeks.empty());
  EXPECT_EQ(probe.reads, 0);
  EXPECT_EQ(dialog.lblPTS->text(), QStringLiteral("时间: 2.500"));
  EXPECT_EQ(dialog.imgPreview->Canvas().pixel(110, 70), qRgb(166, 202, 240));
  QTest::mouseClick(dialog.imgPreview, Qt::LeftButton);  // no frame: no window (exec would hang)
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ClipPreviewTest, AStillImageHasNoSliderAndSeeksToItsDuration) {
  probe.durationUs = 60'000'000;
  dialog.LoadProbe(&probe);  // FTimeStep 10 000 from a video first
  probe.formatName = "image2";
  // The image2 format marks a still: the slider is hidden, Max is 0, and the only seek goes to the
  // 40 000 us duration without recomputing the step.
  probe.durationUs = 40'000;
  probe.seeks.clear();
  dialog.LoadProbe(&probe);
  EXPECT_FALSE(dialog.trcPreview->SliderVisible());
  EXPECT_EQ(dialog.trcPreview->Max(), 0);
  EXPECT_EQ(dialog.TimeStep(), 10'000);
  EXPECT_EQ(probe.seeks, std::vector<int64_t>{40'000});
  // Both points at 0 leave no span, so the clip box stays disabled.
  MarkIn(0);
  MarkOut(0);
  EXPECT_FALSE(CutClipEnabled());
}

TEST_F(ClipPreviewTest, EmptyOrMalformedPicturesAreNotDrawnOrKept) {
  const std::pair<const char*, std::function<void(FakeProbe&)>> cases[] = {
      {"zero width", [](FakeProbe& p) { p.pictureWidth = 0; }},
      {"zero height", [](FakeProbe& p) { p.pictureHeight = 0; }},
      {"short pixel buffer", [](FakeProbe& p) { p.shortPixels = true; }},
  };
  // Each spoiled probe is read twice, once at load and once at the move to 500, yet the canvas
  // keeps its background and no frame bitmap is kept.
  for (const auto& [name, spoil] : cases) {
    SCOPED_TRACE(name);
    FakeProbe bad;
    spoil(bad);
    dialog.LoadProbe(&bad);
    MoveTo(500);
    EXPECT_EQ(bad.reads, 2);
    EXPECT_EQ(dialog.imgPreview->Canvas().pixel(110, 70), qRgb(166, 202, 240));
    EXPECT_TRUE(dialog.FrameBitmap().isNull());
  }
}

// The clip check box follows the last pair of points, in whichever order they were set.
TEST_F(ClipPreviewTest, CutClipIsEnabledOnlyByAValidPairOfPoints) {
  // From the cases: out must come after in; an out alone is measured against an in of 0; out at 0
  // is never valid. The snapshot reports the last positions set, whether or not they form a valid
  // pair.
  enum Point { In, Out };
  struct Case {
    const char* name;
    std::vector<std::pair<Point, int>> marks;  // track-bar positions of 1 ms (10 s source)
    bool enabled;
  };
  const Case cases[] = {
      {"in 4 then out 2", {{In, 4000}, {Out, 2000}}, false},
      {"in 4, out 2, then out 6", {{In, 4000}, {Out, 2000}, {Out, 6000}}, true},
      {"out 6 then in 4", {{Out, 6000}, {In, 4000}}, true},
      {"out 6 alone", {{Out, 6000}}, true},
      {"out 6 then in 7", {{Out, 6000}, {In, 7000}}, false},
      {"out equal to in", {{In, 5000}, {Out, 5000}}, false},
      {"out at 0", {{Out, 0}}, false},
      {"in alone", {{In, 3000}}, false},
      {"valid pair broken by a later out", {{In, 1000}, {Out, 3000}, {Out, 500}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloading puts both points back to N/A before each case.
    dialog.LoadProbe(&probe);
    EXPECT_EQ(dialog.edtStartTime->text(), QStringLiteral("N/A"));
    int in = 0, out = 0;
    for (auto [point, position] : c.marks) {
      (point == In ? in : out) = position;
      point == In ? MarkIn(position) : MarkOut(position);
    }
    EXPECT_EQ(CutClipEnabled(), c.enabled);
    EXPECT_FALSE(dialog.chkCutClip->isChecked());
    const DialogSnapshot s = dialog.Snapshot();
    EXPECT_EQ(s.clipStartMs, in);  // units of 1 ms
    EXPECT_EQ(s.clipEndMs, out);
    EXPECT_EQ(s.cutClipEnabled, c.enabled);
  }
}

// Breaking the pair disables the check box but leaves its check mark; only a new LoadProbe clears
// the mark and both points.
TEST_F(ClipPreviewTest, PointsShowTheirTimeAndBreakingThePairKeepsTheCheckMark) {
  dialog.LoadProbe(&probe);
  MarkIn(4000);
  MarkOut(6000);
  EXPECT_EQ(dialog.edtStartTime->text(), QStringLiteral("4.000"));
  EXPECT_EQ(dialog.edtEndTime->text(), QStringLiteral("6.000"));
  dialog.chkCutClip->setChecked(true);
  MarkOut(3000);
  EXPECT_FALSE(CutClipEnabled());
  EXPECT_TRUE(dialog.chkCutClip->isChecked());
  // A new source starts the clip afresh.
  dialog.LoadProbe(&probe);
  EXPECT_FALSE(dialog.chkCutClip->isChecked());
  EXPECT_EQ(dialog.edtEndTime->text(), QStringLiteral("N/A"));
  EXPECT_EQ(dialog.Snapshot().clipStartMs, 0);
  EXPECT_EQ(dialog.Snapshot().clipEndMs, 0);
}

TEST_F(ClipPreviewTest, ClosingResetsTheRangeWithoutSeekingAndKeepsTheClipForTheBuilder) {
  dialog.LoadProbe(&probe);
  MarkIn(2000);
  MarkOut(7000);
  dialog.chkCutClip->setChecked(true);
  const size_t seeks = probe.seeks.size();
  // The scripted step clicks OK, and 1 is QDialog's accepted result. Closing then zeroes Max and
  // Position with no extra seek.
  EXPECT_EQ(RunModal(dialog, {[this](QWidget*) { dialog.btnOk->click(); }}), 1);
  EXPECT_EQ(probe.seeks.size(), seeks);
  EXPECT_EQ(dialog.trcPreview->Max(), 0);
  EXPECT_EQ(dialog.trcPreview->Position(), 0);
  const DialogSnapshot s = dialog.Snapshot();
  EXPECT_EQ(s.clipStartMs, 2000);  // track-bar units of 1 ms
  EXPECT_EQ(s.clipEndMs, 7000);
  EXPECT_TRUE(s.cutClipEnabled);
  EXPECT_TRUE(s.cutClipChecked);
}

TEST_F(ClipPreviewTest, TheActualSizeWindowShowsTheFrameAndClosesByEnterEscOrClick) {
  probe.pictureWidth = 720;
  probe.pictureHeight = 576;
  // The 720x576 picture must appear at full size in a modal window whose caption gives the size
  // and the time at position 1230, that is 1.230 s.
  dialog.LoadProbe(&probe);
  MoveTo(1230);
  using Closer = std::function<void(QWidget*)>;
  const std::pair<const char*, Closer> closers[] = {
      {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
      {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
      {"click",
       [](QWidget* w) { QTest::mouseClick(w->findChild<TImage*>(), Qt::LeftButton, {}, QPoint(5, 5)); }},
  };
  for (const auto& [name, close] : closers) {
    SCOPED_TRACE(name);
    bool closed = false;
    QString caption;
    QSize client;
    // A zero-delay single shot runs inside the event loop of the window that the click below
    // opens. If a closer fails, the window is closed anyway, so its exec returns and the test can
    // finish.
    QTimer::singleShot(0, [&] {
      QWidget* window = QApplication::activeModalWidget();
      ASSERT_NE(window, nullptr);
      ASSERT_NE(window, &dialog);
      caption = window->windowTitle();
      client = window->size();
      close(window);
      closed = !window->isVisible();
      if (!closed) window->close();
    });
    QTest::mouseClick(dialog.imgPreview, Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, QStringLiteral("720x576 PTS: 1.230"));
    EXPECT_EQ(client, QSize(720, 576));
  }
}

}  // namespace
