// The engine's refusals as a person meets them in the window, through the real engine library: a
// file that is no media, an empty file, a FIFO and an audio format chosen for a video without sound,
// each added with the Add button. Under the Chinese interface the box holds no English sentence
// except FFmpeg's own text on its detail line; under the English interface it reads in English.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/Application.h"
#include "app/Language.h"
#include "app/MainFrm.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "seam/MessageText.h"
#include "tests/support/MediaClips.h"
#include "tests/support/ScriptedDialogSeam.h"

namespace {

// The grpFormats index that the audio-only case picks in the settings dialog.
constexpr int kMp3Format = 21;

// Three or more words of Latin letters in a row, outside the quotes that hold a file or format name.
QStringList EnglishSentences(const QString& text) {
  QString unquoted = text;
  // Quoted names are cut out first, because file and format names are Latin even in a Chinese
  // message; both curly “…” quotes and straight quotes are handled.
  unquoted.remove(QRegularExpression(QStringLiteral("“[^”]*”|\"[^\"]*\"")));
  // Three or more Latin words joined by spaces or , : ; count as a sentence: "Cannot read the
  // file" matches, while "notes" or "a FIFO" alone do not; digits end a word, so "libx264" is not
  // two words.
  static const QRegularExpression sentence(QStringLiteral("[A-Za-z]+(?:[ ,:;]+[A-Za-z]+){2,}"));
  QStringList found;
  for (auto it = sentence.globalMatch(unquoted); it.hasNext();) found << it.next().captured();
  return found;
}

// The clip is made from a lavfi test picture with no audio input, so it has a video stream only.
QString SilentVideo() {
  return QString::fromStdString(
      testclips::Make("silent_video.mp4", "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg4"));
}

// One refused source: how to create it in a folder, the format chosen in the dialog, and the
// heading and part of the sentence the box must show in each language.
struct RefusalCase {
  const char* name;
  std::function<QString(const QString& folder)> source;
  int format;  // chosen in the settings dialog; -1: the dialog is not expected
  const char* headingZh;
  const char* sentenceZh;
  const char* headingEn;
  const char* sentenceEn;
  const char* detail;  // FFmpeg's text on the last line; "" when there is none
};

// Returns the path so it can serve straight away as a case's source; empty bytes leave a file of
// zero bytes.
QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

const RefusalCase kCases[] = {
    {"not media",
     [](const QString& d) { return WriteFile(d + QStringLiteral("/notes.avi"), "just some words\n"); }, -1,
     "文件装入失败:", "作为视频或音频文件读取", "The file could not be loaded:", "Cannot read",
     "Invalid data found when processing input"},
    {"empty file", [](const QString& d) { return WriteFile(d + QStringLiteral("/empty.mp4"), {}); }, -1,
     "文件装入失败:", "是空的", "The file could not be loaded:", "The file is empty", ""},
    {"fifo",
     [](const QString& d) {
       const QString path = d + QStringLiteral("/pipe.mp4");
       // Makes a named pipe, not a regular file, readable and writable by the owner only.
       mkfifo(path.toLocal8Bit().constData(), 0600);
       return path;
     },
     -1, "文件装入失败:", "命名管道", "The file could not be loaded:", "a FIFO (named pipe)", ""},
    // An audio format reads the source without its video: the engine refuses it as having no sound.
    {"audio format without sound", [](const QString&) { return SilentVideo(); }, kMp3Format, "文件打开失败:",
     "没有可转换的声音", "The file could not be opened:", "has no audio stream to convert", ""},
};

// Adds `source` through the Add button, choosing `format` if the settings dialog opens; the boxes shown.
std::vector<ScriptedDialogSeam::Message> AddAndCollectBoxes(const QString& source, int format) {
  // Every call builds its own seam, work folder and window, so the boxes of one case never carry
  // over into the next.
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  TfrmMain w(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  EXPECT_FALSE(w.TerminateRequested());
  w.show();
  // The answer to the file request the Add button makes.
  seam.openFilesAnswers.push_back({source});
  bool dialogShown = false;
  QTimer answer;
  // The Add click runs the settings dialog modally inside click(), so the answer has to come from
  // this timer, which fires in the dialog's event loop every 5 ms; while no visible TfrmOption is
  // up, a tick does nothing.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TfrmOption*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    dialogShown = true;
    dialog->grpFormats->SetItemIndex(format);
    // done(1) closes the modal dialog with the chosen format.
    dialog->done(1);
  });
  answer.start(5);
  w.btnAdd->click();
  answer.stop();
  // Cases with format -1 are refused before the settings dialog would open.
  EXPECT_EQ(dialogShown, format >= 0);
  // A refused file never becomes a row.
  EXPECT_EQ(w.lvFiles->model()->rowCount(), 0);
  return seam.messages;
}

