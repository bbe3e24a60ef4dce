#pragma once
// The filter chains of an output, as libavfilter text: what the record asks of the picture and
// the sound, in the order that makes FrameSize the final size.

#include <cstdint>
#include <string>

#include "engine/api/Options.h"
#include "engine/common/ChannelLayout.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/convert/picture/WatermarkFilter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

namespace ff {

struct VideoChainRequest {
  // A filter that makes whole frames of the source's fields, put before everything else ("": none).
  std::string deinterlace;
  // A filter that flags the fields kept for the encoder, put after everything else ("": none).
  std::string fieldFlags;
  int sourceRotation = 0;  // clockwise degrees the source asks to be turned on display: 0, 90, 180, 270
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  std::string userFilters;     // the record's VideoFilters; "rotate=N" in degrees
  int width = 0, height = 0;   // final frame size; 0: as the filters leave it
  int maxWidth = 0;            // without a final frame size: the widest picture, square pixels; 0: any
  WatermarkRequest watermark;  // laid on the scaled picture, before the pad
  // The chain leaves the labels kBurnFrom and kBurnTo open after the crop and the user's filters,
  // for the subtitles burned into the picture.
  bool burnSubtitles = false;
  int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;
  int32_t padColor = 0;        // 0x00BBGGRR
  AVRational frameRate{0, 1};  // output rate; 0: as the source
  // Where the frame rate's first frame falls, seconds; negative: at the first frame's own time.
  // Earlier than the first frame repeats it back to there.
  double frameRateStartSec = -1;
  AVRational displayAspect{0, 1};  // 0: unchanged
  AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
  // What the frames reaching the filters are, and what the output's pixels must be: the scaling
  // step converts matrix and range between them, and the frames leave tagged with colourOut.
  // Unset (default) descriptions: the colours are left alone.
  ColourDescription colourIn;
  ColourDescription colourOut;
};

// The deinterlacing, the source's display rotation, crop, the user's filters, scale to the frame size less
// the pad or down to the widest picture (and to the output's colour matrix and range), the watermark, pad,
// frame rate, display aspect, pixel format (a palette made for the clip when that format is
// paletted), colour tags, the fields' flags. False with `error` for sizes that leave no
// picture.
bool BuildVideoChain(const VideoChainRequest& request, std::string& chain, std::string& error);

// The display rotation that a stream's display matrix asks for, as clockwise degrees 0, 90, 180
// or 270.
int DisplayRotation(const int32_t* displayMatrix);

// "rotate=N" items (N a whole number of degrees) become libavfilter's radians; a quarter turn becomes
// a transpose, which swaps width and height so that nothing is cut.
std::string RotateInRadians(const std::string& filters);

// "16:9" → 16/9; {0,1} when the text is not two positive numbers.
AVRational ParseAspect(const std::string& text);
// "25", "15000/1001" → the rate; {0,1} when the text is not one.
AVRational ParseFrameRate(const std::string& text);
// "320x240"; false when the text is not one.
bool ParseFrameSize(const std::string& text, int& width, int& height);

struct AudioChainRequest {
  double trimStartSec = -1;  // negative: none
  double trimEndSec = -1;    // negative: none
  int volume = -1;           // factor N/256; 256 or negative: unchanged
  AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
  int sampleRate = 0;
  ChannelLayout layout;
  // Silence put before the first frame, or its front cut, so that the sound begins at this
  // sample of the source's rate (and gaps later on are filled); negative: as it comes.
  int64_t firstSample = -1;
  int sourceSampleRate = 0;  // the rate firstSample counts in
};

std::string BuildAudioChain(const AudioChainRequest& request);

}  // namespace ff
