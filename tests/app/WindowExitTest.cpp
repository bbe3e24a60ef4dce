// The program ends when its window is closed, whatever state the window is in. Unlike the other
// window tests, these keep Qt's quit-on-last-window-closed as the program has it and run the
// program's own message loop, with real message boxes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app/Application.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/ProgramEntry.h"
#include "seam/QtDialogSeam.h"
#include "tests/app/FakeEngine.h"

namespace {

enum class RunState { Idle, Running, Paused };

struct ExitCase {
  const char* name;
  RunState state;
  bool preview;     // the live preview window is up
  bool failureBox;  // a failed task's message box is up
};

class WindowExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(WindowExit, TheProgramEndsWhenTheWindowIsClosed) {
  const ExitCase& c = GetParam();
  ASSERT_TRUE(QApplication::quitOnLastWindowClosed());
  QTemporaryDir exeDir, workDir;
  {
    QFile config(exeDir.path() + QStringLiteral("/f.txt"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(EncodeConfig("avlib/`hooks/"));
  }
  FakeEngine* engine = nullptr;
  QtDialogSeam seam;
  TfrmMain window(
      seam, exeDir.path(),
      [&engine](const QString&, QString&) -> std::unique_ptr<IMediaEngine> {
        auto fake = std::make_unique<FakeEngine>();
        engine = fake.get();
        return fake;
      },
      workDir.path());
  ASSERT_TRUE(window.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
  TInputOptions in;
  TOutputOptions out;
  in.FileName = exeDir.path().toStdString() + "/clip.avi";
  out.FileName = exeDir.path().toStdString() + "/clip_(new).mp4";
  window.AddTask(in, out);

  bool timedOut = false;
  QTimer::singleShot(0, &window, [&] {
    if (c.state != RunState::Idle) window.btnStart->click();
    if (c.state == RunState::Paused) window.btnPause->click();
    if (c.preview) {
      window.chkPreview->click();
      TFramePicture frame;
      frame.Width = 16;
      frame.Height = 12;
      frame.Pixels.assign(16 * 12, 0xFF336699u);
      engine->events.OnPreviewFrame(0, frame);
    }
    if (c.failureBox) engine->events.OnTerminate(0, false, true, "Writing the output failed", "");
  });
  // Closed as the user closes it, once everything above is on screen (a box waits in its own loop).
  QTimer closer;
  closer.setInterval(50);
  QObject::connect(&closer, &QTimer::timeout, &window, [&] {
    const bool boxUp = QApplication::activeModalWidget() != nullptr;
    if (c.preview && !window.FPreview->IsVisible()) return;
    if (c.failureBox && !boxUp) return;
    closer.stop();
    window.close();
  });
  closer.start();
  // Closing during a run asks first: Yes, as the user who closes it answers.
  QTimer answerer;
  answerer.setInterval(20);
  QObject::connect(&answerer, &QTimer::timeout, &window, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->click();
  });
  answerer.start();
  QTimer watchdog;  // ends with the test, so a late one cannot end the next test's loop
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  watchdog.start(10000);

  RunMessageLoop(window);
  EXPECT_FALSE(timedOut) << "the program went on running without its window";
  if (c.state != RunState::Idle) {
    EXPECT_TRUE(engine->Called("BreakConverting"));
  }
}

INSTANTIATE_TEST_SUITE_P(States, WindowExit,
                         ::testing::Values(ExitCase{"Idle", RunState::Idle, false, false},
                                           ExitCase{"Running", RunState::Running, false, false},
                                           ExitCase{"Paused", RunState::Paused, false, false},
                                           ExitCase{"RunningWithThePreview", RunState::Running, true, false},
                                           ExitCase{"PausedWithThePreview", RunState::Paused, true, false},
                                           ExitCase{"WithAFailureBoxUp", RunState::Running, false, true},
                                           ExitCase{"WithThePreviewAndAFailureBoxUp", RunState::Running, true,
                                                    true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);  // quit-on-last-window-closed as the program has it
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