struct LanguageRun {
  UiLanguage language;
  const char* name;
};

TEST(WindowMessages, RefusalsReadInTheInterfaceLanguage) {
  QTemporaryDir folder;
  for (const LanguageRun run :
       {LanguageRun{UiLanguage::Chinese, "zh"}, LanguageRun{UiLanguage::English, "en"}}) {
    const UiTranslations translations(run.language);
    ASSERT_TRUE(translations.Complete());
    const bool chinese = run.language == UiLanguage::Chinese;
    for (const RefusalCase& c : kCases) {
      SCOPED_TRACE(std::string(run.name) + ": " + c.name);
      // Each language gets its own subfolder, so the second run does not hit the file or pipe the
      // first one left behind; mkfifo fails on a path that already exists.
      const QString subfolder = folder.path() + QLatin1Char('/') + QString::fromLatin1(run.name);
      QDir().mkpath(subfolder);
      const QString source = c.source(subfolder);
      const auto boxes = AddAndCollectBoxes(source, c.format);
      ASSERT_EQ(boxes.size(), 1u);
      const QString text = boxes[0].text;
      const QString heading = QString::fromUtf8(chinese ? c.headingZh : c.headingEn);
      // A box's text is the heading, then '\r', then the sentence line and, for some codes, '\n'
      // with FFmpeg's detail.
      ASSERT_TRUE(text.startsWith(heading + QLatin1Char('\r'))) << text.toStdString();
      // Skips the heading and the '\r' that follows it.
      QStringList lines = text.mid(heading.size() + 1).split(QLatin1Char('\n'));
      EXPECT_TRUE(lines[0].contains(QString::fromUtf8(chinese ? c.sentenceZh : c.sentenceEn)))
          << text.toStdString();
      // A case has a detail line only when its detail string is not empty.
      if (*c.detail) {
        ASSERT_EQ(lines.size(), 2) << text.toStdString();
        EXPECT_EQ(lines[1], QString::fromUtf8(c.detail));
        // The detail line is removed before the English check, because FFmpeg's text is English
        // under both interfaces.
        lines.removeLast();
      } else {
        EXPECT_EQ(lines.size(), 1) << text.toStdString();
      }
      if (chinese) {
        EXPECT_EQ(EnglishSentences(lines.join(QLatin1Char('\n'))), QStringList()) << text.toStdString();
      }
    }
  }
}

