// Adding, removing and clearing tasks, with a fake engine and the real settings dialog.

#include <QPushButton>
#include <QTest>

#include "options/OptionFrm.h"
#include "tests/app/WindowFixture.h"

namespace {

// The failure kinds follow the stages of an add: library load, probing the file, giving the engine
// the input, then the output.
constexpr int kLibraryFailure = 0, kProbeFailure = 1, kInputRefused = 2, kOutputRefused = 3;

}  // namespace

class TaskListTest : public WindowTest {
 protected:
  QString Source(const char* name) {
    const QString path = exeDir.path() + QLatin1Char('/') + QLatin1String(name);
    // The file is created empty and closed when file goes out of scope. A failed open only records
    // a test failure; the path is still returned.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  // Clicks "添加视频" choosing `file`; the settings dialog is answered when `dialog` is set.
  void Add(const std::optional<QString>& file, std::optional<bool> dialog = true) {
    // A nullopt answer cancels the open dialog.
    seam.openFileAnswers.push_back(file);
    std::optional<ModalAnswer> answer;
    // The answer is armed before the click so it is in place when the modal dialog opens. A
    // nullopt dialog arms nothing, for paths that must stop before the dialog.
    if (dialog) answer.emplace(*dialog);
    Window().btnAdd->click();
    if (dialog) {
      EXPECT_TRUE(answer->answered) << "the settings dialog was not shown";
    }
  }

  QStringList Messages() {
    QStringList texts;
    for (const auto& m : seam.messages) texts << m.text;
    return texts;
  }
};

TEST_F(TaskListTest, AddingAFileFillsTheRowAndTheLists) {
  TfrmMain& w = Window();
  const QString source = Source("holiday.avi");
  Add(source);

  ASSERT_NE(engine, nullptr);
  // The library is loaded once, from the avlib folder beside the program.
  EXPECT_EQ(loadFolders, std::vector<QString>{exeDir.path() + QStringLiteral("/avlib/")});
  ExpectAligned(1);
  EXPECT_EQ(Cell(0, TfrmMain::colSource), QStringLiteral("holiday.avi"));
  // The duration shows whole seconds cut down, so 59.9 s appears as "59".
  EXPECT_EQ(Cell(0, TfrmMain::colDuration), QStringLiteral("59"));  // 59.9 s
  EXPECT_EQ(Cell(0, TfrmMain::colSize), QStringLiteral("123456"));
  // The output name is the source name plus "_(new)" and the extension of the dialog's default
  // format.
  EXPECT_EQ(Cell(0, TfrmMain::colOutput), QStringLiteral("holiday_(new).wmv"));
  for (int c = TfrmMain::colProgress; c <= TfrmMain::colOutputSize; ++c) EXPECT_EQ(Cell(0, c), QString());
  EXPECT_EQ(engine->inputs[0], source.toStdString());
  // The output list holds the full output path and the folder list holds the folder with a
  // trailing separator, one entry per row.
  EXPECT_EQ(w.slOutputFiles()[0].FileName, exeDir.path() + QStringLiteral("/holiday_(new).wmv"));
  EXPECT_FALSE(w.slOutputFiles()[0].Done);
  EXPECT_EQ(w.slOutputFolders()[0], exeDir.path() + QLatin1Char('/'));
  EXPECT_EQ(LogLines(), (QStringList{"", "***File has been added to convert list.", ""}));
  EXPECT_EQ(engine->probe.closes, 1);
  EXPECT_TRUE(w.btnRemove->isEnabled() && w.btnClear->isEnabled() && w.btnStart->isEnabled());
  EXPECT_TRUE(seam.messages.empty());
  ASSERT_EQ(seam.openFileRequests.size(), 1u);
  EXPECT_EQ(seam.openFileRequests[0].selectedFilter, 0);

  // The same file again: a second task with its own output name, the same dialog, no second load.
  TfrmOption* dialog = w.frmOption;
  engine->probe.durationUs = 0;
  Add(source);
  ExpectAligned(2);
  EXPECT_EQ(w.frmOption, dialog);
  EXPECT_EQ(loadFolders.size(), 1u);
  // A zero duration shows "N/A" instead of a number.
  EXPECT_EQ(Cell(1, TfrmMain::colDuration), QStringLiteral("N/A"));
  EXPECT_NE(w.slOutputFiles()[1].FileName, w.slOutputFiles()[0].FileName);
}

TEST_F(TaskListTest, NoOutputTakesASourceOfTheListAndTheOverwriteBoxReachesTheEngine) {
  TfrmMain& w = Window();
  // A source that carries the name the next file's output would get (overwrite ticked: the
  // dialog's default, so only the list can keep the name from being taken).
  Add(Source("x_(new).wmv"));
  Add(Source("x.avi"));
  ExpectAligned(2);
  // "x_(new).wmv" is already a source in the list, so the counter moves on to "_(new_1)".
  EXPECT_EQ(Cell(1, TfrmMain::colOutput), QStringLiteral("x_(new_1).wmv"));
  // The first number is the task's engine id (1 here). The second is 0 while overwrite stays
  // ticked and 1 once it is unticked.
  EXPECT_TRUE(engine->Called("SetKeepExistingOutput 1 0"));

  // Unticked: the engine is told never to replace, also a file that appears during the run.
  seam.openFileAnswers.push_back(Source("y.avi"));
  ModalAnswer untick(
      true, [](QDialog* dialog) { static_cast<TfrmOption*>(dialog)->chkOverwrite->setChecked(false); });
  w.btnAdd->click();
  ASSERT_TRUE(untick.answered);
  ExpectAligned(3);
  EXPECT_TRUE(engine->Called("SetKeepExistingOutput 2 1"));
}

TEST_F(TaskListTest, EachFailedAddLeavesNothingBehind) {
  const struct {
    int failure;
    QStringList log;
    QString message;
  } cases[] = {
      {kLibraryFailure,
       {"libbrelvane_engine.so: cannot open shared object file"},
       "解码包未找到，软件可能损坏或相关组件丢失，请重新安装本软件:\rlibbrelvane_engine.so: cannot open "
       "shared object file"},
      {kProbeFailure,
       {"", "***File load error: Invalid data found when processing input", ""},
       "文件装入失败:\rInvalid data found when processing input"},
      {kInputRefused,
       {"", "***File open error: No such file or directory", ""},
       "文件打开失败:\rNo such file or directory"},
      {kOutputRefused,
       {"", "***Cannot do convert, error: Unknown encoder", ""},
       "无法输出转换后的文件，错误:\rUnknown encoder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    // Each case starts with a fresh window, engine pointer and seam, so no load or message carries
    // over.
    window.reset();
    engine = nullptr;
    seam = ScriptedDialogSeam{};
    TfrmMain& w = Window();
    // failLoads = 1 makes the next library load fail.
    failLoads = c.failure == kLibraryFailure ? 1 : 0;
    if (c.failure != kLibraryFailure) {
      // The other cases load the library beforehand, so they fail at their own later stage.
      ASSERT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
      engine->probe.refuseLoad = c.failure == kProbeFailure;
      engine->refuseInput = c.failure == kInputRefused;
      engine->refuseOutput = c.failure == kOutputRefused;
    }
    // Input and output refusals come after the settings dialog; the earlier failures stop before
    // it.
    const bool dialogShown = c.failure == kInputRefused || c.failure == kOutputRefused;
    Add(Source("a.avi"), dialogShown ? std::optional<bool>(true) : std::nullopt);

    EXPECT_EQ(LogLines(), c.log);
    ASSERT_EQ(Messages(), QStringList{c.message});
    EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
    ExpectAligned(0);
    EXPECT_EQ(w.frmOption != nullptr, dialogShown);
    EXPECT_TRUE(w.btnAdd->isEnabled());
    EXPECT_FALSE(w.btnRemove->isEnabled() || w.btnClear->isEnabled() || w.btnStart->isEnabled());
    if (engine) {
      // The probe is closed once only when the add got as far as the dialog; a failed probe leaves
      // nothing to close.
      EXPECT_EQ(engine->probe.closes, dialogShown ? 1 : 0);
    }
    if (c.failure == kOutputRefused) {
      // The output refusal takes back the input already handed to the engine as id 0.
      EXPECT_TRUE(engine->Called("RemoveInputFile 0"));
    }
  }
}

TEST_F(TaskListTest, LibraryLoadIsRetriedUntilItSucceeds) {
  failLoads = 1;
  // This first add fails at the library load, before any open dialog.
  Add(std::nullopt, std::nullopt);
  EXPECT_EQ(engine, nullptr);
  EXPECT_TRUE(seam.openFileRequests.empty());  // stopped before the open dialog
  Add(std::nullopt, std::nullopt);             // loads, then the open dialog is cancelled
  Add(std::nullopt, std::nullopt);
  // Two loads are recorded, the failed one and the successful retry. The third add loads nothing
  // more.
  EXPECT_EQ(loadFolders.size(), 2u);
  ExpectAligned(0);
}

TEST_F(TaskListTest, CancellingTheOpenOrSettingsDialogAddsNothing) {
  TfrmMain& w = Window();
  Add(std::nullopt, std::nullopt);
  ASSERT_NE(engine, nullptr);
  // The log level is handed over right after the load, before the open dialog appears.
  EXPECT_EQ(engine->calls.back(), "SetLogLevel 2");  // Info, handed over before the open dialog
  EXPECT_EQ(engine->probe.loads, 0);
  ExpectAligned(0);

  Add(Source("a.avi"), false);
  ExpectAligned(0);
  EXPECT_EQ(engine->probe.closes, 1);
  // A cancelled settings dialog still closes the probe it opened, and it logs and shows nothing.
  EXPECT_FALSE(engine->probe.open);
  EXPECT_TRUE(LogLines().isEmpty());
  EXPECT_TRUE(seam.messages.empty());
  EXPECT_FALSE(w.btnStart->isEnabled());
}

TEST_F(TaskListTest, RemovingTheSelectedTask) {
  AddTasks(3);
  TfrmMain& w = Window();
  w.lvFiles->clearSelection();
  w.btnRemove->click();  // no selection: nothing
  ExpectAligned(3);
  EXPECT_FALSE(engine->Called("RemoveInputFile 0"));

  w.lvFiles->selectRow(1);
  w.btnRemove->click();
  ExpectAligned(2);
  EXPECT_TRUE(engine->Called("RemoveInputFile 1"));
  EXPECT_EQ(Cell(1, TfrmMain::colSource), QStringLiteral("clip2.avi"));
  EXPECT_TRUE(w.slOutputFiles()[1].FileName.endsWith(QStringLiteral("clip2_(new).mp4")));
  EXPECT_EQ(engine->inputs[1], exeDir.path().toStdString() + "/clip2.avi");
  EXPECT_TRUE(w.btnStart->isEnabled());
  // The others keep their engine ids: the third task's report reaches its row, now the second.
  EXPECT_EQ(engine->ids, (std::vector<int>{0, 2}));
  EXPECT_EQ(w.Tasks().At(1).task.index, 2);
  engine->events.OnProgress(2, 500, 1000, 25, 4096);
  DeliverEvents();
  EXPECT_EQ(Cell(1, TfrmMain::colProgress), QStringLiteral("50%"));
  EXPECT_EQ(Cell(0, TfrmMain::colProgress), QString());

  for (int row : {1, 0}) {
    w.lvFiles->selectRow(row);
    w.btnRemove->click();
  }
  ExpectAligned(0);
  EXPECT_FALSE(w.btnRemove->isEnabled() || w.btnClear->isEnabled() || w.btnStart->isEnabled());
  EXPECT_TRUE(seam.messages.empty());
}

TEST_F(TaskListTest, ClearingAsksFirst) {
  AddTasks(2);
  TfrmMain& w = Window();
  // Concurrency is set to 2 here to show that No keeps it and a confirmed clear resets it to 1.
  w.ConcurrentFiles = 2;
  seam.messageAnswers = {MsgAnswer::No};
  w.btnClear->click();
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, QStringLiteral("确信要清空列表吗？"));
  EXPECT_EQ(seam.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(seam.messages[0].buttons, MsgButtons::YesNo);
  ExpectAligned(2);
  EXPECT_TRUE(w.btnClear->isEnabled() && w.btnStart->isEnabled());
  EXPECT_EQ(w.ConcurrentFiles, 2);

  // Add is disabled here to show that a confirmed clear enables it again.
  w.btnAdd->setEnabled(false);  // as after a run
  seam.messageAnswers = {MsgAnswer::Yes};
  w.btnClear->click();
  ExpectAligned(0);
  EXPECT_TRUE(engine->Called("ClearInputFiles"));
  EXPECT_TRUE(w.btnAdd->isEnabled());
  EXPECT_FALSE(w.btnRemove->isEnabled() || w.btnClear->isEnabled() || w.btnStart->isEnabled());
  EXPECT_EQ(w.ConcurrentFiles, 1);
}

// Files that a later start of the program hands over wait while a run goes and go into the list,
// through the settings dialog as any add, once it has ended.
TEST_F(TaskListTest, HandedOverFilesWaitForTheRunToEnd) {
  TfrmMain& w = Window();
  AddTasks(1);
  w.btnStart->click();
  w.TakeHandedFiles({Source("handed.avi")});
  // The 700 ms wait gives any timer time to fire, yet the list must still be unchanged while the
  // run goes on.
  QTest::qWait(700);
  EXPECT_EQ(w.Tasks().Count(), 1);

  ModalAnswer answer(true);
  engine->events.OnTerminate(0, true, false, "", "");
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  // The handed file is added some time after the run ends, not at once, so the test waits up to 5
  // s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Tasks().Count() == 2; }, 5000));
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(Cell(1, TfrmMain::colSource), QStringLiteral("handed.avi"));
}
