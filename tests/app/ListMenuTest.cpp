// The task list's context menu, the web links and the log file.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "BuildConfig.h"
#include "app/ButtonPanel.h"
#include "options/OptionFrm.h"
#include "tests/app/WindowFixture.h"

// Adds to WindowTest helpers that put a task's output on disk, report a task as ended, and collect
// the URLs a menu action hands to the seam.
class ListMenuTest : public WindowTest {
 protected:
  // Makes task i's output (and its folder) exist on disk.
  void MakeOutput(int task) {
    TfrmMain& w = Window();
    // mkpath creates any missing parent folders too; it has to come first, because opening a file
    // fails in a folder that does not exist.
    QDir().mkpath(w.slOutputFolders()[task]);
    QFile file(w.slOutputFiles()[task].FileName);
    // Opening for writing creates the output file empty; QFile closes it when the method returns.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void Finish(int task) {
    // Uses the same arguments the successful ends below use; DeliverEvents is needed before the
    // window shows what the engine reported.
    engine->events.OnTerminate(task, true, false, "", "");
    DeliverEvents();
  }
  std::vector<QUrl> OpenedBy(QAction* action) {
    // Cleared first so that only the URLs from this one trigger come back; an empty result means
    // the action opened nothing.
    seam.openedUrls.clear();
    action->trigger();
    return seam.openedUrls;
  }
};

TEST_F(ListMenuTest, PopupEnabling) {
  TfrmMain& w = Window();
  // Menu item enabling is worked out when aboutToShow is emitted, so each check emits it and then
  // reads add, remove, clear, play and open folder, in that order.
  const auto popup = [&] {
    emit w.PopupMenu1->aboutToShow();
    return std::vector<bool>{w.mnuAdd->isEnabled(), w.mnuRemove->isEnabled(), w.mnuClear->isEnabled(),
                             w.mnuPlay->isEnabled(), w.mnuOpenFolder->isEnabled()};
  };
  // With an empty list only adding is possible.
  EXPECT_EQ(popup(), (std::vector<bool>{true, false, false, false, false}));
  AddTasks(2);
  EXPECT_EQ(popup(), (std::vector<bool>{true, true, true, false, true}));  // open folder before any run

  w.btnStart->click();
  // While a run is under way, add, remove and clear are off, and open folder stays on.
  EXPECT_EQ(popup(), (std::vector<bool>{false, false, false, false, true}));
  Finish(0);  // task 0 done, task 1 not
  w.lvFiles->clearSelection();
  EXPECT_FALSE(popup()[3]);  // no selection: the last task
  w.lvFiles->selectRow(0);
  // Selecting task 0, which has finished, turns play on.
  EXPECT_TRUE(popup()[3]);
  // Task 1 fails, then the event for task -1 ends the whole run, after which adding and removing
  // come back on.
  engine->events.OnTerminate(1, false, true, "failed", "");
  engine->events.OnTerminate(-1, false, false, "", "");
  DeliverEvents();
  w.lvFiles->selectRow(1);
  // Play stays off for task 1 because its conversion failed.
  EXPECT_EQ(popup(), (std::vector<bool>{true, true, true, false, true}));
}

TEST_F(ListMenuTest, PlayAndOpenFolderActOnTheCurrentTask) {
  TfrmMain& w = Window();
  EXPECT_TRUE(OpenedBy(w.mnuPlay).empty());  // empty list
  EXPECT_TRUE(OpenedBy(w.mnuOpenFolder).empty());
  AddTasks(2);
  w.lvFiles->clearSelection();
  // With no row selected the current task is the last one, index 1 of the two.
  EXPECT_EQ(w.CurrentTask(), 1);
  EXPECT_TRUE(OpenedBy(w.mnuOpenFolder).empty());  // folder not there yet
  w.btnStart->click();
  Finish(0);
  Finish(1);
  EXPECT_TRUE(OpenedBy(w.mnuPlay).empty());  // done, but no file on disk
  MakeOutput(1);
  const QString folder = w.slOutputFolders()[1];
  // Play opens the output file itself as a local-file URL; open folder opens the folder that holds
  // it.
  EXPECT_EQ(OpenedBy(w.mnuPlay), std::vector<QUrl>{QUrl::fromLocalFile(w.slOutputFiles()[1].FileName)});
  EXPECT_EQ(OpenedBy(w.mnuOpenFolder), std::vector<QUrl>{QUrl::fromLocalFile(folder)});
  w.lvFiles->selectRow(0);
  EXPECT_EQ(w.CurrentTask(), 0);
  EXPECT_TRUE(OpenedBy(w.mnuPlay).empty());  // task 0's file was never written
  QFile::remove(w.slOutputFiles()[1].FileName);
  w.lvFiles->selectRow(1);
  EXPECT_TRUE(OpenedBy(w.mnuPlay).empty());  // deleted by hand
}

