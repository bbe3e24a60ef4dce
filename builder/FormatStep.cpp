/*
 * Applies one output format's rules to an output record already filled from the dialog's choices.
 * A disc format sets only the disc target and norm, then stops. Any other format overwrites the
 * fields it forces, fills an empty frame rate with the format's own, and can turn video off.
 */
#include "builder/FormatStep.h"

namespace {

int32_t NormTypeOf(int normIndex) {
  if (normIndex == 0) return 0;
  return normIndex == 1 ? 1 : 2;
}

// A default-constructed value (empty text, zero) means the format forces nothing, so the user's
// choice stays; any other value replaces it.
template <typename Field, typename Value>
void Force(Field& field, const Value& value) {
  if (value != Value{}) field = value;
}

}  // namespace

void ApplyFormatOverrides(const formats::OutputFormat& format, int normIndex, TOutputOptions& out) {
  if (format.discTarget != 0) {
    out.TargetType = format.discTarget;
    out.NormType = NormTypeOf(normIndex);
    out.TargetMode = 1;
    return;
  }
  const formats::ForcedFields& forced = format.forced;
  // Runs before the forced fields, so a forced sample rate still wins over this correction. For
  // example, 48000 becomes 22050 and 44100 stays.
  if (forced.flashSampleRate && out.AudioSampleRate != 11025 && out.AudioSampleRate != 22050 &&
      out.AudioSampleRate != 44100)
    out.AudioSampleRate = 22050;
  Force(out.FileFormat, forced.fileFormat);
  Force(out.VideoCodec, forced.videoCodec);
  Force(out.AudioCodec, forced.audioCodec);
  Force(out.FrameRate, forced.frameRate);
  Force(out.FrameSize, forced.frameSize);
  Force(out.VideoTag, forced.videoTag);
  Force(out.AudioChannels, forced.audioChannels);
  Force(out.AudioSampleRate, forced.audioSampleRate);
  Force(out.AudioBitrate, forced.audioBitrate);
  if (out.FrameRate.empty()) out.FrameRate = format.automatic.frameRate;
  // A muxer that also writes video formats (asf for WMA) needs the record to keep video out.
  if (format.audioOnly && !formats::MuxerIsAudioOnly(format.muxer)) out.DisableVideo = true;
}
