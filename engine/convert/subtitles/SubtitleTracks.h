#pragma once
// The subtitle tracks of an output: text tracks of the source or of subtitle files beside it,
// decoded and written again in the text format the container holds (SubRip or ASS into Matroska,
// mov_text into the MP4 family, WebVTT into WebM), bitmap tracks copied packet for packet where the
// container takes them, each cue shifted and cut to the part converted; and the source's font
// attachments, which Matroska keeps for its ASS tracks.
//
// A SubtitleTrack owns its decoder, encoder and (for a file) its demuxer; the output stream belongs
// to the output context. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/convert/streams/StreamCopy.h"
#include "engine/convert/subtitles/SubtitleFileInput.h"
#include "engine/convert/subtitles/SubtitleFiles.h"

namespace ff {

// What an output container does with a subtitle codec: convert it with `encoder`, copy it, or
// neither (the track is left out).
struct SubtitleTarget {
  const AVCodec* encoder = nullptr;
  bool copy = false;
  bool Kept() const { return encoder || copy; }
};
SubtitleTarget SubtitleTargetFor(const AVOutputFormat& muxer, AVCodecID codec);

// "SubRip (eng) of \"film.en.srt\"", "ASS track #3 (jpn)": the track as the log names it.
std::string DescribeSubtitleTrack(const AVStream& stream, const std::string& file);

class SubtitleTrack {
 public:
  SubtitleTrack() = default;
  SubtitleTrack(const SubtitleTrack&) = delete;
  SubtitleTrack& operator=(const SubtitleTrack&) = delete;
  ~SubtitleTrack();

  // Reads a subtitle file whole; its times count from the source's `originUs`.
  bool ReadFile(const SubtitleFile& file, int64_t originUs, const LogSink* sink, std::string& error);
  // A track of the source itself, its packets given to Take as they are read.
  void UseStream(AVStream* stream) { source_ = stream; }

  // Adds the output stream for `target` (which keeps the track) with the track's language, title
  // and marks.
  bool SetUp(const SubtitleTarget& target, AVFormatContext* output, const LogSink* sink, std::string& error);

  // One packet of the source's track.
  bool Take(AVPacket* packet, const CopyWindow& window, AVFormatContext* output, std::string& error);
  // A file's cues that start by `untilUs` (source time); INT64_MAX writes the rest.
  bool WriteDue(int64_t untilUs, const CopyWindow& window, AVFormatContext* output, std::string& error);

  AVStream* Source() const { return source_; }
  const std::string& FileName() const { return file_.path; }

 private:
  struct Cue {
    int64_t startUs = 0;
    int64_t endUs = 0;
    AVSubtitle text{};  // freed with the track
  };
  bool OpenDecoder(const LogSink* sink, std::string& error);
  bool WriteCue(int64_t startUs, int64_t endUs, AVSubtitle& text, const CopyWindow& window,
                AVFormatContext* output, std::string& error);

  SubtitleFile file_;
  std::vector<ScopedLogOwner> logOwners_;  // outlive the contexts: closing them logs
  SubtitleFileInput fileInput_;            // a file's
  AVStream* source_ = nullptr;
  CodecContext decoder_;
  CodecContext encoder_;
  AVStream* stream_ = nullptr;
  StreamCopy copy_;
  bool copying_ = false;
  std::vector<Cue> cues_;  // a file's, in time order
  size_t nextCue_ = 0;
  int64_t lastPts_ = AV_NOPTS_VALUE;  // of the latest cue written, the output stream's time base
  std::vector<uint8_t> encoded_;
  Packet packet_ = MakePacket();
};

// Copies the source's attachments (the fonts of its ASS tracks) into a Matroska output.
bool CopyAttachments(const AVFormatContext& source, AVFormatContext& output, std::string& error);

}  // namespace ff
