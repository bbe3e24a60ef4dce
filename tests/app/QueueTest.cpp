// The task list kept on disk: written as the list changes, offered back at the next start with the
// unfinished tasks rebuilt against what the disk holds then, a damaged file set aside; and closing
// the window during a run asks first.

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <algorithm>

#include "app/QueueKeeper.h"
#include "options/OptionFrm.h"
#include "options/TrackBar.h"
#include "tests/app/WindowFixture.h"

namespace {

QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

std::vector<QueuedTask> KeptTasks(const QString& fileName) {
  std::string error;
  const QByteArray text = ReadAll(fileName);
  auto tasks = ReadQueueJson(std::string_view(text.constData(), static_cast<size_t>(text.size())), error);
  EXPECT_TRUE(tasks) << error;
  return tasks.value_or(std::vector<QueuedTask>{});
}

}  // namespace

class QueueTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(stateDir.isValid());
    queueFile = stateDir.path() + QStringLiteral("/brelvane/queue.json");
  }

  QString Source(const QString& name) {
    const QString path = exeDir.path() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  // A new window, as at the program's next start, with the engine loaded and the kept list in use.
  TfrmMain& Restart() {
    window.reset();
    engine = nullptr;
    seam = ScriptedDialogSeam{};
    TfrmMain& w = Window();
    EXPECT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
    return w;
  }

  // Adds one file through the settings dialog, which `set` changes before OK.
  void AddThroughDialog(const QString& fileName, const std::function<void(TfrmOption*)>& set) {
    ModalAnswer answer(true, [&](QDialog* dialog) { set(qobject_cast<TfrmOption*>(dialog)); });
    Window().AddFiles({fileName});
    ASSERT_TRUE(answer.answered);
  }

  // What the file says once the list's last change has been written.
  std::vector<QueuedTask> KeptOnceWritten(size_t count, TTaskState lastState) {
    std::vector<QueuedTask> kept;
    const bool written = QTest::qWaitFor([&] {
      if (!QFileInfo::exists(queueFile)) return false;
      kept = KeptTasks(queueFile);
      return kept.size() == count && kept.back().state == lastState;
    });
    EXPECT_TRUE(written) << ReadAll(queueFile).toStdString();
    return kept;
  }

  QStringList Outputs() {
    QStringList names;
    for (int row = 0; row < Window().Tasks().Count(); ++row) names << Cell(row, TfrmMain::colOutput);
    return names;
  }

  QTemporaryDir stateDir;
  QString queueFile;
};

TEST_F(QueueTest, AKilledWindowsUnfinishedTasksComeBackRebuiltAgainstTheDisk) {
  TfrmMain& w = Restart();
  w.UseQueueFile(queueFile);
  EXPECT_TRUE(seam.messages.empty());  // nothing kept yet: nothing to ask
  const QString a = Source(QStringLiteral("a.avi")), b = Source(QStringLiteral("b.avi")),
                c = Source(QStringLiteral("c.avi")), d = Source(QStringLiteral("d.avi"));
  AddThroughDialog(a, [](TfrmOption* o) { o->grpFormats->SetItemIndex(9); });
  AddThroughDialog(b, [](TfrmOption* o) {
    o->grpFormats->SetItemIndex(7);
    o->chkOverwrite->setChecked(false);
    o->trcPreview->SetPosition(10);
    o->btnStartTimeClick();
    o->trcPreview->SetPosition(40);
    o->btnEndTimeClick();
    o->chkCutClip->setChecked(true);
  });
  AddThroughDialog(c, [](TfrmOption* o) {
    o->grpFormats->SetItemIndex(9);
    o->chkOverwrite->setChecked(false);
  });
  AddThroughDialog(d, [](TfrmOption* o) { o->grpFormats->SetItemIndex(9); });
  ASSERT_EQ(w.Tasks().Count(), 4);
  std::vector<DialogSnapshot> settings;
  for (const ListedTask& t : w.Tasks().Tasks()) settings.push_back(*t.settings);
  ASSERT_GT(settings[1].clipStartMs, 0);

  // A run: a converts, d fails, b and c are under way when the program is killed.
  w.btnStartClick();
  engine->events.OnProgress(1, 1000, 59900, 25, 1000);
  engine->events.OnTerminate(0, true, false, "", "");
  engine->events.OnTerminate(3, false, true, "Writing the output failed", "");
  DeliverEvents();
  const std::vector<QueuedTask> kept = KeptOnceWritten(4, TTaskState::Failed);
  ASSERT_EQ(kept.size(), 4u);
  const TTaskState states[] = {TTaskState::Done, TTaskState::Converting, TTaskState::Waiting,
                               TTaskState::Failed};
  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept[i].state, states[i]);
    EXPECT_EQ(kept[i].settings, settings[i]);
    EXPECT_EQ(kept[i].output, w.Tasks().At(static_cast<int>(i)).outputFile);
  }
  // As a kill leaves it: no later write. Meanwhile a file appears under c's name, which c may not
  // replace.
  const QByteArray killed = ReadAll(queueFile);
  window.reset();
  WriteAll(queueFile, killed);
  WriteAll(exeDir.path() + QStringLiteral("/c_(new).mp4"), "precious");

  TfrmMain& again = Restart();
  seam.messageAnswers.push_back(MsgAnswer::Yes);
  again.UseQueueFile(queueFile);
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, QStringLiteral("恢复上次未完成的 2 个任务？"));
  EXPECT_EQ(seam.messages[0].buttons, MsgButtons::YesNo);
  ASSERT_EQ(again.Tasks().Count(), 2);
  EXPECT_EQ(Outputs(), (QStringList{QStringLiteral("b_(new).mkv"), QStringLiteral("c_(new_1).mp4")}));
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(again.TaskState(row), TTaskState::Waiting);
    EXPECT_EQ(*again.Tasks().At(row).settings, settings[static_cast<size_t>(row) + 1]);
    EXPECT_GE(again.Tasks().At(row).task.index, 0);  // registered with the engine
  }
  ASSERT_EQ(engine->startTimes.size(), 2u);
  EXPECT_GT(engine->startTimes[0], 0);  // b's clip came back with it
  EXPECT_LT(engine->startTimes[1], 0);
  EXPECT_TRUE(again.btnStart->isEnabled());
  // The file now holds the list as it is.
  const std::vector<QueuedTask> now = KeptTasks(queueFile);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[1].output, (exeDir.path() + QStringLiteral("/c_(new_1).mp4")).toStdString());
}

