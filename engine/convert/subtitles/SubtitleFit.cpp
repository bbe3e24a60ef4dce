#include "engine/convert/subtitles/SubtitleFit.h"

#include "engine/convert/subtitles/SubtitleTracks.h"

namespace ff {

bool IsTextSubtitle(AVCodecID codec) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  return descriptor && descriptor->type == AVMEDIA_TYPE_SUBTITLE &&
         (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// The tracks an output keeps are decided in one place, so that "keep or burn" burns exactly the
// first track that the output leaves out.
bool ContainerHoldsSubtitle(const AVOutputFormat& muxer, AVCodecID codec) {
  return SubtitleTargetFor(muxer, codec).Kept();
}

}  // namespace ff
