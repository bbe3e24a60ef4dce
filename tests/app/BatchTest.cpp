// The batch flows: several files at once, dropped folders, changing a task, running again what did
// not convert, the state column and the run's overall figures, a window that grows.

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <deque>

#include "app/BatchProgress.h"
#include "app/ButtonPanel.h"
#include "options/OptionFrm.h"
#include "options/TrackBar.h"
#include "tests/app/WindowFixture.h"

namespace {

using DialogStep = std::function<void(TfrmOption*)>;

// Answers the settings dialog each time it comes up, from a queue: run the step, then OK (or
// Cancel when the step is empty).
class DialogAnswers {
 public:
  // Polls every 5 ms for the active modal widget. A dialog's exec blocks the test, but its event
  // loop still fires this timer, so each showing is answered from inside it.
  explicit DialogAnswers(std::deque<std::optional<DialogStep>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
      // Ticks with no visible settings dialog, or with every step used up, do nothing.
      if (!dialog || !dialog->isVisible() || steps_.empty()) return;
      const std::optional<DialogStep> step = steps_.front();
      steps_.pop_front();
      ++shown;
      // The caption is read before the step runs, so it records what the dialog offered for this
      // file.
      restTexts.push_back(dialog->chkSameForRest->isVisible() ? dialog->chkSameForRest->text() : QString());
      if (!step) {
        // An empty step cancels this showing.
        dialog->reject();
        return;
      }
      (*step)(dialog);
      // Accepted with result code 1 after the step has set the controls.
      dialog->done(1);
    });
    // Runs for as long as this object lives, so its scope bounds which showings it answers.
    timer_.start();
  }
  int shown = 0;
  QStringList restTexts;  // the "same settings" box's caption at each showing, empty when hidden

 private:
  std::deque<std::optional<DialogStep>> steps_;
  QTimer timer_;
};

void MarkClip(TfrmOption* d, int from, int to) {
  // The preview bar is moved before each button so the start and end marks take those positions;
  // the cut box is ticked last so it uses them.
  d->trcPreview->SetPosition(from);
  d->btnStartTimeClick();
  d->trcPreview->SetPosition(to);
  d->btnEndTimeClick();
  d->chkCutClip->setChecked(true);
}

}  // namespace

class BatchTest : public WindowTest {
 protected:
  QString Source(const QString& relative) {
    // Creates an empty file under the test folder, making any missing folders, and returns its
    // full path.
    const QString path = exeDir.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }
  QStringList Inputs() {
    QStringList names;
    // Only the file names the fake engine holds, in the order it was given them.
    for (const std::string& input : engine->inputs)
      names << QFileInfo(QString::fromStdString(input)).fileName();
    return names;
  }
  QStringList States() {
    QStringList states;
    for (int row = 0; row < Window().lvFiles->model()->rowCount(); ++row)
      states << Cell(row, TfrmMain::colState);
    return states;
  }
  // Names of n files for an engine slow enough (3 ms a file) that they take several slices to add.
  QStringList SlowBatch(int n) {
    // Every AddInput sleeps 3 ms, so a batch of 30 spends about 90 ms in the engine alone.
    engine->onAddInput = [] { QThread::msleep(3); };
    QStringList names;
    for (int i = 1; i <= n; ++i) names << QStringLiteral("clip%1.avi").arg(i);
    return names;
  }
  // Adds three files through the dialogs, each step answering one showing.
  void AddThree(std::deque<std::optional<DialogStep>> steps,
                const QStringList& names = {"a.avi", "b.avi", "c.avi"}) {
    QStringList files;
    for (const QString& name : names) files << Source(name);
    // The file dialog's answer is queued before the click that opens it.
    seam.openFilesAnswers.push_back(files);
    // Lives until the end of this function, which is after the click's dialogs have all returned.
    DialogAnswers answers(std::move(steps));
    Window().btnAdd->click();
  }
};

