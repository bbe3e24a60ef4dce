/*
 * Helpers behind the output folder: a chooser that normalises both the folder it starts from and
 * the one returned, an optical-disc query that walks up to an existing ancestor and asks
 * QStorageInfo, a write test that really creates a file, and the folder part of a file name.
 * SelectFolder hands back native separators with one trailing separator.
 */
#include "options/FolderChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace {

// Adds a separator only when neither form ends the path, so "/a/" is kept as it is and "/a" gains
// one.
QString WithTrailingSeparator(QString path) {
  if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator())) path += QDir::separator();
  return path;
}

}  // namespace

bool SelectFolder(IDialogSeam& seam, QWidget* parent, const QString& title, const QString& /*root*/,
                  QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder.clear();
  else
    folder = QDir::toNativeSeparators(WithTrailingSeparator(QFileInfo(folder).absoluteFilePath()));
  const std::optional<QString> chosen = seam.ChooseFolder(parent, title, folder);
  if (!chosen || chosen->isEmpty()) return false;
  folder = QDir::toNativeSeparators(WithTrailingSeparator(QFileInfo(*chosen).absoluteFilePath()));
  return true;
}

bool IsCdromPath(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  QString existing = info.absoluteFilePath();
  // Climbs to parents until one exists; the root's absolutePath is the root itself, so reaching it
  // with nothing found gives false.
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).absolutePath();
    if (parent == existing) return false;
    existing = parent;
  }
  const QStorageInfo storage(existing);
  if (!storage.isValid()) return false;
  const QString type = QString::fromUtf8(storage.fileSystemType()).toLower();
  if (type == QLatin1String("iso9660") || type == QLatin1String("udf") || type == QLatin1String("cdfs"))
    return true;
  const QString device = QString::fromUtf8(storage.device());
  return device.startsWith(QLatin1String("/dev/sr")) || device.startsWith(QLatin1String("/dev/cdrom"));
}

bool IsWritableFolder(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  // Hidden, and removed when it closes.
  QTemporaryFile probe(WithTrailingSeparator(folder) + QStringLiteral(".brelvane-write-XXXXXX"));
  // Creating the file is the test: read-only mounts fail here even when permission bits would
  // allow it.
  return probe.open();
}

QString FolderOf(const QString& fileName) {
  const QString normal = QDir::fromNativeSeparators(fileName);
  const qsizetype slash = normal.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  // Cuts the original string, not the normalised one; both have the same length, so
  // "/home/u/a.mp4" gives slash 7 and "/home/u/".
  return fileName.left(slash + 1);
}
