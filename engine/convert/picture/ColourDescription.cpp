/*
 * Derives colour descriptions from FFmpeg's enums. ConventionFor gives the assumed description for
 * a height and pixel format; Completed fills a decoder's or frame's unspecified fields from it;
 * ChooseOutputColour picks the output's description from a completed source. TagEncoder copies a
 * chosen description into encoder fields, and ScaleMatrixName maps matrices to the scale filter's
 * option values.
 */
#include "engine/convert/picture/ColourDescription.h"

#include "engine/convert/output/EncoderChoice.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace ff {

namespace {

bool IsRgb(AVPixelFormat format) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  // Decided by the descriptor's RGB flag; an unknown format has no descriptor and counts as not
  // RGB.
  return desc && (desc->flags & AV_PIX_FMT_FLAG_RGB);
}

bool IsJpegFormat(AVPixelFormat format) {
  // These YUVJ formats mean full range by their type alone.
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

// PAL's sizes (576 and 288 lines) are the BT.470 B/G family; other SD sizes NTSC's SMPTE 170M.
bool IsPalHeight(int height) { return height == 576 || height == 288 || height == 144; }

bool IsSdrPrimaries(AVColorPrimaries primaries) {
  return primaries == AVCOL_PRI_BT709 || primaries == AVCOL_PRI_SMPTE170M || primaries == AVCOL_PRI_BT470BG ||
         primaries == AVCOL_PRI_SMPTE240M;
}

// The av_*_name functions return null for values they do not know.
const char* NameOr(const char* name) { return name ? name : "?"; }

}  // namespace

bool ColourDescription::IsHdr() const {
  return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

std::string ColourDescription::Text() const {
  return std::string(NameOr(av_color_space_name(matrix))) + " " + NameOr(av_color_range_name(range)) +
         ", primaries " + NameOr(av_color_primaries_name(primaries)) + ", transfer " +
         NameOr(av_color_transfer_name(transfer));
}

ColourDescription ConventionFor(int height, AVPixelFormat format) {
  ColourDescription c;
  // An RGB matrix survives each height branch below, which only set the matrix when it is not RGB.
  if (IsRgb(format)) {
    c.matrix = AVCOL_SPC_RGB;
    c.range = AVCOL_RANGE_JPEG;
  } else {
    c.range = IsJpegFormat(format) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  }
  // E.g. 1080 lines gives BT.709 throughout; 576 gives BT.470 B/G matrix and primaries with BT.709
  // transfer; 480 or 600 gives SMPTE 170M throughout.
  if (height >= 720) {
    if (c.matrix != AVCOL_SPC_RGB) c.matrix = AVCOL_SPC_BT709;
    c.primaries = AVCOL_PRI_BT709;
    c.transfer = AVCOL_TRC_BT709;
  } else if (IsPalHeight(height)) {
    if (c.matrix != AVCOL_SPC_RGB) c.matrix = AVCOL_SPC_BT470BG;
    c.primaries = AVCOL_PRI_BT470BG;
    c.transfer = AVCOL_TRC_BT709;
  } else {
    if (c.matrix != AVCOL_SPC_RGB) c.matrix = AVCOL_SPC_SMPTE170M;
    c.primaries = AVCOL_PRI_SMPTE170M;
    c.transfer = AVCOL_TRC_SMPTE170M;
  }
  return c;
}

namespace {

// The stated description, every field it leaves unspecified from the convention.
ColourDescription Completed(ColourDescription c, int height, AVPixelFormat format) {
  // An unknown format is read as limited-range 4:2:0 YUV.
  if (format == AV_PIX_FMT_NONE) format = AV_PIX_FMT_YUV420P;
  const ColourDescription convention = ConventionFor(height, format);
  // A matrix the scale filter cannot name, RGB included, is replaced; the convention gives RGB
  // again for an RGB pixel format.
  if (c.matrix == AVCOL_SPC_UNSPECIFIED || c.matrix == AVCOL_SPC_RESERVED || !ScaleMatrixName(c.matrix))
    c.matrix = convention.matrix;
  // A JPEG pixel format is full range whatever the headers say.
  if (IsJpegFormat(format) || c.range == AVCOL_RANGE_UNSPECIFIED) c.range = convention.range;
  // A stated matrix decides first: BT.2020 with unspecified primaries on 2160 lines gets BT.2020
  // primaries, not the convention's BT.709.
  if (c.primaries == AVCOL_PRI_UNSPECIFIED || c.primaries == AVCOL_PRI_RESERVED ||
      c.primaries == AVCOL_PRI_RESERVED0)
    c.primaries = c.matrix == AVCOL_SPC_BT2020_NCL || c.matrix == AVCOL_SPC_BT2020_CL ? AVCOL_PRI_BT2020
                  : c.matrix == AVCOL_SPC_BT709                                       ? AVCOL_PRI_BT709
                                                                                      : convention.primaries;
  if (c.transfer == AVCOL_TRC_UNSPECIFIED || c.transfer == AVCOL_TRC_RESERVED ||
      c.transfer == AVCOL_TRC_RESERVED0)
    c.transfer = convention.transfer;
  return c;
}

}  // namespace

ColourDescription SourceColour(const AVCodecContext& decoder) {
  return Completed({decoder.colorspace, decoder.color_range, decoder.color_primaries, decoder.color_trc},
                   decoder.height, decoder.pix_fmt);
}

ColourDescription FrameColour(const AVFrame& frame) {
  return Completed({frame.colorspace, frame.color_range, frame.color_primaries, frame.color_trc},
                   frame.height, static_cast<AVPixelFormat>(frame.format));
}

bool KeepsHdr(const AVCodec* encoder, AVPixelFormat pixelFormat) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(pixelFormat);
  // Checks the first component's depth: yuv420p10le (10) passes, yuv420p (8) fails.
  return encoder && desc && desc->comp[0].depth >= 10 && KeepsDeepColour(encoder);
}