TEST_F(BatchTest, SeveralFilesWithAndWithoutTheSameSettings) {
  // Format index 9 with a clip from 10 to 50 marked.
  const DialogStep mp4WithClip = [](TfrmOption* d) {
    d->grpFormats->SetItemIndex(9);
    MarkClip(d, 10, 50);
  };
  const DialogStep tickSame = [&](TfrmOption* d) {
    mp4WithClip(d);
    d->chkSameForRest->setChecked(true);
  };
  // Index 7 gives the .mkv output expected below.
  const DialogStep mkv = [](TfrmOption* d) { d->grpFormats->SetItemIndex(7); };
  const struct {
    const char* name;
    std::deque<std::optional<DialogStep>> steps;
    QStringList restTexts;
    QStringList inputs;
    QStringList outputs;
  } cases[] = {
      {"same settings: one dialog for all three",
       {tickSame},
       {"对其余 2 个文件使用相同设置"},
       {"a.avi", "b.avi", "c.avi"},
       {"a_(new).mp4", "b_(new).mp4", "c_(new).mp4"}},
      {"one dialog each; Cancel skips only its file",
       {mp4WithClip, std::nullopt, mkv},
       {"对其余 2 个文件使用相同设置", "对其余 1 个文件使用相同设置", ""},
       {"a.avi", "c.avi"},
       {"a_(new).mp4", "c_(new).mkv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new window and seam, so rows and scripted answers do not carry over.
    window.reset();
    seam = ScriptedDialogSeam{};
    TfrmMain& w = Window();
    QStringList files{Source("a.avi"), Source("b.avi"), Source("c.avi")};
    seam.openFilesAnswers.push_back(files);
    {
      // Scoped so the answering timer stops before the checks below.
      DialogAnswers answers(c.steps);
      w.btnAdd->click();
      // The caption counts the files still to come: with three files it reads 2, then 1, and the
      // box is hidden for the last one.
      EXPECT_EQ(answers.restTexts, c.restTexts);
    }
    EXPECT_EQ(Inputs(), c.inputs);
    QStringList outputs;
    for (int row = 0; row < w.lvFiles->model()->rowCount(); ++row) outputs << Cell(row, TfrmMain::colOutput);
    EXPECT_EQ(outputs, c.outputs);
    ExpectAligned(static_cast<int>(c.inputs.size()));
    // The clip was marked on the first file only.
    ASSERT_FALSE(engine->startTimes.empty());
    // Only the first file's start time is set above zero; the others stay below zero, so the clip
    // did not carry over.
    EXPECT_GT(engine->startTimes[0], 0);
    for (size_t i = 1; i < engine->startTimes.size(); ++i) EXPECT_LT(engine->startTimes[i], 0) << i;
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_FALSE(w.frmOption->chkSameForRest->isVisibleTo(w.frmOption));  // gone for a later single add
  }
}

TEST_F(BatchTest, UnreadableFilesAreListedInOneMessageAtTheEnd) {
  TfrmMain& w = Window();
  ASSERT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
  // b and d cannot be probed, so only a and c are listed, and the one dialog shown applies its
  // settings to the rest.
  engine->probe.unreadable = {Source("b.avi").toStdString(), Source("d.avi").toStdString()};
  AddThree({[](TfrmOption* d) { d->chkSameForRest->setChecked(true); }},
           {"a.avi", "b.avi", "c.avi", "d.avi"});
  EXPECT_EQ(Inputs(), (QStringList{"a.avi", "c.avi"}));
  ASSERT_EQ(seam.messages.size(), 1u);
  // Both failures come in one box after the batch, each named with the probe's text.
  EXPECT_TRUE(seam.messages[0].text.startsWith(QStringLiteral("以下文件无法读取:\r")));
  EXPECT_TRUE(seam.messages[0].text.contains(QStringLiteral("b.avi: Invalid data")));
  EXPECT_TRUE(seam.messages[0].text.contains(QStringLiteral("d.avi: Invalid data")));
}

TEST_F(BatchTest, ADroppedFolderAddsItsMediaFilesInNameOrder) {
  TfrmMain& w = Window();
  // An upper-case extension, a non-media file and a subfolder test which files a dropped folder
  // yields.
  Source(QStringLiteral("drop/clip10.AVI"));
  Source(QStringLiteral("drop/clip2.avi"));
  Source(QStringLiteral("drop/notes.txt"));
  Source(QStringLiteral("drop/sub/phone.mp4"));
  Source(QStringLiteral("single.mkv"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(exeDir.path() + QStringLiteral("/drop")),
                QUrl::fromLocalFile(exeDir.path() + QStringLiteral("/single.mkv"))});
  QWidget* list = w.lvFiles->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &enter);
  // The list accepts a drag of local files.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Set up before the drop is sent so its timer can answer the dialog that the drop opens.
  DialogAnswers answers({[](TfrmOption* d) { d->chkSameForRest->setChecked(true); }});
  QCoreApplication::sendEvent(list, &drop);
  // Waits up to about a second for the first row, because the drop may add its files after it
  // returns.
  for (int i = 0; i < 200 && w.lvFiles->model()->rowCount() == 0; ++i) QTest::qWait(5);
  EXPECT_EQ(answers.restTexts, QStringList{"对其余 3 个文件使用相同设置"});
  // clip2 comes before clip10, the subfolder's file is included and notes.txt is left out; the
  // dropped single file follows the folder's files.
  EXPECT_EQ(Inputs(), (QStringList{"clip2.avi", "clip10.AVI", "phone.mp4", "single.mkv"}));
}

// The files that take the first one's settings go in a slice per turn of the event loop; the list
// cannot be changed, run or added to until the last is in, and the refusals come in one box then.
TEST_F(BatchTest, ABigBatchGoesInOverSeveralTurnsWithTheListLocked) {
  TfrmMain& w = Window();
  ASSERT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
  const QStringList names = SlowBatch(30);
  // Thirty files, of which the engine refuses clip7 and clip29, leave 28 rows.
  engine->refusedInputs = {Source(QStringLiteral("clip7.avi")).toStdString(),
                           Source(QStringLiteral("clip29.avi")).toStdString()};
  AddThree({[](TfrmOption* d) { d->chkSameForRest->setChecked(true); }}, names);

  const int firstTurn = w.lvFiles->model()->rowCount();
  // Fewer than 28 rows after the first turn shows that the batch did not go in all at once.
  ASSERT_LT(firstTurn, 28);
  EXPECT_FALSE(w.btnAdd->isEnabled());
  EXPECT_FALSE(w.btnStart->isEnabled());
  // Start, a further add and a removal are all tried while the list is locked; none of them
  // changes the list or starts the engine.
  w.btnStartClick();
  w.AddFiles({Source(QStringLiteral("late.avi"))});
  w.lvFiles->selectRow(0);
  w.btnRemoveClick();
  EXPECT_FALSE(engine->running);
  EXPECT_EQ(w.lvFiles->model()->rowCount(), firstTurn);
  EXPECT_TRUE(seam.messages.empty());

  // Waits up to 10 s for the remaining slices.
  QTRY_COMPARE_WITH_TIMEOUT(w.lvFiles->model()->rowCount(), 28, 10000);
  ExpectAligned(28);
  EXPECT_EQ(Inputs().first(), QStringLiteral("clip1.avi"));
  EXPECT_EQ(Inputs().last(), QStringLiteral("clip30.avi"));
  // The add tried while the list was locked was dropped, not queued behind the batch.
  EXPECT_FALSE(Inputs().contains(QStringLiteral("late.avi")));
  EXPECT_TRUE(w.btnAdd->isEnabled());
  EXPECT_TRUE(w.btnStart->isEnabled());
  ASSERT_EQ(seam.messages.size(), 1u);
  // Both engine refusals are reported together in one box once the last slice is in.
  EXPECT_TRUE(seam.messages[0].text.startsWith(QStringLiteral("以下文件无法加入转换列表:\r")));
  EXPECT_TRUE(seam.messages[0].text.contains(QStringLiteral("clip7.avi: No such file or directory")));
  EXPECT_TRUE(seam.messages[0].text.contains(QStringLiteral("clip29.avi: No such file or directory")));
}

TEST_F(BatchTest, ClosingWhileABatchGoesInLeavesTheRestOut) {
  TfrmMain& w = Window();
  w.show();
  ASSERT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
  AddThree({[](TfrmOption* d) { d->chkSameForRest->setChecked(true); }}, SlowBatch(30));
  const int firstTurn = w.lvFiles->model()->rowCount();
  ASSERT_LT(firstTurn, 30);
  // Closing succeeds mid-batch.
  EXPECT_TRUE(w.close());
  // Gives any pending slice time to run; none may add rows after the close.
  QTest::qWait(100);
  EXPECT_EQ(w.lvFiles->model()->rowCount(), firstTurn);
  // The engine holds exactly the rows the list shows.
  EXPECT_EQ(engine->InputFileCount(), firstTurn);
}

TEST_F(BatchTest, ChangingATaskBeforeItRuns) {
  TfrmMain& w = Window();
  // a: MP4 with a clip and a text watermark; b: MKV without. The dialog then holds b's settings.
  AddThree({[](TfrmOption* d) {
              d->grpFormats->SetItemIndex(9);
              MarkClip(d, 10, 50);
              d->chkDelphiHookTxt->setChecked(true);
              d->edtDelphiHookTxt->setText(QStringLiteral("A"));
            },
            [](TfrmOption* d) {
              d->grpFormats->SetItemIndex(7);
              d->chkDelphiHookTxt->setChecked(false);
            },
            std::nullopt});
  // c's showing was cancelled, so only a and b are listed.
  ASSERT_EQ(w.lvFiles->model()->rowCount(), 2);

  // Double-click on a's row: its own format, clip and watermark come back; AVI replaces its output.
  int shownFormat = -1, selStart = -1, selEnd = -1;
  bool shownWatermark = false;
  QString shownText;
  {
    DialogAnswers answers({[&](TfrmOption* d) {
      // The values are captured inside the dialog, before the step changes anything.
      shownFormat = d->grpFormats->ItemIndex();
      shownWatermark = d->chkDelphiHookTxt->isChecked();
      shownText = d->edtDelphiHookTxt->text();
      selStart = d->trcPreview->SelStart();
      selEnd = d->trcPreview->SelEnd();
      d->grpFormats->SetItemIndex(4);
    }});
    // The doubleClicked signal is emitted directly, as a double-click on a's row would emit it.
    emit w.lvFiles->doubleClicked(w.lvFiles->model()->index(0, 0));
  }
  EXPECT_EQ(shownFormat, 9);
  EXPECT_EQ(selStart, 10);
  EXPECT_EQ(selEnd, 50);
  EXPECT_TRUE(shownWatermark);
  EXPECT_EQ(shownText, QStringLiteral("A"));
  EXPECT_EQ(Cell(0, TfrmMain::colOutput), QStringLiteral("a_(new).avi"));
  EXPECT_TRUE(w.slOutputFiles()[0].FileName.endsWith(QStringLiteral("/a_(new).avi")));
  // There are still two engine tasks: the edit replaced a's task instead of adding another.
  EXPECT_EQ(engine->InputFileCount(), 2);
  EXPECT_EQ(Cell(0, TfrmMain::colState), QStringLiteral("等待"));

  // Start puts the engine's list back in row order.
  w.btnStart->click();
  EXPECT_EQ(Inputs(), (QStringList{"a.avi", "b.avi"}));
  EXPECT_TRUE(QString::fromStdString(engine->outputs[0]).endsWith(QStringLiteral("a_(new).avi")));

  // A converted row plays on double-click and cannot be changed.
  engine->events.OnTerminate(0, true, false, "", "");
  engine->events.OnTerminate(-1, true, false, "", "");
  DeliverEvents();
  // The output file is created so the double-click has something to open.
  QDir().mkpath(w.slOutputFolders()[0]);
  QFile(w.slOutputFiles()[0].FileName).open(QIODevice::WriteOnly);
  emit w.lvFiles->doubleClicked(w.lvFiles->model()->index(0, 0));
  ASSERT_EQ(seam.openedUrls.size(), 1u);
  EXPECT_EQ(seam.openedUrls[0], QUrl::fromLocalFile(w.slOutputFiles()[0].FileName));

  // Delete removes every selected row when no run is going.
  w.lvFiles->selectAll();
  // Delete with every row selected leaves an empty list.
  QTest::keyClick(w.lvFiles, Qt::Key_Delete);
  ExpectAligned(0);
}

TEST_F(BatchTest, StartingAgainRunsOnlyWhatDidNotConvert) {
  TfrmMain& w = Window();
  AddThree({[](TfrmOption* d) {
    // Overwrite off, for all three files.
    d->chkOverwrite->setChecked(false);
    d->chkSameForRest->setChecked(true);
  }});
  w.btnStart->click();
  // a finishes, b fails a quarter of the way in, and the run stops before c reports anything.
  engine->events.OnProgress(0, 1000, 2000, 25, 10);
  engine->events.OnTerminate(0, true, false, "", "");
  engine->events.OnProgress(1, 500, 2000, 25, 10);
  engine->events.OnTerminate(1, false, true, "a.avi: Encoding failed", "");
  engine->events.OnTerminate(-1, false, false, "Converting stopped.", "");  // c never started
  DeliverEvents();
  EXPECT_EQ(States(), (QStringList{"完成", "失败", "等待"}));
  // The failure text becomes the state cell's tooltip.
  EXPECT_EQ(w.lvFiles->model()->index(1, TfrmMain::colState).data(Qt::ToolTipRole).toString(),
            QStringLiteral("a.avi: Encoding failed"));
  // On a name column, the whole path comes first.
  EXPECT_TRUE(w.lvFiles->model()
                  ->index(1, TfrmMain::colSource)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .endsWith(QStringLiteral("/b.avi\na.avi: Encoding failed")));
  // The failed row's cells are coloured differently from the first row's.
  EXPECT_NE(w.lvFiles->model()->index(1, TfrmMain::colSource).data(Qt::BackgroundRole),
            w.lvFiles->model()->index(0, 0).data(Qt::BackgroundRole));
  // After the stop, both Start and Add are enabled again.
  EXPECT_TRUE(w.btnStart->isEnabled() && w.btnAdd->isEnabled());

  // A file appeared under b's output name meanwhile: with overwrite off it gets a new name.
  const QString bOutput = w.slOutputFiles()[1].FileName;
  // A file now sits at b's output name, so b must take a new name when it runs again.
  QFile(bOutput).open(QIODevice::WriteOnly);
  engine->calls.clear();
  w.btnStart->click();
  // Only the rows that are not done go to the engine, in row order: b, then c.
  EXPECT_EQ(Inputs(), (QStringList{"b.avi", "c.avi"}));
  EXPECT_EQ(engine->calls.back(), "StartConvert 1");
  EXPECT_NE(w.slOutputFiles()[1].FileName, bOutput);
  EXPECT_EQ(QString::fromStdString(engine->outputs[0]), w.slOutputFiles()[1].FileName);
  EXPECT_EQ(States(), (QStringList{"完成", "等待", "等待"}));
  // The earlier run's progress is cleared from b's row.
  EXPECT_EQ(Cell(1, TfrmMain::colProgress), QString());

  // The engine's indices now name rows 1 and 2.
  engine->events.OnProgress(1, 700, 2000, 25, 10);
  DeliverEvents();
  EXPECT_EQ(Cell(2, TfrmMain::colProgress), QStringLiteral("35%"));
  EXPECT_EQ(States(), (QStringList{"完成", "等待", "转换中"}));
  engine->events.OnTerminate(0, true, false, "", "");
  engine->events.OnTerminate(1, true, false, "", "");
  engine->events.OnTerminate(-1, true, false, "Converting finished.", "");
  DeliverEvents();
  EXPECT_EQ(States(), (QStringList{"完成", "完成", "完成"}));
  // With every row done there is nothing to start, though the list can still be cleared.
  EXPECT_FALSE(w.btnStart->isEnabled());
  EXPECT_TRUE(w.btnClear->isEnabled());
}

// However a task came into the list, with "覆盖已经存在的输出文件" unticked a file that appears under
// its output name while the run goes on is kept, and the output goes to the next free name.
TEST_F(BatchTest, AFileToKeepSurvivesEveryWayOfAddingATask) {
  const DialogStep keep = [](TfrmOption* d) {
    d->grpFormats->SetItemIndex(9);
    d->chkOverwrite->setChecked(false);
  };
  const DialogStep keepForAll = [&](TfrmOption* d) {
    keep(d);
    d->chkSameForRest->setChecked(true);
  };
  const DialogStep asItIs = [](TfrmOption*) {};
  enum class Then { Nothing, Edit, RunAgain };
  const struct {
    const char* name;
    QStringList files;
    std::deque<std::optional<DialogStep>> steps;
    Then then;
  } cases[] = {
      {"one file", {"a.avi"}, {keep}, Then::Nothing},
      {"two files, the same settings for the other", {"a.avi", "b.avi"}, {keepForAll}, Then::Nothing},
      {"two files, a dialog each", {"a.avi", "b.avi"}, {keep, asItIs}, Then::Nothing},
      {"a task's settings changed", {"a.avi"}, {keep}, Then::Edit},
      {"a second run", {"a.avi"}, {keep}, Then::RunAgain},
  };
  // Each case gets its own subfolder so that files left by earlier cases do not affect its names.
  int folder = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    seam = ScriptedDialogSeam{};
    TfrmMain& w = Window();
    QStringList files;
    for (const QString& name : c.files) files << Source(QStringLiteral("case%1/").arg(folder) + name);
    ++folder;
    seam.openFilesAnswers.push_back(files);
    {
      DialogAnswers answers(c.steps);
      w.btnAdd->click();
    }
    ASSERT_EQ(w.lvFiles->model()->rowCount(), files.size());
    if (c.then == Then::Edit) {
      DialogAnswers answers({asItIs});
      // Accepting the dialog unchanged still counts as editing the task.
      emit w.lvFiles->doubleClicked(w.lvFiles->model()->index(0, 0));
      ASSERT_EQ(answers.shown, 1);
    }
    if (c.then == Then::RunAgain) {
      w.btnStart->click();
      // The first run fails, so the second Start runs the task again.
      engine->events.OnTerminate(0, false, true, "a.avi: Encoding failed", "");
      engine->events.OnTerminate(-1, false, false, "Converting finished.", "");
      DeliverEvents();
    }
    w.btnStart->click();
    // Every listed task is in the engine when the run starts.
    ASSERT_EQ(engine->InputFileCount(), files.size());
    // A file appears under each task's output name after the run has begun.
    for (const TOutputFileEntry& entry : w.slOutputFiles()) {
      QFile precious(entry.FileName);
      ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
      precious.write("precious");
    }
    // Each task by the id the engine gave it: an edited one was given a new one.
    for (int place = 0; place < engine->InputFileCount(); ++place)
      engine->events.OnTerminate(engine->ids[static_cast<size_t>(place)], true, false, "",
                                 engine->WriteOutput(place));
    engine->events.OnTerminate(-1, true, false, "Converting finished.", "");
    DeliverEvents();
    for (int row = 0; row < w.lvFiles->model()->rowCount(); ++row) {
      const QString kept = w.slOutputFiles()[row].FileName;
      // The file written as precious is at the task's first name, ending in _(new).mp4; that name
      // is rebuilt by cutting the kept name back to before "_(new".
      QFile precious(kept.left(kept.indexOf(QStringLiteral("_(new"))) + QStringLiteral("_(new).mp4"));
      ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
      // Its contents show that the run did not overwrite it.
      EXPECT_EQ(precious.readAll(), QByteArray("precious")) << row;
      // The task's output moved on to the next free name.
      EXPECT_TRUE(Cell(row, TfrmMain::colOutput).endsWith(QStringLiteral("_(new_1).mp4")))
          << Cell(row, TfrmMain::colOutput).toStdString();
      EXPECT_EQ(Cell(row, TfrmMain::colState), QStringLiteral("完成"));
    }
  }
}

