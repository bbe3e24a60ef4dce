/*
 * Turns the user's subtitle choice into one track to burn and puts it into the video filters.
 * ReadBurnChoice runs ChooseBurnTrack once and keeps its notes and refusal; SetUpSubtitleBurn
 * replays them and opens a SubtitleBurn for the chosen track. Link then places the filters between
 * the chain's two open labels, and after the graph is configured NeedsRebuild says whether the
 * bitmap canvas must be made at the picture's real size and linked again. For bitmap tracks, Feed
 * runs before each frame and pushes the cue picture of that frame's time into the overlay's second
 * input.
 */
#include "engine/convert/subtitles/SubtitleBurn.h"

#include "engine/common/SourceFile.h"
#include "engine/common/TimeBase.h"
#include "engine/convert/subtitles/SubtitleFit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ff {

namespace {

// A track that may be burned: a subtitle stream of the source or of a subtitle file.
struct OfferedTrack {
  const AVStream* stream = nullptr;  // null: the file could not be read
  int streamOrdinal = -1;
  std::string file;
  std::string language;
  std::string unreadable;  // why the file could not be read
};

// Tracks are numbered from 1 for the user, as burn:N counts them.
std::string TrackText(const OfferedTrack& track, int ordinal) {
  std::string text = "Subtitle track " + std::to_string(ordinal + 1) + " (";
  if (!track.language.empty()) text += track.language + ", ";
  text += std::string(avcodec_get_name(track.stream->codecpar->codec_id)) + ")";
  return track.file.empty() ? text : text + " of \"" + track.file + "\"";
}

// Text tracks need the subtitles filter; bitmap tracks need a codec whose descriptor marks it as
// bitmap subtitles, a decoder for it and the overlay filter.
bool CanBurn(const OfferedTrack& track, std::string& error, int ordinal) {
  const AVCodecID codec = track.stream->codecpar->codec_id;
  if (IsTextSubtitle(codec)) {
    if (avfilter_get_by_name("subtitles")) return true;
    error = "This FFmpeg cannot draw text subtitles (filter subtitles with libass)";
    return false;
  }
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  if (descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) && avcodec_find_decoder(codec) &&
      avfilter_get_by_name("overlay"))
    return true;
  error = TrackText(track, ordinal) + " cannot be burned into the picture";
  return false;
}

// Digits only, at most four, so std::stoi cannot overflow; "12" gives 12, while "0", "-1" and ""
// are refused.
bool ParseTrackNumber(const std::string& text, int& number) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = std::stoi(text);
  return number > 0;
}

// A filter made through the API, its options set one by one, so that no value is parsed as graph text.
AVFilterContext* MakeFilter(AVFilterGraph* graph, const char* filter, const char* name,
                            std::initializer_list<std::pair<const char*, std::string>> options,
                            std::string& error) {
  // Options are all set before avfilter_init_str, which initialises the filter with them and no
  // further text.
  AVFilterContext* context = avfilter_graph_alloc_filter(graph, avfilter_get_by_name(filter), name);
  if (!context) {
    error = std::string("Cannot set up the filter \"") + filter + "\"";
    return nullptr;
  }
  for (const auto& [key, value] : options) {
    const int err = av_opt_set(context, key, value.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (err < 0) {
      error = std::string("Cannot set the filter \"") + filter + "\"'s " + key + ": " + ErrorText(err);
      return nullptr;
    }
  }
  const int err = avfilter_init_str(context, nullptr);
  if (err < 0) {
    error = std::string("Cannot set up the filter \"") + filter + "\": " + ErrorText(err);
    return nullptr;
  }
  return context;
}

bool Connect(AVFilterContext* from, int fromPad, AVFilterContext* to, int toPad, std::string& error) {
  const int err = avfilter_link(from, fromPad, to, toPad);
  if (err < 0) error = "Cannot link the subtitle filters: " + ErrorText(err);
  return err >= 0;
}

// Finds the open label of that name among those the graph parse left.
const AVFilterInOut* Named(const AVFilterInOut* list, const char* name) {
  for (; list; list = list->next)
    if (list->name && std::strcmp(list->name, name) == 0) return list;
  return nullptr;
}

}  // namespace

