#include "app/WorkFolder.h"

#include <QDir>
#include <QStandardPaths>

QString DefaultWorkFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("c:\\brelvane");
#else
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/brelvane");
#endif
}

void EnsureWorkFolder(const QString& folder) {
  if (folder.isEmpty() || QDir(folder).exists()) return;
#ifdef Q_OS_WIN
  QDir().mkdir(folder);  // c:\ always exists: one level
#else
  QDir().mkpath(folder);  // the data location itself may not exist yet on a fresh account
#endif
}