ColourDescription ToneMappedColour() {
  return {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709};
}

OutputColourChoice ChooseOutputColour(const ColourDescription& source, const OutputColourRequest& request) {
  OutputColourChoice choice;
  // Kept HDR passes the source through whole, untouched by the output's convention.
  if (source.IsHdr() && request.keepHdr) {
    choice.colour = source;
    return choice;
  }
  // keepHdr has no effect on an SDR source.
  choice.toneMap = source.IsHdr();
  const ColourDescription picture = choice.toneMap ? ToneMappedColour() : source;
  const ColourDescription convention = ConventionFor(request.height, request.pixelFormat);
  // Matrix and range always follow the output's convention, since the picture is converted to
  // them.
  choice.colour.matrix = convention.matrix;
  choice.colour.range = convention.range;
  // Primaries and transfer are not converted: the tags say what the picture has, where the
  // source says it; an SD picture from an HD one keeps BT.709's primaries, as in the ffmpeg tool.
  choice.colour.primaries = IsSdrPrimaries(picture.primaries) || picture.primaries == AVCOL_PRI_BT2020
                                ? picture.primaries
                                : convention.primaries;
  choice.colour.transfer = picture.transfer;
  return choice;
}

const char* ScaleMatrixName(AVColorSpace matrix) {
  // Unspecified, RGB and other matrices return null, which Completed treats as unusable.
  switch (matrix) {
    case AVCOL_SPC_BT709:
      return "bt709";
    case AVCOL_SPC_FCC:
      return "fcc";
    case AVCOL_SPC_BT470BG:
      return "bt470";
    case AVCOL_SPC_SMPTE170M:
      return "smpte170m";
    case AVCOL_SPC_SMPTE240M:
      return "smpte240m";
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return "bt2020";
    default:
      return nullptr;
  }
}

void TagEncoder(AVCodecContext& encoder, const ColourDescription& colour) {
  // A plain field copy; nothing is validated here.
  encoder.colorspace = colour.matrix;
  encoder.color_range = colour.range;
  encoder.color_primaries = colour.primaries;
  encoder.color_trc = colour.transfer;
}

}  // namespace ff
