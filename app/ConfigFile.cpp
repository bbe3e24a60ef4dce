/*
 * Reads the first line of f.txt next to the executable, turns its hex pairs back into bytes by XOR
 * with an eight-byte key, and splits the resulting text into fields. ReadConfigLine, DecodeConfig
 * and SplitFields run in that order. EncodeConfig is DecodeConfig's inverse, and ConfigError
 * reports every failure.
 */
#include "app/ConfigFile.h"

#include <QFile>

#include "BuildConfig.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool endsInSeparator(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

}  // namespace

const ConfigKeyBytes& ConfigKey() {
  static constexpr ConfigKeyBytes key = buildconfig::kConfigKey;
  return key;
}

QByteArray DecodeConfig(const QByteArray& line, const ConfigKeyBytes& key) {
  QByteArray plain;
  // Integer division drops an odd last character: five characters give two bytes.
  const qsizetype pairs = line.size() / 2;
  plain.reserve(pairs);
  for (qsizetype k = 0; k < pairs; ++k) {
    const int high = hexValue(line[2 * k]);
    const int low = hexValue(line[2 * k + 1]);
    if (high < 0 || low < 0)
      throw ConfigError("'" + line.mid(2 * k, 2).toStdString() + "' is not a valid hexadecimal value");
    // Byte k uses key byte k % 8, so the key repeats every eight bytes across the line.
    plain.append(static_cast<char>((high * 16 + low) ^ key[static_cast<size_t>(k % 8)]));
  }
  return plain;
}

QByteArray EncodeConfig(const QByteArray& plain, const ConfigKeyBytes& key) {
  QByteArray line;
  for (qsizetype k = 0; k < plain.size(); ++k) {
    const auto byte = static_cast<unsigned char>(plain[k]) ^ key[static_cast<size_t>(k % 8)];
    // Each byte becomes two upper-case digits, so 0x0A gives "0A", not "a".
    line.append(QByteArray::number(byte, 16).rightJustified(2, '0').toUpper());
  }
  return line;
}

QStringList SplitFields(const QString& text, QChar delimiter) {
  QStringList fields;
  if (text.isEmpty()) return fields;
  QString rest = text;
  qsizetype at;
  while ((at = rest.indexOf(delimiter)) >= 0) {
    fields.append(rest.left(at));
    // With '`' as the delimiter, "a`b`" gives "a", "b" and an empty last field.
    rest.remove(0, at + 1);
  }
  fields.append(rest);
  return fields;
}

QString WithTrailingSeparator(const QString& folder) {
  if (endsInSeparator(folder)) return folder;
#ifdef Q_OS_WIN
  return folder + QLatin1Char('\\');
#else
  return folder + QLatin1Char('/');
#endif
}

QString ConfigFilePath(const QString& exeFolder) {
  return WithTrailingSeparator(exeFolder) + QStringLiteral("f.txt");
}

QByteArray ReadConfigLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw ConfigError("Cannot open file \"" + path.toStdString() + "\". " + file.errorString().toStdString());
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw ConfigError("Cannot read file \"" + path.toStdString() + "\". " + file.errorString().toStdString());
  qsizetype end = 0;
  while (end < content.size() && content[end] != '\r' && content[end] != '\n') ++end;
  return content.left(end);
}
