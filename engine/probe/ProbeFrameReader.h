#pragma once
// Accurate single-frame reading of one video stream for the preview: a seek goes to the key frame
// before the wanted time and decodes forward to the first frame at or after it. The decoder, the
// scaler and the picture buffer live as long as the reader, so a track bar drag costs only the
// demuxing and decoding it needs; a seek forward within reach of the current position decodes on
// without seeking at all.
//
// Times are microseconds from the source's start (the container's start time).
// Ownership: the format context is borrowed and must outlive the reader. One thread at a time.

#include <climits>
#include <cstdint>
#include <string>

#include "engine/api/Probe.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/probe/ProbePicture.h"

class ProbeFrameReader {
 public:
  bool Open(AVFormatContext* context, int streamIndex, int64_t originUs, std::string& error);

  // The next Read returns the first frame at or after timeUs, or the last frame when timeUs is at
  // or past the end.
  bool Seek(int64_t timeUs, std::string& error);
  // Without a Seek before it, reads the frame after the one read last. picture is left empty when
  // no frame can be read.
  bool Read(TFramePicture& picture, std::string& error);

 private:
  enum class Received { Frame, End, Failed };
  enum class Outcome { Found, LandedLate, Failed };

  Outcome DecodeTowards(int64_t targetUs, bool acceptLate, TFramePicture& picture, std::string& error);
  Received ReceiveFrame(std::string& error);
  bool DemuxerSeek(int64_t timeUs, std::string& error);
  bool rewind(std::string& error);
  void ResetDecoding();
  bool NearEnoughToDecodeOn(int64_t timeUs) const;
  bool deliver(AVFrame& frame, int64_t frameUs, TFramePicture& picture, std::string& error);

  AVFormatContext* context_ = nullptr;
  AVStream* stream_ = nullptr;
  int64_t originUs_ = 0;
  int64_t frameIntervalUs_ = 40000;
  int rotationDegrees_ = 0;
  ff::CodecContext decoder_;
  ff::Packet packet_ = ff::MakePacket();
  ff::Frame frame_ = ff::MakeFrame();
  ff::Frame latest_ = ff::MakeFrame();  // the newest decoded frame: the answer at the end
  int64_t latestUs_ = AV_NOPTS_VALUE;
  int64_t decodedUs_ = AV_NOPTS_VALUE;  // time of the newest frame out of the decoder
  int64_t lastPacketDts_ = AV_NOPTS_VALUE;
  int64_t frameUs_ = 0;  // time of the frame in frame_
  int64_t seekTargetUs_ = 0;
  int64_t streamEndUs_ = AV_NOPTS_VALUE;  // unknown: no frame is skipped
  int64_t skipBeforeUs_ = INT64_MIN;      // frames before this time need not be shown
  bool seekPending_ = false;
  bool seekedToStart_ = true;  // where the demuxer was last put: decides whether a late frame is right
  bool justPositioned_ = true;
  bool inputEnded_ = false;
  FramePictureConverter converter_;
};
