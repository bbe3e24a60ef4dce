// The window with the real engine library: two real clips, two formats, two at a time.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/Application.h"
#include "app/MainFrm.h"
#include "tests/support/ScriptedDialogSeam.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaClips.h"

namespace {

constexpr int kAviFormat = 4;
constexpr int kMp4Format = 9;

}  // namespace

TEST(WindowEndToEnd, ConvertsTwoClipsTwoAtATime) {
  const std::string sources[] = {testclips::VideoWithAudio(), testclips::OddVideo()};
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  // The real engine library, from the folder f.txt names beside the executable.
  TfrmMain w(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  ASSERT_FALSE(w.TerminateRequested());
  w.show();

  const int formats[] = {kMp4Format, kAviFormat};
  for (int i = 0; i < 2; ++i) {
    seam.openFileAnswers.push_back(QString::fromStdString(sources[i]));
    // Picks the output format in the settings dialog once it shows, then presses OK.
    ModalAnswer answer(true, [format = formats[i]](QDialog* dialog) {
      qobject_cast<TfrmOption*>(dialog)->grpFormats->SetItemIndex(format);
    });
    w.btnAdd->click();
    ASSERT_TRUE(answer.answered);
  }
  ASSERT_EQ(w.lvFiles->rowCount(), 2) << (seam.messages.empty() ? "" : seam.messages[0].text.toStdString());
  EXPECT_TRUE(w.slOutputFiles[0].FileName.endsWith(QStringLiteral("av_(new).mp4")));
  EXPECT_TRUE(w.slOutputFiles[1].FileName.endsWith(QStringLiteral("odd_(new).avi")));

  w.tongshi->setText(QStringLiteral("2"));
  w.btnStart->click();
  EXPECT_EQ(w.ConcurrentFiles, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.btnClear->isEnabled(); }, 60000)) << "the run did not end";

  for (const QPushButton* b : {w.btnAdd, w.btnRemove, w.btnStart, w.btnPause, w.btnResume, w.btnStop})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_TRUE(seam.messages.empty()) << seam.messages[0].text.toStdString();
  const char* expectedFormats[] = {"mp4", "avi"};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(w.lvFiles->item(row, TfrmMain::colProgress)->text(), QStringLiteral("100%"));
    const QString output = w.slOutputFiles[row].FileName;
    EXPECT_TRUE(w.slOutputFiles[row].Done);
    ASSERT_TRUE(QFileInfo(output).isFile());
    TAVProbe& probe = w.FFVCL->Probe();
    ASSERT_TRUE(probe.LoadFile(output.toStdString(), "")) << probe.LastError();
    EXPECT_NE(probe.GetFormatName().find(expectedFormats[row]), std::string::npos) << probe.GetFormatName();
    EXPECT_GT(probe.GetFileStreamInfo().VideoStreamCount, 0);
    probe.Close();
  }
  emit w.PopupMenu1->aboutToShow();
  EXPECT_TRUE(w.mnuPlay->isEnabled());
  EXPECT_TRUE(w.mnuClear->isEnabled());
  EXPECT_FALSE(w.mnuAdd->isEnabled());
  for (int row = 0; row < 2; ++row) QFile::remove(w.slOutputFiles[row].FileName);
}
