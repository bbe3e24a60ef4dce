#pragma once
// HDR (PQ or HLG) YCbCr frames mapped to SDR BT.709 8-bit YCbCr of the same size and chroma
// subsampling, for a player that shows SDR: to linear light, BT.2020 to BT.709 primaries, the
// hable curve on each pixel's brightest component (which keeps its hue), BT.709's transfer.
//
// The whole mapping is sampled once, when the source is opened, into tables indexed by the
// input's code values: output luma by chroma node and luma code, output chroma on a grid with each
// node's differences to its neighbours (the codes between nodes are interpolated), so that a frame
// costs one table read per pixel and a few per chroma sample instead of the float chain.
//
// Owns its tables and scaler; one thread at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/FFmpegPtr.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/convert/picture/HdrMetadata.h"

namespace ff {

class ToneMap {
 public:
  // The brightest light the source holds, in cd/m²: its content light level or mastering display
  // where its grade says (null: nothing known), otherwise the usual 1000 of HLG and of most PQ
  // masters.
  static double SourcePeakNits(const HdrMetadata* grade);

  // Prepares the tables for frames of `format` described by `source`. False with `error` when the
  // format is not one the mapping reads (RGB, grey or palette pictures).
  bool Open(const ColourDescription& source, AVPixelFormat format, double peakNits, std::string& error);
  AVPixelFormat InputFormat() const { return inputFormat_; }
  // The 8-bit planar YUV format of the mapped frames.
  AVPixelFormat OutputFormat() const { return outputFormat_; }
  // `in` (of the opened format; its size may change between frames) mapped into `out`, which gets
  // a new buffer, `in`'s properties and the BT.709 tags. False when out of memory.
  bool Map(const AVFrame& in, AVFrame& out);

 private:
  struct Plan;
  void MapPlanes(const AVFrame& in, AVFrame& out) const;
  bool ToPlanar(const AVFrame& in, const AVFrame*& planar);

  AVPixelFormat inputFormat_ = AV_PIX_FMT_NONE;
  AVPixelFormat planarFormat_ = AV_PIX_FMT_NONE;  // what the tables read: inputFormat_ or a 16-bit one
  AVPixelFormat outputFormat_ = AV_PIX_FMT_NONE;
  int depth_ = 8;
  int chromaShiftW_ = 1, chromaShiftH_ = 1;
  // Grid of the tables: luma cells of 2^lumaStepBits codes, chroma cells of 2^chromaStepBits.
  int lumaStepBits_ = 0, chromaStepBits_ = 0, chromaLumaStepBits_ = 0;
  int lumaNodes_ = 0, chromaNodes_ = 0, chromaLumaNodes_ = 0;
  // Per chroma node (cb, cr): output Y for each luma code.
  std::vector<uint8_t> luma_;
  // Per node (cb, cr, y on a coarser grid): output Cb and Cr, each with its three differences.
  std::vector<int16_t> chroma_;
  SwsContext toPlanar_;
  Frame planar_;
};

}  // namespace ff
