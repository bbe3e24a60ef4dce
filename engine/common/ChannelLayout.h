#pragma once
// An AVChannelLayout owned by value: a custom layout holds an allocated channel map that only
// av_channel_layout_uninit releases.

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace ff {

class ChannelLayout {
 public:
  ChannelLayout() = default;
  explicit ChannelLayout(const AVChannelLayout& layout) { av_channel_layout_copy(&layout_, &layout); }
  ChannelLayout(const ChannelLayout& other) : ChannelLayout(other.layout_) {}
  ChannelLayout& operator=(const ChannelLayout& other) {
    if (this != &other) {
      av_channel_layout_uninit(&layout_);
      av_channel_layout_copy(&layout_, &other.layout_);
    }
    return *this;
  }
  ~ChannelLayout() { av_channel_layout_uninit(&layout_); }

  // FFmpeg's usual layout for this many channels.
  static ChannelLayout Default(int channels) {
    ChannelLayout result;
    av_channel_layout_default(&result.layout_, channels);
    return result;
  }

  const AVChannelLayout& get() const { return layout_; }
  int Channels() const { return layout_.nb_channels; }
  bool operator==(const ChannelLayout& other) const {
    return av_channel_layout_compare(&layout_, &other.layout_) == 0;
  }

 private:
  AVChannelLayout layout_{};
};

}  // namespace ff