TEST_F(BatchTest, StateColumnAndOverallFigures) {
  TfrmMain& w = Window();
  AddTasks(3);
  w.btnStart->click();
  const QString caption = w.windowTitle().mid(w.windowTitle().indexOf(QStringLiteral(" - ")) + 3);
  // Progress counts each task's share of its own length. 30000 of 60000 ms on the first of three
  // tasks is a sixth, shown as 16%. A finished task counts whole (33%), and so does a failed one
  // (66%). After the stop, the title loses its percent prefix.
  const struct {
    std::function<void()> report;
    QStringList states;
    QString figures;  // what the status line starts with
    QString title;
  } steps[] = {
      {[&] { engine->events.OnProgress(0, 30000, 60000, 25, 10); },
       {"转换中", "等待", "等待"},
       "已完成 0/3 个文件    总进度 16%",
       "16% - "},
      {[&] { w.btnPauseClick(); },
       {"已暂停", "等待", "等待"},
       "已暂停    已完成 0/3 个文件    总进度 16%",
       "16% - "},
      {[&] { w.btnResumeClick(); }, {"转换中", "等待", "等待"}, "已完成 0/3 个文件    总进度 16%", "16% - "},
      {[&] { engine->events.OnTerminate(0, true, false, "", ""); },
       {"完成", "等待", "等待"},
       "已完成 1/3 个文件    总进度 33%",
       "33% - "},
      {[&] { engine->events.OnTerminate(1, false, true, "clip1.avi: disk full", ""); },
       {"完成", "失败", "等待"},
       "已完成 1/3 个文件，失败 1 个    总进度 66%",
       "66% - "},
      {[&] { engine->events.OnTerminate(-1, false, false, "Converting stopped.", ""); },
       {"完成", "失败", "等待"},
       "已完成 1/3 个文件，失败 1 个    总进度 66%",
       ""},
  };
  for (const auto& step : steps) {
    step.report();
    DeliverEvents();
    EXPECT_EQ(States(), step.states);
    EXPECT_TRUE(w.pnlStatus->text().startsWith(step.figures)) << w.pnlStatus->text().toStdString();
    EXPECT_TRUE(w.windowTitle().startsWith(step.title + QStringLiteral("Tarvello")))
        << w.windowTitle().toStdString();
  }
  // The run ended with the window not active: the desktop is told.
  ASSERT_EQ(seam.notifications.size(), 1u);
  EXPECT_TRUE(seam.notifications[0].endsWith(QStringLiteral("转换结束：1 个成功，1 个失败")));
}

