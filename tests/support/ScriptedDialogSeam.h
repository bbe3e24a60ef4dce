#pragma once
// A test double of the dialog seam: records every request and answers from scripted queues.
// An empty queue answers "cancel" (No for Yes/No boxes, Ok for Ok boxes).

#include "seam/DialogSeam.h"

#include <deque>
#include <vector>

class ScriptedDialogSeam : public IDialogSeam {
 public:
  struct Message {
    QString text;
    QString caption;
    MsgIcon icon;
    MsgButtons buttons;
  };

  std::vector<Message> messages;
  std::vector<OpenFileRequest> openFileRequests;
  std::vector<QString> folderRequests;  // initial folders asked with
  std::vector<QUrl> openedUrls;
  int colorRequests = 0;

  std::deque<MsgAnswer> messageAnswers;
  std::deque<std::optional<QString>> openFileAnswers;
  std::deque<std::optional<QColor>> colorAnswers;
  std::deque<std::optional<QString>> folderAnswers;

  MsgAnswer ShowMessage(QWidget*, const QString& text, const QString& caption, MsgIcon icon,
                        MsgButtons buttons) override {
    messages.push_back({text, caption, icon, buttons});
    if (!messageAnswers.empty()) {
      MsgAnswer a = messageAnswers.front();
      messageAnswers.pop_front();
      return a;
    }
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
  }
  std::optional<QString> ChooseOpenFile(QWidget*, const OpenFileRequest& request) override {
    openFileRequests.push_back(request);
    return pop(openFileAnswers);
  }
  std::optional<QColor> ChooseColor(QWidget*, const QColor&) override {
    ++colorRequests;
    return pop(colorAnswers);
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString& initialFolder) override {
    folderRequests.push_back(initialFolder);
    return pop(folderAnswers);
  }
  bool OpenWithDesktop(const QUrl& url) override {
    openedUrls.push_back(url);
    return true;
  }

 private:
  template <class T>
  static std::optional<T> pop(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};
