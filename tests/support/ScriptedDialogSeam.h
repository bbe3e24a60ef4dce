#pragma once
// A test double of the dialog seam: records every request and answers from scripted queues.
// An empty queue answers "cancel" (No for Yes/No boxes, Ok for Ok boxes).

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "seam/DialogSeam.h"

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
  std::vector<QString> notifications;  // title, a line feed, text
  int colorRequests = 0;
  std::vector<QString> closedMessages;  // texts of the boxes closed before their answer
  // Runs while a message box is up, before it is answered (what happens meanwhile).
  std::function<void()> whileMessageShown;

  std::deque<MsgAnswer> messageAnswers;
  std::deque<std::optional<QString>> openFileAnswers;
  std::deque<QStringList> openFilesAnswers;  // for several files; when empty, openFileAnswers answers
  std::deque<std::optional<QColor>> colorAnswers;
  std::deque<std::optional<QString>> folderAnswers;

  MsgAnswer ShowMessage(QWidget*, const QString& text, const QString& caption, MsgIcon icon,
                        MsgButtons buttons) override {
    messages.push_back({text, caption, icon, buttons});
    MsgAnswer answer = buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    if (!messageAnswers.empty()) {
      answer = messageAnswers.front();
      messageAnswers.pop_front();
    }
    // This box's answer is taken first: a box shown meanwhile gets the next one.
    if (whileMessageShown) std::exchange(whileMessageShown, {})();
    return answer;
  }
  std::optional<QString> ChooseOpenFile(QWidget*, const OpenFileRequest& request) override {
    openFileRequests.push_back(request);
    return pop(openFileAnswers);
  }
  QStringList ChooseOpenFiles(QWidget* parent, const OpenFileRequest& request) override {
    if (openFilesAnswers.empty()) return IDialogSeam::ChooseOpenFiles(parent, request);
    openFileRequests.push_back(request);
    QStringList files = openFilesAnswers.front();
    openFilesAnswers.pop_front();
    return files;
  }
  void Notify(const QString& title, const QString& text) override {
    notifications.push_back(title + QLatin1Char('\n') + text);
  }
  std::optional<QColor> ChooseColor(QWidget*, const QColor&) override {
    ++colorRequests;
    return pop(colorAnswers);
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString& initialFolder) override {
    folderRequests.push_back(initialFolder);
    return pop(folderAnswers);
  }
  void CloseMessage(QWidget*, const QString& text) override { closedMessages.push_back(text); }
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
