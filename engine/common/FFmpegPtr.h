#pragma once
// One RAII owner per FFmpeg release function. Use these for every FFmpeg object so that no early
// return can skip a free.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace ff {

template <class T, void (*Release)(T**)>
struct PtrPtrDeleter {
  void operator()(T* p) const { Release(&p); }
};
template <class T, void (*Release)(T*)>
struct PtrDeleter {
  void operator()(T* p) const { Release(p); }
};

inline void CloseInput(AVFormatContext** ctx) { avformat_close_input(ctx); }
// An output context owns its AVIOContext only when the caller opened one; close it here.
inline void FreeOutput(AVFormatContext* ctx) {
  if (!ctx) return;
  if (ctx->oformat && !(ctx->oformat->flags & AVFMT_NOFILE) && ctx->pb) avio_closep(&ctx->pb);
  avformat_free_context(ctx);
}

using InputContext = std::unique_ptr<AVFormatContext, PtrPtrDeleter<AVFormatContext, CloseInput>>;
using OutputContext = std::unique_ptr<AVFormatContext, PtrDeleter<AVFormatContext, FreeOutput>>;
using CodecContext = std::unique_ptr<AVCodecContext, PtrPtrDeleter<AVCodecContext, avcodec_free_context>>;
using Frame = std::unique_ptr<AVFrame, PtrPtrDeleter<AVFrame, av_frame_free>>;
using Packet = std::unique_ptr<AVPacket, PtrPtrDeleter<AVPacket, av_packet_free>>;
using FilterGraph = std::unique_ptr<AVFilterGraph, PtrPtrDeleter<AVFilterGraph, avfilter_graph_free>>;
using FilterInOut = std::unique_ptr<AVFilterInOut, PtrPtrDeleter<AVFilterInOut, avfilter_inout_free>>;
using SwsContext = std::unique_ptr<::SwsContext, PtrDeleter<::SwsContext, sws_freeContext>>;
using SwrContext = std::unique_ptr<::SwrContext, PtrPtrDeleter<::SwrContext, swr_free>>;

// An AVDictionary owned by value.
class Dictionary {
 public:
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary() { av_dict_free(&dict_); }
  AVDictionary** operator&() { return &dict_; }
  AVDictionary* get() const { return dict_; }

 private:
  AVDictionary* dict_ = nullptr;
};

inline Frame MakeFrame() { return Frame(av_frame_alloc()); }
inline Packet MakePacket() { return Packet(av_packet_alloc()); }

// FFmpeg's text for an error code.
inline std::string ErrorText(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

}  // namespace ff
