#include "cli/CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>

#include "builder/Choices.h"
#include "cli/WatermarkFlags.h"
#include "formats/OutputFormats.h"

namespace {

// A bad flag ends the parse with its message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

template <size_t N>
[[noreturn]] void NotOneOf(const std::string& flag, const std::string& value,
                           const std::array<std::string_view, N>& names) {
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  throw UsageError(flag + ": '" + value + "' is not one of " + list);
}

// Index of `value` among `names` (compared in lower case), or a usage error listing them.
template <size_t N>
int Pick(const std::string& flag, const std::string& value, const std::array<std::string_view, N>& names) {
  const std::string wanted = Lower(value);
  for (size_t i = 0; i < N; ++i)
    if (Lower(names[i]) == wanted) return static_cast<int>(i);
  NotOneOf(flag, value, names);
}

// Index of the choice whose command-line name is `value` (in any case), or a usage error listing them.
template <size_t N>
int Pick(const std::string& flag, const std::string& value, const std::array<choices::Choice, N>& list) {
  std::array<std::string_view, N> names;
  for (size_t i = 0; i < N; ++i) names[i] = list[i].cliName;
  return Pick(flag, value, names);
}

// "auto|pal|ntsc"
template <size_t N>
std::string Names(const std::array<choices::Choice, N>& list) {
  std::string names;
  for (const choices::Choice& c : list) names += (names.empty() ? "" : "|") + std::string(c.cliName);
  return names;
}

int PickFormat(const std::string& flag, const std::string& value) {
  if (const formats::OutputFormat* format = formats::FindByName(value))
    return static_cast<int>(format - formats::kOutputFormats);
  NotOneOf(flag, value, formats::kFormatNames);
}

int PickFrameSize(const std::string& value) {
  if (Lower(value) == "original") return 0;
  if (const int index = choices::FrameSizeIndex(Lower(value)); index > 0) return index;
  throw UsageError("--size: '" + value + "' is not one of the sizes listed by --help");
}

std::array<std::string, 4> FourEdges(const std::string& flag, const std::string& value) {
  std::array<std::string, 4> edges;
  size_t begin = 0;
  for (size_t i = 0; i < 4; ++i) {
    const size_t comma = value.find(',', begin);
    if ((comma == std::string::npos) != (i == 3)) throw UsageError(flag + ": expected four values T,B,L,R");
    edges[i] = value.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
    begin = comma + 1;
  }
  return edges;
}

// Seconds with up to three decimals, in milliseconds.
int64_t SecondsToMs(const std::string& flag, std::string_view text) {
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 9 || !digits(whole) || fraction.size() > 3 || !digits(fraction) ||
      (dot != std::string_view::npos && fraction.empty()))
    throw UsageError(flag + ": '" + std::string(text) +
                     "' is not a time in seconds with up to three decimals");
  int64_t ms = std::stoll(std::string(whole)) * 1000;
  int64_t scale = 100;
  for (char c : fraction) {
    ms += (c - '0') * scale;
    scale /= 10;
  }
  return ms;
}

ClipRequest ParseClip(const std::string& value) {
  const size_t dash = value.find('-');
  if (dash == std::string::npos) throw UsageError("--clip: expected START-END in seconds");
  ClipRequest clip{SecondsToMs("--clip", std::string_view(value).substr(0, dash)),
                   SecondsToMs("--clip", std::string_view(value).substr(dash + 1))};
  if (clip.endMs <= clip.startMs) throw UsageError("--clip: END must be after START");
  return clip;
}