// The status line reads the list: a stop counts what was converted, not what was meant to be; a row
// added after a run is counted at once.
TEST_F(BatchTest, TheStatusLineCountsWhatTheListHolds) {
  TfrmMain& w = Window();
  AddTasks(2);
  w.btnStart->click();
  engine->events.OnProgress(0, 21600, 60000, 25, 10);
  engine->events.OnProgress(1, 21600, 60000, 25, 10);
  DeliverEvents();
  // Stop is enabled by hand and its confirmation is answered Yes, so the stop goes through without
  // a real click.
  w.btnStop->setEnabled(true);
  seam.messageAnswers.push_back(MsgAnswer::Yes);
  w.btnStopClick();
  // Both tasks end neither finished nor failed, so both are stopped.
  engine->events.OnTerminate(0, false, false, "", "");
  engine->events.OnTerminate(1, false, false, "", "");
  engine->events.OnTerminate(-1, false, false, "Converting stopped.", "");
  DeliverEvents();
  EXPECT_EQ(States(), (QStringList{"已停止", "已停止"}));
  // Each task stood at 21600 of 60000 ms, which is 36%, so the overall figure stays at 36% after
  // the stop instead of counting the stopped files.
  EXPECT_TRUE(w.pnlStatus->text().startsWith(QStringLiteral("已完成 0/2 个文件    总进度 36%")))
      << w.pnlStatus->text().toStdString();

  // Starting again runs both stopped tasks to the end.
  w.btnStart->click();
  for (int index = 0; index < 2; ++index) engine->events.OnTerminate(index, true, false, "", "");
  engine->events.OnTerminate(-1, true, false, "Converting finished.", "");
  DeliverEvents();
  EXPECT_TRUE(w.pnlStatus->text().startsWith(QStringLiteral("已完成 2/2 个文件    总进度 100%")))
      << w.pnlStatus->text().toStdString();
  TInputOptions in;
  TOutputOptions out;
  in.FileName = exeDir.path().toStdString() + "/late.avi";
  out.FileName = exeDir.path().toStdString() + "/late_(new).mp4";
  ASSERT_TRUE(w.AddTask(in, out));
  EXPECT_TRUE(w.pnlStatus->text().startsWith(QStringLiteral("已完成 2/3 个文件")))
      << w.pnlStatus->text().toStdString();
}

