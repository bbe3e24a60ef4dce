/*
 * Splits a path at its last separator, which on Windows may be a backslash, slash or drive colon.
 */
#include "app/PathText.h"

namespace {

qsizetype lastSeparator(const QString& path) {
#ifdef Q_OS_WIN
  const qsizetype colon = path.lastIndexOf(QLatin1Char(':'));
  return std::max({path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')), colon});
#else
  return path.lastIndexOf(QLatin1Char('/'));
#endif
}

}  // namespace

// No separator gives -1, so the folder part is empty and the name is the whole path.
QString ExtractFilePath(const QString& path) { return path.left(lastSeparator(path) + 1); }

QString ExtractFileName(const QString& path) { return path.mid(lastSeparator(path) + 1); }
