#pragma once
// Opening a source for conversion: the demuxer with the record's forced format and option
// lines, one video and one audio stream (cover art is not video), and their decoders. The
// conversion takes the source's other sound tracks beside that audio stream where the output holds them.
//
// Owns every FFmpeg object it opens; one thread at a time.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/Options.h"
#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/streams/OptionLines.h"
#include "engine/convert/streams/PauseStop.h"

namespace ff {

// What the source may open besides itself: files in its own folder, by the file protocol only.
// Kept by the source while its demuxer lives (the demuxer asks it for every nested opening).
struct SourceFolderGuard {
  std::string folder;  // the source's folder, resolved, with a trailing '/'
  int (*openDefault)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
  std::string refused;  // the first opening refused, for the error text
};

struct InputSource {
  std::unique_ptr<SourceFolderGuard> folderGuard;  // before the format context: outlives it
  std::vector<ScopedLogOwner> logOwners;           // outlive the contexts: closing them logs
  InputContext format;
  int videoIndex = -1;  // -1: no video taken
  int audioIndex = -1;  // -1: no audio taken
  CodecContext videoDecoder;
  CodecContext audioDecoder;
  // Packets a look at the first frames read ahead, in order: the conversion takes them before
  // reading on. A seek drops them.
  std::deque<Packet> readAhead;
  int readAheadEnd = 0;  // what the demuxer said after the last of them (0: nothing yet)
  TMessage refusal;      // why opening failed, coded, when it was a file a person can be told about

  AVStream* VideoStream() const { return videoIndex >= 0 ? format->streams[videoIndex] : nullptr; }
  AVStream* AudioStream() const { return audioIndex >= 0 ? format->streams[audioIndex] : nullptr; }
  // The container's start time in microseconds (0 when unknown).
  int64_t StartUs() const;
  // The source's duration in microseconds; 0 or less when unknown.
  int64_t DurationUs() const { return format->duration == AV_NOPTS_VALUE ? 0 : format->duration; }
  AVRational VideoFrameRate() const;
};

// The streams a conversion takes from a source, and what the checks before a run judge them by.
struct StreamChoice {
  int videoIndex = -1;  // -1: no video taken
  int audioIndex = -1;  // -1: no audio taken
  int videoWidth = 0;   // the video stream's stated size and pixel format
  int videoHeight = 0;
  AVPixelFormat videoFormat = AV_PIX_FMT_NONE;
  AVRational videoFrameRate = {0, 1};  // {0, 1} when unknown
};

// Picks the video (when `video`) and the audio (when `audio`) stream of an opened source as a
// conversion does; cover art is not video. The choices worth telling go to note.
StreamChoice ChooseStreams(AVFormatContext* format, bool video, bool audio, const Note& note);
// The refusals that follow the picks: a frame size whose conversion would need more memory than
// the machine has, or nothing to convert. False with `error` set.
bool StreamsUsable(const StreamChoice& streams, const std::string& fileName, bool dropVideo,
                   std::string& error);

struct InputRequest {
  bool dropVideo = false;              // "vn=1"
  const PauseStop* control = nullptr;  // a stop interrupts blocking reads
  const LogSink* sink = nullptr;
  std::atomic<int>* demuxerWarnings = nullptr;  // counts the demuxer's warnings and errors
};

// Opens the demuxer (the source as a file, never a device or a pipe; a "%d" in its name is no
// sequence pattern; a playlist's entries only by the file protocol and only beside the source, in
// its folder or below) and picks the streams. False with `error` set (FFmpeg's text included) when the
// source cannot be read, has neither a video nor an audio stream, or claims a frame size whose
// conversion would need more memory than the machine has.
bool OpenInputSource(const TInputOptions& record, std::vector<OptionLine>& lines, const InputRequest& request,
                     const Note& note, InputSource& source, std::string& error);

// Bytes that converting a video stream of this frame size and pixel format holds at once (its
// decoder's reference and thread frames, the filters' and the encoder's copies); -1 when FFmpeg
// refuses the size outright.
int64_t VideoMemoryNeed(int width, int height, AVPixelFormat format);
// The machine's physical memory in bytes; 0 when unknown.
int64_t MachineMemory();

// Opens the decoder of one of the source's streams with the option lines of its kind ('v', 'a'),
// its messages going to `sink` through an owner added to `logOwners`, which must outlive it.
// threads: 0 for FFmpeg's choice.
bool OpenStreamDecoder(AVStream* stream, std::vector<OptionLine>& lines, char kind, int threads,
                       const LogSink* sink, std::vector<ScopedLogOwner>& logOwners, CodecContext& out,
                       std::string& error);

// The source's next packet: one read ahead, else the demuxer's (av_read_frame's result).
int ReadSourcePacket(InputSource& source, AVPacket* packet);

// Opens the decoders of the picked streams that the output uses; a stream left out is dropped.
// videoThreads: the video decoder's threads, 0 for FFmpeg's choice.
bool OpenDecoders(InputSource& source, bool video, bool audio, int videoThreads,
                  std::vector<OptionLine>& lines, const LogSink* sink, std::string& error);

}  // namespace ff
