#pragma once
// How a picture's numbers are to be read as colours (matrix, range, primaries, transfer), and the
// rule that picks the output's description from the source's.
//
// The source's description is what its decoder says, completed with FFmpeg's usual conventions
// where the source says nothing. An output is always converted to what a player assumes for its
// frame size (BT.601 under 720 lines, BT.709 from 720 lines, limited range unless the pixel format
// is a full-range JPEG one) and tagged with that as well, so that a player shows the same colours
// whether or not the codec and container keep the tags.
//
// HDR sources (PQ or HLG transfer) are tone-mapped to SDR BT.709 before that rule applies, unless
// the output asks to keep HDR (OutputColourRequest::keepHdr): then the source's description goes
// through unchanged, for outputs whose codec and container carry it (10-bit HEVC or AV1 in MP4 or
// Matroska).
//
// Plain values; any thread.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

namespace ff {

struct ColourDescription {
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;

  // PQ (SMPTE ST 2084) or HLG (ARIB STD-B67).
  bool IsHdr() const;
  bool IsFullRange() const { return range == AVCOL_RANGE_JPEG; }
  // "bt709 tv, primaries bt2020, transfer arib-std-b67".
  std::string Text() const;

  bool operator==(const ColourDescription&) const = default;
};

// What a player assumes for an untagged picture of this height in this pixel format.
ColourDescription ConventionFor(int height, AVPixelFormat format);

// The decoder's description (as the demuxer and the stream's headers set it), every field it
// leaves unspecified taken from the convention for the source's height and pixel format.
ColourDescription SourceColour(const AVCodecContext& decoder);

// The same for one decoded frame, from its own tags.
ColourDescription FrameColour(const AVFrame& frame);

struct OutputColourRequest {
  int height = 0;  // of the output's frames
  AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
  // Keep an HDR source's description (and its picture) instead of tone-mapping it to SDR.
  bool keepHdr = false;
};

struct OutputColourChoice {
  ColourDescription colour;  // what the output's numbers mean; also written as its tags
  bool toneMap = false;      // the source is HDR and is mapped to SDR BT.709 first
};

// The switch for OutputColourRequest::keepHdr: whether an output made by this encoder in this pixel
// format keeps an HDR source as HDR (10 bits or more, with a codec that carries the description).
bool KeepsHdr(const AVCodec* encoder, AVPixelFormat pixelFormat);

OutputColourChoice ChooseOutputColour(const ColourDescription& source, const OutputColourRequest& request);

// The description of the tone-mapped picture: SDR BT.709, limited range.
ColourDescription ToneMappedColour();

// The scale filter's name of a matrix ("bt709", "bt601", "bt2020", ...).
const char* ScaleMatrixName(AVColorSpace matrix);

// Writes the description into the encoder's fields, from which H.264's VUI, MPEG-2's sequence
// display extension, the MP4/MOV colr box and Matroska's colour elements are written.
void TagEncoder(AVCodecContext& encoder, const ColourDescription& colour);

}  // namespace ff
