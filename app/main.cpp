// Program entry: the application, the main window, the message loop.

#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <cstdio>

#include "app/Application.h"
#include "app/Language.h"
#include "app/MainFrm.h"
#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "seam/QtDialogSeam.h"

int main(int argc, char** argv) {
  Application application(argc, argv);
  // Files named on the command line ("open with" of a file manager).
  QStringList files;
  for (const QString& argument : QCoreApplication::arguments().mid(1))
    files << QFileInfo(argument).absoluteFilePath();
  // One program keeps the task list: a later start hands its files over and ends.
  TSingleInstance instance(QFileInfo(DefaultQueueFile()).absolutePath());
  switch (instance.Claim(files)) {
    case TSingleInstance::TClaim::HandedOver:
      return 0;
    case TSingleInstance::TClaim::NoAnswer:
      std::fprintf(stderr, "brelvane: another start of the program holds %s but does not answer\n",
                   qPrintable(QFileInfo(DefaultQueueFile()).absolutePath()));
      return 1;
    case TSingleInstance::TClaim::First:
      break;
  }
  const UiTranslations translations(SystemLanguage());
  QtDialogSeam seam;
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("brelvane"),
                     QStringLiteral("brelvane"));
  TfrmMain frmMain(seam, QCoreApplication::applicationDirPath());
  frmMain.UseSettings(&settings);
  // The tasks a closed or killed window left unfinished are offered back first, once the window is up.
  if (!frmMain.TerminateRequested())
    QTimer::singleShot(0, &frmMain, [&frmMain] {
      Application::Guard(&frmMain, [&] { frmMain.UseQueueFile(DefaultQueueFile()); });
    });
  // The command line's files are added once the window is up, and so are those of later starts.
  if (!files.isEmpty() && !frmMain.TerminateRequested())
    QTimer::singleShot(0, &frmMain,
                       [&frmMain, files] { Application::Guard(&frmMain, [&] { frmMain.AddFiles(files); }); });
  instance.OnFiles = [&frmMain](const QStringList& handed) { frmMain.TakeHandedFiles(handed); };
  return RunMessageLoop(frmMain);
}
