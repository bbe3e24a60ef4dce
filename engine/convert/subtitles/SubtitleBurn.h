#pragma once
// One subtitle track burned into the picture, after the crop and the user's effects and before the
// scaling, so that it is scaled with the picture and the watermark goes over it. Text (SRT, ASS and
// the like) is drawn by libavfilter's subtitles filter with libass (the source's attached fonts and
// styles honoured, fontconfig's fonts otherwise); bitmaps (PGS, VobSub, DVB) are decoded here, each
// cue painted once and laid over the frames it shows on through a second buffer source.
//
// The filters are made through the API and linked between two open labels of the chain's text, so
// no path or other outside text is ever parsed as filter graph text. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/FFmpegPtr.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/subtitles/BitmapCues.h"
#include "engine/convert/subtitles/SubtitleFileInput.h"
#include "engine/convert/subtitles/SubtitleFiles.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

namespace ff {

// The labels that the video chain leaves open where the subtitles go.
inline constexpr const char* kBurnFrom = "burn_from";
inline constexpr const char* kBurnTo = "burn_to";

// Which subtitle track is burned, and how.
struct BurnChoice {
  int streamIndex = -1;    // in the file that holds it; -1: none
  int ordinal = -1;        // among the tracks offered (the source's, then the subtitle files'), from 0
  std::string file;        // the subtitle file that holds it; "": the source
  int streamOrdinal = -1;  // among the subtitle streams of the file that holds it
  bool text = false;
  bool forcedOnly = false;  // only the cues marked forced
};

// Whether the choice is one of those ChooseBurnTrack knows, judged without the source; false with
// `error` set.
bool BurnChoiceReadable(const std::string& choice, std::string& error);

// Reads the record's choice ("", "keep", "keep-or-burn", "burn:N", "forced", "none") against the
// source's subtitle tracks, then those of the subtitle files that go with it (numbered on after the
// source's, as the probe lists them), and what the output container can hold. False with `error`
// for a choice it does not know, a track there is not, or one this FFmpeg cannot draw.
bool ChooseBurnTrack(const std::string& choice, const AVFormatContext& source,
                     const std::vector<SubtitleFile>& files, const AVOutputFormat& muxer, const Note& note,
                     BurnChoice& burn, std::string& error);

// Where the source's picture is at the burn point: its decoded size less the crop.
struct BurnGeometry {
  int sourceWidth = 0, sourceHeight = 0;
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
};

class SubtitleBurn {
 public:
  // Bitmaps: reads the track's cues. shiftUs: subtracted from source time on the filters' clock; timeBase:
  // the filters' source's. A subtitle file's times count from the source's start.
  bool Open(const AVFormatContext& source, const BurnChoice& choice, const BurnGeometry& geometry,
            int64_t shiftUs, AVRational timeBase, std::string& error);

  // Puts the subtitles between the chain's open output `from` and open input `to` (as
  // avfilter_graph_parse_ptr leaves them) in a graph not yet configured.
  bool Link(AVFilterGraph* graph, AVFilterInOut* openOutputs, AVFilterInOut* openInputs, std::string& error);
  // After the graph is configured: whether the picture at the burn point has another size than the
  // cues were painted for, which needs the graph built once more (Link then paints for it).
  bool NeedsRebuild();

  // Hands the cue showing at filter time `pts` to the overlay, before the frame of that time.
  bool Feed(int64_t pts, std::string& error);

 private:
  bool LinkText(AVFilterGraph* graph, AVFilterContext* from, int fromPad, AVFilterContext* to, int toPad,
                std::string& error);
  bool LinkBitmaps(AVFilterGraph* graph, AVFilterContext* from, int fromPad, AVFilterContext* to, int toPad,
                   std::string& error);
  bool Paint(const BitmapCue* cue, std::string& error);

  BurnChoice choice_;
  BurnGeometry geometry_;
  std::string url_;         // of the file that holds the track
  SubtitleFileInput file_;  // a subtitle file's bitmaps, read from
  int64_t shiftUs_ = 0;
  int64_t originUs_ = 0;  // source time of the track's time 0
  AVRational timeBase_{1, 1};
  BitmapCues cues_;
  // The bitmaps' way into the graph (owned by it) and the picture size there.
  AVFilterContext* cueSource_ = nullptr;
  AVFilterContext* overlay_ = nullptr;
  int canvasWidth_ = 0, canvasHeight_ = 0;
  uint64_t paintedCue_ = UINT64_MAX;  // the serial of the cue `canvas_` shows; 0: none
  Frame canvas_;
};

// The record's burn choice read once against the source, its subtitle files and the container.
struct BurnReading {
  BurnChoice choice;               // streamIndex -1: nothing to burn
  std::string refusal;             // why the choice cannot be met; "" when it can
  std::vector<std::string> notes;  // what the log is told of it once the picture is converted
  // Whether the picture goes through the filters for it: a track to burn, or a refusal, which the
  // video stage reports as it does when nothing could be copied.
  bool TouchesPicture() const { return !refusal.empty() || choice.streamIndex >= 0; }
};
BurnReading ReadBurnChoice(const std::string& choice, const AVFormatContext& source,
                           const std::vector<SubtitleFile>& files, const AVOutputFormat& muxer);

// Sets `burn` up when the reading names a track to burn (left empty otherwise); false with the
// reading's refusal.
bool SetUpSubtitleBurn(const BurnReading& reading, const AVFormatContext& source,
                       const BurnGeometry& geometry, int64_t shiftUs, AVRational timeBase, const Note& note,
                       std::unique_ptr<SubtitleBurn>& burn, std::string& error);

}  // namespace ff
