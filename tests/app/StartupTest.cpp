// Start-up: f.txt, the configuration's two fields, the exception handler, closing the window.

#include <QCloseEvent>
#include <QEventLoop>
#include <QPushButton>
#include <stdexcept>

#include "app/AppException.h"
#include "app/Application.h"
#include "app/ProgramEntry.h"
#include "options/OptionFrm.h"
#include "tests/app/WindowFixture.h"

namespace {

// Scrambles independently of EncodeConfig, so a shared mistake cannot hide.
QByteArray Scramble(const QByteArray& plain) {
  QByteArray line;
  for (int k = 0; k < plain.size(); ++k) {
    // Each byte is XORed with the key byte at k % 8, so the 8-byte key repeats across the whole
    // line. The result is written as two upper-case hex digits. For example, plain byte 12 uses
    // key byte 4 and fills line characters 24 and 25.
    const unsigned byte = static_cast<unsigned char>(plain[k]) ^ ConfigKey()[k % 8];
    line += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
  }
  return line;
}

// Decoded bytes are read as UTF-8, so Chinese field text compares as QString.
QString Decoded(const QByteArray& line) { return QString::fromUtf8(DecodeConfig(line)); }

}  // namespace

TEST(DecodeConfig, UnscramblesWithTheKeyRunningOverTheWholeLine) {
  // The text is 19 bytes long, so the key wraps around twice while scrambling it.
  const QByteArray plain = "ffmpeg/libs/`hooks/";  // longer than the key, separator at position 12
  EXPECT_EQ(Decoded(Scramble(plain)), QString::fromUtf8(plain));
  // EncodeConfig must give the same upper-case, zero-padded hex as Scramble, byte for byte.
  EXPECT_EQ(EncodeConfig(plain), Scramble(plain));
  // The separator's own byte is scrambled with the key byte of its position.
  EXPECT_EQ(static_cast<unsigned char>(DecodeConfig(Scramble(plain)).at(12)), 0x60);
  EXPECT_EQ(Scramble(plain).mid(24, 2),
            QByteArray::number(0x60 ^ ConfigKey()[12 % 8], 16).rightJustified(2, '0').toUpper());
}

TEST(DecodeConfig, EdgeCases) {
  const QByteArray line = Scramble("ab`cd");
  // Lower-case hex digits are accepted, and an odd trailing character is dropped. An empty line or
  // a single character decodes to an empty result rather than throwing.
  EXPECT_EQ(Decoded(line.toLower()), QStringLiteral("ab`cd"));  // lower-case digits
  EXPECT_EQ(Decoded(line + "F"), QStringLiteral("ab`cd"));      // a trailing odd character
  EXPECT_EQ(Decoded(""), QString());
  EXPECT_EQ(Decoded("7"), QString());
  // Any non-hex character throws ConfigError, whether it is a "0x" prefix, a leading space, or a
  // bad pair after valid ones.
  for (const char* bad : {"G1", "1G", "0x", " 1", "ABCDEFZZ"})
    EXPECT_THROW(DecodeConfig(bad), ConfigError) << bad;
}