bool BurnChoiceReadable(const std::string& choice, std::string& error) {
  int number = 0;
  // "burn:" as a prefix; all that follows it must be a track number.
  if (choice.rfind("burn:", 0) == 0) {
    if (ParseTrackNumber(choice.substr(5), number)) return true;
    error = "The subtitle choice \"" + choice + "\" names no track number";
    return false;
  }
  for (const char* known : {"", "keep", "keep-or-burn", "forced", "none"})
    if (choice == known) return true;
  error = "The subtitle choice \"" + choice + "\" is not one of keep, keep-or-burn, burn:N, forced, none";
  return false;
}

bool ChooseBurnTrack(const std::string& choice, const AVFormatContext& source,
                     const std::vector<SubtitleFile>& files, const AVOutputFormat& muxer, const Note& note,
                     BurnChoice& burn, std::string& error) {
  // Reset first, so every early return leaves no track chosen.
  burn = BurnChoice{};
  if (!BurnChoiceReadable(choice, error)) return false;
  // These choices burn no track.
  if (choice.empty() || choice == "keep" || choice == "none") return true;
  std::vector<OfferedTrack> tracks;
  for (unsigned i = 0; i < source.nb_streams; ++i) {
    const AVStream* stream = source.streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) continue;
    const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0);
    // Ordinals count subtitle streams only: a source with video, audio and two subtitle streams
    // gives ordinals 0 and 1.
    tracks.push_back({stream, static_cast<int>(tracks.size()), {}, language ? language->value : "", {}});
  }
  // The files are read only where the choice may reach them. One that cannot be read keeps its
  // number, so that the tracks after it keep theirs.
  const size_t inSource = tracks.size();
  std::vector<SubtitleFileInput> opened(files.size());
  const auto offerFiles = [&] {
    for (size_t k = 0; k < files.size(); ++k) {
      // A file's track starts with no stream; OpenSubtitleFile fills it in, or leaves why it
      // failed in unreadable.
      OfferedTrack track{nullptr, -1, files[k].path, files[k].language, {}};
      if (OpenSubtitleFile(files[k].path, nullptr, opened[k], track.unreadable)) {
        track.stream = opened[k].format->streams[opened[k].streamIndex];
        track.streamOrdinal = opened[k].ordinal;
      }
      tracks.push_back(std::move(track));
    }
  };
  int ordinal = -1;
  if (choice == "keep-or-burn") {
    offerFiles();
    // The first readable track, the source's or a file's, whose codec the output container cannot
    // hold is burned; when all of them fit, none is.
    for (size_t k = 0; k < tracks.size() && ordinal < 0; ++k)
      if (tracks[k].stream && !ContainerHoldsSubtitle(muxer, tracks[k].stream->codecpar->codec_id))
        ordinal = static_cast<int>(k);
    if (ordinal < 0) return true;
  } else if (choice == "forced") {
    // A track marked forced is shown whole; otherwise a bitmap track's cues marked forced. Only the
    // source's tracks carry such marks.
    for (size_t k = 0; k < inSource && ordinal < 0; ++k)
      if (tracks[k].stream->disposition & AV_DISPOSITION_FORCED) ordinal = static_cast<int>(k);
    // Without a forced track, the first bitmap track is taken with its forced cues only; text
    // tracks are passed over here.
    for (size_t k = 0; k < inSource && ordinal < 0; ++k)
      if (!IsTextSubtitle(tracks[k].stream->codecpar->codec_id)) {
        ordinal = static_cast<int>(k);
        burn.forcedOnly = true;
      }
    if (ordinal < 0) {
      note("The source has no forced subtitles: none are burned into the picture");
      return true;
    }
  } else {
    int number = 0;
    // Already checked by BurnChoiceReadable, so the result is not needed.
    ParseTrackNumber(choice.substr(5), number);
    // Files are opened only when N goes past the source's tracks: with 2 source tracks and one
    // file, burn:3 opens it and takes ordinal 2, while burn:5 fails, telling that there are 3.
    if (number > static_cast<int>(inSource)) offerFiles();
    if (number > static_cast<int>(tracks.size())) {
      error = "The source has no subtitle track " + std::to_string(number) +
              " to burn into the picture (it has " + std::to_string(tracks.size()) + ")";
      return false;
    }
    ordinal = number - 1;
    // An unreadable file keeps its place, so naming it reports its reading error.
    if (!tracks[ordinal].stream) {
      error = tracks[ordinal].unreadable;
      return false;
    }
  }
  const OfferedTrack& track = tracks[ordinal];
  if (!CanBurn(track, error, ordinal)) return false;
  // The index within the file that holds the track, the source or the subtitle file.
  burn.streamIndex = track.stream->index;
  burn.ordinal = ordinal;
  burn.file = track.file;
  burn.streamOrdinal = track.streamOrdinal;
  burn.text = IsTextSubtitle(track.stream->codecpar->codec_id);
  note(TrackText(track, ordinal) + " is burned into the picture" +
       (burn.forcedOnly ? std::string(", its forced cues only") : std::string()));
  return true;
}

