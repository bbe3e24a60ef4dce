#include "app/ProgramEntry.h"

#include "app/MainFrm.h"

#include <QCoreApplication>

int RunMessageLoop(TfrmMain& frmMain) {
  if (frmMain.TerminateRequested())
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  else
    frmMain.show();
  return QCoreApplication::exec();
}
