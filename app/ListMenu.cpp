// The task list's context menu, the menu bar's web links and saving the log.

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTextBlock>
#include <QUrl>
#include <stdexcept>

#include "BuildConfig.h"
#include "app/MainFrm.h"
#include "app/PathText.h"

void TfrmMain::PopupMenu1Popup() {
  mnuAdd->setEnabled(btnAdd->isEnabled());
  mnuRemove->setEnabled(btnRemove->isEnabled());
  mnuClear->setEnabled(btnClear->isEnabled());
  const int selected = SelectedRow();
  // Editing is offered for a selected task that is not done, and only while no run is going.
  mnuEdit->setEnabled(!FRunGoing && selected >= 0 && TaskState(selected) != TTaskState::Done);
  // Records built elsewhere have no settings to name a new output from.
  mnuRerun->setEnabled(!FRunGoing && !Adding() && selected >= 0 && TaskState(selected) == TTaskState::Done &&
                       FTasks.At(selected).settings.has_value());
  mnuOpenFolder->setEnabled(FTasks.Count() > 0);
  const int task = CurrentTask();
  // Play is enabled only for a task whose output was written.
  mnuPlay->setEnabled(task >= 0 && FTasks.At(task).done);
}

// Gives the selected row, else the last task; it gives -1 only when the list is empty.
int TfrmMain::CurrentTask() const {
  const int row = SelectedRow();
  if (row >= 0 && row < FTasks.Count()) return row;
  return FTasks.Count() - 1;
}

void TfrmMain::mnuPlayClick() {
  const int task = CurrentTask();
  if (task < 0 || !FTasks.At(task).done) return;
  const QString fileName = QString::fromStdString(FTasks.At(task).outputFile);
  // The output may have been moved or deleted since the task ended; then nothing opens.
  if (!QFileInfo(fileName).isFile()) return;
  FSeam.OpenWithDesktop(QUrl::fromLocalFile(fileName));
}

void TfrmMain::mnuOpenFolderClick() {
  const int task = CurrentTask();
  const QString folder =
      task >= 0 ? ExtractFilePath(QString::fromStdString(FTasks.At(task).outputFile)) : QString();
  // No task, an output without a folder part, or a folder that no longer exists opens nothing.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  FSeam.OpenWithDesktop(QUrl::fromLocalFile(folder));
}

void TfrmMain::OpenPage(const QString& path) {
  // Each page is a path appended to the site address; an empty path opens the site address itself.
  FSeam.OpenWithDesktop(QUrl(QString::fromUtf8(buildconfig::kWebSite) + path));
}

void TfrmMain::N2Click() { OpenPage(QStringLiteral("/doc/videoconvert.asp")); }
void TfrmMain::N4Click() { OpenPage(QStringLiteral("/doc/jc.asp")); }
void TfrmMain::N3Click() { OpenPage(QStringLiteral("/doc/selectproduct.asp")); }
void TfrmMain::N5Click() { OpenPage(QString()); }

QString TfrmMain::LogFileName() const { return QDir(FWorkFolder).filePath(QStringLiteral("clog.txt")); }

void TfrmMain::Panel1Click() {
  QByteArray bytes;
  // An empty document still holds one empty block, so the line count keeps an empty log from being
  // written as one blank line.
  if (FLogLineCount > 0) {
    for (QTextBlock block = mmoLog->document()->begin(); block.isValid(); block = block.next())
      bytes += block.text().toUtf8() + "\r\n";
  }
  // Written aside and renamed, so a failed save leaves an earlier log file whole.
  const QString fileName = LogFileName();
  QSaveFile file(fileName);
  // A failed open, a short write or a failed commit all end in one error carrying QSaveFile's
  // message; the exception goes to the guarded handler that runs this slot.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error("Cannot create file \"" + QDir::toNativeSeparators(fileName).toStdString() +
                             "\". " + file.errorString().toStdString());
}
