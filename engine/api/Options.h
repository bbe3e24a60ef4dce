#pragma once
// The two records that describe one conversion task, shared by the option builder (which fills
// them), the conversion component (which checks them) and the media core (which runs them).
// Plain values: no Qt, no FFmpeg. Texts are UTF-8. Every default means "automatic": take the
// value from the source, or the container's usual choice.

#include <cstdint>
#include <stdexcept>
#include <string>

// Each record's fields, declared once: X(type, name, default). The records below and the field
// lists that carry them across the worker's socket and into the printed records
// (OptionFields.h) are all made from these, so a field added here reaches every one of them.

// Input side of a task.
#define BRELVANE_INPUT_FIELDS(X)                                                                    \
  X(std::string, FileName, )   /* full path of the source */                                        \
  X(std::string, FileFormat, ) /* input format forced by name; empty: detect */                     \
  X(int32_t, StartTime, -1)    /* ms; accurate start in the source; negative: from the beginning */ \
  X(std::string, ExtOptions, ) /* option lines "name=value", each ended by CR LF (a lone line may not be) */

// Output side of a task. Field order is the record order that tools print.
#define BRELVANE_OUTPUT_FIELDS(X)                                                                         \
  X(std::string, FileName, )     /* full path of the output */                                            \
  X(std::string, FileExt, )      /* suffix after the base name; its last ".xxx" is the extension */       \
  X(std::string, FileFormat, )   /* container forced by name ("psp"); empty: from the extension */        \
  X(std::string, AudioCodec, )   /* encoder name; empty: container default */                             \
  X(int32_t, AudioVolume, -1)    /* factor N/256; 256 or negative: unchanged */                           \
  X(int32_t, AudioChannels, 0)   /* 0: as source */                                                       \
  X(int32_t, AudioSampleRate, 0) /* Hz; 0: as source */                                                   \
  X(int32_t, AudioBitrate, 0)    /* bit/s; 0: encoder default */                                          \
  X(std::string, VideoCodec, )   /* encoder name; empty: container default */                             \
  X(bool, DisableVideo, false)   /* write no video stream */                                              \
  X(std::string, FrameRate, )    /* "25" or "15000/1001"; empty: as source */                             \
  X(std::string, FrameSize, )    /* "320x240", the final frame size; empty: as source */                  \
  X(std::string, AspectRatio, )  /* display aspect "16:9"; empty: unchanged */                            \
  X(int32_t, CropTop, 0)                                                                                  \
  X(int32_t, CropBottom, 0)                                                                               \
  X(int32_t, CropLeft, 0)                                                                                 \
  X(int32_t, CropRight, 0)                                                                                \
  X(int32_t, PadTop, 0)                                                                                   \
  X(int32_t, PadBottom, 0)                                                                                \
  X(int32_t, PadLeft, 0)                                                                                  \
  X(int32_t, PadRight, 0)                                                                                 \
  X(int32_t, PadColor, 0)        /* 0x00BBGGRR; 0 = black */                                              \
  X(int32_t, VideoBitrate, 0)    /* bit/s; 0: encoder default */                                          \
  X(std::string, VideoTag, )     /* four-character code written for the video stream; empty: default */   \
  X(std::string, VideoFilters, ) /* libavfilter chain; "rotate=N" is in degrees */                        \
  X(bool, Overwrite, false)      /* an existing output may be replaced */                                 \
  X(bool, CopyTimestamp, false)  /* keep the source's time stamps */                                      \
  X(bool, CopyCompatible, false) /* copy a stream that nothing would change instead of converting it */   \
  X(int32_t, Duration, -1)       /* ms converted from StartTime on; negative: to the end */               \
  X(int32_t, VideoMaxRate, 0)    /* bit/s; 0: encoder or disc-target default */                           \
  X(int32_t, VideoBufSize, 0)    /* bits; 0: encoder or disc-target default */                            \
  X(int32_t, TargetType, 0)      /* disc target: 0 none, 1 VCD, 2 SVCD, 3 DVD */                          \
  X(int32_t, NormType, 0)        /* 0 automatic, 1 PAL, 2 NTSC */                                         \
  X(int32_t, TargetMode, 0)      /* 1 whenever a disc target is set */                                    \
  X(std::string, ExtOptions, )   /* option lines, as in TInputOptions */                                  \
  /* The watermark burnt into the picture after the effects, at margins in the output's pixels. */        \
  X(std::string, WatermarkImage, )         /* BMP, PNG or JPEG picture; empty: none */                    \
  X(std::string, WatermarkText, )          /* drawn as given, newlines included; empty: none */           \
  X(int32_t, WatermarkLeft, 10)            /* left margin, pixels */                                      \
  X(int32_t, WatermarkTop, 20)             /* top margin, pixels */                                       \
  X(int32_t, WatermarkTextSize, 16)        /* pixels */                                                   \
  X(int32_t, WatermarkTextColor, 0xFFFFFF) /* 0x00BBGGRR, as PadColor */                                  \
  X(std::string, WatermarkTimes, ) /* "0-5000,10000-15000": ms of the output; read when HookTimeRange */  \
  X(bool, HookTimeRange, false)    /* the watermark shows only in WatermarkTimes */                       \
  X(bool, HookBeforeEvent, false)  /* watermark drawn before the encoder hook (not supported) */          \
  X(int32_t, Deinterlace, 0) /* 0 automatic, 1 always, 2 never: an interlaced picture made progressive */ \
  /* What becomes of the source's subtitles in the picture: "" or "keep" burns none; "keep-or-burn" */    \
  /* burns the first track the container cannot hold; "burn:N" burns subtitle track N (from 1); */        \
  /* "forced" burns only the cues marked forced; "none" burns none. */                                    \
  X(std::string, SubtitleBurn, )                                                                          \
  /* The source's sound tracks converted: "" every track where the container holds several, else */       \
  /* the default rule (the source's default-marked track, else the first); "default": that track */       \
  /* alone; or a comma list of 1-based sound track numbers and ISO 639 languages ("2", "jpn,eng"), */     \
  /* in which a container of one sound track takes the first that the source has. */                      \
  X(std::string, AudioTracks, )                                                                           \
  /* The source's subtitle tracks kept: "" every track the container can hold, "none", or a comma */      \
  /* list as AudioTracks (numbers count the source's subtitle tracks, files beside it after them). */     \
  X(std::string, SubtitleTracks, )                                                                        \
  /* Subtitle files (SRT, ASS/SSA, WebVTT) taken as tracks of the source besides those found */           \
  /* beside it ("film.srt", "film.en.srt"), "|"-separated; the language comes from the name. */           \
  X(std::string, SubtitleFiles, )

#define BRELVANE_DECLARE_FIELD(Type, Name, Default) Type Name{Default};

struct TInputOptions {
  BRELVANE_INPUT_FIELDS(BRELVANE_DECLARE_FIELD)

  bool operator==(const TInputOptions&) const = default;
};

struct TOutputOptions {
  BRELVANE_OUTPUT_FIELDS(BRELVANE_DECLARE_FIELD)

  bool operator==(const TOutputOptions&) const = default;
};

#undef BRELVANE_DECLARE_FIELD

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
