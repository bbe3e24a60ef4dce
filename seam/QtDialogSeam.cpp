/*
 * Implements the dialog seam with real Qt widgets and the session D-Bus. Message boxes and file
 * dialogs run modally through exec, and their results are mapped onto the seam's own answer and
 * path types. Choosing one file and choosing several share one QFileDialog setup that differs only
 * in file mode. Notifications go out as a one-way D-Bus call, and CloseMessage finds a waiting box
 * among the parent's children by its text.
 */
#include "seam/QtDialogSeam.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// MsgIcon::None, and any value outside the enum, give no icon.
QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Error:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MsgAnswer QtDialogSeam::ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                                    MsgIcon icon, MsgButtons buttons) {
  QMessageBox box(ToQt(icon), caption, text,
                  buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  parent);
  // Any result other than the three buttons maps to Cancel, including the Cancel that CloseMessage
  // passes to done().
  switch (box.exec()) {
    case QMessageBox::Yes:
      return MsgAnswer::Yes;
    case QMessageBox::No:
      return MsgAnswer::No;
    case QMessageBox::Ok:
      return MsgAnswer::Ok;
    default:
      return MsgAnswer::Cancel;
  }
}

void QtDialogSeam::CloseMessage(QWidget* parent, const QString& text) {
  // Without a parent there are no children to search, so a box with no parent is never closed
  // here.
  if (!parent) return;
  // Matching is on text alone, so every visible box under parent that shows this text is closed.
  for (QMessageBox* box : parent->findChildren<QMessageBox*>())
    if (box->isVisible() && box->text() == text) box->done(QMessageBox::Cancel);
}

std::optional<QString> QtDialogSeam::ChooseOpenFile(QWidget* parent, const OpenFileRequest& request) {
  const QStringList files = ChooseFiles(parent, request, QFileDialog::ExistingFile);
  if (files.isEmpty()) return std::nullopt;
  return files.constFirst();
}

QStringList QtDialogSeam::ChooseOpenFiles(QWidget* parent, const OpenFileRequest& request) {
  return ChooseFiles(parent, request, QFileDialog::ExistingFiles);
}

void QtDialogSeam::Notify(const QString& title, const QString& text) {
  // The desktop's notification service; sent without waiting for its answer.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // The arguments follow the notification service's Notify method: application name, replaces-id
  // 0, no icon, summary, body, no actions, no hints, and timeout -1 for the server's default.
  call << QCoreApplication::applicationName() << 0u << QString() << title << text << QStringList()
       << QVariantMap() << -1;
  // Without a session bus or a notification service there is no one to tell: nothing is shown.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) bus.send(call);
}

QStringList QtDialogSeam::ChooseFiles(QWidget* parent, const OpenFileRequest& request, int mode) {
  QFileDialog dialog(parent, request.title, request.initialFolder);
  // mode comes from the two callers as ExistingFile or ExistingFiles.
  dialog.setFileMode(static_cast<QFileDialog::FileMode>(mode));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Qt's own dialog matches the upper-case patterns ("*.AVI") without regard to case, as the
  // Windows one does; desktop-native choosers on Linux may not.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilters(request.filters);
  // An out-of-range index leaves the dialog's default filter selected.
  if (request.selectedFilter >= 0 && request.selectedFilter < request.filters.size())
    dialog.selectNameFilter(request.filters[request.selectedFilter]);
  // Cancelling gives an empty list, which ChooseOpenFile turns into nullopt.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

std::optional<QColor> QtDialogSeam::ChooseColor(QWidget* parent, const QColor& initial) {
  // QColorDialog returns an invalid colour when cancelled, hence the check.
  const QColor color = QColorDialog::getColor(initial, parent);
  if (!color.isValid()) return std::nullopt;
  return color;
}

std::optional<QString> QtDialogSeam::ChooseFolder(QWidget* parent, const QString& title,
                                                  const QString& initialFolder) {
  // getExistingDirectory returns an empty string when cancelled, which becomes nullopt.
  const QString folder = QFileDialog::getExistingDirectory(parent, title, initialFolder);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

bool QtDialogSeam::OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }
