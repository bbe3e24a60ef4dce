// Start, pause, resume, stop and the live preview.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "tests/app/WindowFixture.h"

namespace {

struct Buttons {
  bool add, remove, clear, start, pause, resume, stop;
  bool operator==(const Buttons&) const = default;
};

Buttons ButtonsOf(const TfrmMain& w) {
  return {w.btnAdd->isEnabled(),   w.btnRemove->isEnabled(), w.btnClear->isEnabled(), w.btnStart->isEnabled(),
          w.btnPause->isEnabled(), w.btnResume->isEnabled(), w.btnStop->isEnabled()};
}

void PrintTo(const Buttons& b, std::ostream* os) {
  *os << "add " << b.add << " remove " << b.remove << " clear " << b.clear << " start " << b.start
      << " pause " << b.pause << " resume " << b.resume << " stop " << b.stop;
}

constexpr Buttons kRunning{false, false, false, false, true, false, true};
constexpr Buttons kPaused{false, false, false, false, false, true, true};

}  // namespace

class RunControlTest : public WindowTest {};

TEST_F(RunControlTest, FilesAtTheSameTime) {
  const struct {
    const char* text;
    int tasks;
    int concurrent;
  } cases[] = {{"0", 3, 1}, {"-3", 3, 1}, {"", 3, 1},  {"abc", 3, 1}, {"8", 10, 5},
               {"3", 2, 2}, {"3", 1, 1},  {"5", 5, 5}, {" 3", 5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    window.reset();
    AddTasks(c.tasks);
    TfrmMain& w = Window();
    w.chkPreview->setChecked(true);  // one at a time so far: switches the preview on
    ASSERT_EQ(engine->calls.back(), "SetPreview 1");
    engine->calls.clear();
    w.tongshi->setText(QString::fromUtf8(c.text));
    w.btnStart->click();

    EXPECT_EQ(w.ConcurrentFiles, c.concurrent);
    EXPECT_EQ(w.tongshi->text(), QString::fromUtf8(c.text));  // not corrected on screen
    std::vector<std::string> expected = {"SetLogLevel 2", "SetThreadPriority 2"};
    if (c.concurrent > 1) expected.push_back("SetPreview 0");
    expected.push_back("StartConvert " + std::to_string(c.concurrent));
    EXPECT_EQ(engine->calls, expected);
    EXPECT_EQ(w.chkPreview->isChecked(), c.concurrent == 1);
    EXPECT_EQ(ButtonsOf(w), kRunning);
  }
}

TEST_F(RunControlTest, PreviewFollowsTheNumberOfFilesAtTheSameTime) {
  AddTasks(2);
  TfrmMain& w = Window();
  // One at a time, before and during a run: each tick switches the preview at once.
  for (bool on : {true, false, true}) {
    w.chkPreview->setChecked(on);
    EXPECT_EQ(engine->calls.back(), on ? "SetPreview 1" : "SetPreview 0");
  }
  w.tongshi->setText(QStringLiteral("2"));
  w.btnStart->click();
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  // After a run of two at a time the box unticks itself and the engine hears nothing.
  engine->calls.clear();
  w.chkPreview->click();
  EXPECT_FALSE(w.chkPreview->isChecked());
  EXPECT_TRUE(engine->calls.empty());

  seam.messageAnswers = {MsgAnswer::Yes};
  w.btnClear->click();
  engine->calls.clear();
  w.chkPreview->click();
  EXPECT_TRUE(w.chkPreview->isChecked());
  EXPECT_EQ(engine->calls, std::vector<std::string>{"SetPreview 1"});
}

TEST_F(RunControlTest, PauseResumeAndStop) {
  AddTasks(2);
  TfrmMain& w = Window();
  w.btnStart->click();
  ASSERT_EQ(ButtonsOf(w), kRunning);

  w.btnPause->click();
  EXPECT_EQ(ButtonsOf(w), kPaused);
  EXPECT_EQ(engine->calls.back(), "PauseConverting");
  w.btnResume->click();
  EXPECT_EQ(ButtonsOf(w), kRunning);
  EXPECT_EQ(engine->calls.back(), "ResumeConverting");

  // Stop answered No: the run goes on.
  seam.messageAnswers = {MsgAnswer::No};
  w.btnStop->click();
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, QStringLiteral("确信要停止转换吗？"));
  EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(seam.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(ButtonsOf(w), kRunning);
  EXPECT_FALSE(engine->Called("BreakConverting"));

  // Pause, then Stop answered Yes: Stop goes off, Resume stays on until the end of the run.
  w.btnPause->click();
  seam.messageAnswers = {MsgAnswer::Yes};
  w.btnStop->click();
  EXPECT_EQ(engine->calls.back(), "BreakConverting");
  EXPECT_EQ(ButtonsOf(w), (Buttons{false, false, false, false, false, true, false}));
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  // After a run the list can be changed, and Start runs again what has not converted.
  EXPECT_EQ(ButtonsOf(w), (Buttons{true, true, true, true, false, false, false}));
}

TEST_F(RunControlTest, StatesAcrossAWholeList) {
  TfrmMain& w = Window();
  EXPECT_EQ(ButtonsOf(w), (Buttons{true, false, false, false, false, false, false}));  // empty
  AddTasks(1);
  EXPECT_EQ(ButtonsOf(w), (Buttons{true, true, true, true, false, false, false}));  // ready
  w.btnStart->click();
  engine->events.OnTerminate(0, true, false, "", "");
  DeliverEvents();
  EXPECT_EQ(ButtonsOf(w), kRunning);  // a task's end changes no button
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  // finished: every task converted, so nothing is left to start
  EXPECT_EQ(ButtonsOf(w), (Buttons{true, true, true, false, false, false, false}));
  seam.messageAnswers = {MsgAnswer::Yes};
  w.btnClear->click();
  EXPECT_EQ(ButtonsOf(w), (Buttons{true, false, false, false, false, false, false}));  // empty
}

// The stop question asks about the run under way. When that run ends while it is up, the question
// is closed and a Yes given meanwhile stops nothing, neither the ended run nor one started since.
TEST_F(RunControlTest, AStopQuestionOvertakenByTheEndOfItsRunStopsNothing) {
  const struct {
    const char* name;
    bool startAgain;
  } cases[] = {{"the run ended", false}, {"the run ended and another began", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    seam = ScriptedDialogSeam{};
    AddTasks(1);
    TfrmMain& w = Window();
    w.btnStart->click();
    seam.messageAnswers = {MsgAnswer::Yes};
    seam.whileMessageShown = [&] {
      engine->events.OnTerminate(0, false, true, "Encoding failed", "");
      engine->events.OnTerminate(-1, false, false, "", "");
      DeliverEvents();
      if (c.startAgain) w.btnStart->click();  // the failed task runs again
    };
    w.btnStop->click();
    EXPECT_EQ(seam.closedMessages, std::vector<QString>{QStringLiteral("确信要停止转换吗？")});
    EXPECT_FALSE(engine->Called("BreakConverting"));
    EXPECT_EQ(w.RunGoing(), c.startAgain);
    EXPECT_EQ(ButtonsOf(w).stop, c.startAgain);
  }
  // Asked and answered within the run: it stops, and nothing is closed.
  TfrmMain& w = Window();
  seam.messageAnswers = {MsgAnswer::Yes};
  w.btnStop->click();
  EXPECT_TRUE(engine->Called("BreakConverting"));
  EXPECT_EQ(seam.closedMessages.size(), 1u);
}
