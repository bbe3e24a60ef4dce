// Program entry: the application, the main window, the message loop.

#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include "app/Application.h"
#include "app/Language.h"
#include "app/MainFrm.h"
#include "app/ProgramEntry.h"
#include "seam/QtDialogSeam.h"

int main(int argc, char** argv) {
  Application application(argc, argv);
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
  // Files named on the command line ("open with" of a file manager) are added once the window is up.
  QStringList files;
  for (const QString& argument : QCoreApplication::arguments().mid(1))
    files << QFileInfo(argument).absoluteFilePath();
  if (!files.isEmpty() && !frmMain.TerminateRequested())
    QTimer::singleShot(0, &frmMain,
                       [&frmMain, files] { Application::Guard(&frmMain, [&] { frmMain.AddFiles(files); }); });
  return RunMessageLoop(frmMain);
}
