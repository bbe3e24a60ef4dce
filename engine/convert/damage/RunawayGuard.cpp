/*
 * Bounds how late a converted frame may start. A source's length is taken as the larger of its
 * stated duration and its byte size at its bit rate, and the bound is the source's start plus
 * twice that length plus 30 s. RunawayEndUs builds on SourceHoldsUs, which builds on
 * SourceHoldsAtRateUs; nothing is kept between calls.
 */
#include "engine/convert/damage/RunawayGuard.h"

#include <algorithm>
#include <climits>

namespace ff {

namespace {

constexpr int64_t kMarginUs = 30 * 1000000;

int64_t BitRate(const AVFormatContext& format) {
  int64_t sum = 0;
  for (unsigned i = 0; i < format.nb_streams; ++i)
    if (format.streams[i]->codecpar->bit_rate > 0) sum += format.streams[i]->codecpar->bit_rate;
  // The streams' own rates are summed. Only when no stream states a rate is the container's used,
  // with a negative one taken as 0.
  return sum > 0 ? sum : std::max<int64_t>(0, format.bit_rate);
}

}  // namespace

int64_t SourceHoldsAtRateUs(const AVFormatContext& format, int64_t fileBytes) {
  const int64_t rate = BitRate(format);
  // Example: 10,000,000 bytes at 8,000,000 bit/s gives 10,000,000 * 8e6 / 8e6 = 10,000,000 us,
  // i.e. 10 s. The 1e15 cap keeps the cast in range.
  return fileBytes > 0 && rate > 0 ? static_cast<int64_t>(std::min(fileBytes * 8e6 / rate, 1e15)) : 0;
}

int64_t SourceHoldsUs(const AVFormatContext& format, int64_t fileBytes) {
  const int64_t statedUs = format.duration != AV_NOPTS_VALUE ? std::max<int64_t>(0, format.duration) : 0;
  return std::max(statedUs, SourceHoldsAtRateUs(format, fileBytes));
}

int64_t RunawayEndUs(const AVFormatContext& format, int64_t fileBytes) {
  const int64_t holdsUs = SourceHoldsUs(format, fileBytes);
  if (holdsUs <= 0) return INT64_MAX;
  const int64_t startUs = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
  // A source holding 10 s ends at its start plus 2 * 10 s + 30 s = 50 s. The span is capped at a
  // quarter of INT64_MAX, which leaves room to add the start time.
  return startUs + std::min<int64_t>(2 * holdsUs + kMarginUs, INT64_MAX / 4);
}

}  // namespace ff
