// What the window remembers from one session to the next: its size and place, the list's column
// widths, the number of files converted at the same time, the open dialog's last folder, and the
// settings dialog's settings. A missing, unreadable or foreign settings file leaves the defaults.

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTableView>

#include "app/MainFrm.h"
#include "options/OptionFrm.h"

namespace {

constexpr int kSettingsVersion = 1;

bool IsConcurrentCount(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok && n >= 1 && n <= 5 && text == QString::number(n);
}

}  // namespace

void TfrmMain::UseSettings(QSettings* settings) {
  FSettings = settings;
  if (!FSettings) return;
  FSettings->beginGroup(QStringLiteral("window"));
  const bool current = FSettings->value(QStringLiteral("version")).toInt() == kSettingsVersion;
  if (current) {
    restoreGeometry(FSettings->value(QStringLiteral("geometry")).toByteArray());
    lvFiles->horizontalHeader()->restoreState(FSettings->value(QStringLiteral("columns")).toByteArray());
    const QString concurrent = FSettings->value(QStringLiteral("concurrent")).toString();
    if (IsConcurrentCount(concurrent)) tongshi->setText(concurrent);
    const QString folder = FSettings->value(QStringLiteral("openFolder")).toString();
    if (!folder.isEmpty() && QDir(folder).exists()) OpenDialog1.initialFolder = folder;
  }
  FSettings->endGroup();
  if (frmOption) frmOption->RestoreSettings(*FSettings);
}

void TfrmMain::SaveSettings() {
  if (!FSettings) return;
  FSettings->beginGroup(QStringLiteral("window"));
  FSettings->setValue(QStringLiteral("version"), kSettingsVersion);
  FSettings->setValue(QStringLiteral("geometry"), saveGeometry());
  FSettings->setValue(QStringLiteral("columns"), lvFiles->horizontalHeader()->saveState());
  FSettings->setValue(QStringLiteral("concurrent"), tongshi->text());
  FSettings->setValue(QStringLiteral("openFolder"), OpenDialog1.initialFolder);
  FSettings->endGroup();
  if (frmOption) frmOption->SaveSettings(*FSettings);
  FSettings->sync();
}