TEST(RunFigures, SpeedAndTimeLeftFollowTheMediaConverted) {
  // 80% is 80000 ms of media converted out of 100000. Over 20000 ms elapsed that is 4.0x, and the
  // 20000 ms of media left take 5000 ms at that speed.
  const struct {
    std::vector<TTaskProgress> tasks;
    qint64 elapsedMs;
    int percent;
    double speed;
    qint64 leftMs;
    QString text;
  } cases[] = {
      {{{60000, 60000, true, false}, {40000, 20000, false, false}},
       20000,
       80,
       4.0,
       5000,
       "已完成 1/2 个文件    总进度 80%    已用时间 00:00:20    剩余时间 约 00:00:05    速度 4.0x"},
      // Nothing converted yet: no speed and no estimate; a task of unknown length weighs nothing.
      {{{0, 0, false, false}, {40000, 0, false, false}},
       3000,
       0,
       0,
       -1,
       "已完成 0/2 个文件    总进度 0%    已用时间 00:00:03"},
  };
  for (const auto& c : cases) {
    const TRunFigures f = ComputeRunFigures(c.tasks, c.elapsedMs);
    EXPECT_EQ(f.percent, c.percent);
    EXPECT_DOUBLE_EQ(f.speed, c.speed);
    EXPECT_EQ(f.leftMs, c.leftMs);
    EXPECT_EQ(RunFiguresText(f, TRunPhase::Running), c.text);
  }
}

TEST_F(BatchTest, TheWindowGrowsAndTheListTakesTheRoom) {
  TfrmMain& w = Window();
  w.show();
  // Sizes are taken after show so that the layout has run.
  const int listHeight = w.lvFiles->height();
  const int clearFromRight = w.Panel1->width() - w.btnClear->x();
  w.resize(1200, 800);
  // Lets the resize's layout take effect before measuring.
  QCoreApplication::processEvents();
  EXPECT_EQ(w.centralWidget()->width(), 1200);
  EXPECT_GT(w.lvFiles->height(), listHeight + 300);
  EXPECT_EQ(w.Panel1->geometry().bottom(), w.centralWidget()->height() - 1);  // the panel stays at the bottom
  // The Clear button keeps its distance from the panel's right edge, so the buttons stay anchored
  // to the right.
  EXPECT_EQ(w.Panel1->width() - w.btnClear->x(), clearFromRight);
  EXPECT_EQ(w.Panel1->height(), 80);
}
