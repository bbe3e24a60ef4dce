/*
 * Fills a StreamPlan from an output record and the source's chosen streams: the muxer, a disc
 * target, which streams go in and their encoders. The InputSource overload only copies the indices
 * and frame rate into a StreamChoice, so an opened source and a remembered one are planned alike.
 * Failures return false with an error text, and when the source lacks audio or video that the
 * output needs, also a coded refusal.
 */
#include "engine/convert/streams/StreamPlan.h"

#include "engine/convert/output/OutputContainer.h"

namespace ff {

bool PlanStreams(const TOutputOptions& output, const InputSource& source, const Note& note, StreamPlan& plan,
                 std::string& error) {
  StreamChoice streams;
  streams.videoIndex = source.videoIndex;
  streams.audioIndex = source.audioIndex;
  streams.videoFrameRate = source.VideoFrameRate();
  return PlanStreams(output, streams, note, plan, error);
}

bool PlanStreams(const TOutputOptions& output, const StreamChoice& source, const Note& note, StreamPlan& plan,
                 std::string& error) {
  // Cleared first so that nothing from an earlier plan survives a failure.
  plan = StreamPlan{};
  plan.muxerName = MuxerNameFor(output);
  if (plan.muxerName.empty()) {
    error = "Cannot tell the container of \"" + output.FileName + "\" from its extension";
    return false;
  }
  plan.muxer = av_guess_format(plan.muxerName.c_str(), nullptr, nullptr);
  if (!plan.muxer) {
    error = "Unknown container \"" + plan.muxerName + "\"";
    return false;
  }
  // The norm follows the source's frame rate, so the same record may get a different disc target
  // for another source.
  plan.disc = FindDiscTarget(output.TargetType, ChooseNorm(output.NormType, source.videoFrameRate));
  const bool takesVideo = MuxerTakesVideo(plan.muxer) && !output.DisableVideo;
  const bool takesAudio = MuxerTakesAudio(plan.muxer);
  // takesVideo is also false when the record disables video, so such an output from a source
  // without audio is refused here.
  if (!takesVideo && source.audioIndex < 0) {
    error = "The source has no audio stream, and the output \"" + plan.muxerName + "\" holds only audio";
    plan.refusal = {TMessageCode::NoAudioForAudioOnly, {plan.muxerName}, {}};
    return false;
  }
  if (!takesAudio && source.videoIndex < 0) {
    error = "The source has no video stream, and the output \"" + plan.muxerName + "\" holds only video";
    plan.refusal = {TMessageCode::NoVideoForVideoOnly, {plan.muxerName}, {}};
    return false;
  }
  plan.video = takesVideo && source.videoIndex >= 0;
  plan.audio = takesAudio && source.audioIndex >= 0;
  // Reached when the source has neither stream, or the muxer takes neither kind.
  if (!plan.video && !plan.audio) {
    error = "Nothing of the source can be written to \"" + plan.muxerName + "\"";
    return false;
  }
  // FFmpeg's PSP muxer refuses its header unless it has one of each.
  if (plan.muxerName == "psp" && !(plan.video && plan.audio)) {
    error = std::string("The output \"psp\" needs a video and an audio stream, and the source has no ") +
            (plan.video ? "audio" : "video") + " stream";
    return false;
  }
  if (plan.video) {
    // A disc target's encoder replaces the record's codec.
    plan.videoEncoder =
        ChooseVideoEncoder(plan.disc ? plan.disc->videoEncoder : output.VideoCodec, plan.muxer, note, error);
    if (!plan.videoEncoder) return false;
  }
  if (plan.audio) {
    plan.audioEncoder =
        ChooseAudioEncoder(plan.disc ? plan.disc->audioEncoder : output.AudioCodec, plan.muxer, note, error);
    if (!plan.audioEncoder) return false;
  }
  return true;
}

}  // namespace ff
