// Saves a picture of the main window, with two tasks part-way through a run, for a person to look
// at: brelvane_window_snapshot <file.png>. Not a test; uses the fake engine.

#include "app/Application.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/seam/ScriptedDialogSeam.h"
#include "tests/app/FakeEngine.h"

#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv) {
  Application application(argc, argv);
  const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mainwindow.png");
  QTemporaryDir exeDir;
  QFile config(exeDir.filePath(QStringLiteral("f.txt")));
  if (!config.open(QIODevice::WriteOnly)) return 1;
  config.write(EncodeConfig("avlib/`hooks/"));
  config.close();

  ScriptedDialogSeam seam;
  FakeEngine* engine = nullptr;
  TfrmMain window(seam, exeDir.path(), [&engine](const QString&, QString&) -> std::unique_ptr<IMediaEngine> {
    auto made = std::make_unique<FakeEngine>();
    engine = made.get();
    return made;
  }, exeDir.filePath(QStringLiteral("work")));
  window.FFVCL->LoadAVLib(QString());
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
  engine->events.OnTerminate(1, true, false, "");
  QTimer::singleShot(500, [&] {
    window.grab().save(target);
    QCoreApplication::exit(0);
  });
  return application.exec();
}
