// Saves a picture of the main window for a person to look at. Not a test.
//   brelvane_window_snapshot <file.png>               two made-up tasks part-way through a run (fake engine)
//   brelvane_window_snapshot <file.png> <media file>  converts the file to MP4 with the real engine first

#include <QDialog>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "app/Application.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tests/app/FakeEngine.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

int snapshotWithFakeEngine(const QString& target) {
  // Writes f.txt into a temporary executable folder so the window finds its configuration there.
  // If the file cannot be opened, the function returns 1 before any window exists.
  QTemporaryDir exeDir;
  QFile config(exeDir.filePath(QStringLiteral("f.txt")));
  if (!config.open(QIODevice::WriteOnly)) return 1;
  config.write(EncodeConfig("avlib/`hooks/"));
  config.close();

  ScriptedDialogSeam seam;
  // Only the factory sets this pointer. The engine events below dereference it, so the load call
  // must already have run the factory.
  FakeEngine* engine = nullptr;
  TfrmMain window(
      seam, exeDir.path(),
      [&engine](const QString&, QString&) -> std::unique_ptr<IMediaEngine> {
        auto made = std::make_unique<FakeEngine>();
        engine = made.get();
        return made;
      },
      exeDir.filePath(QStringLiteral("work")));
  // The folder passed is empty, but this factory ignores its folder argument and always hands back
  // a fake.
  window.FFVCL->LoadAVLib(QString());
  // The first name is non-ASCII and the two outputs have different suffixes, so the picture shows
  // how the table renders both.
  const char* names[] = {"假期视频.avi", "meeting-2009.mp4"};
  for (int i = 0; i < 2; ++i) {
    TInputOptions in;
    TOutputOptions out;
    in.FileName = std::string("/home/user/") + names[i];
    out.FileName = std::string("/home/user/") + (i == 0 ? "假期视频_(new).mp4" : "meeting-2009_(new).wmv");
    window.AddTask(in, out);
  }
  window.show();
  window.btnStart->click();
  engine->events.OnProgress(0, 45000, 59000, 25, 3'145'728);
  engine->events.OnTerminate(1, true, false, "", "");
  // The grab waits half a second inside the event loop so queued reports and painting reach the
  // window first. exit(0) makes exec return 0.
  QTimer::singleShot(500, [&] {
    window.grab().save(target);
    QCoreApplication::exit(0);
  });
  return QCoreApplication::exec();
}

// Uses no factory and the executable's own folder, and runs the real add path. The scripted seam
// answers the file dialog with the source, and a timer answers the option dialog. Returns 1 unless
// exactly one task row results.
int snapshotAfterARealRun(const QString& target, const QString& source) {
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  TfrmMain window(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  window.show();
  seam.openFileAnswers.push_back(source);
  QTimer answer;
  // The option dialog runs its own modal loop inside the click on btnAdd, so only a timer firing
  // within that loop can answer it.
  QObject::connect(&answer, &QTimer::timeout, [&answer] {
    if (auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget())) {
      answer.stop();
      dialog->grpFormats->SetItemIndex(9);  // MP4
      dialog->accept();
    }
  });
  answer.start(50);
  window.btnAdd->click();
  // Whatever messages the seam collected go to the log, so a failed add leaves its reason on
  // stderr.
  for (const auto& m : seam.messages) qWarning("%s", qPrintable(m.text));
  if (window.lvFiles->model()->rowCount() != 1) return 1;
  window.btnStart->click();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The picture waits until btnClear is enabled again, taken here as the run having ended.
    if (!window.btnClear->isEnabled()) return;
    window.grab().save(target);
    QCoreApplication::exit(0);
  });
  poll.start(100);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  Application application(argc, argv);
  // The first argument is the picture file, defaulting to mainwindow.png. A second argument
  // selects the real run.
  const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mainwindow.png");
  if (argc > 2) return snapshotAfterARealRun(target, QString::fromLocal8Bit(argv[2]));
  return snapshotWithFakeEngine(target);
}
