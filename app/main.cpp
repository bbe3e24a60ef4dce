// Program entry: the application, the main window, the message loop.

#include <QSettings>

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
  return RunMessageLoop(frmMain);
}
