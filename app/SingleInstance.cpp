#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

// A start that finds the lock taken waits this long for the holder's socket: the holder may be
// starting at the same moment.
constexpr int kWaitForFirstMs = 15000;
constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 60000;
constexpr char kTaken = 'T';

QString RuntimeFolder() {
  // Relative values are to be ignored, as the base directory rules say.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return QDir::isAbsolutePath(runtime) ? runtime : QDir::tempPath();
}

QString ServerNameFor(const QString& stateFolder) {
  // Short enough for a socket path; one per state folder, and per user where the runtime folder
  // is the shared temporary one.
  const QByteArray key = QDir(stateFolder).absolutePath().toUtf8() + '\0' + qgetenv("USER");
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
  return RuntimeFolder() + QStringLiteral("/brelvane-") + hash + QStringLiteral(".socket");
}

QString LockFileIn(const QString& stateFolder) {
  QDir().mkpath(stateFolder);
  return QDir(stateFolder).filePath(QStringLiteral("brelvane.lock"));
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& stateFolder, QObject* parent)
    : QObject(parent), FServerName(ServerNameFor(stateFolder)), FLock(LockFileIn(stateFolder)) {
  // Held for the program's life: only a holder that has died is stale, not an old one.
  FLock.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() {
  if (FServer) FServer->close();
}

TSingleInstance::TClaim TSingleInstance::Claim(const QStringList& files) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    switch (HandOver(files)) {
      case THandOver::Taken:
        return TClaim::HandedOver;
      case THandOver::NoAnswer:
        return TClaim::NoAnswer;
      case THandOver::NoProgram:
        break;
    }
    // A holder that died leaves a stale lock, which tryLock takes over.
    if (FLock.tryLock(0)) {
      Listen();
      return TClaim::First;
    }
    if (waited.elapsed() > kWaitForFirstMs) return TClaim::NoAnswer;
    QThread::msleep(50);
  }
}

TSingleInstance::THandOver TSingleInstance::HandOver(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(FServerName);
  if (!socket.waitForConnected(kConnectMs)) return THandOver::NoProgram;
  QByteArray message;
  QDataStream packer(&message, QIODevice::WriteOnly);
  packer << files;
  QDataStream out(&socket);
  out << message;
  socket.flush();
  // Once connected, the files are the program's as soon as it reads them, so they are not offered
  // again over a second connection: the program answers when its event loop turns, which may take
  // a while on a busy machine.
  QElapsedTimer waited;
  waited.start();
  while (socket.bytesAvailable() < 1) {
    if (socket.state() != QLocalSocket::ConnectedState || waited.elapsed() > kAnswerMs)
      return THandOver::NoAnswer;
    socket.waitForReadyRead(200);
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == kTaken ? THandOver::Taken : THandOver::NoAnswer;
}

void TSingleInstance::Listen() {
  // The socket of a program that died is in the way; only the lock's holder may take it away.
  QLocalServer::removeServer(FServerName);
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  FServer->listen(FServerName);
  connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Serve);
}

void TSingleInstance::Serve() {
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QDataStream in(socket);
      in.startTransaction();
      QByteArray message;
      in >> message;
      if (!in.commitTransaction()) return;  // not all there yet
      QStringList files;
      QDataStream unpacker(message);
      unpacker >> files;
      socket->putChar(kTaken);
      socket->flush();
      if (OnFiles) OnFiles(files);
    });
  }
}