// Several unreadable files at once are listed in one summary box: each line worded in Chinese, FFmpeg's
// text on a line of its own after its file's.
TEST(WindowMessages, TheBatchSummaryWordsEachUnreadableFile) {
  QTemporaryDir folder;
  const QString notMedia = WriteFile(folder.path() + QStringLiteral("/notes.avi"), "just some words\n");
  const QString empty = WriteFile(folder.path() + QStringLiteral("/empty.mp4"), {});
  ScriptedDialogSeam seam;
  QTemporaryDir work;
  TfrmMain w(seam, QCoreApplication::applicationDirPath(), {}, work.path());
  w.show();
  seam.openFilesAnswers.push_back({notMedia, empty});
  w.btnAdd->click();
  // Waits up to ten seconds, processing events, until the summary box has been reported.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.messages.empty(); }, 10000));
  const QString text = seam.messages[0].text;
  const QString heading = QStringLiteral("以下文件无法读取:\r");
  ASSERT_TRUE(text.startsWith(heading)) << text.toStdString();
  const QStringList lines = text.mid(heading.size()).split(QLatin1Char('\n'));
  // Three lines: notes.avi's sentence, its FFmpeg detail, then empty.mp4's sentence, which has no
  // detail.
  ASSERT_EQ(lines.size(), 3) << text.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("notes.avi: 无法把“"))) << text.toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("Invalid data found when processing input"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("empty.mp4: 文件“"))) << text.toStdString();
  // Only the two worded lines are searched for English; the middle line is FFmpeg's own text.
  EXPECT_EQ(EnglishSentences(lines[0] + lines[2]), QStringList()) << text.toStdString();
}

}  // namespace

namespace {

// True if any character lies in U+4E00 to U+9FFF, the CJK Unified Ideographs block; Chinese
// punctuation such as “ or ： is outside it, so only ideographs count.
bool HasChinese(const QString& text) {
  return std::any_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() < 0xA000; });
}

