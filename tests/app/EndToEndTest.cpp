// The window with the real engine library: three real clips added in one go, two formats, two at a time.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/Application.h"
#include "app/MainFrm.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaClips.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

// Positions in the option dialog's format radio group, passed to grpFormats->SetItemIndex.
constexpr int kAviFormat = 4;
constexpr int kMp4Format = 9;

}  // namespace

TEST(WindowEndToEnd, ConvertsThreeClipsAddedInOneGo) {
  const QStringList sources{QString::fromStdString(testclips::VideoWithAudio()),
                            QString::fromStdString(testclips::OddVideo()),
                            QString::fromStdString(testclips::Surround())};
  // The seam hands btnAdd the file list pushed below and collects any messages, which the failure
  // output prints.
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  // The real engine library, from the folder f.txt names beside the executable.
  TfrmMain w(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  // Stops at once if construction asked the application to end, since nothing below could then
  // run.
  ASSERT_FALSE(w.TerminateRequested());
  w.show();

  // One open dialog for all three: MP4 for the first; AVI for the second, and the same for the rest.
  seam.openFilesAnswers.push_back(sources);
  // Counts the settings dialogs answered; it also picks each dialog's answer.
  int dialogs = 0;
  QTimer answer;
  // btnAdd's click runs each modal dialog in a nested event loop, so this 5 ms timer is what
  // answers them. The first dialog gets MP4 with "same for rest" off; the second gets AVI with it
  // on, so the third clip opens no dialog and the count ends at 2.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
    // Skips ticks when no option dialog is up or it is not shown yet.
    if (!dialog || !dialog->isVisible()) return;
    dialog->grpFormats->SetItemIndex(dialogs == 0 ? kMp4Format : kAviFormat);
    dialog->chkSameForRest->setChecked(dialogs == 1);
    ++dialogs;
    dialog->done(1);
  });
  answer.start(5);
  // Returns only after every dialog is closed and the files are added.
  w.btnAdd->click();
  answer.stop();
  EXPECT_EQ(dialogs, 2);
  ASSERT_EQ(w.lvFiles->model()->rowCount(), 3)
      << (seam.messages.empty() ? "" : seam.messages[0].text.toStdString());
  EXPECT_TRUE(w.slOutputFiles()[0].FileName.endsWith(QStringLiteral("av_(new).mp4")));
  EXPECT_TRUE(w.slOutputFiles()[1].FileName.endsWith(QStringLiteral("odd_(new).avi")));
  EXPECT_TRUE(w.slOutputFiles()[2].FileName.endsWith(QStringLiteral(".avi")));

  w.tongshi->setText(QStringLiteral("2"));
  w.btnStart->click();
  EXPECT_EQ(w.ConcurrentFiles, 2);
  // qWaitFor keeps processing events while it polls, so the engine's progress reports still reach
  // the window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.RunGoing(); }, 90000)) << "the run did not end";

  EXPECT_TRUE(seam.messages.empty()) << seam.messages[0].text.toStdString();
  // Everything converted: nothing left to start, more can be added.
  EXPECT_FALSE(w.btnStart->isEnabled());
  EXPECT_TRUE(w.btnAdd->isEnabled());
  EXPECT_TRUE(w.pnlStatus->text().startsWith(QStringLiteral("已完成 3/3 个文件    总进度 100%")))
      << w.pnlStatus->text().toStdString();
  const char* expectedFormats[] = {"mp4", "avi", "avi"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(w.TaskTable().Text(row, TfrmMain::colProgress), QStringLiteral("100%"));
    EXPECT_EQ(w.TaskTable().Text(row, TfrmMain::colState), QStringLiteral("完成"));
    const QString output = w.slOutputFiles()[row].FileName;
    EXPECT_TRUE(w.slOutputFiles()[row].Done);
    ASSERT_TRUE(QFileInfo(output).isFile());
    // Opens each output with the engine's probe to check its container name and that it has a
    // video stream.
    TAVProbe& probe = w.FFVCL->Probe();
    ASSERT_TRUE(probe.LoadFile(output.toStdString(), "")) << probe.LastError();
    EXPECT_NE(probe.GetFormatName().find(expectedFormats[row]), std::string::npos) << probe.GetFormatName();
    EXPECT_GT(probe.GetFileStreamInfo().VideoStreamCount, 0);
    probe.Close();
  }
  // Emitting aboutToShow runs the menu's enabling logic without opening it.
  emit w.PopupMenu1->aboutToShow();
  EXPECT_TRUE(w.mnuPlay->isEnabled());
  EXPECT_TRUE(w.mnuClear->isEnabled());
  // Deletes the outputs so the exact names checked above are free on the next run.
  for (int row = 0; row < 3; ++row) QFile::remove(w.slOutputFiles()[row].FileName);
}
