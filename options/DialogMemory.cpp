// The dialog's settings remembered from one session to the next.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "presets/DialogSettings.h"
#include "presets/FlatJson.h"

namespace {

// Bump when a remembered setting changes its meaning: an older file then gives the defaults.
constexpr int kSettingsVersion = 1;

}  // namespace

void TfrmOption::SaveSettings(QSettings& settings) const {
  settings.beginGroup(QStringLiteral("dialog"));
  settings.setValue(QStringLiteral("version"), kSettingsVersion);
  settings.setValue(
      QStringLiteral("settings"),
      QString::fromStdString(WriteFlatJson(SettingsToFlat(Snapshot(), SettingsScope::Session))));
  settings.endGroup();
}

void TfrmOption::RestoreSettings(QSettings& settings) {
  settings.beginGroup(QStringLiteral("dialog"));
  const int version = settings.value(QStringLiteral("version")).toInt();
  const std::string text = settings.value(QStringLiteral("settings")).toString().toStdString();
  settings.endGroup();
  if (version != kSettingsVersion) return;
  const std::optional<FlatObject> flat = ReadFlatJson(text);
  if (!flat) return;
  DialogSnapshot restored = SettingsFromFlat(*flat, SettingsScope::Session, DialogSnapshot{});
  // A remembered output folder that has gone sends the outputs beside their sources again.
  const QString folder = QString::fromStdString(restored.outPath);
  if (restored.outPath != choices::kSameAsInput &&
      (!folder.endsWith(QLatin1Char('/')) || !QDir(folder).exists()))
    restored.outPath = std::string(choices::kSameAsInput);
  ApplySettings(restored);
}
