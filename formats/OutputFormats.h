#pragma once
// The catalogue of output formats: one row per format, in the settings dialog's order. The dialog,
// the command line, the option builder and the engine all read their knowledge of a format from
// here, so a new format is one new row. Plain C++: no Qt, no FFmpeg.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// What a format forces into the output record, whatever the user chose; empty or 0 forces nothing.
struct ForcedFields {
  std::string_view fileFormat{};  // container forced by name
  std::string_view videoCodec{};
  std::string_view audioCodec{};
  std::string_view frameRate{};
  std::string_view frameSize{};
  std::string_view videoTag{};  // four-character code of the video stream ("hvc1" for Apple's players)
  int32_t audioChannels = 0;
  int32_t audioSampleRate = 0;
  int32_t audioBitrate = 0;
  bool flashSampleRate = false;  // only 11025, 22050 and 44100 Hz survive; anything else is 22050
};

// What a format takes where the user leaves a choice automatic; a choice the user made wins.
struct AutomaticFields {
  std::string_view frameRate{};
  int32_t maxWidth = 0;  // a wider picture is scaled down to this width, keeping its shape; 0: no limit
};

struct OutputFormat {
  std::string_view item;      // the dialog's radio item, also what --help lists: "iPod"
  std::string_view name;      // the command-line name; the output suffix starts as "." + name
  std::string_view suffix{};  // the output name's suffix when not "." + name ("_psp.mp4")
  int32_t discTarget = 0;     // the engine's disc target (TargetType): 1 VCD, 2 SVCD, 3 DVD; 0 none
  std::string_view muxer{};   // the FFmpeg muxer that writes the file
  bool audioOnly = false;     // the output holds the source's audio only
  // An HDR source of more than 8 bits stays HDR (10-bit, its colour description and grade kept);
  // every other format tone-maps it to SDR.
  bool keepsHdr = false;
  ForcedFields forced{};
  AutomaticFields automatic{};
  // Codecs (FFmpeg's names, blank-separated) that are copied unchanged into this format besides
  // that of its forced video encoder: AV1 stays AV1 in a WebM.
  std::string_view alsoCopiesVideo{};
};

inline constexpr OutputFormat kOutputFormats[] = {
    {.item = "VCD", .name = "vcd", .discTarget = 1, .muxer = "vcd"},
    {.item = "SVCD", .name = "svcd", .discTarget = 2, .muxer = "svcd"},
    {.item = "DVD", .name = "dvd", .discTarget = 3, .muxer = "dvd"},
    {.item = "3GP",
     .name = "3gp",
     .muxer = "3gp",
     .forced = {.frameSize = "128x96", .audioChannels = 1, .audioSampleRate = 8000, .audioBitrate = 7400}},
    {.item = "AVI", .name = "avi", .muxer = "avi"},
    {.item = "FLV", .name = "flv", .muxer = "flv", .forced = {.flashSampleRate = true}},
    {.item = "iPod",
     .name = "ipod",
     .suffix = "_ipod.mp4",
     .muxer = "mp4",
     .forced = {.videoCodec = "mpeg4", .audioCodec = "libfaac", .frameSize = "320x240"}},
    {.item = "MKV", .name = "mkv", .muxer = "matroska", .forced = {.videoCodec = "libx264"}},
    {.item = "MOV", .name = "mov", .muxer = "mov"},
    {.item = "MP4", .name = "mp4", .muxer = "mp4"},
    {.item = "OGG",
     .name = "ogg",
     .muxer = "ogg",
     .forced = {.videoCodec = "libtheora", .audioCodec = "flac"}},
    {.item = "PSP",
     .name = "psp",
     .suffix = "_psp.mp4",
     .muxer = "psp",
     .forced = {.fileFormat = "psp",
                .videoCodec = "mpeg4",
                .audioCodec = "libfaac",
                .frameRate = "15000/1001",
                .audioSampleRate = 24000}},
    {.item = "RM10", .name = "rm10", .suffix = "_rv10.rm", .muxer = "rm", .forced = {.videoCodec = "rv10"}},
    {.item = "RM20", .name = "rm20", .suffix = "_rv20.rm", .muxer = "rm", .forced = {.videoCodec = "rv20"}},
    {.item = "SWF", .name = "swf", .muxer = "swf", .forced = {.flashSampleRate = true}},
    {.item = "WMV", .name = "wmv", .muxer = "asf", .forced = {.videoCodec = "wmv2", .audioCodec = "wmav2"}},
    {.item = "M1V", .name = "m1v", .muxer = "mpeg1video"},
    {.item = "M2V", .name = "m2v", .muxer = "mpeg2video"},
    {.item = "AAC", .name = "aac", .muxer = "adts", .audioOnly = true},
    {.item = "AC3", .name = "ac3", .muxer = "ac3", .audioOnly = true},
    {.item = "MP2", .name = "mp2", .muxer = "mp2", .audioOnly = true},
    {.item = "MP3", .name = "mp3", .muxer = "mp3", .audioOnly = true},
    {.item = "WAV", .name = "wav", .muxer = "wav", .audioOnly = true},
    {.item = "WMA", .name = "wma", .muxer = "asf", .audioOnly = true, .forced = {.audioCodec = "wmav2"}},
    // Today's formats, after the 24 so that the dialog's and the presets' indexes keep their meaning.
    {.item = "WebM",
     .name = "webm",
     .muxer = "webm",
     .forced = {.videoCodec = "libvpx-vp9", .audioCodec = "libopus"},
     .alsoCopiesVideo = "av1"},
    {.item = "MP4 (HEVC)",
     .name = "hevc",
     .suffix = "_hevc.mp4",
     .muxer = "mp4",
     .keepsHdr = true,
     .forced = {.videoCodec = "libx265", .videoTag = "hvc1"}},
    {.item = "MKV (AV1)",
     .name = "av1",
     .suffix = "_av1.mkv",
     .muxer = "matroska",
     .keepsHdr = true,
     .forced = {.videoCodec = "libsvtav1", .audioCodec = "libopus"},
     .alsoCopiesVideo = "vp9"},
    {.item = "GIF",
     .name = "gif",
     .muxer = "gif",
     .forced = {.videoCodec = "gif"},
     .automatic = {.frameRate = "15", .maxWidth = 480}},
    {.item = "M4A", .name = "m4a", .muxer = "ipod", .audioOnly = true, .forced = {.audioCodec = "aac"}},
    {.item = "FLAC", .name = "flac", .muxer = "flac", .audioOnly = true, .forced = {.audioCodec = "flac"}},
    {.item = "Opus", .name = "opus", .muxer = "opus", .audioOnly = true, .forced = {.audioCodec = "libopus"}},
};

