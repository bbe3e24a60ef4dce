/*
 * Turns an engine TMessage into a translated sentence. Sentence switches on the message code and
 * fills each tr template from the message's arguments; argument 0 is the file in every case that
 * names one. Codes that carry a kind in argument 1 choose among several templates. A message whose
 * code is None, or is matched by no case, falls back to the engine's Detail text, and WithDetail
 * appends Detail on a new line unless it is empty or equal to the sentence.
 */
#include "seam/MessageText.h"

namespace {

// Returns argument i as a QString, converted from the std::string as UTF-8.
QString Arg(const TMessage& message, size_t i) { return QString::fromStdString(message.Arg(i)); }

}  // namespace

// A process's end as its message carries it: "signal" or "exit" or a wait status, the number, and a
// signal's name when known.
QString MessageText::HowItEnded(const TMessage& m) {
  // Any kind other than "signal" or "exit" is shown as a wait status, so an unknown kind still
  // gives a sentence. Arguments "signal", "9", "KILL" pick the template that puts the name in
  // parentheses; an empty argument 3 picks the one without it.
  const std::string how = m.Arg(1);
  if (how == "signal")
    return m.Arg(3).empty() ? tr("信号 %1").arg(Arg(m, 2)) : tr("信号 %1 (%2)").arg(Arg(m, 2), Arg(m, 3));
  if (how == "exit") return tr("退出码 %1").arg(Arg(m, 2));
  return tr("等待状态 %1").arg(Arg(m, 2));
}

