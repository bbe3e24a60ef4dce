// The engine's reports: progress texts, log lines, the end of a task and of the run.

#include <QDir>
#include <QPushButton>
#include <thread>

#include "tests/app/WindowFixture.h"

// Adds nothing to WindowTest; each test works through its window, the scripted engine and the
// dialog seam.
class ReportingTest : public WindowTest {};

// All cases report on row 1 of one window, one after another, so each case starts from the state
// the previous one left; "frame rate 0 keeps the last" depends on the 25 reported before it.
TEST_F(ReportingTest, ProgressTexts) {
  AddTasks(2);
  const struct {
    const char* name;
    int64_t positionMs, totalMs;
    int frameRate;
    int64_t bytes;
    // The trailing underscore keeps the expected frame-rate text apart from the reported frameRate
    // number.
    QString progress, frameRate_, time, size;
  } cases[] = {
      {"unknown total", 5000, 0, 25, 100, "N/A", "25", "5", "100"},
      {"negative total", 5000, -1, 25, 100, "N/A", "25", "5", "100"},
      {"under a second", 999, 10000, 30, 2048, "9%", "30", "0", "2048"},
      {"61 s", 61000, 122000, 30, 4096, "50%", "30", "61", "4096"},
      {"hours, 64-bit product", 30000000, 36000000, 25, 1, "83%", "25", "30000", "1"},
      {"beyond the total", 10100, 10000, 25, 1, "101%", "25", "10", "1"},
      {"frame rate 0 keeps the last", 2000, 10000, 0, 1, "20%", "25", "2", "1"},
      {"above 4 GB", 1000, 10000, 25, 5'000'000'000LL, "10%", "25", "1", "5000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Progress is position over total, cut to a whole percent: 999 of 10000 gives 9%, 30000000 of
    // 36000000 gives 83%, and a total of 0 or below gives N/A; time is whole seconds, so 999 ms
    // shows 0.
    engine->events.OnProgress(1, c.positionMs, c.totalMs, c.frameRate, c.bytes);
    DeliverEvents();
    EXPECT_EQ(Cell(1, TfrmMain::colProgress), c.progress);
    EXPECT_EQ(Cell(1, TfrmMain::colFrameRate), c.frameRate_);
    EXPECT_EQ(Cell(1, TfrmMain::colTime), c.time);
    EXPECT_EQ(Cell(1, TfrmMain::colOutputSize), c.size);
  }
  // Row 0 was never reported on, so its cell stays empty.
  EXPECT_EQ(Cell(0, TfrmMain::colProgress), QString());  // only its own row
}

// Unlike ProgressTexts, no report ever gives a rate above 0, so there is no earlier value to keep
// and the column stays empty; 1000 of 1000 still shows 100%.
TEST_F(ReportingTest, FrameRateZeroLeavesTheColumnEmpty) {
  AddTasks(1);
  for (int64_t pos : {0, 500, 1000}) engine->events.OnProgress(0, pos, 1000, 0, pos);
  DeliverEvents();
  EXPECT_EQ(Cell(0, TfrmMain::colFrameRate), QString());
  EXPECT_EQ(Cell(0, TfrmMain::colProgress), QStringLiteral("100%"));
}

TEST_F(ReportingTest, ReportsFromWorkerThreadsArriveInOrderOnTheGuiThread) {
  AddTasks(2);
  std::thread worker([this] {
    // Odd i goes to row 1 and even i to row 0, so the last report for row 0 is i=100 (10000/10000,
    // 100%) and for row 1 is i=99 (9900/10000, 99%); any other order would show a different final
    // value.
    for (int i = 1; i <= 100; ++i) engine->events.OnProgress(i % 2, i * 100, 10000, 25, i);
    engine->events.OnLog(1, 2, "Output #0, mp4, to 'x.mp4':");
    engine->events.OnLog(-1, 1, "错误");
  });
  // Joining first means every report is queued before DeliverEvents hands them to the GUI thread.
  worker.join();
  DeliverEvents();
  EXPECT_EQ(Cell(0, TfrmMain::colProgress), QStringLiteral("100%"));
  EXPECT_EQ(Cell(1, TfrmMain::colProgress), QStringLiteral("99%"));
  const QStringList lines = LogLines();
  ASSERT_GE(lines.size(), 2);
  // Log lines are written as "#task.level: text".
  EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("#1.2: Output #0, mp4, to 'x.mp4':"));
  EXPECT_EQ(lines.last(), QStringLiteral("#-1.1: 错误"));
  // Index 7 names no row; the row count must stay at 2.
  engine->events.OnProgress(7, 1, 1, 1, 1);  // names no task: ignored
  DeliverEvents();
  EXPECT_EQ(Window().lvFiles->model()->rowCount(), 2);
}

