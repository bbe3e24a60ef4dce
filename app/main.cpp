// Program entry: the application, the main window, the message loop.

#include "app/Application.h"
#include "app/MainFrm.h"
#include "app/seam/QtDialogSeam.h"

int main(int argc, char** argv) {
  Application application(argc, argv);
  QtDialogSeam seam;
  TfrmMain frmMain(seam, QCoreApplication::applicationDirPath());
  // After a failed start-up the loop only handles the request to end.
  if (!frmMain.TerminateRequested()) frmMain.show();
  return application.exec();
}
