/*
 * Runs the Qt event loop, showing the main window or, after a failed start-up, queueing an exit.
 */
#include "app/ProgramEntry.h"

#include <QCoreApplication>

#include "app/MainFrm.h"

int RunMessageLoop(TfrmMain& frmMain) {
  if (frmMain.TerminateRequested())
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  else
    frmMain.show();
  return QCoreApplication::exec();
}