// A stop's "_(partial)" file is kept with its task: after the next start the run that completes the
// task removes it, and a list file that names any other file removes nothing.
TEST_F(QueueTest, AStoppedTasksPartComesBackWithItAndGoesWhenItCompletes) {
  TfrmMain& w = Restart();
  w.UseQueueFile(queueFile);
  const QString a = Source(QStringLiteral("a.avi"));
  AddThroughDialog(a, [](TfrmOption* o) { o->grpFormats->SetItemIndex(9); });
  const QString part = Source(QStringLiteral("a_(new)_(partial).mp4"));
  w.btnStartClick();
  engine->events.OnTerminate(0, false, false, "", part.toStdString());
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  std::vector<QueuedTask> kept = KeptOnceWritten(1, TTaskState::Stopped);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].partials, std::vector<std::string>{part.toStdString()});

  // As a later start reads it, with a file of the user's slipped in among the parts.
  const QString usersFile = Source(QStringLiteral("holiday.mp4"));
  kept[0].partials.push_back(usersFile.toStdString());
  window.reset();
  WriteAll(queueFile, QByteArray::fromStdString(WriteQueueJson(kept)));
  TfrmMain& again = Restart();
  seam.messageAnswers.push_back(MsgAnswer::Yes);
  again.UseQueueFile(queueFile);
  ASSERT_EQ(again.Tasks().Count(), 1);
  again.btnStartClick();
  const QString output = Source(QStringLiteral("a_(new).mp4"));
  engine->events.OnTerminate(0, true, false, "", output.toStdString());
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  EXPECT_FALSE(QFile::exists(part));
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_TRUE(QFile::exists(usersFile));
}