// Done is true only for a finished task without failure or a stopped task whose part was kept; a
// kept path replaces the row's output name.
TEST_F(ReportingTest, EndOfATask) {
  const struct {
    const char* name;
    bool finished, failed;
    const char* outputFile;  // where the engine kept the output ("" for nothing, or the output's name)
    QString progress;
    bool done;
    const char* shownOutput;  // the row's and the play action's file afterwards
  } cases[] = {
      {"finished", true, false, "", "100%", true, "clip1_(new).mp4"},
      {"finished under a name moved on", true, false, "/out/clip1_(new_1).mp4", "100%", true,
       "clip1_(new_1).mp4"},
      {"stopped: the part kept", false, false, "/out/clip1_(new)_(partial).mp4", "42%", true,
       "clip1_(new)_(partial).mp4"},
      {"stopped before writing", false, false, "", "42%", false, "clip1_(new).mp4"},
      {"failed", false, true, "", "42%", false, "clip1_(new).mp4"},
      {"finished and failed", true, true, "", "100%", false, "clip1_(new).mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window and seam per case keep one case's messages and Done flags out of the next.
    window.reset();
    seam = ScriptedDialogSeam{};
    AddTasks(2);
    TfrmMain& w = Window();
    w.btnStart->click();
    engine->events.OnProgress(1, 42, 100, 25, 1000);
    // An empty outputFile stays empty; otherwise the "/out/..." name is made absolute under
    // exeDir.
    const std::string kept = *c.outputFile ? exeDir.path().toStdString() + c.outputFile : std::string();
    engine->events.OnTerminate(1, c.finished, c.failed, "Conversion failed: disk full", kept);
    DeliverEvents();
    EXPECT_EQ(Cell(1, TfrmMain::colProgress), c.progress);
    EXPECT_EQ(w.slOutputFiles()[1].Done, c.done);
    EXPECT_FALSE(w.slOutputFiles()[0].Done);
    EXPECT_EQ(Cell(1, TfrmMain::colOutput), QString::fromUtf8(c.shownOutput));
    EXPECT_EQ(w.slOutputFiles()[1].FileName,
              exeDir.path() + QStringLiteral("/out/") + QString::fromUtf8(c.shownOutput));
    if (c.failed) {
      // Which file failed, then the engine's text after a carriage return.
      ASSERT_EQ(seam.messages.size(), 1u);
      // The failed source's full path follows the prefix, then a carriage return and the engine's
      // own text.
      EXPECT_EQ(seam.messages[0].text, QStringLiteral("转换失败: ") + exeDir.path() +
                                           QStringLiteral("/clip1.avi\rConversion failed: disk full"));
      EXPECT_EQ(seam.messages[0].icon, MsgIcon::Warning);
      EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
    } else {
      EXPECT_TRUE(seam.messages.empty());
    }
    EXPECT_TRUE(w.btnStop->isEnabled());  // a task's end changes no button
    EXPECT_FALSE(engine->Called("ClearInputFiles"));
  }
}

// Task index -1 ends the whole run; the loop checks it both without and with failure.
TEST_F(ReportingTest, EndOfTheRun) {
  for (bool failed : {false, true}) {
    SCOPED_TRACE(failed);
    window.reset();
    seam = ScriptedDialogSeam{};
    AddTasks(2);
    TfrmMain& w = Window();
    w.btnStart->click();
    engine->events.OnProgress(0, 50, 100, 25, 1000);
    engine->events.OnTerminate(-1, true, failed, "Run stopped", "");
    DeliverEvents();
    EXPECT_FALSE(w.btnStop->isEnabled() || w.btnPause->isEnabled() || w.btnResume->isEnabled());
    // Neither task converted: both can run again, and the list can be changed.
    EXPECT_TRUE(w.btnAdd->isEnabled() && w.btnRemove->isEnabled() && w.btnStart->isEnabled() &&
                w.btnClear->isEnabled());
    // The engine's input list is cleared as its last call, while the window keeps its rows and
    // output list.
    EXPECT_EQ(engine->calls.back(), "ClearInputFiles");
    EXPECT_EQ(engine->InputFileCount(), 0);
    EXPECT_EQ(w.lvFiles->model()->rowCount(), 2);  // rows and lists stay for playing and opening folders
    EXPECT_EQ(w.slOutputFiles().size(), 2);
    EXPECT_EQ(Cell(0, TfrmMain::colProgress), QStringLiteral("50%"));
    EXPECT_FALSE(w.slOutputFiles()[0].Done || w.slOutputFiles()[1].Done);
    // Only a failed run end shows a message.
    EXPECT_EQ(seam.messages.size(), failed ? 1u : 0u);
  }
}

// A task stopped once keeps its part as "_(partial)"; when a later run completes it, that part goes,
// and only that: another task's part and a file of the user's with a like name stay.
TEST_F(ReportingTest, ACompletedTaskRemovesThePartItsOwnStopKept) {
  AddTasks(2);
  TfrmMain& w = Window();
  const QString folder = exeDir.path() + QStringLiteral("/out/");
  QDir().mkpath(folder);
  // Creates an empty file in the output folder and returns its full path.
  const auto make = [&](const QString& name) {
    QFile file(folder + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return folder + name;
  };
  const QString ownPart = make(QStringLiteral("clip0_(new)_(partial).mp4"));
  const QString otherPart = make(QStringLiteral("clip1_(new)_(partial).mp4"));
  // Named like task 0's part but with "_2"; only the exact path reported at task 0's stop may be
  // removed.
  const QString usersFile = make(QStringLiteral("clip0_(new)_(partial_2).mp4"));

  w.btnStart->click();
  // Both tasks stop with parts kept, then the run ends.
  engine->events.OnTerminate(0, false, false, "", ownPart.toStdString());
  engine->events.OnTerminate(1, false, false, "", otherPart.toStdString());
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  EXPECT_TRUE(QFile::exists(ownPart));  // a stop keeps it

  // A second run in which task 0 completes, which removes its own earlier part.
  w.btnStart->click();
  const QString output = make(QStringLiteral("clip0_(new).mp4"));
  engine->events.OnTerminate(0, true, false, "", output.toStdString());
  DeliverEvents();
  EXPECT_FALSE(QFile::exists(ownPart));
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_TRUE(QFile::exists(otherPart));
  EXPECT_TRUE(QFile::exists(usersFile));

  // Its next completion has no part of its own left to remove.
  engine->events.OnTerminate(1, false, true, "Encoding failed", "");
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  EXPECT_TRUE(QFile::exists(otherPart));  // a failure keeps it
}