// Every code, also those too dear to provoke here (a full disk, a conversion process killed or stalled),
// reads as a whole sentence in each language; its arguments and its detail line come through as given.
TEST(WindowMessages, EveryCodeIsWordedInBothLanguages) {
  // One message, with a part of its Chinese and a part of its English wording that must appear in
  // the sentence line.
  struct Worded {
    TMessage message;
    const char* zh;  // a part of the Chinese sentence
    const char* en;  // a part of the English one
  };
  // ProcessEnded and ProbeEnded cover every kind of ending seen here: a signal with a name, a
  // signal without one, an exit status and a raw wait status.
  const Worded cases[] = {
      {{TMessageCode::FileNotFound, {"/m/a.avi"}, {}},
       "找不到文件“/m/a.avi”",
       "File not found: \"/m/a.avi\""},
      {{TMessageCode::IsFolder, {"/m"}, {}}, "是文件夹", "is a folder"},
      {{TMessageCode::NotRegularFile, {"/m/p", "fifo"}, {}}, "命名管道", "FIFO"},
      {{TMessageCode::NotRegularFile, {"/m/s", "socket"}, {}}, "套接字", "socket"},
      {{TMessageCode::NotRegularFile, {"/dev/zero", "device"}, {}}, "设备", "device"},
      {{TMessageCode::NotRegularFile, {"/m/x", "other"}, {}}, "不是普通文件", "not a regular file"},
      {{TMessageCode::EmptyFile, {"/m/e.mp4"}, {}}, "是空的", "is empty"},
      {{TMessageCode::NotMedia, {"/m/t.avi"}, "Invalid data found when processing input"},
       "作为视频或音频",
       "as media"},
      {{TMessageCode::StreamsUnreadable, {"/m/t.avi"}, "End of file"}, "无法读取", "streams"},
      {{TMessageCode::UnknownInputFormat, {"xyz"}, {}},
       "未知的输入格式“xyz”",
       "Unknown input format \"xyz\""},
      {{TMessageCode::NoAudioForAudioOnly, {"mp3"}, {}}, "没有声音", "no audio stream"},
      {{TMessageCode::NoVideoForVideoOnly, {"mpeg1video"}, {}}, "没有视频", "no video stream"},
      {{TMessageCode::DiskFull, {"/m/a_(new).mp4"}, "No space left on device"}, "磁盘已满", "disk is full"},
      {{TMessageCode::ProcessEnded, {"/m/a.mp4", "signal", "9", "SIGKILL"}, {}},
       "意外结束：信号 9 (SIGKILL)",
       "ended unexpectedly: signal 9 (SIGKILL)"},
      {{TMessageCode::ProcessEnded, {"/m/a.mp4", "signal", "64", ""}, {}}, "信号 64", "signal 64"},
      {{TMessageCode::ProcessEnded, {"/m/a.mp4", "exit", "3", ""}, {}}, "退出码 3", "exit status 3"},
      {{TMessageCode::ProcessEnded, {"/m/a.mp4", "wait", "1407", ""}, {}},
       "等待状态 1407",
       "wait status 1407"},
      {{TMessageCode::Stalled, {"/m/a.mp4", "30"}, {}}, "已有 30 秒没有进展", "no progress for 30 s"},
      {{TMessageCode::StopTooLong, {"/m/a.mp4", "10"}, {}}, "10 秒内停止", "within 10 s"},
      {{TMessageCode::NoAudioStream, {"/m/a.mp4"}, {}}, "没有可转换的声音", "no audio stream"},
      {{TMessageCode::NoStreams, {"/m/a.mp4"}, {}}, "没有可转换的视频或声音", "no video or audio stream"},
      {{TMessageCode::CutShort, {"/m/a.avi", "1000", "5000"}, {}},
       "只有 1000 字节，而它的索引指向 5000 字节",
       "1000 bytes of the 5000"},
      {{TMessageCode::NothingDecodable, {"/m/a.avi"}, {}}, "没有可以解码", "can be decoded"},
      {{TMessageCode::NoPicture, {"/m/a.avi"}, "Invalid data found when processing input"},
       "解码出画面",
       "No picture can be decoded"},
      {{TMessageCode::NoSound, {"/m/a.avi"}, "Stream #1 is of a kind that cannot be read: unknown codec"},
       "解码出声音",
       "No sound can be decoded"},
      {{TMessageCode::OutputFolderMissing, {"/m/out"}, {}}, "输出文件夹“/m/out”不存在", "does not exist"},
      {{TMessageCode::OutputIsFolder, {"/m/a.mp4"}, {}}, "是一个文件夹", "is a folder"},
      {{TMessageCode::OutputExists, {"/m/a.mp4"}, {}}, "已经存在", "already exists"},
      {{TMessageCode::OutputFolderUnwritable, {"/m/ro/a_(new).mp4"}, "Permission denied"},
       "无法写入“/m/ro/a_(new).mp4”所在的输出文件夹",
       "Cannot write into the output folder of"},
      {{TMessageCode::OutputNotNamed,
        {"/m/a_(new).mp4"},
        "Cannot rename the finished output to \"/m/a_(new).mp4\": Read-only file system"},
       "无法命名为",
       "could not be named"},
      {{TMessageCode::ConversionFailed, {"/m/a.avi"}, "Unknown error while converting"},
       "转换失败",
       "failed"},
      {{TMessageCode::EncodingFailed, {"/m/a.avi", "libx264"}, "Invalid argument"},
       "编码器“libx264”在转换“/m/a.avi”时出错",
       "The encoder \"libx264\" failed"},
      {{TMessageCode::FilteringFailed, {"/m/a.avi"}, "Invalid argument"}, "画面或声音时出错", "Filtering"},
      {{TMessageCode::WatermarkUnreadable, {"/m/logo.png"}, {}},
       "无法读取水印图片“/m/logo.png”",
       "BMP, PNG or JPEG"},
      {{TMessageCode::SourceDamaged, {"/m/a.avi", "", "00:00:01.200", "00:00:05.000"}, "End of file"},
       "在 00:00:01.200 处出错中断(全长 00:00:05.000)",
       "ended with errors at 00:00:01.200 of 00:00:05.000"},
      {{TMessageCode::SourceDamaged, {"/m/a.avi", "picture", "00:00:00.600", "00:00:02.000"}, {}},
       "的画面已损坏",
       "The picture of \"/m/a.avi\" is damaged"},
      {{TMessageCode::SourceDamaged, {"/m/a.ts", "sound", "00:00:00.600", ""}, {}},
       "的声音已损坏：在 00:00:00.600 处出错中断",
       "The sound of \"/m/a.ts\" is damaged: it ended with errors at 00:00:00.600"},
      {{TMessageCode::TimesDamaged,
        {"/m/a.ts", "00:48:00.000"},
        "The source's sound is damaged at 00:48:00.000"},
       "时间戳在 00:48:00.000 处已损坏",
       "time stamps"},
      {{TMessageCode::CannotConvert, {"/m/a.avi"}, "Unknown input format \"xyz\""},
       "无法转换",
       "cannot be converted"},
      {{TMessageCode::ProbeEnded, {"/m/a.avi", "signal", "6", "SIGABRT"}, {}},
       "读取“/m/a.avi”的进程意外结束：信号 6 (SIGABRT)",
       "reading \"/m/a.avi\" ended unexpectedly: signal 6 (SIGABRT)"},
      {{TMessageCode::ProbeEnded, {"/m/a.avi", "signal", "64", ""}, {}}, "信号 64", "signal 64"},
      {{TMessageCode::ProbeEnded, {"/m/a.avi", "exit", "3", ""}, {}}, "退出码 3", "exit status 3"},
      {{TMessageCode::ProbeEnded, {"/m/a.avi", "wait", "1407", ""}, {}}, "等待状态 1407", "wait status 1407"},
      {{TMessageCode::ProbeStalled, {"/m/a.avi", "20"}, {}}, "20 秒内没有回应", "no answer within 20 s"},
  };
  for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
    const UiTranslations translations(language);
    ASSERT_TRUE(translations.Complete());
    for (const Worded& c : cases) {
      // WithDetail gives the worded sentence and, when Detail is not empty, '\n' and the detail.
      const QString text = MessageText::WithDetail(c.message);
      SCOPED_TRACE(text.toStdString());
      const QStringList lines = text.split(QLatin1Char('\n'));
      // Exactly one line without a detail and two with one, so no wording may contain a line break
      // of its own.
      ASSERT_EQ(lines.size(), c.message.Detail.empty() ? 1 : 2);
      if (!c.message.Detail.empty()) {
        // The detail comes through unchanged in both languages.
        EXPECT_EQ(lines[1], QString::fromStdString(c.message.Detail));
      }
      if (language == UiLanguage::Chinese) {
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.zh)));
        // No English sentence outside quotes may appear in the Chinese line, so arguments such as
        // paths are shown inside quotes there.
        EXPECT_EQ(EnglishSentences(lines[0]), QStringList());
      } else {
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.en)));
        // The English line must hold no Chinese ideograph at all.
        EXPECT_FALSE(HasChinese(lines[0]));
      }
    }
  }
  // The question after a run the window did not finish counts its tasks in English words too.
  {
    const UiTranslations english(UiLanguage::English);
    // %n together with the count given to translate picks the English plural form: 1 gives "the
    // unfinished task", 3 gives "the 3 unfinished tasks".
    const char* question = "恢复上次未完成的 %n 个任务？";
    EXPECT_EQ(QCoreApplication::translate("TfrmMain", question, nullptr, 1),
              QStringLiteral("Restore the unfinished task from last time?"));
    EXPECT_EQ(QCoreApplication::translate("TfrmMain", question, nullptr, 3),
              QStringLiteral("Restore the 3 unfinished tasks from last time?"));
  }
  // A message without a code is the engine's text as it stands, once.
  const TMessage plain = UncodedMessage("Encoding with \"libx264\" failed: Invalid argument");
  // The uncoded text comes back exactly once, with no detail line added.
  EXPECT_EQ(MessageText::WithDetail(plain),
            QStringLiteral("Encoding with \"libx264\" failed: Invalid argument"));
}

}  // namespace