bool SubtitleBurn::Open(const AVFormatContext& source, const BurnChoice& choice, const BurnGeometry& geometry,
                        int64_t shiftUs, AVRational timeBase, std::string& error) {
  choice_ = choice;
  geometry_ = geometry;
  shiftUs_ = shiftUs;
  timeBase_ = timeBase;
  // A source track is read from the source's own URL; text tracks need no reading here, as the
  // subtitles filter is given url_ to read.
  if (choice_.file.empty()) {
    url_ = source.url ? source.url : "";
    return choice_.text || cues_.Open(source, choice_.streamIndex, choice_.forcedOnly, error);
  }
  // A file's cues count from where the source starts, as players show them.
  url_ = FileUrl(choice_.file);
  // Source start 1,400,000 µs puts the file's time 0 at source time 1,400,000.
  originUs_ = source.start_time == AV_NOPTS_VALUE ? 0 : source.start_time;
  return choice_.text || (OpenSubtitleFile(choice_.file, nullptr, file_, error) &&
                          cues_.Open(*file_.format, choice_.streamIndex, choice_.forcedOnly, error));
}

bool SubtitleBurn::Link(AVFilterGraph* graph, AVFilterInOut* openOutputs, AVFilterInOut* openInputs,
                        std::string& error) {
  // Both labels must have been left open by the chain's text; the filters made here sit between
  // them.
  const AVFilterInOut* from = Named(openOutputs, kBurnFrom);
  const AVFilterInOut* to = Named(openInputs, kBurnTo);
  if (!from || !to) {
    error = "The video filters leave no place for the subtitles";
    return false;
  }
  return choice_.text
             ? LinkText(graph, from->filter_ctx, from->pad_idx, to->filter_ctx, to->pad_idx, error)
             : LinkBitmaps(graph, from->filter_ctx, from->pad_idx, to->filter_ctx, to->pad_idx, error);
}

// libass draws at the frames' own time: the clip's shift (less a subtitle file's origin) is taken
// back around it.
bool SubtitleBurn::LinkText(AVFilterGraph* graph, AVFilterContext* from, int fromPad, AVFilterContext* to,
                            int toPad, std::string& error) {
  // The shift in the filters' time base: shiftUs_ 5,000,000, originUs_ 0 and 1/1000 give 5000, so
  // frames reach the subtitles filter at PTS+5000 and leave it at PTS-5000.
  const int64_t shift = av_rescale_q(shiftUs_ - originUs_, kMicroseconds, timeBase_);
  AVFilterContext* subtitles =
      MakeFilter(graph, "subtitles", "burn_subtitles",
                 {{"filename", url_}, {"stream_index", std::to_string(choice_.streamOrdinal)}}, error);
  if (!subtitles) return false;
  // With no shift the two setpts filters are left out.
  if (shift == 0)
    return Connect(from, fromPad, subtitles, 0, error) && Connect(subtitles, 0, to, toPad, error);
  AVFilterContext* toSource =
      MakeFilter(graph, "setpts", "burn_to_source", {{"expr", "PTS+(" + std::to_string(shift) + ")"}}, error);
  AVFilterContext* back = toSource ? MakeFilter(graph, "setpts", "burn_back",
                                                {{"expr", "PTS-(" + std::to_string(shift) + ")"}}, error)
                                   : nullptr;
  return back && Connect(from, fromPad, toSource, 0, error) && Connect(toSource, 0, subtitles, 0, error) &&
         Connect(subtitles, 0, back, 0, error) && Connect(back, 0, to, toPad, error);
}