TEST_F(ListMenuTest, WebLinks) {
  TfrmMain& w = Window();
  // The site comes from the build configuration; three of the four links add a path to it and the
  // last one is the site itself.
  const QString site = QString::fromUtf8(buildconfig::kWebSite);
  const struct {
    QAction* item;
    QString caption, url;
  } cases[] = {
      {w.N2, "软件介绍", site + "/doc/videoconvert.asp"},
      {w.N4, "使用教程", site + "/doc/jc.asp"},
      {w.N3, "视频加密", site + "/doc/selectproduct.asp"},
      {w.N5, "官方站点", site},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item->text(), c.caption);
    EXPECT_EQ(OpenedBy(c.item), std::vector<QUrl>{QUrl(c.url)});
  }
  // The bar holds these four actions and no others, in the order N2, N4, N3, N5, which is not the
  // order of their names.
  const QList<QAction*> bar = w.menuBar()->actions();
  ASSERT_EQ(bar.size(), 4);
  EXPECT_EQ(bar[0], w.N2);
  EXPECT_EQ(bar[1], w.N4);
  EXPECT_EQ(bar[2], w.N3);
  EXPECT_EQ(bar[3], w.N5);
}

TEST_F(ListMenuTest, ClickOnTheButtonPanelSavesTheLog) {
  TfrmMain& w = Window();
  w.show();
  const QString logFile = workDir.path() + QStringLiteral("/clog.txt");
  // (5, 5) is a point on the panel itself; the first click, with nothing logged yet, must still
  // write the log file, empty.
  QTest::mouseClick(w.Panel1, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 5));
  QFile empty(logFile);
  ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
  EXPECT_EQ(empty.readAll(), QByteArray());
  empty.close();

  AddTasks(1);
  engine->events.OnLog(0, 2, "转换 ok");
  DeliverEvents();
  QTest::mouseClick(w.Panel1, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 5));
  QFile file(logFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The log holds the line for the added file, then the entry logged by OnLog(0, 2, ...), written
  // as "#0.2: " followed by its text in UTF-8; every line ends in "\r\n".
  EXPECT_EQ(file.readAll(), QByteArray("\r\n***File has been added to convert list.\r\n\r\n#0.2: ") +
                                QStringLiteral("转换 ok").toUtf8() + "\r\n");
  // A successful save shows no message box.
  EXPECT_TRUE(seam.messages.empty());

  // A click on a button or on the group box is not a click on the panel.
  QFile::remove(logFile);
  QTest::mouseClick(w.GroupBox1, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(3, 3));
  EXPECT_FALSE(QFile::exists(logFile));
}