inline constexpr size_t kFormatCount = std::size(kOutputFormats);
inline constexpr size_t kDefaultFormat = 15;  // WMV
static_assert(kOutputFormats[kDefaultFormat].name == "wmv");
// The formats of the dialog's first design, laid out as it was; later rows come after them.
inline constexpr size_t kDesignedFormatCount = 24;

// The dialog's items, in its order.
inline constexpr std::array<std::string_view, kFormatCount> kFormatItems = [] {
  std::array<std::string_view, kFormatCount> items{};
  for (size_t i = 0; i < kFormatCount; ++i) items[i] = kOutputFormats[i].item;
  return items;
}();

// The command-line names, in the dialog's order.
inline constexpr std::array<std::string_view, kFormatCount> kFormatNames = [] {
  std::array<std::string_view, kFormatCount> names{};
  for (size_t i = 0; i < kFormatCount; ++i) names[i] = kOutputFormats[i].name;
  return names;
}();

// The row of a command-line name, compared without regard to case; nullptr for none.
const OutputFormat* FindByName(std::string_view name);

// The row of a disc target (1 VCD, 2 SVCD, 3 DVD); nullptr for any other value.
const OutputFormat* FindByDiscTarget(int32_t discTarget);

// The output name's suffix: "_vcd_pal.mpg" for a disc target with the norm (0 automatic, 1 PAL,
// 2 NTSC), else the row's suffix or "." + name.
std::string OutputSuffix(const OutputFormat& format, int32_t normType);

// The extension of the output file: the part of its final suffix from the last "." on (".mp4";
// ".mpg" for the disc targets).
std::string FileExtension(const OutputFormat& format);

// The muxer for an output file extension (".wma", any case) of a format that leaves the container
// to the extension, the disc targets apart; empty when no format has that extension.
std::string_view MuxerForExtension(std::string_view extension);

// True when the muxer writes only formats that are audio-only (mp3 but not asf, which WMV uses as
// well): such a muxer never takes video, while the other audio-only formats must say so in their
// record.
bool MuxerIsAudioOnly(std::string_view muxer);

// The widest picture the formats written by this muxer take when the user sets no frame size; 0 for
// no limit.
int32_t MaxWidthForMuxer(std::string_view muxer);

// True when an HDR source whose picture has sourceBitDepth bits per component (0 when unknown)
// stays HDR in this format: only a source of more than 8 bits does.
bool KeepsHdr(const OutputFormat& format, int sourceBitDepth);

// True when a format that writes this muxer with this forced video encoder copies a stream of the
// codec (FFmpeg's name, "av1") unchanged although the encoder codes another one.
bool AlsoCopiesVideo(std::string_view muxer, std::string_view videoEncoder, std::string_view codec);

}  // namespace formats
