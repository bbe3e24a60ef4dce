/*
 * Reports each of the six FFmpeg libraries twice, once as the version the dynamic loader found and
 * once as the major version in the headers compiled in, and compares the two, stopping at the
 * first library whose major version differs.
 */
#include "engine/library/FFmpegVersions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

std::vector<LibraryVersion> LoadedLibraryVersions() {
  return {
      {"libavutil", avutil_version(), LIBAVUTIL_VERSION_MAJOR},
      {"libavcodec", avcodec_version(), LIBAVCODEC_VERSION_MAJOR},
      {"libavformat", avformat_version(), LIBAVFORMAT_VERSION_MAJOR},
      {"libavfilter", avfilter_version(), LIBAVFILTER_VERSION_MAJOR},
      {"libswscale", swscale_version(), LIBSWSCALE_VERSION_MAJOR},
      {"libswresample", swresample_version(), LIBSWRESAMPLE_VERSION_MAJOR},
  };
}

bool CheckLibraryVersions(const std::vector<LibraryVersion>& versions, std::string& error) {
  for (const LibraryVersion& v : versions) {
    // The runtime number packs major, minor and micro into bytes, so shifting by 16 leaves only
    // the major version: 61.19.100, packed as 61<<16 | 19<<8 | 100, gives 61.
    const int runtimeMajor = static_cast<int>(v.runtime >> 16);
    if (runtimeMajor != v.builtMajor) {
      error = "FFmpeg library " + v.name + " has major version " + std::to_string(runtimeMajor) +
              ", the media engine was built for version " + std::to_string(v.builtMajor);
      return false;
    }
  }
  return true;
}