TEST_F(ListMenuTest, SavingTheLogWithoutAWorkFolderIsReported) {
  // The fixture's window is dropped so that a new one can be built whose work folder path is a
  // plain file, where no log file can be created.
  window.reset();
  QFile blocker(workDir.path() + QStringLiteral("/not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  window = std::make_unique<TfrmMain>(seam, exeDir.path(), TFFmpegVCL::EngineFactory{}, blocker.fileName());
  window->show();
  QTest::mouseClick(window->Panel1, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 5));
  ASSERT_EQ(seam.messages.size(), 1u);
  // The error message starts with the fixed wording and ends with a full stop.
  EXPECT_TRUE(seam.messages[0].text.startsWith(QStringLiteral("Cannot create file")));
  EXPECT_TRUE(seam.messages[0].text.endsWith(QLatin1Char('.')));
  EXPECT_EQ(seam.messages[0].icon, MsgIcon::Error);
}

// "重新转换" makes a converted task wait again, its output named as an add names it: overwrite on
// takes the finished output's name again, overwrite off keeps that file and takes the next name.
TEST_F(ListMenuTest, AFinishedTaskRunsAgainUnderItsOverwriteRule) {
  const struct {
    const char* name;
    bool overwrite;
    const char* output;
  } cases[] = {{"overwrite", true, "song_(new).wmv"}, {"keep", false, "song_(new_1).wmv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    TfrmMain& w = Window();
    const QString source = exeDir.path() + QStringLiteral("/song.avi");
    // An empty song.avi serves as the source; its name gives the song_(new) output names checked
    // below.
    QFile(source).open(QIODevice::WriteOnly);
    // Clears any song_(new).wmv left by the previous case, so both cases start from the same
    // folder.
    QFile::remove(exeDir.path() + QStringLiteral("/song_(new).wmv"));
    {
      // Sets the overwrite box in the settings dialog and accepts it; the block ends the answer
      // before the list is used.
      ModalAnswer answer(true, [&](QDialog* dialog) {
        static_cast<TfrmOption*>(dialog)->chkOverwrite->setChecked(c.overwrite);
      });
      w.AddFiles({source});
      ASSERT_TRUE(answer.answered);
    }
    w.lvFiles->selectRow(0);
    emit w.PopupMenu1->aboutToShow();
    EXPECT_FALSE(w.mnuRerun->isEnabled());  // not converted yet

    w.btnStart->click();
    // The first run's output really exists on disk, which makes the "keep" case number the next
    // name song_(new_1).wmv while "overwrite" takes song_(new).wmv again.
    const std::string written = engine->WriteOutput(0);
    engine->events.OnTerminate(0, true, false, "", written);
    engine->events.OnTerminate(-1, false, false, "", "");
    DeliverEvents();
    // After the run no task is waiting, so Start is off until the rerun.
    EXPECT_FALSE(w.btnStart->isEnabled());
    emit w.PopupMenu1->aboutToShow();
    EXPECT_TRUE(w.mnuRerun->isEnabled());
    // A converted task can be run again but no longer edited.
    EXPECT_FALSE(w.mnuEdit->isEnabled());

    w.mnuRerun->trigger();
    EXPECT_EQ(Cell(0, TfrmMain::colState), QStringLiteral("等待"));
    EXPECT_EQ(Cell(0, TfrmMain::colOutput), QLatin1String(c.output));
    EXPECT_FALSE(w.slOutputFiles()[0].Done);
    // The rerun only resets the task; the old file stays until the engine writes the new output.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(written)));  // nothing removed before the run
    ASSERT_TRUE(w.btnStart->isEnabled());
    w.btnStart->click();
    ASSERT_EQ(engine->outputs.size(), 1u);
    EXPECT_EQ(engine->outputs[0], (exeDir.path() + QLatin1Char('/') + QLatin1String(c.output)).toStdString());
    // The engine is told to keep an existing file exactly when overwrite is off.
    EXPECT_EQ(bool(engine->keepExisting[0]), !c.overwrite);
    // Ends the run so that the next case starts with no run under way.
    engine->events.OnTerminate(-1, false, false, "", "");
    DeliverEvents();
  }
}

// Once the list scrolls, the name columns are narrower than long names: they are elided in the
// middle, so the extension shows, and the pointer resting on one shows the whole path.
TEST_F(ListMenuTest, LongNamesKeepTheirExtensionAndShowTheirWholePath) {
  TfrmMain& w = Window();
  ASSERT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
  TInputOptions in;
  TOutputOptions out;
  const QString source =
      exeDir.path() + QStringLiteral("/Sommerurlaub an der Ostsee mit Oma und Opa 2009.mkv");
  const QString output =
      exeDir.path() + QStringLiteral("/out/Sommerurlaub an der Ostsee mit Oma und Opa_(new).mp4");
  in.FileName = source.toStdString();
  out.FileName = output.toStdString();
  // Thirty rows of the same long names are enough to make the list scroll, which narrows the name
  // columns.
  for (int i = 0; i < 30; ++i) w.AddTask(in, out);
  w.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.lvFiles->verticalScrollBar()->isVisible());
  const std::pair<int, QString> names[] = {{TfrmMain::colSource, source}, {TfrmMain::colOutput, output}};
  for (const auto& [column, path] : names) {
    const QString text = Cell(0, column);
    // Works out the text the view draws in the column, using the view's own elide mode and font.
    const QString shown = w.lvFiles->fontMetrics().elidedText(text, w.lvFiles->textElideMode(),
                                                              w.lvFiles->columnWidth(column) - 8);
    EXPECT_NE(shown, text);
    // Elision in the middle keeps the end of the name, so the shown text still ends in the file's
    // extension.
    EXPECT_TRUE(shown.endsWith(QLatin1Char('.') + QFileInfo(text).suffix())) << shown.toStdString();
    // The tooltip carries the whole path, not the cell text.
    EXPECT_EQ(w.lvFiles->model()->index(0, column).data(Qt::ToolTipRole).toString(), path);
  }
}
