/*
 * Opens a subtitle file through FFmpeg's demuxer, allowing the file protocol only, then finds its
 * best subtitle stream and counts which subtitle stream of the file that is. On failure it sets
 * `error`, returns false and leaves `input` partly filled.
 */
#include "engine/convert/subtitles/SubtitleFileInput.h"

#include "engine/common/SourceFile.h"

namespace ff {

bool OpenSubtitleFile(const std::string& path, const LogSink* sink, SubtitleFileInput& input,
                      std::string& error) {
  input.format.reset();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    error = "Out of memory";
    return false;
  }
  input.logOwner = ScopedLogOwner(raw, sink);
  Dictionary options;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int err = avformat_open_input(&raw, FileUrl(path).c_str(), nullptr, &options);
  if (err < 0) {
    error = "Cannot open the subtitle file \"" + path + "\": " + ErrorText(err);
    return false;
  }
  // avformat_open_input frees the context and nulls `raw` when it fails, so `format` takes
  // ownership only after success.
  input.format.reset(raw);
  err = avformat_find_stream_info(raw, nullptr);
  // A failed stream probe is stored as its negative code, so the single check below reports both
  // failures through ErrorText.
  input.streamIndex = err < 0 ? err : av_find_best_stream(raw, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
  if (input.streamIndex < 0) {
    error = "\"" + path + "\" holds no subtitles: " + ErrorText(input.streamIndex);
    return false;
  }
  input.ordinal = 0;
  for (int i = 0; i < input.streamIndex; ++i)
    if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) ++input.ordinal;
  return true;
}

}  // namespace ff
