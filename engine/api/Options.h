#pragma once
// The two records that describe one conversion task, shared by the option builder (which fills
// them), the conversion component (which checks them) and the media core (which runs them).
// Plain values: no Qt, no FFmpeg. Texts are UTF-8. Every default means "automatic": take the
// value from the source, or the container's usual choice.

#include <cstdint>
#include <stdexcept>
#include <string>

// Input side of a task.
struct TInputOptions {
  std::string FileName;    // full path of the source
  std::string FileFormat;  // input format forced by name; empty: detect
  int32_t StartTime = -1;  // ms; accurate start in the source; negative: from the beginning
  std::string ExtOptions;  // option lines "name=value", each ended by CR LF (a lone line may not be)

  bool operator==(const TInputOptions&) const = default;
};

// Output side of a task. Field order is the record order that tools print.
struct TOutputOptions {
  std::string FileName;         // full path of the output
  std::string FileExt;          // suffix after the base name; its last ".xxx" is the extension
  std::string FileFormat;       // container forced by name ("psp"); empty: from the extension
  std::string AudioCodec;       // encoder name; empty: container default
  int32_t AudioVolume = -1;     // factor N/256; 256 or negative: unchanged
  int32_t AudioChannels = 0;    // 0: as source
  int32_t AudioSampleRate = 0;  // Hz; 0: as source
  int32_t AudioBitrate = 0;     // bit/s; 0: encoder default
  std::string VideoCodec;       // encoder name; empty: container default
  bool DisableVideo = false;    // write no video stream
  std::string FrameRate;        // "25" or "15000/1001"; empty: as source
  std::string FrameSize;        // "320x240", the final frame size; empty: as source
  std::string AspectRatio;      // display aspect "16:9"; empty: unchanged
  int32_t CropTop = 0;
  int32_t CropBottom = 0;
  int32_t CropLeft = 0;
  int32_t CropRight = 0;
  int32_t PadTop = 0;
  int32_t PadBottom = 0;
  int32_t PadLeft = 0;
  int32_t PadRight = 0;
  int32_t PadColor = 0;         // 0x00BBGGRR; 0 = black
  int32_t VideoBitrate = 0;     // bit/s; 0: encoder default
  std::string VideoTag;         // four-character code written for the video stream; empty: default
  std::string VideoFilters;     // libavfilter chain; "rotate=N" is in degrees
  bool Overwrite = false;       // an existing output may be replaced
  bool CopyTimestamp = false;   // keep the source's time stamps
  bool CopyCompatible = false;  // copy a stream that nothing would change instead of converting it
  int32_t Duration = -1;        // ms converted from StartTime on; negative: to the end
  int32_t VideoMaxRate = 0;     // bit/s; 0: encoder or disc-target default
  int32_t VideoBufSize = 0;     // bits; 0: encoder or disc-target default
  int32_t TargetType = 0;       // disc target: 0 none, 1 VCD, 2 SVCD, 3 DVD
  int32_t NormType = 0;         // 0 automatic, 1 PAL, 2 NTSC
  int32_t TargetMode = 0;       // 1 whenever a disc target is set
  std::string ExtOptions;       // option lines, as in TInputOptions
  // The watermark burnt into the picture after the effects, at margins in the output's pixels.
  std::string WatermarkImage;             // BMP, PNG or JPEG picture; empty: none
  std::string WatermarkText;              // drawn as given, newlines included; empty: none
  int32_t WatermarkLeft = 10;             // left margin, pixels
  int32_t WatermarkTop = 20;              // top margin, pixels
  int32_t WatermarkTextSize = 16;         // pixels
  int32_t WatermarkTextColor = 0xFFFFFF;  // 0x00BBGGRR, as PadColor
  std::string WatermarkTimes;             // "0-5000,10000-15000": ms of the output; read when HookTimeRange
  bool HookTimeRange = false;             // the watermark shows only in WatermarkTimes
  bool HookBeforeEvent = false;           // watermark drawn before the encoder hook (not supported)
  // The source's sound tracks converted: "" every track where the container holds several, else
  // the default rule (the source's default-marked track, else the first); "default": that track
  // alone; or a comma list of 1-based sound track numbers and ISO 639 languages ("2", "jpn,eng"),
  // in which a container of one sound track takes the first that the source has.
  std::string AudioTracks;
  // The source's subtitle tracks kept: "" every track the container can hold, "none", or a comma
  // list as AudioTracks (numbers count the source's subtitle tracks, files beside it after them).
  std::string SubtitleTracks;
  // Subtitle files (SRT, ASS/SSA, WebVTT) taken as tracks of the source besides those found beside
  // it ("film.srt", "film.en.srt"), "|"-separated; the language comes from the name as there.
  std::string SubtitleFiles;

  bool operator==(const TOutputOptions&) const = default;
};

inline void InitInputOptions(TInputOptions& o) { o = TInputOptions{}; }
inline void InitOutputOptions(TOutputOptions& o) { o = TOutputOptions{}; }

// The conversion component's exception class: the window shows it with a warning icon instead of
// an error icon.
class FFmpegException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ordinals match the window's "Log Level" radio group.
enum class TLogLevel : int { None = 0, Error = 1, Info = 2, Debug = 3, All = 4 };

// Ordinals match the window's "Thread Priority" radio group.
enum class TThreadPriority : int { Idle = 0, Lowest = 1, Lower = 2, Normal = 3 };