bool SubtitleBurn::LinkBitmaps(AVFilterGraph* graph, AVFilterContext* from, int fromPad, AVFilterContext* to,
                               int toPad, std::string& error) {
  // Before the first configure, the canvas is the cropped source size: 1920x1080 with 140 cropped
  // top and bottom gives 1920x800; after NeedsRebuild it is the size found at the burn point.
  if (canvasWidth_ <= 0 || canvasHeight_ <= 0) {
    canvasWidth_ = std::max(1, geometry_.sourceWidth - geometry_.cropLeft - geometry_.cropRight);
    canvasHeight_ = std::max(1, geometry_.sourceHeight - geometry_.cropTop - geometry_.cropBottom);
  }
  // RGB32 is passed as its enum number; the canvas frames use the filters' time base, so their pts
  // match the main frames'.
  const std::string args = "video_size=" + std::to_string(canvasWidth_) + "x" +
                           std::to_string(canvasHeight_) + ":pix_fmt=" + std::to_string(AV_PIX_FMT_RGB32) +
                           ":time_base=" + std::to_string(timeBase_.num) + "/" +
                           std::to_string(timeBase_.den) + ":pixel_aspect=1/1";
  cueSource_ = nullptr;
  int err = avfilter_graph_create_filter(&cueSource_, avfilter_get_by_name("buffer"), "burn_cues",
                                         args.c_str(), nullptr, graph);
  if (err < 0) {
    error = "Cannot set up the subtitle pictures: " + ErrorText(err);
    return false;
  }
  // Every frame gets its cue picture (a clear one between cues) at its own time, so the overlay
  // never waits; it ends with the frames.
  overlay_ = MakeFilter(
      graph, "overlay", "burn_overlay",
      {{"x", "0"}, {"y", "0"}, {"format", "auto"}, {"shortest", "1"}, {"eof_action", "pass"}}, error);
  // Pad 0 takes the picture, pad 1 the cue canvas laid over it at 0,0.
  return overlay_ && Connect(from, fromPad, overlay_, 0, error) &&
         Connect(cueSource_, 0, overlay_, 1, error) && Connect(overlay_, 0, to, toPad, error);
}

bool SubtitleBurn::NeedsRebuild() {
  // Only a configured bitmap graph is checked; text tracks are drawn at whatever size arrives.
  if (choice_.text || !overlay_ || !overlay_->inputs[0]) return false;
  const AVFilterLink* main = overlay_->inputs[0];
  if (main->w == canvasWidth_ && main->h == canvasHeight_) return false;
  canvasWidth_ = main->w;
  canvasHeight_ = main->h;
  // UINT64_MAX matches neither a cue's serial nor 0, so the next Feed paints anew even when no cue
  // shows.
  paintedCue_ = UINT64_MAX;
  return true;
}

// Each cue's bitmaps, from the plane they were made for to the picture at the burn point: scaled
// to the source's frame, less the crop, scaled to what the effects left (nearest pixel; the
// picture's own scaling smooths them afterwards).
bool SubtitleBurn::Paint(const BitmapCue* cue, std::string& error) {
  // A fresh frame each time: the buffer source keeps references to the buffers of canvases already
  // handed to it, which painting over the old canvas would change.
  Frame canvas(av_frame_alloc());
  if (!canvas) {
    error = "Out of memory";
    return false;
  }
  canvas->format = AV_PIX_FMT_RGB32;
  canvas->width = canvasWidth_;
  canvas->height = canvasHeight_;
  if (av_frame_get_buffer(canvas.get(), 0) < 0) {
    error = "Out of memory";
    return false;
  }
  // Rows are cleared one by one, since linesize may be wider than the width; zero is fully
  // transparent.
  for (int y = 0; y < canvasHeight_; ++y)
    std::memset(canvas->data[0] + y * canvas->linesize[0], 0, canvasWidth_ * 4);
  if (cue) {
    const BurnGeometry& g = geometry_;
    const double croppedW = std::max(1, g.sourceWidth - g.cropLeft - g.cropRight);
    const double croppedH = std::max(1, g.sourceHeight - g.cropTop - g.cropBottom);
    const int planeW = cues_.PlaneWidth() > 0 ? cues_.PlaneWidth() : g.sourceWidth;
    const int planeH = cues_.PlaneHeight() > 0 ? cues_.PlaneHeight() : g.sourceHeight;
    // Scale from the cue plane to the canvas: a 720 wide plane over a 1920 wide uncropped source
    // and a 1280 canvas gives kx = 1920/720 × 1280/1920 ≈ 1.78.
    const double kx = double(g.sourceWidth) / std::max(1, planeW) * canvasWidth_ / croppedW;
    const double ky = double(g.sourceHeight) / std::max(1, planeH) * canvasHeight_ / croppedH;
    // The crop's left and top move cues up and left: crop top 140 with ky 1 puts cue row 900 at
    // canvas row 760.
    const double ox = -g.cropLeft * canvasWidth_ / croppedW, oy = -g.cropTop * canvasHeight_ / croppedH;
    const AVSubtitle& s = *cue->subtitle;
    for (unsigned i = 0; i < s.num_rects; ++i) {
      const AVSubtitleRect& r = *s.rects[i];
      if (!cues_.Shown(r)) continue;
      const uint32_t* palette = reinterpret_cast<const uint32_t*>(r.data[1]);
      // The rectangle's bounds on the canvas, clipped to it.
      const int x0 = std::max(0, int(std::floor(r.x * kx + ox))),
                x1 = std::min(canvasWidth_, int(std::ceil((r.x + r.w) * kx + ox)));
      const int y0 = std::max(0, int(std::floor(r.y * ky + oy))),
                y1 = std::min(canvasHeight_, int(std::ceil((r.y + r.h) * ky + oy)));
      for (int y = y0; y < y1; ++y) {
        // Each canvas pixel's centre is mapped back to the nearest cue pixel, so bitmaps grow or
        // shrink without blending.
        const int sy = int(std::floor((y + 0.5 - oy) / ky)) - r.y;
        if (sy < 0 || sy >= r.h) continue;
        uint32_t* row = reinterpret_cast<uint32_t*>(canvas->data[0] + y * canvas->linesize[0]);
        for (int x = x0; x < x1; ++x) {
          const int sx = int(std::floor((x + 0.5 - ox) / kx)) - r.x;
          if (sx < 0 || sx >= r.w) continue;
          // data[0] holds one palette index per pixel and data[1] the palette; an index past
          // nb_colors or an entry with zero alpha in its top byte leaves the canvas clear.
          const int index = r.data[0][sy * r.linesize[0] + sx];
          if (index < r.nb_colors && (palette[index] >> 24)) row[x] = palette[index];
        }
      }
    }
  }
  canvas_ = std::move(canvas);
  // 0 marks a blank canvas.
  paintedCue_ = cue ? cue->serial : 0;
  return true;
}