ShardRequest ParseShard(const std::string& value) {
  const auto wholeNumber = [](std::string_view text) {
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const size_t slash = value.find('/');
  const std::string_view k = std::string_view(value).substr(0, slash);
  const std::string_view n =
      slash == std::string::npos ? std::string_view() : std::string_view(value).substr(slash + 1);
  if (!wholeNumber(k) || !wholeNumber(n)) throw UsageError("--shard: expected K/N, e.g. 0/4");
  const ShardRequest shard{std::stoi(std::string(k)), std::stoi(std::string(n))};
  if (shard.count < 1 || shard.index >= shard.count)
    throw UsageError("--shard: K counts from 0 and must be below N");
  return shard;
}

std::string FolderWithDelimiter(const std::string& value) {
  std::error_code ec;
  if (value.empty() || !std::filesystem::is_directory(std::filesystem::u8path(value), ec))
    throw UsageError("--out: '" + value + "' is not a folder");
  if (value.back() == '/') return value;
#ifdef _WIN32
  if (value.back() == '\\') return value;
#endif
  return value + '/';
}

std::string WatchFolder(const std::string& flag, const std::string& value) {
  std::error_code ec;
  if (value.empty() || !std::filesystem::is_directory(std::filesystem::u8path(value), ec))
    throw UsageError(flag + ": '" + value + "' is not a folder");
  return value;
}

int SettleMs(const std::string& flag, const std::string& value) {
  const int64_t ms = SecondsToMs(flag, value);
  if (ms < 100 || ms > 3600 * 1000) throw UsageError(flag + ": between 0.1 and 3600 seconds");
  return static_cast<int>(ms);
}

// Flags that make no sense together with a watch or JSON output.
void CheckWatchAndJson(const CliRequest& request) {
  if (request.json && request.dryRun) throw UsageError("--json: cannot be combined with --dry-run");
  if (request.watch.folder.empty()) {
    if (request.watch.recursive) throw UsageError("--recursive: only with --watch");
    return;
  }
  if (!request.files.empty())
    throw UsageError("--watch: takes no FILE; new files of the folder are converted");
  if (request.dryRun) throw UsageError("--watch: cannot be combined with --dry-run");
  if (request.shard.count > 1) throw UsageError("--watch: cannot be combined with --shard");
}

using ValueFlag = std::function<void(CliRequest&, const std::string& flag, const std::string& value)>;

void WatermarkValue(CliRequest& r, const std::string& flag, const std::string& value) {
  if (const std::string error = ApplyWatermarkFlag(r.dialog, flag, value); !error.empty())
    throw UsageError(error);
}
using SwitchFlag = std::function<void(CliRequest&)>;

const std::map<std::string, ValueFlag, std::less<>>& ValueFlags() {
  static const std::map<std::string, ValueFlag, std::less<>> flags = {
      {"--format", [](CliRequest& r, auto& f, auto& v) { r.dialog.formatIndex = PickFormat(f, v); }},
      {"--norm", [](CliRequest& r, auto& f, auto& v) { r.dialog.normIndex = Pick(f, v, choices::kNorms); }},
      {"--channels", [](CliRequest& r, auto& f,
                        auto& v) { r.dialog.audioChannelsIndex = Pick(f, v, choices::kAudioChannels); }},
      {"--sample-rate",
       [](CliRequest& r, auto& f, auto& v) {
         r.dialog.audioSampleRateIndex = Pick(f, v, choices::kAudioSampleRates);
       }},
      {"--fps",
       [](CliRequest& r, auto& f, auto& v) { r.dialog.frameRateIndex = Pick(f, v, choices::kFrameRates); }},
      {"--aspect", [](CliRequest& r, auto& f,
                      auto& v) { r.dialog.aspectRatioIndex = Pick(f, v, choices::kAspectRatios); }},
      {"--audio-codec",
       [](CliRequest& r, auto& f, auto& v) { r.dialog.audioCodecIndex = Pick(f, v, choices::kAudioCodecs); }},
      {"--video-codec",
       [](CliRequest& r, auto& f, auto& v) { r.dialog.videoCodecIndex = Pick(f, v, choices::kVideoCodecs); }},
      {"--size", [](CliRequest& r, auto&, auto& v) { r.dialog.frameSizeIndex = PickFrameSize(v); }},
      {"--volume", [](CliRequest& r, auto&,
                      auto& v) { r.dialog.audioVolumeChecked = true, r.dialog.audioVolumeText = v; }},
      {"--video-bitrate",
       [](CliRequest& r, auto&, auto& v) {
         r.dialog.videoBitRateChecked = true, r.dialog.videoBitRateText = v;
       }},
      {"--audio-bitrate",
       [](CliRequest& r, auto&, auto& v) {
         r.dialog.audioBitRateChecked = true, r.dialog.audioBitRateText = v;
       }},
      {"--crop",
       [](CliRequest& r, auto& f, auto& v) {
         const auto e = FourEdges(f, v);
         r.dialog.cropChecked = true;
         r.dialog.cropTopText = e[0], r.dialog.cropBottomText = e[1];
         r.dialog.cropLeftText = e[2], r.dialog.cropRightText = e[3];
       }},
      {"--pad",
       [](CliRequest& r, auto& f, auto& v) {
         const auto e = FourEdges(f, v);
         r.dialog.padChecked = true;
         r.dialog.padTopText = e[0], r.dialog.padBottomText = e[1];
         r.dialog.padLeftText = e[2], r.dialog.padRightText = e[3];
       }},
      {"--scale",
       [](CliRequest& r, auto&, auto& v) { r.dialog.scaleChecked = true, r.dialog.scaleText = v; }},
      {"--rotate",
       [](CliRequest& r, auto&, auto& v) { r.dialog.rotateChecked = true, r.dialog.rotateText = v; }},
      {"--watermark-image", WatermarkValue},
      {"--watermark-text", WatermarkValue},
      {"--watermark-at", WatermarkValue},
      {"--watermark-size", WatermarkValue},
      {"--watermark-color", WatermarkValue},
      {"--watermark-times", WatermarkValue},
      {"--clip", [](CliRequest& r, auto&, auto& v) { r.clip = ParseClip(v); }},
      {"--out", [](CliRequest& r, auto&, auto& v) { r.dialog.outPath = FolderWithDelimiter(v); }},
      {"--concurrent", [](CliRequest& r, auto&, auto& v) { r.concurrentText = v; }},
      {"-j", [](CliRequest& r, auto&, auto& v) { r.concurrentText = v; }},
      {"--shard", [](CliRequest& r, auto&, auto& v) { r.shard = ParseShard(v); }},
      {"--watch", [](CliRequest& r, auto& f, auto& v) { r.watch.folder = WatchFolder(f, v); }},
      {"--settle", [](CliRequest& r, auto& f, auto& v) { r.watch.settleMs = SettleMs(f, v); }},
  };
  return flags;
}

const std::map<std::string, SwitchFlag, std::less<>>& SwitchFlags() {
  static const std::map<std::string, SwitchFlag, std::less<>> flags = {
      {"--vflip", [](CliRequest& r) { r.dialog.vertFlipChecked = true; }},
      {"--hflip", [](CliRequest& r) { r.dialog.horiFlipChecked = true; }},
      {"--negate", [](CliRequest& r) { r.dialog.negateChecked = true; }},
      {"--no-overwrite", [](CliRequest& r) { r.dialog.overwriteChecked = false; }},
      {"--copy-timestamps", [](CliRequest& r) { r.dialog.copyTimestampChecked = true; }},
      {"--copy-compatible", [](CliRequest& r) { r.dialog.copyCompatibleChecked = true; }},
      {"--dry-run", [](CliRequest& r) { r.dryRun = true; }},
      {"--json", [](CliRequest& r) { r.json = true; }},
      {"--recursive", [](CliRequest& r) { r.watch.recursive = true; }},
      {"--help", [](CliRequest& r) { r.action = CliRequest::Action::Help; }},
      {"-h", [](CliRequest& r) { r.action = CliRequest::Action::Help; }},
      {"--version", [](CliRequest& r) { r.action = CliRequest::Action::Version; }},
      {"--list-presets", [](CliRequest& r) { r.action = CliRequest::Action::ListPresets; }},
  };
  return flags;
}

void Parse(const std::vector<std::string>& args, const PresetStore& presets, CliRequest& request) {
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
      request.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    // "--flag=value" and "-jN" as well as "--flag value".
    std::string flag = arg;
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      flag = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      flag = "-j";
      inlineValue = arg.substr(2);
    }
    if (const auto sw = SwitchFlags().find(flag); sw != SwitchFlags().end()) {
      if (inlineValue) throw UsageError(flag + ": takes no value");
      sw->second(request);
      continue;
    }
    if (flag == "--preset") {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw UsageError(flag + ": missing value");
        inlineValue = args[++i];
      }
      std::string error;
      std::optional<DialogSnapshot> loaded = presets.Load(*inlineValue, request.dialog, error);
      if (!loaded) throw UsageError(flag + ": " + error + " (see --list-presets)");
      request.dialog = std::move(*loaded);
      // Without a dialog, a watermark the preset turns on is offered as the watermark flags offer
      // it; the engine says when it cannot draw one.
      DialogSnapshot& d = request.dialog;
      d.hookImgEnabled = d.hookImgChecked;
      d.hookTxtEnabled = d.hookTxtChecked;
      d.ptssEnabled = d.ptssChecked;
      continue;
    }
    const auto valued = ValueFlags().find(flag);
    if (valued == ValueFlags().end()) throw UsageError(flag + ": unknown flag (see --help)");
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(flag + ": missing value");
      inlineValue = args[++i];
    }
    valued->second(request, flag, *inlineValue);
  }
  if (request.action == CliRequest::Action::Convert && request.files.empty() && request.watch.folder.empty())
    throw UsageError("no FILE given (see --help)");
  CheckWatchAndJson(request);
  // Another shard's finished outputs would look like files that were there before, and move this
  // shard's names on.
  if (request.shard.count > 1 && !request.dialog.overwriteChecked)
    throw UsageError("--shard: cannot be combined with --no-overwrite");
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  return ParseCommandLine(args, PresetStore(PresetStore::DefaultFolder()));
}

