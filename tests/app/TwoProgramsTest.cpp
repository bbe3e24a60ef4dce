// Two starts of the real program against one state folder: one program keeps the task list, a
// later start hands its files over and ends, and a program that was killed leaves nothing that
// keeps the next start from becoming the program.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "presets/QueueFile.h"

namespace {

QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TwoProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(runtime.isValid());
    queueFile = home.path() + QStringLiteral("/state/brelvane/queue.json");
  }

  QProcess& Start(const QStringList& arguments = {}) {
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BRELVANE_LANG"), QStringLiteral("en"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program->setProcessEnvironment(env);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(QStringLiteral(BRELVANE_EXE), arguments);
    EXPECT_TRUE(program->waitForStarted(10000));
    started.push_back(std::move(program));
    return *started.back();
  }

  void TearDown() override {
    for (const auto& program : started) Kill(*program);
  }

  // Waits until `done` holds, for at most ms.
  template <class Check>
  static bool WaitFor(Check done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > ms) return false;
      QThread::msleep(50);
      QCoreApplication::processEvents();  // QProcess learns of a program's end here
    }
    return true;
  }

  static bool Running(const QProcess& p) { return p.state() != QProcess::NotRunning; }

  static void Kill(QProcess& p) {
    p.kill();  // as a crash ends it: no word, nothing written on the way out
    p.waitForFinished(10000);
  }

  std::vector<std::unique_ptr<QProcess>> started;  // all ended by TearDown
  QTemporaryDir home;
  QTemporaryDir runtime;
  QString queueFile;
};

TEST_F(TwoProgramsTest, OneProgramKeepsTheListAndLaterStartsHandTheirFilesToIt) {
  // A session that ended without a word left two waiting tasks.
  std::vector<QueuedTask> tasks;
  for (const char* name : {"a.avi", "b.mkv"}) {
    const QString source = home.path() + QLatin1Char('/') + QLatin1String(name);
    QFile(source).open(QIODevice::WriteOnly);
    tasks.push_back({source.toStdString(),
                     (source + QStringLiteral("_(new).wmv")).toStdString(),
                     TTaskState::Waiting,
                     DialogSnapshot{},
                     {}});
  }
  QDir().mkpath(home.path() + QStringLiteral("/state/brelvane"));
  {
    QFile file(queueFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(WriteQueueJson(tasks)));
  }
  const QByteArray kept = ReadAll(queueFile);

  // Started together: one becomes the program and offers the tasks back; the other hands over and
  // ends at once, so the tasks are not offered, nor converted, twice.
  QProcess& a = Start();
  QProcess& b = Start();
  ASSERT_TRUE(WaitFor([&] { return !Running(a) || !Running(b); }, 30000)) << "both programs stayed";
  QProcess& ended = Running(a) ? b : a;
  QProcess& program = Running(a) ? a : b;
  EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ended.exitCode(), 0);
  EXPECT_FALSE(WaitFor([&] { return !Running(program); }, 1000));

  // A start with a file ("open with") hands it over and ends, leaving the list's file alone.
  const QString c = home.path() + QStringLiteral("/c.mp4");
  QFile(c).open(QIODevice::WriteOnly);
  QProcess& opener = Start({c});
  EXPECT_TRUE(opener.waitForFinished(30000));
  EXPECT_EQ(opener.exitCode(), 0);
  EXPECT_TRUE(Running(program));
  EXPECT_EQ(ReadAll(queueFile), kept);  // the tasks still wait for the program's answer

  // The program dies: the next start becomes the program, and its tasks are still there for it.
  Kill(program);
  QProcess& next = Start();
  EXPECT_FALSE(next.waitForFinished(3000)) << "the next start ended with " << next.exitCode();
  EXPECT_EQ(ReadAll(queueFile), kept);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
