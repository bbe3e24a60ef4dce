#include "engine/convert/picture/ToneMap.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <cmath>

namespace ff {

namespace {

constexpr double kDefaultPeakNits = 1000;
// Linear 1.0 as the tone curve takes it: BT.2408's reference white (203 cd/m², HLG's 75 %) then
// lies at 4 on hable's scale, which gives about 80 % of SDR's signal, as an SDR picture's white.
constexpr double kReferenceNits = 203.0 / 4;
constexpr int kFraction = 6;  // table values in 1/64 code
// The grid: 2^bits cells along luma and along each chroma axis (and along luma for the chroma
// tables), whatever the source's depth.
constexpr int kLumaBits = 8, kChromaBits = 6, kChromaLumaBits = 6;
constexpr int kLumaCodeBits = 10;  // luma codes told apart by the luma table
constexpr int kLumaCells = 1 << kLumaBits, kChromaCells = 1 << kChromaBits,
              kChromaLumaCells = 1 << kChromaLumaBits;

using Rgb = std::array<double, 3>;

// The filmic curve of John Hable (Uncharted 2), as FFmpeg's tonemap filter has it.
double Hable(double x) {
  constexpr double a = 0.15, b = 0.50, c = 0.10, d = 0.20, e = 0.02, f = 0.30;
  return (x * (x * a + b * c) + d * e) / (x * (x * a + b) + d * f) - e / f;
}

double PqToNits(double e) {
  constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096;
  constexpr double c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(std::max(e, 0.0), 1 / m2);
  return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

double HlgToScene(double e) {
  constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
  e = std::max(e, 0.0);
  return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

double Bt709Oetf(double l) {
  l = std::clamp(l, 0.0, 1.0);
  return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}

struct Coefficients {
  double kr, kb;
};

Coefficients CoefficientsOf(AVColorSpace matrix) {
  switch (matrix) {
    case AVCOL_SPC_BT709:
      return {0.2126, 0.0722};
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return {0.2627, 0.0593};
    case AVCOL_SPC_SMPTE240M:
      return {0.212, 0.087};
    case AVCOL_SPC_FCC:
      return {0.30, 0.11};
    default:
      return {0.299, 0.114};
  }
}

AVPixelFormat EightBitFormat(int shiftW, int shiftH) {
  if (shiftW == 1 && shiftH == 1) return AV_PIX_FMT_YUV420P;
  if (shiftW == 1 && shiftH == 0) return AV_PIX_FMT_YUV422P;
  if (shiftW == 0 && shiftH == 0) return AV_PIX_FMT_YUV444P;
  if (shiftW == 0 && shiftH == 1) return AV_PIX_FMT_YUV440P;
  if (shiftW == 2 && shiftH == 0) return AV_PIX_FMT_YUV411P;
  if (shiftW == 2 && shiftH == 2) return AV_PIX_FMT_YUV410P;
  return AV_PIX_FMT_NONE;
}

// Planar YUV of whole samples in native order, 8 to 16 bits: what the tables read directly.
bool IsPlainPlanarYuv(const AVPixFmtDescriptor& d) {
  if ((d.flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_FLOAT |
                  AV_PIX_FMT_FLAG_BITSTREAM)) ||
      !(d.flags & AV_PIX_FMT_FLAG_PLANAR) || d.nb_components < 3)
    return false;
  for (int i = 0; i < 3; ++i)
    if (d.comp[i].plane != i || d.comp[i].shift != 0 || d.comp[i].offset != 0 ||
        d.comp[i].step != (d.comp[0].depth > 8 ? 2 : 1))
      return false;
  const int depth = d.comp[0].depth;
  return (depth == 8 || depth == 10 || depth == 12 || depth == 16) &&
         EightBitFormat(d.log2_chroma_w, d.log2_chroma_h);
}

AVPixelFormat SixteenBitFormat(int shiftW, int shiftH) {
  if (shiftW == 1 && shiftH == 1) return AV_PIX_FMT_YUV420P16;
  if (shiftW == 1 && shiftH == 0) return AV_PIX_FMT_YUV422P16;
  return AV_PIX_FMT_YUV444P16;
}

int16_t Fixed(double code) { return static_cast<int16_t>(std::lround(code * (1 << kFraction))); }

}  // namespace

// The float chain from the source's code values to BT.709 SDR 8-bit codes, sampled into the tables.
struct ToneMap::Plan {
  Coefficients in;
  bool fullRange = false;
  double codeScale = 1;  // code values of depth_ bits to 8-bit ones
  double maxCode = 255;
  bool hlg = false;
  bool bt2020 = false;
  double peak = 10;  // in kReferenceNits
  double hablePeak = 1;