ParseResult ParseCommandLine(const std::vector<std::string>& args, const PresetStore& presets) {
  ParseResult result;
  try {
    Parse(args, presets, result.request);
  } catch (const UsageError& e) {
    result.error = e.what();
  }
  return result;
}

std::string UsageText() {
  // Each format as --format takes it: the dialog's item where that is the name in another case.
  std::string formats;
  for (size_t i = 0; i < formats::kFormatCount; ++i) {
    const formats::OutputFormat& row = formats::kOutputFormats[i];
    formats += (i == 0                                          ? ""
                : i == 12 || i == formats::kDesignedFormatCount ? "\n                          "
                                                                : " ") +
               std::string(Lower(row.item) == row.name ? row.item : row.name);
  }
  std::string sizes;
  for (size_t i = 1; i < choices::kFrameSizes.size(); ++i) {
    const std::string_view item = choices::kFrameSizes[i];
    sizes +=
        (i % 7 == 1 ? "\n                          " : " ") + std::string(item.substr(0, item.find(' ')));
  }
  return "Usage: brelvane-convert [settings] FILE...\n"
         "       brelvane-convert [settings] --watch DIR [--recursive]\n"
         "Converts each FILE with the settings of the window program's settings dialog.\n"
         "A setting not given keeps the dialog's default.\n"
         "\n"
         "  --preset NAME           start from a preset of the window's settings dialog; settings\n"
         "                          given after it override its values\n"
         "  --list-presets          print the presets' names, one per line\n"
         "  --format NAME           " +
         formats + " (default " + std::string(formats::kOutputFormats[formats::kDefaultFormat].item) +
         ")\n"
         "  --norm " +
         Names(choices::kNorms) + "    television norm of VCD, SVCD and DVD\n" + "  --channels " +
         Names(choices::kAudioChannels) + "\n" + "  --sample-rate " + Names(choices::kAudioSampleRates) +
         "\n" + "  --fps " + Names(choices::kFrameRates) + "\n" + "  --aspect " +
         Names(choices::kAspectRatios) + "\n" + "  --audio-codec " + Names(choices::kAudioCodecs) + "\n" +
         "  --video-codec " + Names(choices::kVideoCodecs) + "\n" +
         "  --size original|WxH     one of:" + sizes +
         "\n"
         "  --volume TEXT           volume factor, 256 = unchanged\n"
         "  --video-bitrate TEXT    Kbps\n"
         "  --audio-bitrate TEXT    Kbps\n"
         "  --crop T,B,L,R          pixels removed at the top, bottom, left and right\n"
         "  --pad T,B,L,R           black pixels added at the top, bottom, left and right\n"
         "  --vflip, --hflip, --negate\n"
         "  --scale TEXT            scale filter argument, e.g. 320:240\n"
         "  --rotate TEXT           degrees, a whole number\n"
         "  --watermark-image FILE  burn a BMP, PNG or JPEG picture into the video\n"
         "  --watermark-text TEXT   burn a text into the video (Noto Sans CJK)\n"
         "  --watermark-at X,Y      the watermark's left and top margins in pixels (default 10,20)\n"
         "  --watermark-size N      text size in pixels (default 16)\n"
         "  --watermark-color RRGGBB  text colour (default FFFFFF)\n"
         "  --watermark-times SPANS show the watermark only in these spans of the output,\n"
         "                          milliseconds, e.g. 0-5000,10000-15000 (default: throughout)\n"
         "  --clip START-END        seconds with up to three decimals, e.g. 2.5-7.25\n"
         "  --out DIR               output folder (default: beside each source)\n"
         "  --no-overwrite          never replace an existing output; pick a _(new_N) name\n"
         "  --copy-timestamps       keep the source's time stamps\n"
         "  --copy-compatible       copy a stream that no setting changes instead of converting it\n"
         "  -j, --concurrent N      files converted at the same time, 1 to 5 (default 1)\n"
         "  --shard K/N             convert only every N-th file from the K-th on (K from 0);\n"
         "                          outputs are named over the whole list, so N runs on the\n"
         "                          same list write what one run would\n"
         "  --dry-run               print the option records of each task; convert nothing\n"
         "  --json                  progress and results as JSON, one object per line, on standard\n"
         "                          output (see the manual page)\n"
         "  --watch DIR             convert each file that appears in DIR once it has stopped\n"
         "                          growing, until Ctrl-C or SIGTERM; converted files are\n"
         "                          remembered, so a restart converts only what is new\n"
         "  --recursive             with --watch: the subfolders of DIR too\n"
         "  --settle SECONDS        with --watch: how long a file must stay unchanged (default 5)\n"
         "  -h, --help              this text\n"
         "  --version               the program's version\n"
         "\n"
         "Exit status: 0 all files converted, 1 any file failed, 2 bad usage.\n"
         "Ctrl-C stops the conversion cleanly; a second Ctrl-C stops at once.\n";
}
