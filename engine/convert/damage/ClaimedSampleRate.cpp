/*
 * Checks an opened source's sound stream before its decoder opens: a claimed rate above the
 * highest recorded rate is replaced, when the codec has fixed bits per sample, by the rate its bit
 * rate gives, with a note; otherwise the stream is refused with both plain and coded messages.
 */
#include "engine/convert/damage/ClaimedSampleRate.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ff {

namespace {

constexpr int kLowestSampleRate = 1000;

// The rate an uncompressed stream's byte rate gives; 0 when it gives none.
int RateFromByteRate(const AVCodecParameters& par) {
  // av_get_bits_per_sample gives 0 for compressed codecs, so only uncompressed sound yields a
  // rate.
  const int bits = av_get_bits_per_sample(par.codec_id);
  const int channels = par.ch_layout.nb_channels;
  if (bits <= 0 || channels <= 0 || par.bit_rate <= 0) return 0;
  // For example, 1411200 bit/s over 16 bits times 2 channels gives 44100 Hz.
  const int64_t rate = par.bit_rate / (int64_t{bits} * channels);
  return rate >= kLowestSampleRate && rate <= kHighestSampleRate ? static_cast<int>(rate) : 0;
}

}  // namespace

bool MendClaimedSampleRate(AVStream& stream, const std::string& fileName, const Note& note,
                           std::string& error, TMessage& coded) {
  AVCodecParameters& par = *stream.codecpar;
  // Any rate up to 768000, zero or negative included, passes unchanged.
  if (par.sample_rate <= kHighestSampleRate) return true;
  const std::string claimed = std::to_string(par.sample_rate);
  if (const int rate = RateFromByteRate(par)) {
    note("The source's sound claims " + claimed +
         " Hz, which its byte rate denies (damaged header): converted at " + std::to_string(rate) + " Hz");
    // Written into the stream's parameters, so the decoder opened afterwards uses the mended rate.
    par.sample_rate = rate;
    return true;
  }
  const std::string detail = "Its header claims a sample rate of " + claimed + " Hz, which no recording has";
  error = "The sound of \"" + fileName + "\" cannot be decoded: " + detail;
  coded = {TMessageCode::NoSound, {fileName}, detail};
  return false;
}

}  // namespace ff