bool SubtitleBurn::Feed(int64_t pts, std::string& error) {
  if (choice_.text || !cueSource_ || pts == AV_NOPTS_VALUE) return true;
  // Filter time back to source time: pts 2000 at 1/1000 with shiftUs_ 5,000,000 gives 7,000,000
  // µs; a file's origin is then taken off.
  const int64_t sourceUs = av_rescale_q(pts, timeBase_, kMicroseconds) + shiftUs_;
  const BitmapCue* cue = cues_.At(sourceUs - originUs_);
  // The canvas is repainted only when the cue changes; between changes the same picture is sent
  // with each frame's pts.
  if ((cue ? cue->serial : 0) != paintedCue_ && !Paint(cue, error)) return false;
  canvas_->pts = pts;
  // KEEP_REF leaves canvas_ with this object, so it can be sent again with the next pts.
  const int err = av_buffersrc_add_frame_flags(cueSource_, canvas_.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
  if (err < 0) {
    error = "Burning the subtitles failed: " + ErrorText(err);
    return false;
  }
  return true;
}

BurnReading ReadBurnChoice(const std::string& choice, const AVFormatContext& source,
                           const std::vector<SubtitleFile>& files, const AVOutputFormat& muxer) {
  BurnReading reading;
  // Notes are kept, not logged, so they are told only when the burn is set up.
  const Note keep = [&reading](const std::string& line) { reading.notes.push_back(line); };
  // A refusal drops any part-made choice; its reason stays in refusal.
  if (!ChooseBurnTrack(choice, source, files, muxer, keep, reading.choice, reading.refusal))
    reading.choice = BurnChoice{};
  return reading;
}

bool SetUpSubtitleBurn(const BurnReading& reading, const AVFormatContext& source,
                       const BurnGeometry& geometry, int64_t shiftUs, AVRational timeBase, const Note& note,
                       std::unique_ptr<SubtitleBurn>& burn, std::string& error) {
  burn.reset();
  if (!reading.refusal.empty()) {
    error = reading.refusal;
    return false;
  }
  // Notes are told before the track is opened, also when nothing is burned.
  for (const std::string& line : reading.notes) note(line);
  if (reading.choice.streamIndex < 0) return true;
  auto made = std::make_unique<SubtitleBurn>();
  if (!made->Open(source, reading.choice, geometry, shiftUs, timeBase, error)) return false;
  // burn is set only once Open has succeeded, so a failure leaves it empty.
  burn = std::move(made);
  return true;
}

}  // namespace ff
