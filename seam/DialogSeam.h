#pragma once
// Everything that asks or tells the user, or hands something to the desktop, goes through this
// seam, so that window tests can script the answers and see what was shown.
//
// Threading: GUI thread only.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QWidget;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct OpenFileRequest {
  QString title;
  QString initialFolder;
  QStringList filters;  // "description (patterns)" entries as QFileDialog takes them
  int selectedFilter = 0;
};

class IDialogSeam {
 public:
  virtual ~IDialogSeam() = default;

  // A modal message box. parent may be null (owned by the application).
  virtual MsgAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                                MsgButtons buttons) = 0;
  // An existing file's full path, or nothing when cancelled.
  virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const OpenFileRequest& request) = 0;
  // Existing files' full paths, several at once; empty when cancelled.
  virtual QStringList ChooseOpenFiles(QWidget* parent, const OpenFileRequest& request) {
    const std::optional<QString> one = ChooseOpenFile(parent, request);
    return one ? QStringList{*one} : QStringList{};
  }
  virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
  // A folder's full path (no trailing delimiter needed), or nothing when cancelled. Starts at
  // initialFolder when it is not empty.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                              const QString& initialFolder) = 0;
  // Closes the message box shown over parent with this text that still waits for an answer (the
  // question has been overtaken); its ShowMessage returns Cancel.
  virtual void CloseMessage(QWidget* /*parent*/, const QString& /*text*/) {}
  // Opens a file or folder with the desktop's program for it, or a web page. The result is the
  // desktop's answer; callers may ignore it.
  virtual bool OpenWithDesktop(const QUrl& url) = 0;
  // A passing note from the desktop (a notification bubble); shows nothing where there is none.
  virtual void Notify(const QString& /*title*/, const QString& /*text*/) {}
};
