#pragma once
// The media probe: opens one source, describes it and decodes single frames for a preview.
// Plain C++ (no Qt, no FFmpeg) so that the settings dialog can be tested against a fake.
//
// Threading: one thread at a time; the dialog calls it on the GUI thread. The conversion
// component owns the real probe and lends it to the dialog.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/Options.h"

// A decoded picture in 32-bit 0xAARRGGBB pixels (alpha 0xFF), rows top to bottom, no padding.
// The layout matches QImage::Format_RGB32 so the GUI can wrap it without converting.
struct TFramePicture {
  int Width = 0;
  int Height = 0;
  int64_t PtsUs = 0;             // presentation time of the frame in the source, in microseconds
  std::vector<uint32_t> Pixels;  // Width * Height entries

  bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

// One sound or subtitle track of a source, as the settings dialog lists it for choosing.
struct TTrackInfo {
  int Number = 0;        // 1-based among the source's tracks of its kind, as the output record counts them
  int StreamIndex = -1;  // the container's stream; -1 for a subtitle file beside the source
  std::string Language;  // ISO 639-2 as tagged ("jpn"); empty when untagged
  std::string Codec;     // FFmpeg's name: "aac", "subrip", "ass", "hdmv_pgs_subtitle"
  std::string Title;
  std::string FileName;  // a subtitle file beside the source ("film.en.srt"); empty for the source's own
  bool Default = false;
  bool Forced = false;

  bool operator==(const TTrackInfo&) const = default;
};

// What the probe tells of a source's streams. The window relies on Duration, and the settings
// dialog on the video's HDR and depth to say whether the chosen format keeps HDR.
struct TFileStreamInfo {
  int64_t Duration = 0;   // microseconds; 0 or less when unknown
  int64_t StartTime = 0;  // microseconds
  int64_t BitRate = 0;    // bit/s, 0 when unknown
  int VideoStreamCount = 0;
  int AudioStreamCount = 0;
  // Of the video stream a conversion takes, as its stream headers state it (no frame is read for
  // them): a PQ (SMPTE ST 2084) or HLG (ARIB STD-B67) transfer, and the bits of each of its
  // picture's components (0 when unknown or without video).
  bool VideoIsHdr = false;
  int VideoBitDepth = 0;
  // The sound tracks, and the subtitle tracks followed by the subtitle files found beside the
  // source, in the order the output record's AudioTracks and SubtitleTracks number them.
  std::vector<TTrackInfo> AudioTracks;
  std::vector<TTrackInfo> SubtitleTracks;
};

class TAVProbe {
 public:
  virtual ~TAVProbe() = default;

  // Opens a source; formatName forces the input format ("" detects it). False, with
  // LastError() set, when it cannot be read as media. Closes any previous source first.
  virtual bool LoadFile(const std::string& fileName, const std::string& formatName) = 0;
  virtual void Close() = 0;

  virtual std::string GetFileName() const = 0;
  virtual int64_t GetFileSize() const = 0;
  // FFmpeg's short name of the input format; "image2" for a still picture.
  virtual std::string GetFormatName() const = 0;
  // Readable multi-line description: container, duration, bit rate, every stream.
  virtual std::string GetFileInfoText() const = 0;
  virtual TFileStreamInfo GetFileStreamInfo() const = 0;

  virtual int VideoStreamCount() const = 0;
  virtual int VideoStreamIndex() const = 0;  // -1 without video

  // Positions the probe so that the next ReadFramePicture returns the frame shown at timeUs
  // accurately: the first frame at or just after timeUs, decoded from the preceding key frame; a
  // time at or past the end gives the last frame.
  virtual bool SeekFrame(int64_t timeUs, int streamIndex) = 0;
  // Decodes the frame at the sought position; an empty picture when none could be read.
  virtual const TFramePicture& ReadFramePicture(int streamIndex) = 0;
  // The frame last read, at its real size (display rotation applied).
  virtual const TFramePicture& GetFramePicture() const = 0;

  virtual std::string LastError() const = 0;
  // LastError() as a code with its arguments, for a window that words it in its own language.
  virtual TMessage LastMessage() const { return UncodedMessage(LastError()); }

  // Whether the engine can burn a picture, or a text in a font with Chinese glyphs, into the video.
  virtual bool CanOverlayPicture() const { return false; }
  virtual bool CanDrawText() const { return false; }
  // The frame shown at timeUs of the source (as SeekFrame takes it) as the conversion with these
  // records would write it: effects, turn, crop, frame size, pad and watermark applied by the
  // conversion's own filters. Opens the records' source afresh; the loaded file is not touched.
  // False, with LastError() set, when the output has no video or the frame cannot be made.
  virtual bool ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                                 TFramePicture& picture) {
    (void)input, (void)output, (void)timeUs, (void)picture;
    return false;
  }
};

// The probe lets go of its file on every way out of a scope, also when what follows the load throws.
class ProbeCloser {
 public:
  explicit ProbeCloser(TAVProbe& probe) : probe_(probe) {}
  ~ProbeCloser() { probe_.Close(); }
  ProbeCloser(const ProbeCloser&) = delete;
  ProbeCloser& operator=(const ProbeCloser&) = delete;

 private:
  TAVProbe& probe_;
};