  // Y, Cb, Cr code values at the source's depth → 8-bit BT.709 limited-range Y, Cb, Cr.
  Rgb Eval(double y, double cb, double cr) const {
    double yn, cbn, crn;
    if (fullRange) {
      yn = y / maxCode;
      cbn = (cb - (maxCode + 1) / 2) / maxCode;
      crn = (cr - (maxCode + 1) / 2) / maxCode;
    } else {
      yn = (y * codeScale - 16) / 219;
      cbn = (cb * codeScale - 128) / 224;
      crn = (cr * codeScale - 128) / 224;
    }
    const double kg = 1 - in.kr - in.kb;
    const double r = yn + 2 * (1 - in.kr) * crn;
    const double b = yn + 2 * (1 - in.kb) * cbn;
    const double g = (yn - in.kr * r - in.kb * b) / kg;
    Rgb light{Sampled(toLight, r), Sampled(toLight, g), Sampled(toLight, b)};
    if (bt2020) {
      const Rgb l = light;
      light[0] = 1.6604910 * l[0] - 0.5876411 * l[1] - 0.0728499 * l[2];
      light[1] = -0.1245505 * l[0] + 1.1328999 * l[1] - 0.0083494 * l[2];
      light[2] = -0.0181508 * l[0] - 0.1005789 * l[1] + 1.1187297 * l[2];
    }
    // The curve on the brightest component, the same factor on all three: the hue stays.
    const double brightest = std::max({light[0], light[1], light[2], 1e-6});
    const double factor = Hable(brightest) / hablePeak / brightest;
    Rgb out;
    for (int i = 0; i < 3; ++i) out[i] = Sampled(toSdr, light[i] * factor);
    const double yo = 0.2126 * out[0] + 0.7152 * out[1] + 0.0722 * out[2];
    return {16 + 219 * yo, 128 + 224 * (out[2] - yo) / 1.8556, 128 + 224 * (out[0] - yo) / 1.5748};
  }

  // The transfer curves sampled densely over [0, 1] (the grid's million points would otherwise
  // cost seconds of pow and exp), read with linear interpolation. Below 0 a curve is its mirror
  // image: colours outside BT.709's gamut (a component below 0) are left for the player to clip,
  // so that the mapping has no corner there for the tables to round off into a tint.
  static double Sampled(const std::vector<double>& curve, double x) {
    if (x < 0) return -Sampled(curve, -x);
    const double at = std::min(x, 1.0) * static_cast<double>(curve.size() - 1);
    const size_t i = std::min(static_cast<size_t>(at), curve.size() - 2);
    return curve[i] + (curve[i + 1] - curve[i]) * (at - static_cast<double>(i));
  }

  void SampleCurves() {
    toLight.resize(4097);
    for (size_t i = 0; i < toLight.size(); ++i) {
      const double e = static_cast<double>(i) / static_cast<double>(toLight.size() - 1);
      // HLG's system gamma of 1.2 on each component, as SDR's own chain (BT.709's camera curve,
      // BT.1886's display) applies its own: what the camera saw keeps its hue through the round trip.
      toLight[i] = hlg ? peak * std::pow(HlgToScene(e), 1.2) : PqToNits(e) / kReferenceNits;
    }
    toSdr.resize(16385);
    for (size_t i = 0; i < toSdr.size(); ++i)
      toSdr[i] = Bt709Oetf(static_cast<double>(i) / static_cast<double>(toSdr.size() - 1));
  }

