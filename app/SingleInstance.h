#pragma once
// One window program per task list. The first start listens on a local socket; a later start
// hands its files (the command line, a file manager's "open with") to it and ends, so the task
// list and its file on disk have a single writer. A lock file in the state folder settles two
// starts at the same moment: whoever holds it is the program, the other waits for its socket.
// The socket is named under $XDG_RUNTIME_DIR after the state folder, so programs that keep their
// lists in different folders do not meet.
//
// Ownership: the lock is held, and the socket listened on, as long as the object lives.
// Threading: GUI thread only; OnFiles runs on it, from the event loop.

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
 public:
  enum class TClaim {
    First,       // this is the program: it listens for later starts
    HandedOver,  // the running program took the files; this start ends
    NoAnswer,    // another start holds the lock but never answered
  };

  explicit TSingleInstance(const QString& stateFolder, QObject* parent = nullptr);
  ~TSingleInstance() override;

  TClaim Claim(const QStringList& files);

  // Files handed over by a later start (possibly none: it only asked for the window).
  std::function<void(const QStringList& files)> OnFiles;

  QString ServerName() const { return FServerName; }

 private:
  enum class THandOver { NoProgram, Taken, NoAnswer };
  THandOver HandOver(const QStringList& files);
  void Listen();
  void Serve();

  QString FServerName;
  QLockFile FLock;
  QLocalServer* FServer = nullptr;
};
