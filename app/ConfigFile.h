#pragma once
// Reading f.txt: one line of hexadecimal pairs scrambled with the build's key, holding two folder
// settings separated by a grave accent.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <stdexcept>

#include "engine/api/Options.h"

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ConfigKeyBytes = std::array<unsigned char, 8>;

// The build's ConfigKey.
const ConfigKeyBytes& ConfigKey();

// Unscrambles a line of hex pairs; a trailing odd character is ignored. Throws ConfigError on a pair
// that is not two hexadecimal digits. The key position runs over the whole line.
QByteArray DecodeConfig(const QByteArray& line, const ConfigKeyBytes& key = ConfigKey());

// The reverse, for writing f.txt in tests and tools (upper-case pairs).
QByteArray EncodeConfig(const QByteArray& plain, const ConfigKeyBytes& key = ConfigKey());

// Splits at every delimiter; an empty text gives no field, a trailing delimiter an empty last field.
QStringList SplitFields(const QString& text, QChar delimiter);

// exeFolder, then a separator unless it already ends in one, then "f.txt".
QString ConfigFilePath(const QString& exeFolder);

// The text up to the first line break; an empty file gives an empty line. Throws ConfigError when
// the file cannot be opened or read.
QByteArray ReadConfigLine(const QString& path);

// What the window reads once at start-up and hands to whoever needs it: the two folders of f.txt
// and the run's fixed settings.
struct TWindowConfig {
  QString AVLibFolder;  // the engine library's folder, relative to the executable's folder
  QString HookFolder;   // the hook modules' folder, relative to the executable's folder
  TLogLevel LogLevel = TLogLevel::Info;
  TThreadPriority Priority = TThreadPriority::Lower;  // of the engine's worker threads
  bool ThreadMode = true;                             // Stop and Pause are offered during a run
};

// exeFolder ending in a separator (the native one is added when missing).
QString WithTrailingSeparator(const QString& folder);