QString MessageText::Sentence(const TMessage& m) {
  const QString file = Arg(m, 0);
  switch (m.Code) {
    // None breaks out of the switch to the Detail fallback below.
    case TMessageCode::None:
      break;
    case TMessageCode::FileNotFound:
      return tr("找不到文件“%1”").arg(file);
    case TMessageCode::IsFolder:
      return tr("“%1”是文件夹，不是媒体文件").arg(file);
    // Argument 1 names the kind of non-regular file; any other kind gets the general wording.
    case TMessageCode::NotRegularFile: {
      const std::string kind = m.Arg(1);
      if (kind == "fifo") return tr("“%1”是命名管道(FIFO)，不是媒体文件，未读取").arg(file);
      if (kind == "socket") return tr("“%1”是套接字，不是媒体文件，未读取").arg(file);
      if (kind == "device") return tr("“%1”是设备，不是媒体文件，未读取").arg(file);
      return tr("“%1”不是普通文件，未读取").arg(file);
    }
    case TMessageCode::EmptyFile:
      return tr("文件“%1”是空的").arg(file);
    case TMessageCode::NotMedia:
      return tr("无法把“%1”作为视频或音频文件读取").arg(file);
    case TMessageCode::StreamsUnreadable:
      return tr("无法读取“%1”中的视频和音频流").arg(file);
    case TMessageCode::UnknownInputFormat:
      return tr("未知的输入格式“%1”").arg(file);
    case TMessageCode::NoAudioForAudioOnly:
      return tr("源文件没有声音，而输出格式“%1”只含声音").arg(file);
    case TMessageCode::NoVideoForVideoOnly:
      return tr("源文件没有视频，而输出格式“%1”只含视频").arg(file);
    case TMessageCode::DiskFull:
      return tr("磁盘已满，“%1”无法写完").arg(file);
    case TMessageCode::ProcessEnded:
      // ProcessEnded and ProbeEnded both use HowItEnded, which reads arguments 1 to 3 of the same
      // message.
      return tr("“%1”的转换进程意外结束：%2").arg(file, HowItEnded(m));
    case TMessageCode::Stalled:
      return tr("“%1”的转换已有 %2 秒没有进展，已被结束").arg(file, Arg(m, 1));
    case TMessageCode::StopTooLong:
      return tr("“%1”的转换未能在 %2 秒内停止，已被结束，没有保留输出").arg(file, Arg(m, 1));
    case TMessageCode::NoAudioStream:
      return tr("“%1”没有可转换的声音").arg(file);
    case TMessageCode::NoStreams:
      return tr("“%1”没有可转换的视频或声音").arg(file);
    case TMessageCode::CutShort:
      return tr("文件“%1”不完整：只有 %2 字节，而它的索引指向 %3 字节").arg(file, Arg(m, 1), Arg(m, 2));
    case TMessageCode::NothingDecodable:
      return tr("“%1”中没有可以解码的视频或声音").arg(file);
    case TMessageCode::NoPicture:
      return tr("无法从“%1”解码出画面").arg(file);
    case TMessageCode::NoSound:
      return tr("无法从“%1”解码出声音").arg(file);
    case TMessageCode::OutputFolderMissing:
      return tr("输出文件夹“%1”不存在").arg(file);
    case TMessageCode::OutputIsFolder:
      return tr("输出“%1”是一个文件夹").arg(file);
    case TMessageCode::OutputExists:
      return tr("输出文件“%1”已经存在").arg(file);
    case TMessageCode::OutputFolderUnwritable:
      return tr("无法写入“%1”所在的输出文件夹").arg(file);
    case TMessageCode::OutputNotNamed:
      return tr("转换完成的文件无法命名为“%1”").arg(file);
    case TMessageCode::ConversionFailed:
      return tr("“%1”转换失败").arg(file);
    case TMessageCode::EncodingFailed:
      // Here %1 is the file (argument 0) and %2 the encoder (argument 1), even though the template
      // names the encoder first.
      return tr("编码器“%2”在转换“%1”时出错").arg(file, Arg(m, 1));
    case TMessageCode::FilteringFailed:
      return tr("处理“%1”的画面或声音时出错").arg(file);
    case TMessageCode::WatermarkUnreadable:
      return tr("无法读取水印图片“%1”，它须是 BMP、PNG 或 JPEG 图片").arg(file);
    // Argument 1 is the damaged stream's kind, argument 2 the position and argument 3 the full
    // length. An empty argument 3 picks the wording without the length.
    case TMessageCode::SourceDamaged: {
      const std::string kind = m.Arg(1);
      const bool lengthKnown = !m.Arg(3).empty();
      if (kind == "picture")
        return lengthKnown ? tr("“%1”的画面已损坏：在 %2 处出错中断(全长 %3)").arg(file, Arg(m, 2), Arg(m, 3))
                           : tr("“%1”的画面已损坏：在 %2 处出错中断").arg(file, Arg(m, 2));
      if (kind == "sound")
        return lengthKnown ? tr("“%1”的声音已损坏：在 %2 处出错中断(全长 %3)").arg(file, Arg(m, 2), Arg(m, 3))
                           : tr("“%1”的声音已损坏：在 %2 处出错中断").arg(file, Arg(m, 2));
      return lengthKnown ? tr("“%1”已损坏：在 %2 处出错中断(全长 %3)").arg(file, Arg(m, 2), Arg(m, 3))
                         : tr("“%1”已损坏：在 %2 处出错中断").arg(file, Arg(m, 2));
    }
    case TMessageCode::CannotConvert:
      return tr("无法转换“%1”").arg(file);
    case TMessageCode::TimesDamaged:
      return tr("“%1”的时间戳在 %2 处已损坏").arg(file, Arg(m, 1));
    case TMessageCode::ProbeEnded:
      return tr("读取“%1”的进程意外结束：%2").arg(file, HowItEnded(m));
    case TMessageCode::ProbeStalled:
      return tr("读取“%1”的进程 %2 秒内没有回应，已被结束").arg(file, Arg(m, 1));
  }
  return QString::fromStdString(m.Detail);  // no code, or a code from a newer engine
}

QString MessageText::WithDetail(const TMessage& m) {
  const QString sentence = Sentence(m);
  const QString detail = QString::fromStdString(m.Detail);
  // The equality check keeps the same text from being printed twice when Sentence has already
  // fallen back to Detail.
  if (detail.isEmpty() || detail == sentence) return sentence;
  return sentence + QLatin1Char('\n') + detail;
}