TEST_F(QueueTest, WhatIsOfferedBackAndWhatIsNot) {
  const QString a = Source(QStringLiteral("a.avi")), b = Source(QStringLiteral("b.avi"));
  const QString gone = exeDir.path() + QStringLiteral("/gone.avi");
  const auto task = [](const QString& source, TTaskState state) {
    QueuedTask t;
    t.source = source.toStdString();
    t.output = source.toStdString() + ".mp4";
    t.state = state;
    t.settings.formatIndex = 9;
    return t;
  };
  const struct {
    const char* name;
    std::vector<QueuedTask> kept;
    MsgAnswer answer;
    QStringList question;  // the messages shown
    int restored;
    const char* logged;  // a log line that says what happened, or nothing
  } cases[] = {
      {"every unfinished state is offered, a vanished source skipped",
       {task(a, TTaskState::Stopped), task(gone, TTaskState::Paused), task(b, TTaskState::Converting)},
       MsgAnswer::Yes,
       {QStringLiteral("恢复上次未完成的 3 个任务？")},
       2,
       "***Not restored, the file is gone or cannot be read: "},
      {"No drops them",
       {task(a, TTaskState::Waiting)},
       MsgAnswer::No,
       {QStringLiteral("恢复上次未完成的 1 个任务？")},
       0,
       nullptr},
      {"a finished list asks nothing",
       {task(a, TTaskState::Done), task(b, TTaskState::Failed)},
       MsgAnswer::Yes,
       {},
       0,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir().mkpath(QFileInfo(queueFile).path());
    WriteAll(queueFile, QByteArray::fromStdString(WriteQueueJson(c.kept)));
    TfrmMain& w = Restart();
    seam.messageAnswers.push_back(c.answer);
    w.UseQueueFile(queueFile);
    QStringList shown;
    for (const auto& m : seam.messages) shown << m.text;
    EXPECT_EQ(shown, c.question);
    EXPECT_EQ(w.Tasks().Count(), c.restored);
    if (c.logged) {
      EXPECT_TRUE(LogLines().contains(QString::fromUtf8(c.logged) + gone))
          << LogLines().join(u'\n').toStdString();
    }
    // Whatever the answer, the file holds the list as it now is: nothing is asked twice.
    EXPECT_EQ(KeptTasks(queueFile).size(), static_cast<size_t>(c.restored));
  }
}

TEST_F(QueueTest, ADamagedOrForeignFileIsSetAsideAndANewListKept) {
  const std::string whole = WriteQueueJson({QueuedTask{"/x/a.avi", "/x/a.mp4", TTaskState::Waiting, {}, {}}});
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"cut short", QByteArray::fromStdString(whole.substr(0, whole.size() / 2))},
      {"empty", QByteArray()},
      {"not text", QByteArray("\x00\xff\xfe{[", 5)},
      {"another program's JSON", QByteArray(R"({"tasks":[{"source":"/x/a.avi"}]})")},
      {"a later version", QByteArray(R"({"kind":"brelvane task list","version":2,"tasks":[]})")},
      {"a task without its state",
       QByteArray(
           R"({"kind":"brelvane task list","version":1,"tasks":[{"source":"/a","output":"/b","settings":{}}]})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir().mkpath(QFileInfo(queueFile).path());
    QFile::remove(queueFile + QStringLiteral(".bad"));
    WriteAll(queueFile, c.content);
    TfrmMain& w = Restart();
    w.UseQueueFile(queueFile);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(w.Tasks().Count(), 0);
    EXPECT_EQ(ReadAll(queueFile + QStringLiteral(".bad")), c.content);  // kept for a person to look at
    const QStringList log = LogLines();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString& line) {
      return line.contains(QStringLiteral("set aside"));
    })) << log.join(u'\n').toStdString();
    EXPECT_TRUE(KeptTasks(queueFile).empty());  // a new, good file in its place
  }
}

TEST_F(QueueTest, ClosingDuringARunAsksAndSaysTheTasksCanComeBack) {
  const struct {
    const char* name;
    bool paused;
    MsgAnswer answer;
    bool closes;
  } cases[] = {
      {"No keeps the run going", false, MsgAnswer::No, false},
      {"Yes stops and closes", false, MsgAnswer::Yes, true},
      {"paused, Yes", true, MsgAnswer::Yes, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(queueFile);
    TfrmMain& w = Restart();
    w.UseQueueFile(queueFile);
    w.show();
    const QString a = Source(QStringLiteral("a.avi")), b = Source(QStringLiteral("b.avi"));
    AddThroughDialog(a, [](TfrmOption* o) { o->grpFormats->SetItemIndex(9); });
    AddThroughDialog(b, [](TfrmOption* o) { o->grpFormats->SetItemIndex(9); });
    w.btnStartClick();
    engine->events.OnTerminate(0, true, false, "", "");
    if (c.paused) w.btnPauseClick();
    DeliverEvents();
    seam.messages.clear();
    seam.messageAnswers.push_back(c.answer);
    EXPECT_EQ(w.close(), c.closes);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text,
              QStringLiteral("确信要停止转换吗？\r未完成的任务可以在下次启动时恢复。"));
    EXPECT_EQ(seam.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(engine->Called("BreakConverting"), c.closes);
    EXPECT_EQ(w.isVisible(), !c.closes);
    EXPECT_EQ(w.RunGoing(), true);
    if (c.closes) {
      // Written at once: the unfinished task is there for the next start.
      const std::vector<QueuedTask> kept = KeptTasks(queueFile);
      ASSERT_EQ(kept.size(), 2u);
      EXPECT_EQ(kept[0].state, TTaskState::Done);
      EXPECT_TRUE(Unfinished(kept[1].state));
    }
  }
  // Outside a run the window closes without a word.
  TfrmMain& idle = Restart();
  idle.show();
  seam.messages.clear();
  EXPECT_TRUE(idle.close());
  EXPECT_TRUE(seam.messages.empty());
}

// The run ends while the question is up: it is closed, and the window closes as the user asked.
TEST_F(QueueTest, ACloseQuestionOvertakenByTheEndOfTheRunClosesTheWindow) {
  TfrmMain& w = Restart();
  w.UseQueueFile(queueFile);
  w.show();
  AddThroughDialog(Source(QStringLiteral("a.avi")), [](TfrmOption* o) { o->grpFormats->SetItemIndex(9); });
  w.btnStartClick();
  seam.messages.clear();
  seam.whileMessageShown = [&] {
    engine->events.OnTerminate(0, true, false, "", "");
    engine->events.OnTerminate(-1, false, false, "", "");
    DeliverEvents();
  };
  EXPECT_TRUE(w.close());
  EXPECT_EQ(seam.closedMessages,
            std::vector<QString>{QStringLiteral("确信要停止转换吗？\r未完成的任务可以在下次启动时恢复。")});
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.RunGoing());
}
