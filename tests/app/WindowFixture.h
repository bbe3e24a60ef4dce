#pragma once
// A main window on the offscreen platform with a fake engine, the scripted dialog seam and its own
// executable and work folders.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "options/RadioGroup.h"
#include "tests/app/FakeEngine.h"
#include "tests/support/ScriptedDialogSeam.h"

// Writes f.txt with the build's key into folder; nullopt writes no file.
inline void WriteConfigFile(const QString& folder, const std::optional<QByteArray>& content) {
  if (!content) return;
  QFile file(folder + QStringLiteral("/f.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*content);
}

// Answers the next modal dialog once it shows: accepts it, rejects it, or first runs `before` on it.
// Polls rather than firing once, so it does not depend on when the dialog's loop starts; lives
// only as long as the object, so an unused answer cannot reach a later test.
class ModalAnswer {
 public:
  explicit ModalAnswer(bool accept, std::function<void(QDialog*)> before = {}) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, accept, before] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      timer_.stop();
      answered = true;
      if (before) before(dialog);
      if (accept)
        dialog->accept();
      else
        dialog->reject();
    });
    timer_.start();
  }
  bool answered = false;

 private:
  QTimer timer_;
};

// Lets queued events (the engine's reports) reach the window.
inline void DeliverEvents() { QCoreApplication::processEvents(); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(exeDir.isValid());
    ASSERT_TRUE(workDir.isValid());
    WriteConfigFile(exeDir.path(), EncodeConfig("avlib/`hooks/") + "\r\n");
  }

  // Builds the window; call from the test (after changing f.txt when needed).
  TfrmMain& Window() {
    if (!window) {
      auto factory = [this](const QString& folder, QString& error) -> std::unique_ptr<IMediaEngine> {
        loadFolders.push_back(folder);
        if (failLoads > 0) {
          --failLoads;
          error = QStringLiteral("libbrelvane_engine.so: cannot open shared object file");
          return nullptr;
        }
        auto made = std::make_unique<FakeEngine>();
        engine = made.get();
        return made;
      };
      window = std::make_unique<TfrmMain>(seam, exeDir.path(), factory, workDir.path());
    }
    return *window;
  }

  // Loads the fake engine and registers n tasks directly, as an accepted dialog would.
  void AddTasks(int n) {
    TfrmMain& w = Window();
    ASSERT_TRUE(w.FFVCL->LoadAVLib(exeDir.path() + QStringLiteral("/avlib/")));
    for (int i = 0; i < n; ++i) {
      TInputOptions in;
      TOutputOptions out;
      in.FileName = exeDir.path().toStdString() + "/clip" + std::to_string(i) + ".avi";
      out.FileName = exeDir.path().toStdString() + "/out/clip" + std::to_string(i) + "_(new).mp4";
      w.AddTask(in, out);
    }
  }

  QString Cell(int row, int column) {
    const TTaskModel& tasks = Window().TaskTable();
    return row < tasks.Count() ? tasks.Text(row, column) : QStringLiteral("<none>");
  }

  QStringList LogLines() {
    QStringList lines;
    for (QTextBlock b = Window().mmoLog->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    if (lines == QStringList{QString()}) lines.clear();
    return lines;
  }

  // task count = row count = list sizes
  void ExpectAligned(int tasks) {
    TfrmMain& w = Window();
    if (engine) {
      EXPECT_EQ(engine->InputFileCount(), tasks);
    }
    EXPECT_EQ(w.lvFiles->model()->rowCount(), tasks);
    EXPECT_EQ(w.slOutputFolders().size(), tasks);
    EXPECT_EQ(w.slOutputFiles().size(), tasks);
  }

  QTemporaryDir exeDir;
  QTemporaryDir workDir;
  ScriptedDialogSeam seam;
  FakeEngine* engine = nullptr;  // owned by the window's FFVCL
  int failLoads = 0;
  std::vector<QString> loadFolders;
  std::unique_ptr<TfrmMain> window;
};
