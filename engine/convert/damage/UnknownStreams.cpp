/*
 * Finds a stream FFmpeg could not identify and, when an output wanted a picture or sound that the
 * source did not give, blames that stream in the error. UnknownStreamsLeaveNothingOut looks for
 * the stream only when something is missing; no state is kept.
 */
#include "engine/convert/damage/UnknownStreams.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

int UnknownStreamIndex(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVCodecParameters& par = *format.streams[i]->codecpar;
    // Any stream with a known codec is skipped, whatever its kind.
    if (par.codec_id != AV_CODEC_ID_NONE) continue;
    // A picture or sound FFmpeg cannot read, or a stream of no kind it knows; a data stream with
    // a tag is something else (a time code).
    const bool media = par.codec_type == AVMEDIA_TYPE_VIDEO || par.codec_type == AVMEDIA_TYPE_AUDIO;
    const bool untagged =
        (par.codec_type == AVMEDIA_TYPE_DATA || par.codec_type == AVMEDIA_TYPE_UNKNOWN) && par.codec_tag == 0;
    // The first match wins, so the lowest such index is returned. An untagged data stream counts;
    // a subtitle stream with no codec does not.
    if (media || untagged) return static_cast<int>(i);
  }
  return -1;
}

bool UnknownStreamsLeaveNothingOut(const AVFormatContext& format, const WantedKinds& kinds,
                                   const std::string& fileName, std::string& error, TMessage& coded) {
  const bool pictureMissing = kinds.picture && !kinds.pictureFound;
  const bool soundMissing = kinds.sound && !kinds.soundFound;
  // True means there is nothing to report, and `error` and `coded` are left as they were.
  if (!pictureMissing && !soundMissing) return true;
  const int index = UnknownStreamIndex(format);
  if (index < 0) return true;
  const std::string detail =
      "Stream #" + std::to_string(index) + " is of a kind that cannot be read: unknown codec";
  // When both picture and sound are missing, only the picture is reported.
  if (pictureMissing) {
    error = "The picture of \"" + fileName + "\" cannot be decoded. " + detail;
    coded = {TMessageCode::NoPicture, {fileName}, detail};
  } else {
    error = "The sound of \"" + fileName + "\" cannot be decoded. " + detail;
    coded = {TMessageCode::NoSound, {fileName}, detail};
  }
  return false;
}

}  // namespace ff