// Empty fields are kept, so n separators give n + 1 fields. Empty text alone gives no fields at
// all: {"", {}}, not one empty field.
TEST(SplitFields, Table) {
  const struct {
    const char* text;
    QStringList fields;
  } cases[] = {
      {"", {}},        {"abc", {"abc"}},     {"a`b", {"a", "b"}}, {"a`b`", {"a", "b", ""}},
      {"`", {"", ""}}, {"``", {"", "", ""}}, {"`b", {"", "b"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitFields(QString::fromUtf8(c.text), QChar(0x60)), c.fields) << c.text;
}

TEST(ConfigFilePath, AddsASeparatorOnlyWhenMissing) {
  EXPECT_EQ(ConfigFilePath(QStringLiteral("/opt/b/")), QStringLiteral("/opt/b/f.txt"));
  EXPECT_EQ(ConfigFilePath(QStringLiteral("c:\\b\\")), QStringLiteral("c:\\b\\f.txt"));
  // Either separator is accepted for the one added when the folder lacks it.
  EXPECT_TRUE(ConfigFilePath(QStringLiteral("/opt/b")).endsWith(QStringLiteral("b/f.txt")) ||
              ConfigFilePath(QStringLiteral("/opt/b")).endsWith(QStringLiteral("b\\f.txt")));
}

class StartupTest : public WindowTest {};

// Shows each message in a real nested event loop, as a message box does, and notes whether
// anything ended that loop early.
class ModalLoopSeam : public ScriptedDialogSeam {
 public:
  // This counts messages whose nested loop ended before its own 20 ms timer. That happens when
  // something else, such as QCoreApplication::exit, reached the running loop first.
  int cutShort = 0;
  MsgAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                        MsgButtons buttons) override {
    QEventLoop loop;
    // Only this timer exits the loop with 1, so any other return value means the box was cut
    // short.
    QTimer::singleShot(20, &loop, [&loop] { loop.exit(1); });
    if (loop.exec() != 1) ++cutShort;
    return ScriptedDialogSeam::ShowMessage(parent, text, caption, icon, buttons);
  }
};

TEST_F(StartupTest, ConfigurationTable) {
  // A missing or non-hex file shows both texts, in this order. A file that decodes but does not
  // give exactly two fields shows only the second. Two empty fields are accepted, and anything
  // after the first line is ignored.
  const QString unreadable = QStringLiteral("配置信息无法读取");
  const QString wrongFields = QStringLiteral("配置文件无法读取");
  const struct {
    const char* name;
    std::optional<QByteArray> content;
    QStringList messages;
    QString avlib, hooks;
  } cases[] = {
      {"shipped", Scramble("avlib/`hooks/") + "\r\n", {}, "avlib/", "hooks/"},
      {"lone separator", Scramble("`"), {}, "", ""},
      {"second line ignored", Scramble("a/`h/") + "\nGARBAGE", {}, "a/", "h/"},
      {"missing file", std::nullopt, {unreadable, wrongFields}, "", ""},
      {"not hexadecimal", "4G21\r\n", {unreadable, wrongFields}, "", ""},
      {"empty file", "", {wrongFields}, "", ""},
      {"one field", Scramble("avlib/"), {wrongFields}, "", ""},
      {"trailing separator", Scramble("a/`h/`"), {wrongFields}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first leaves nothing for the missing-file case from an earlier case.
    QFile::remove(exeDir.path() + QStringLiteral("/f.txt"));
    WriteConfigFile(exeDir.path(), c.content);
    // A fresh seam per case keeps each case's messages separate.
    ModalLoopSeam boxes;
    // Start-up runs inside the constructor, so its messages are already recorded when the next
    // line runs.
    TfrmMain w(boxes, exeDir.path(), {}, workDir.path());

    QStringList shown;
    for (const auto& m : boxes.messages) shown << m.text;
    EXPECT_EQ(shown, c.messages);
    // A failing start-up must not end the message loop while one of its boxes is still showing.
    EXPECT_EQ(boxes.cutShort, 0);
    EXPECT_EQ(w.TerminateRequested(), !c.messages.isEmpty());
    EXPECT_EQ(w.ConcurrentFiles, 1);
    if (c.messages.isEmpty()) {
      EXPECT_EQ(w.Config().AVLibFolder, c.avlib);
      EXPECT_EQ(w.Config().HookFolder, c.hooks);
    } else {
      EXPECT_TRUE(w.Config().AVLibFolder.isEmpty());
      EXPECT_TRUE(w.Config().HookFolder.isEmpty());
    }

    // A failed start-up ends the message loop by itself; a good one keeps it running.
    // The guard dies with this case, so it cannot end a later test's loop.
    QTimer guard;
    guard.setSingleShot(true);
    // The guard exits with 7 after 300 ms. A failed start-up has already ended the loop with 0,
    // while a good one is still running when the guard fires.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(300);
    const int result = RunMessageLoop(w);
    EXPECT_EQ(result, c.messages.isEmpty() ? 7 : 0);
  }
}

TEST_F(StartupTest, CreatesTheWindowAsDesigned) {
  TfrmMain& w = Window();
  EXPECT_TRUE(w.windowTitle().startsWith(
      QStringLiteral("Tarvello视频转换工具V2009.4 - [最快的视频转换工具] - [免费] - ")));
  // The central widget has a fixed designed size of 668 by 344.
  EXPECT_EQ(w.centralWidget()->size(), QSize(668, 344));
  EXPECT_EQ(w.lvFiles->model()->columnCount(), 9);
  EXPECT_EQ(w.lvFiles->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("输出视频"));
  EXPECT_EQ(w.lvFiles->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("状态"));
  EXPECT_GE(w.lvFiles->columnWidth(3), 150);  // as designed, or wider for the names (ReadsWholeTest)
  EXPECT_TRUE(w.btnAdd->isEnabled());
  for (QPushButton* b : {w.btnRemove, w.btnClear, w.btnStart, w.btnPause, w.btnResume, w.btnStop})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_EQ(w.Config().LogLevel, TLogLevel::Info);
  EXPECT_EQ(w.Config().Priority, TThreadPriority::Lower);
  EXPECT_TRUE(w.Config().ThreadMode);
  EXPECT_EQ(w.tongshi->text(), QStringLiteral("1"));
  EXPECT_EQ(w.chkPreview->text(), QStringLiteral("边转换边预览　"));
  // There are five filter entries. The first combines the patterns of the next three, and filter 0
  // is preselected.
  EXPECT_EQ(w.OpenDialog1.filters.size(), 5);
  EXPECT_EQ(w.OpenDialog1.selectedFilter, 0);
  EXPECT_EQ(w.OpenDialog1.filters[2].left(3), QStringLiteral("音频 "));
  // Entry 1 lists the patterns of entries 2, 3 and 4 in that order.
  EXPECT_TRUE(w.OpenDialog1.filters[0].contains(QStringLiteral("*.NSV *.MP3")));
  EXPECT_TRUE(w.OpenDialog1.filters[0].contains(QStringLiteral("*.DTS *.BMP")));
  EXPECT_TRUE(w.OpenDialog1.filters[0].endsWith(QStringLiteral("*.PNG)")));
  // No options dialog exists at start-up; one is created on the first add and reused after that.
  EXPECT_EQ(w.frmOption, nullptr);
  // The constructor creates the work folder.
  EXPECT_TRUE(QDir(workDir.path()).exists());
}

// Throws whatever it is told to from its event handler.
class Thrower : public QObject {
 public:
  std::function<void()> raise;
  bool event(QEvent* e) override {
    // Only QEvent::User calls raise. When it throws, the base handler is never reached and the
    // exception passes up into notify.
    if (e->type() == QEvent::User) raise();
    return QObject::event(e);
  }
};

TEST_F(StartupTest, UncaughtExceptionsAreShownAndTheApplicationGoesOn) {
  Window();
  // The application name is set so that applicationDisplayName, which Qt derives from it when
  // unset, is known for the caption check.
  QCoreApplication::setApplicationName(QStringLiteral("brelvane"));
  // A terminal "." or "!" is kept, otherwise "." is added, and an empty message stays empty.
  // FFmpegException is shown with a warning icon, any other exception with an error icon.
  const struct {
    const char* message;
    bool engineError;
    QString text;
    MsgIcon icon;
  } cases[] = {
      {"Access denied", false, "Access denied.", MsgIcon::Error},
      {"Error 42", true, "Error 42.", MsgIcon::Warning},
      {"Done.", false, "Done.", MsgIcon::Error},
      {"Stop!", false, "Stop!", MsgIcon::Error},
      {"转换失败", true, "转换失败.", MsgIcon::Warning},
      {"", false, "", MsgIcon::Error},
  };
  Thrower thrower;
  for (const auto& c : cases) {
    seam.messages.clear();
    thrower.raise = [&] {
      if (c.engineError) throw FFmpegException(c.message);
      throw std::runtime_error(c.message);
    };
    QEvent event(QEvent::User);
    // sendEvent passes through Application::notify, which must catch the exception and show it.
    // Reaching the next line proves the exception did not escape.
    QCoreApplication::sendEvent(&thrower, &event);  // through Application::notify
    ASSERT_EQ(seam.messages.size(), 1u) << c.message;
    EXPECT_EQ(seam.messages[0].text, c.text);
    EXPECT_EQ(seam.messages[0].icon, c.icon);
    EXPECT_EQ(seam.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(seam.messages[0].caption, QApplication::applicationDisplayName());
  }
}

TEST_F(StartupTest, ClosingDuringARunDetachesTheEventsBeforeStopping) {
  AddTasks(2);
  TfrmMain& w = Window();
  w.btnStart->click();
  bool detachedFirst = false;
  // This runs when BreakConverting is called. It records whether all three handlers were already
  // cleared, then fires a late log line and a failed end that must reach no one.
  engine->onBreak = [&] {
    detachedFirst = !w.FFVCL->OnProgress && !w.FFVCL->OnLog && !w.FFVCL->OnTerminate;
    engine->events.OnLog(0, 2, "late line");
    engine->events.OnTerminate(-1, false, true, "stopped", "");
  };
  w.show();
  seam.messages.clear();
  // close() returning true means the window closed without asking.
  EXPECT_TRUE(w.close());
  DeliverEvents();
  EXPECT_TRUE(engine->Called("BreakConverting"));
  EXPECT_TRUE(detachedFirst);
  EXPECT_TRUE(seam.messages.empty());  // no confirmation, and the late failure report reached nobody
  EXPECT_FALSE(LogLines().contains(QStringLiteral("#0.2: late line")));
  // Stop stays enabled because the run's end never reached the window to change the buttons.
  EXPECT_TRUE(w.btnStop->isEnabled());
}