  std::vector<double> toLight;  // signal → display light in kReferenceNits
  std::vector<double> toSdr;    // SDR light → BT.709 signal
};

double ToneMap::SourcePeakNits(const HdrMetadata* grade) {
  if (!grade) return kDefaultPeakNits;
  if (grade->contentLight && grade->contentLight->MaxCLL > 0) return grade->contentLight->MaxCLL;
  if (grade->mastering && av_q2d(grade->mastering->max_luminance) > 0)
    return av_q2d(grade->mastering->max_luminance);
  return kDefaultPeakNits;
}

bool ToneMap::Open(const ColourDescription& source, AVPixelFormat format, double peakNits,
                   std::string& error) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) || desc->nb_components < 3) {
    error = std::string("The HDR source's pixel format ") + (desc ? desc->name : "?") +
            " cannot be tone-mapped to SDR";
    return false;
  }
  inputFormat_ = format;
  chromaShiftW_ = desc->log2_chroma_w;
  chromaShiftH_ = desc->log2_chroma_h;
  if (IsPlainPlanarYuv(*desc)) {
    planarFormat_ = format;
    depth_ = desc->comp[0].depth;
  } else {
    planarFormat_ = SixteenBitFormat(chromaShiftW_, chromaShiftH_);
    const AVPixFmtDescriptor* planar = av_pix_fmt_desc_get(planarFormat_);
    chromaShiftW_ = planar->log2_chroma_w;
    chromaShiftH_ = planar->log2_chroma_h;
    depth_ = 16;
  }
  outputFormat_ = EightBitFormat(chromaShiftW_, chromaShiftH_);

  Plan plan;
  plan.in = CoefficientsOf(source.matrix);
  plan.fullRange = source.IsFullRange();
  plan.codeScale = 1.0 / (1 << (depth_ - 8));
  plan.maxCode = (1 << depth_) - 1;
  plan.hlg = source.transfer == AVCOL_TRC_ARIB_STD_B67;
  plan.bt2020 = source.primaries == AVCOL_PRI_BT2020;
  plan.peak = std::max(peakNits, kReferenceNits) / kReferenceNits;
  plan.hablePeak = Hable(plan.peak);
  plan.SampleCurves();

  lumaStepBits_ = depth_ - kLumaBits;
  chromaStepBits_ = depth_ - kChromaBits;
  chromaLumaStepBits_ = depth_ - kChromaLumaBits;
  lumaNodes_ = kLumaCells + 1;
  chromaNodes_ = kChromaCells + 1;
  chromaLumaNodes_ = kChromaLumaCells + 1;
  // Output Y at every node of the fine grid; the chroma tables read every fourth luma node.
  std::vector<Rgb> values(static_cast<size_t>(chromaNodes_) * chromaNodes_ * lumaNodes_);
  auto at = [&](int cb, int cr, int y) -> Rgb& {
    return values[(static_cast<size_t>(cb) * chromaNodes_ + cr) * lumaNodes_ + y];
  };
  for (int cb = 0; cb < chromaNodes_; ++cb)
    for (int cr = 0; cr < chromaNodes_; ++cr)
      for (int y = 0; y < lumaNodes_; ++y)
        at(cb, cr, y) =
            plan.Eval(static_cast<double>(y << lumaStepBits_), static_cast<double>(cb << chromaStepBits_),
                      static_cast<double>(cr << chromaStepBits_));
  // The last node of each axis only gives its neighbour's difference.
  const int lumaCells = kLumaCells, chromaCells = kChromaCells, chromaLumaCells = kChromaLumaCells;
  chroma_.assign(static_cast<size_t>(chromaCells) * chromaCells * chromaLumaCells * 8, 0);
  const int lumaPerChromaLuma = kLumaCells / kChromaLumaCells;
  // Output luma for every luma code (at most 10 bits of it) at each chroma node, which stands for the
  // chroma codes nearer to it than to any other: one read a pixel. Neutral grey is a node, so greys
  // are exact; elsewhere chroma within half a cell moves luma by a level or two, and the output's
  // own chroma is interpolated.
  const int codeShift = std::max(0, depth_ - kLumaCodeBits);
  const int codes = 1 << std::min(depth_, kLumaCodeBits);
  luma_.assign(static_cast<size_t>(chromaNodes_) * chromaNodes_ * codes, 0);
  for (int cb = 0; cb < chromaNodes_; ++cb)
    for (int cr = 0; cr < chromaNodes_; ++cr) {
      uint8_t* row = &luma_[(static_cast<size_t>(cb) * chromaNodes_ + cr) * codes];
      for (int k = 0; k < codes; ++k) {
        const double code = (static_cast<double>(k) + (codeShift ? 0.5 : 0)) * (1 << codeShift);
        const double place = code / (1 << lumaStepBits_);
        const int y = std::min(static_cast<int>(place), lumaCells - 1);
        const double f = place - y;
        const double value = (1 - f) * at(cb, cr, y)[0] + f * at(cb, cr, y + 1)[0];
        row[k] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  for (int cb = 0; cb < chromaCells; ++cb)
    for (int cr = 0; cr < chromaCells; ++cr) {
      for (int y = 0; y < chromaLumaCells; ++y) {
        int16_t* e = &chroma_[((static_cast<size_t>(cb) * chromaCells + cr) * chromaLumaCells + y) * 8];
        const int ly = y * lumaPerChromaLuma;
        for (int c = 1; c <= 2; ++c) {
          const double v = at(cb, cr, ly)[c];
          int16_t* o = e + (c - 1) * 4;
          o[0] = Fixed(v);
          o[1] = Fixed(at(cb, cr, ly + lumaPerChromaLuma)[c] - v);
          o[2] = Fixed(at(cb + 1, cr, ly)[c] - v);
          o[3] = Fixed(at(cb, cr + 1, ly)[c] - v);
        }
      }
    }
  return true;
}

namespace {

inline uint8_t Clip8(int value) {
  value = (value + (1 << (kFraction - 1))) >> kFraction;
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

namespace {

// The tables as the per-pixel loop reads them: plain pointers, so that stores through the output's
// byte pointers cannot alias what the loop reads (the compiler would load it again for every pixel).
struct Grid {
  const uint8_t* luma;
  const int16_t* chroma;
};

// One 8-bit output sample from a table entry: its value and its differences along luma, Cb and Cr
// times the code's place between the nodes.
template <int LumaStep, int ChromaStep>
inline uint8_t Interpolated(const int16_t* e, int lumaFrac, int cbFrac, int crFrac) {
  return Clip8(e[0] + ((e[1] * lumaFrac) >> LumaStep) + ((e[2] * cbFrac + e[3] * crFrac) >> ChromaStep));
}

// The source's depth and chroma subsampling are constants here: the shifts and masks become
// immediates and the block of luma samples that shares one chroma sample is unrolled.
template <typename Sample, int Depth, int ShiftW, int ShiftH>
void MapRows(const AVFrame& in, AVFrame& out, const Grid g) {
  constexpr int kLumaCodeShift = Depth > kLumaCodeBits ? Depth - kLumaCodeBits : 0;
  constexpr int kChromaStep = Depth - kChromaBits;
  constexpr int kChromaLumaStep = Depth - kChromaLumaBits;
  constexpr int kChromaMask = (1 << kChromaStep) - 1, kChromaHalf = 1 << (kChromaStep - 1);
  constexpr int kChromaLumaMask = (1 << kChromaLumaStep) - 1;
  // A sample above its depth (a damaged stream) must not read past the tables.
  constexpr int kCodeMask = (1 << Depth) - 1;
  constexpr int kBlockW = 1 << ShiftW, kBlockH = 1 << ShiftH;
  const int width = in.width, height = in.height;
  const int cw = AV_CEIL_RSHIFT(width, ShiftW), ch = AV_CEIL_RSHIFT(height, ShiftH);
  for (int cy = 0; cy < ch; ++cy) {
    const auto* cbRow =
        reinterpret_cast<const Sample*>(in.data[1] + static_cast<ptrdiff_t>(cy) * in.linesize[1]);
    const auto* crRow =
        reinterpret_cast<const Sample*>(in.data[2] + static_cast<ptrdiff_t>(cy) * in.linesize[2]);
    uint8_t* cbOut = out.data[1] + static_cast<ptrdiff_t>(cy) * out.linesize[1];
    uint8_t* crOut = out.data[2] + static_cast<ptrdiff_t>(cy) * out.linesize[2];
    const int y0 = cy << ShiftH, rows = std::min(height, y0 + kBlockH) - y0;
    const Sample* yRows[kBlockH];
    uint8_t* yOuts[kBlockH];
    for (int r = 0; r < kBlockH; ++r) {
      const int y = y0 + std::min(r, rows - 1);  // a missing last row reads and writes the one above
      yRows[r] = reinterpret_cast<const Sample*>(in.data[0] + static_cast<ptrdiff_t>(y) * in.linesize[0]);
      yOuts[r] = out.data[0] + static_cast<ptrdiff_t>(y) * out.linesize[0];
    }
    for (int cx = 0; cx < cw; ++cx) {
      const int cb = cbRow[cx] & kCodeMask, cr = crRow[cx] & kCodeMask;
      const int cbFrac = cb & kChromaMask, crFrac = cr & kChromaMask;
      const size_t cell = static_cast<size_t>(cb >> kChromaStep) * kChromaCells + (cr >> kChromaStep);
      const size_t node = static_cast<size_t>((cb + kChromaHalf) >> kChromaStep) * (kChromaCells + 1) +
                          ((cr + kChromaHalf) >> kChromaStep);
      const uint8_t* lumaRow = g.luma + (node << std::min(Depth, kLumaCodeBits));
      const int x0 = cx << ShiftW;
      const int columns = std::min(width - x0, kBlockW);
      int lumaSum = 0;
      for (int r = 0; r < kBlockH; ++r) {
        const Sample* yRow = yRows[r] + x0;
        uint8_t* yOut = yOuts[r] + x0;
        for (int x = 0; x < kBlockW; ++x) {
          // A missing last column reads and writes the one before it.
          const int at = x < columns ? x : columns - 1;
          const int code = yRow[at] & kCodeMask;
          lumaSum += code;
          yOut[at] = lumaRow[code >> kLumaCodeShift];
        }
      }
      const int lumaMean = lumaSum >> (ShiftW + ShiftH);
      const int16_t* e = g.chroma + (cell * kChromaLumaCells + (lumaMean >> kChromaLumaStep)) * 8;
      const int lumaFrac = lumaMean & kChromaLumaMask;
      cbOut[cx] = Interpolated<kChromaLumaStep, kChromaStep>(e, lumaFrac, cbFrac, crFrac);
      crOut[cx] = Interpolated<kChromaLumaStep, kChromaStep>(e + 4, lumaFrac, cbFrac, crFrac);
    }
  }
}

template <typename Sample, int Depth>
void MapWithDepth(const AVFrame& in, AVFrame& out, const Grid g, int shiftW, int shiftH) {
  if (shiftW == 1 && shiftH == 1) return MapRows<Sample, Depth, 1, 1>(in, out, g);
  if (shiftW == 1 && shiftH == 0) return MapRows<Sample, Depth, 1, 0>(in, out, g);
  if (shiftW == 0 && shiftH == 0) return MapRows<Sample, Depth, 0, 0>(in, out, g);
  if (shiftW == 0 && shiftH == 1) return MapRows<Sample, Depth, 0, 1>(in, out, g);
  if (shiftW == 2 && shiftH == 0) return MapRows<Sample, Depth, 2, 0>(in, out, g);
  MapRows<Sample, Depth, 2, 2>(in, out, g);
}

}  // namespace

void ToneMap::MapPlanes(const AVFrame& in, AVFrame& out) const {
  const Grid grid{luma_.data(), chroma_.data()};
  switch (depth_) {
    case 8:
      return MapWithDepth<uint8_t, 8>(in, out, grid, chromaShiftW_, chromaShiftH_);
    case 10:
      return MapWithDepth<uint16_t, 10>(in, out, grid, chromaShiftW_, chromaShiftH_);
    case 12:
      return MapWithDepth<uint16_t, 12>(in, out, grid, chromaShiftW_, chromaShiftH_);
    default:
      return MapWithDepth<uint16_t, 16>(in, out, grid, chromaShiftW_, chromaShiftH_);
  }
}

bool ToneMap::ToPlanar(const AVFrame& in, const AVFrame*& planar) {
  if (planarFormat_ == inputFormat_) {
    planar = &in;
    return true;
  }
  toPlanar_.reset(sws_getCachedContext(toPlanar_.release(), in.width, in.height, inputFormat_, in.width,
                                       in.height, planarFormat_, SWS_POINT, nullptr, nullptr, nullptr));
  if (!toPlanar_ || (!planar_ && !(planar_ = MakeFrame()))) return false;
  if (planar_->width != in.width || planar_->height != in.height || !planar_->buf[0]) {
    av_frame_unref(planar_.get());
    planar_->format = planarFormat_;
    planar_->width = in.width;
    planar_->height = in.height;
    if (av_frame_get_buffer(planar_.get(), 0) < 0) return false;
  }
  if (sws_scale(toPlanar_.get(), in.data, in.linesize, 0, in.height, planar_->data, planar_->linesize) <= 0)
    return false;
  planar = planar_.get();
  return true;
}

bool ToneMap::Map(const AVFrame& in, AVFrame& out) {
  const AVFrame* planar = nullptr;
  if (!ToPlanar(in, planar)) return false;
  av_frame_unref(&out);
  out.format = outputFormat_;
  out.width = in.width;
  out.height = in.height;
  if (av_frame_get_buffer(&out, 0) < 0 || av_frame_copy_props(&out, &in) < 0) return false;
  MapPlanes(*planar, out);
  const ColourDescription sdr = ToneMappedColour();
  out.colorspace = sdr.matrix;
  out.color_range = sdr.range;
  out.color_primaries = sdr.primaries;
  out.color_trc = sdr.transfer;
  av_frame_remove_side_data(&out, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
  av_frame_remove_side_data(&out, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
  return true;
}

}  // namespace ff
