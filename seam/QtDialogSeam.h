/*
 * Declares the Qt implementation of IDialogSeam: message boxes, single and multiple file pickers,
 * a colour and a folder picker, closing a shown message, opening a URL on the desktop and desktop
 * notifications. Each public method overrides the interface, so callers work through IDialogSeam
 * alone.
 */
#pragma once
// The dialog seam on real Qt dialogs and the desktop.
//
// Threading: GUI thread only.

#include "seam/DialogSeam.h"

class QtDialogSeam : public IDialogSeam {
 public:
  MsgAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                        MsgButtons buttons) override;
  std::optional<QString> ChooseOpenFile(QWidget* parent, const OpenFileRequest& request) override;
  QStringList ChooseOpenFiles(QWidget* parent, const OpenFileRequest& request) override;
  std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                      const QString& initialFolder) override;
  void CloseMessage(QWidget* parent, const QString& text) override;
  bool OpenWithDesktop(const QUrl& url) override;
  void Notify(const QString& title, const QString& text) override;

 private:
  static QStringList ChooseFiles(QWidget* parent, const OpenFileRequest& request, int mode);
};
