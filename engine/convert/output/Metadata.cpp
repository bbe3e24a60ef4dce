/*
 * Carries the source's tags and chapters into the output context through CopyMetadata, which runs
 * three steps in order: global tags without those about the source file's own making, each paired
 * stream's language and title, then the chapters that overlap the converted window, clipped to it
 * and shifted. For Ogg the global tags and chapters are then also written into the first output
 * stream's dictionary, so this step must come after the other three. AddMetadataMuxerOptions reads
 * the output's copied tags, so it belongs after CopyMetadata.
 */
#include "engine/convert/output/Metadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/api/ClockText.h"
#include "engine/common/TimeBase.h"

namespace ff {

namespace {

constexpr const char* kAppleLocation = "com.apple.quicktime.location.ISO6709";

// Tags about the source's own making, not about what it shows: the output's muxer writes its own.
bool AboutTheSourceFile(std::string_view key) {
  for (std::string_view own : {"major_brand", "minor_version", "compatible_brands", "encoder", "handler_name",
                               "vendor_id", "duration", "encoder-settings"})
    if (key == own) return true;
  return false;
}

void CopyGlobalTags(const AVFormatContext& source, AVFormatContext& output) {
  const AVDictionaryEntry* tag = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX walks every entry, each call resuming after the
  // previous one; flag 0 overwrites a tag the output already has.
  while ((tag = av_dict_get(source.metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
    if (!AboutTheSourceFile(tag->key)) av_dict_set(&output.metadata, tag->key, tag->value, 0);
  // A phone keeps its location under QuickTime's key; other containers know it as "location".
  if (const AVDictionaryEntry* apple = av_dict_get(source.metadata, kAppleLocation, nullptr, 0))
    av_dict_set(&output.metadata, "location", apple->value, AV_DICT_DONT_OVERWRITE);
}

void CopyStreamTags(const StreamPairs& streams) {
  for (const auto& [from, to] : streams) {
    // A pair with either stream null is skipped.
    if (!from || !to) continue;
    for (const char* key : {"language", "title"})
      if (const AVDictionaryEntry* tag = av_dict_get(from->metadata, key, nullptr, 0))
        if (std::strcmp(key, "language") != 0 || std::strcmp(tag->value, "und") != 0)
          av_dict_set(&to->metadata, key, tag->value, 0);
  }
}

// The chapters that overlap the part converted, cut to it and moved with the time stamps.
void CopyChapters(const AVFormatContext& source, const MetadataWindow& window, AVFormatContext& output) {
  for (unsigned i = 0; i < source.nb_chapters; ++i) {
    const AVChapter& in = *source.chapters[i];
    // For example, window 10 s to 40 s and a chapter from 0 to 15 s: clipped to 10 to 15 s, then
    // with a shift of 10 s it becomes 0 to 5 s.
    const int64_t startUs = std::max(window.startUs, av_rescale_q(in.start, in.time_base, kMicroseconds));
    const int64_t endUs = std::min(window.endUs, av_rescale_q(in.end, in.time_base, kMicroseconds));
    // Chapters wholly outside the window, or of no length once clipped, are dropped.
    if (endUs <= startUs) continue;
    auto* grown = static_cast<AVChapter**>(
        av_realloc_array(output.chapters, output.nb_chapters + 1, sizeof(AVChapter*)));
    // On an allocation failure the chapters copied so far stay and the rest are dropped;
    // nb_chapters counts only the filled slots.
    if (!grown) return;
    output.chapters = grown;
    auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!out) return;
    out->id = in.id;
    // With microseconds as the time base, the clipped and shifted values go in unchanged.
    out->time_base = kMicroseconds;
    out->start = startUs - window.shiftUs;
    out->end = endUs - window.shiftUs;
    av_dict_copy(&out->metadata, in.metadata, 0);
    output.chapters[output.nb_chapters++] = out;
  }
}

void TagsIntoComments(AVFormatContext& output) {
  if (output.nb_streams == 0) return;
  AVStream& first = *output.streams[0];
  // Tags the stream already has, such as the language and title copied above, are kept over global
  // ones.
  av_dict_copy(&first.metadata, output.metadata, AV_DICT_DONT_OVERWRITE);
  // At most 100 chapters, CHAPTER00 to CHAPTER99, since %02u gives two digits only below 100.
  for (unsigned i = 0; i < output.nb_chapters && i < 100; ++i) {
    const AVChapter& c = *output.chapters[i];
    char key[32];
    std::snprintf(key, sizeof key, "CHAPTER%02u", i);
    av_dict_set(&first.metadata, key, ClockText(av_rescale_q(c.start, c.time_base, kMicroseconds)).c_str(),
                0);
    if (const AVDictionaryEntry* title = av_dict_get(c.metadata, "title", nullptr, 0)) {
      std::snprintf(key, sizeof key, "CHAPTER%02uNAME", i);
      av_dict_set(&first.metadata, key, title->value, 0);
    }
  }
}

}  // namespace

void CopyMetadata(const AVFormatContext& source, const StreamPairs& streams, const MetadataWindow& window,
                  const std::string& muxerName, AVFormatContext& output) {
  CopyGlobalTags(source, output);
  CopyStreamTags(streams);
  CopyChapters(source, window, output);
  // Only the "ogg" muxer name triggers this, not other Ogg-based names.
  if (muxerName == "ogg") TagsIntoComments(output);
}

void AddMetadataMuxerOptions(const std::string& muxerName, const AVFormatContext& output,
                             AVDictionary** options) {
  if (muxerName != "mov" && muxerName != "mp4") return;
  if (!av_dict_get(output.metadata, kAppleLocation, nullptr, 0)) return;
  // A movflags value from an option line is left as it is, not merged with this flag.
  if (av_dict_get(*options, "movflags", nullptr, 0)) return;
  av_dict_set(options, "movflags", "+use_metadata_tags", 0);
}

}  // namespace ff
