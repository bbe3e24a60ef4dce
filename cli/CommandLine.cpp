/*
 * Parses the command line into a CliRequest. Parse walks the arguments once: bare words, and
 * everything after "--", are files. Each flag is looked up first in the run-flag tables and then
 * in kSettingsFields, whose rows set the dialog snapshot through member pointers. A value comes
 * inline ("--flag=value", "-jN") or from the next argument. Any bad value throws UsageError, which
 * ParseCommandLine turns into the result's error text. FlagDocs builds the help data from the same
 * tables, so the help and the parser list the same flags.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "builder/Choices.h"
#include "builder/TrackChoices.h"
#include "cli/WatermarkFlags.h"
#include "presets/SettingsFields.h"

namespace {

// A bad flag ends the parse with its message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ASCII-only lowering, so flag values compare the same in any locale.
std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Lists the names as the table spells them, comma-separated, and always throws.
[[noreturn]] void NotOneOf(const std::string& flag, const std::string& value,
                           std::span<const std::string_view> names) {
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  throw UsageError(flag + ": '" + value + "' is not one of " + list);
}

// Index of `value` among `names` (compared in lower case), or a usage error listing them.
int Pick(const std::string& flag, const std::string& value, std::span<const std::string_view> names) {
  // Both sides are lowered, so "H264" and "h264" match the same name. The first match wins.
  const std::string wanted = Lower(value);
  for (size_t i = 0; i < names.size(); ++i)
    if (Lower(names[i]) == wanted) return static_cast<int>(i);
  NotOneOf(flag, value, names);
}

// Only results of FrameSizeIndex above 0 are accepted, so index 0 is reached only through
// "original".
int PickFrameSize(const std::string& value) {
  if (Lower(value) == "original") return 0;
  if (const int index = choices::FrameSizeIndex(Lower(value)); index > 0) return index;
  throw UsageError("--size: '" + value + "' is not one of the sizes listed by --help");
}

// The `count` comma-separated parts of a flag's value, such as a crop's T,B,L,R.
std::vector<std::string> Parts(const std::string& flag, const std::string& value, int count,
                               std::string_view shape) {
  // Needs exactly count parts: every part but the last must end at a comma, and the last must not.
  // So for four parts, "1,2,3" and "1,2,3,4,5" fail, while empty parts such as "1,,3,4" pass.
  std::vector<std::string> parts;
  size_t begin = 0;
  for (int i = 0; i < count; ++i) {
    const size_t comma = value.find(',', begin);
    if ((comma == std::string::npos) != (i == count - 1))
      throw UsageError(flag + ": expected " + std::to_string(count) + " values " + std::string(shape));
    parts.push_back(value.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
    // On the last part comma is npos, and begin is not used again.
    begin = comma + 1;
  }
  return parts;
}

// Seconds with up to three decimals, in milliseconds.
int64_t SecondsToMs(const std::string& flag, std::string_view text) {
  // The whole part takes one to nine digits, so the product stays well inside int64. Up to three
  // fraction digits are weighted 100, 10 and 1 ms, so "2.5" gives 2500 and "7.25" gives 7250. A
  // sign, a blank or a trailing dot is rejected.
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

// Splits at the first dash. Since SecondsToMs takes no sign, "-1-2" fails on its empty START. END
// must be strictly after START, so "3-3" fails.
ClipRequest ParseClip(const std::string& value) {
  const size_t dash = value.find('-');
  if (dash == std::string::npos) throw UsageError("--clip: expected START-END in seconds");
  ClipRequest clip{SecondsToMs("--clip", std::string_view(value).substr(0, dash)),
                   SecondsToMs("--clip", std::string_view(value).substr(dash + 1))};
  if (clip.endMs <= clip.startMs) throw UsageError("--clip: END must be after START");
  return clip;
}

// Both sides take up to six digits, so stoi cannot overflow. For example, "0/4" gives index 0 of
// 4, while "4/4", "0/0" and "1" fail.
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

// A failed is_directory check counts as no folder. A '/' is appended unless the text already ends
// with a separator; on Windows a trailing backslash also counts.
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

// The words a flag's value may be besides a LIST or burn:N, from its help's value ("all|default|LIST").
std::vector<std::string> ValueWords(std::string_view value) {
  // Splits the help value at '|' and drops "LIST", burn shapes and empty words, so
  // "all|default|LIST" gives {"all","default"}. The condition begin <= size lets the last word be
  // read, and min turns npos into the end of the text.
  std::vector<std::string> words;
  size_t begin = 0;
  while (begin <= value.size()) {
    const size_t bar = std::min(value.find('|', begin), value.size());
    const std::string_view word = value.substr(begin, bar - begin);
    if (!word.empty() && word != "LIST" && !word.starts_with(tracks::kBurnPrefix)) words.emplace_back(word);
    begin = bar + 1;
  }
  return words;
}

// A fixed word of the shape is tried first and returned as the table spells it. Otherwise the text
// must be a LIST, returned in its usual spelling. For example, "All" gives "all" and " 2, JPN"
// gives "2,jpn".
std::string TrackChoice(const std::string& flag, const std::string& value, std::string_view shape) {
  const std::string lower = Lower(value);
  for (const std::string& word : ValueWords(shape))
    if (lower == word) return word;
  if (const std::optional<std::string> list = tracks::TrackList(value)) return *list;
  throw UsageError(flag + ": '" + value + "' is not " + std::string(shape) +
                   " (LIST: track numbers from 1 and ISO 639 languages, comma-separated)");
}

// BurnChoice both checks and normalises the value; shape is used only in the message.
std::string SubtitleChoice(const std::string& flag, const std::string& value, std::string_view shape) {
  if (const std::optional<std::string> burn = tracks::BurnChoice(value)) return *burn;
  throw UsageError(flag + ": '" + value + "' is not one of " + std::string(shape) +
                   " (N: a subtitle track's number from 1, or a language)");
}

// Another file in the setting's "|"-separated list.
std::string WithFile(const std::string& flag, const std::string& value, const std::string& list) {
  // Rejects anything that is not a file, and names holding '|', the list's separator. The path is
  // made absolute when possible and kept as given otherwise. For example, "a.srt" added to "x.srt"
  // gives "x.srt|" followed by a.srt's absolute path.
  std::error_code ec;
  if (value.empty() || !std::filesystem::is_regular_file(std::filesystem::u8path(value), ec))
    throw UsageError(flag + ": '" + value + "' is not a file");
  if (value.find('|') != std::string::npos) throw UsageError(flag + ": a file name with '|' cannot be given");
  // The conversion runs elsewhere than the current folder.
  const std::u8string absolute = std::filesystem::absolute(std::filesystem::u8path(value), ec).u8string();
  const std::string path = ec ? value : std::string(absolute.begin(), absolute.end());
  return list.empty() ? path : list + "|" + path;
}

// Unlike --out, the folder is kept as given, with no separator added.
std::string WatchFolder(const std::string& flag, const std::string& value) {
  std::error_code ec;
  if (value.empty() || !std::filesystem::is_directory(std::filesystem::u8path(value), ec))
    throw UsageError(flag + ": '" + value + "' is not a folder");
  return value;
}

// Accepts 100 ms up to one hour (3,600,000 ms), which fits an int.
int SettleMs(const std::string& flag, const std::string& value) {
  const int64_t ms = SecondsToMs(flag, value);
  if (ms < 100 || ms > 3600 * 1000) throw UsageError(flag + ": between 0.1 and 3600 seconds");
  return static_cast<int>(ms);
}

// Flags that make no sense together with a watch or JSON output.
void CheckWatchAndJson(const CliRequest& request) {
  if (request.json && request.dryRun) throw UsageError("--json: cannot be combined with --dry-run");
  // Without --watch, the only check left is --recursive.
  if (request.watch.folder.empty()) {
    if (request.watch.recursive) throw UsageError("--recursive: only with --watch");
    return;
  }
  // A watched run takes its files from the folder, so FILE arguments, dry runs and several shards
  // are refused.
  if (!request.files.empty())
    throw UsageError("--watch: takes no FILE; new files of the folder are converted");
  if (request.dryRun) throw UsageError("--watch: cannot be combined with --dry-run");
  if (request.shard.count > 1) throw UsageError("--watch: cannot be combined with --shard");
}

// A setting's flag: sets the dialog's control as a person would, from the setting's row.
void ApplySetting(size_t row, const std::string& flag, const std::string& value, DialogSnapshot& d) {
  // The row's flag kind decides which alternative of field.member is read. For TurnOn rows, the
  // static_assert below checks the table's shape at compile time.
  const SettingsField& field = kSettingsFields[row];
  switch (field.flag.kind) {
    case setting::FlagKind::Choice:
      d.*std::get<IntSetting>(field.member) = Pick(flag, value, field.choices.names);
      break;
    case setting::FlagKind::FrameSize:
      d.*std::get<IntSetting>(field.member) = PickFrameSize(value);
      break;
    case setting::FlagKind::Switch:
    case setting::FlagKind::SwitchOff:
      // Switch sets the box and SwitchOff clears it; neither takes a value.
      d.*std::get<BoolSetting>(field.member) = field.flag.kind == setting::FlagKind::Switch;
      break;
    case setting::FlagKind::TurnOn: {
      // With one part, the whole value is used, commas included. With more parts, Parts splits the
      // value and each part goes to the edit rows that follow the check box, in order.
      const std::vector<std::string> parts =
          field.flag.parts == 1 ? std::vector{value} : Parts(flag, value, field.flag.parts, field.flag.value);
      d.*std::get<BoolSetting>(field.member) = true;
      for (size_t i = 0; i < parts.size(); ++i)
        d.*std::get<TextSetting>(kSettingsFields[row + 1 + i].member) = parts[i];
      break;
    }
    case setting::FlagKind::Watermark:
      // ApplyWatermarkFlag reports by returning text; an empty text means the flag was applied.
      if (const std::string error = ApplyWatermarkFlag(d, flag, value); !error.empty())
        throw UsageError(error);
      break;
    case setting::FlagKind::Folder:
      d.*std::get<TextSetting>(field.member) = FolderWithDelimiter(value);
      break;
    case setting::FlagKind::Tracks:
      d.*std::get<TextSetting>(field.member) = TrackChoice(flag, value, field.flag.value);
      break;
    case setting::FlagKind::Subtitles:
      d.*std::get<TextSetting>(field.member) = SubtitleChoice(flag, value, field.flag.value);
      break;
    case setting::FlagKind::AddFile: {
      // Each use of the flag adds to the list, so repeating it collects several files.
      std::string& list = d.*std::get<TextSetting>(field.member);
      list = WithFile(flag, value, list);
      break;
    }
    case setting::FlagKind::None:
      break;
  }
}

// A TurnOn flag fills the edits in the rows after its check box.
constexpr bool TurnOnFlagsHaveTheirEdits() {
  // Runs over the whole table at compile time. Every TurnOn row must hold a bool and be followed
  // by flag.parts text rows, which are the rows ApplySetting writes.
  for (size_t row = 0; row < std::size(kSettingsFields); ++row) {
    const setting::Flag& flag = kSettingsFields[row].flag;
    if (flag.kind != setting::FlagKind::TurnOn) continue;
    if (!std::holds_alternative<BoolSetting>(kSettingsFields[row].member)) return false;
    for (int i = 1; i <= flag.parts; ++i)
      if (row + i >= std::size(kSettingsFields) ||
          !std::holds_alternative<TextSetting>(kSettingsFields[row + i].member))
        return false;
  }
  return true;
}
static_assert(TurnOnFlagsHaveTheirEdits(), "a TurnOn flag's check box must be followed by its edits");

void LoadPreset(CliRequest& request, const PresetStore& presets, const std::string& flag,
                const std::string& name) {
  std::string error;
  // The loaded snapshot replaces request.dialog, and flags that come later change it again.
  std::optional<DialogSnapshot> loaded = presets.Load(name, request.dialog, error);
  if (!loaded) throw UsageError(flag + ": " + error + " (see --list-presets)");
  request.dialog = std::move(*loaded);
  // Without a dialog, a watermark the preset turns on is offered as the watermark flags offer
  // it; the engine says when it cannot draw one.
  DialogSnapshot& d = request.dialog;
  // Enabled follows checked, so a watermark or time span the preset checks counts as on for
  // ImageOn, TextOn and WatermarkTimesInForce.
  d.hookImgEnabled = d.hookImgChecked;
  d.hookTxtEnabled = d.hookTxtChecked;
  d.ptssEnabled = d.ptssChecked;
}

// The flags that are no setting of the dialog. A switch has no value; its handler gets an empty one.
struct RunFlag {
  std::string_view name;
  std::string_view alias;
  std::string_view value;
  std::string_view help;
  FlagSection section;
  FlagValues offers;
  // apply receives the flag as typed (name or alias) for its messages. An empty value field makes
  // the flag a switch, which Parse uses to decide whether to read a value.
  void (*apply)(CliRequest&, const PresetStore&, const std::string& flag, const std::string& value);
};

using enum FlagSection;
using enum FlagValues;

// Before the settings' own flags in --help.
constexpr RunFlag kLeadingFlags[] = {
    {"--preset", "", "NAME",
     "start from a preset of the window's settings dialog; settings given after it override its values",
     Settings, Presets,
     [](CliRequest& r, const PresetStore& p, auto& f, auto& v) { LoadPreset(r, p, f, v); }},
};

// After them.
constexpr RunFlag kTrailingFlags[] = {
    {"--clip", "", "START-END",
     "convert only this part of each source: seconds with up to three decimals, e.g. 2.5-7.25; a clip "
     "that a source cannot hold is bad usage, and nothing is converted",
     Settings, None, [](CliRequest& r, const PresetStore&, auto&, auto& v) { r.clip = ParseClip(v); }},
    {"--concurrent", "-j", "N", "files converted at the same time, 1 to 5 (default 1)", Running, None,
     [](CliRequest& r, const PresetStore&, auto&, auto& v) { r.concurrentText = v; }},
    {"--shard", "", "K/N",
     "convert only every N-th file from the K-th on (K from 0); outputs are named over the whole list, so "
     "N runs on the same list and the same --out folder write what one run would",
     Running, None, [](CliRequest& r, const PresetStore&, auto&, auto& v) { r.shard = ParseShard(v); }},
    {"--dry-run", "", "", "print the option records of each task; convert nothing", Running, None,
     [](CliRequest& r, const PresetStore&, auto&, auto&) { r.dryRun = true; }},
    {"--json", "", "",
     "progress and results as JSON, one object per line, on standard output (see the manual page)", Running,
     None, [](CliRequest& r, const PresetStore&, auto&, auto&) { r.json = true; }},
    {"--watch", "", "DIR",
     "convert each file that appears in DIR once it has stopped growing, until Ctrl-C or SIGTERM; "
     "converted files are remembered, so a restart converts only what is new",
     Running, Folders,
     [](CliRequest& r, const PresetStore&, auto& f, auto& v) { r.watch.folder = WatchFolder(f, v); }},
    {"--recursive", "", "", "with --watch: the subfolders of DIR too, new ones included", Running, None,
     [](CliRequest& r, const PresetStore&, auto&, auto&) { r.watch.recursive = true; }},
    {"--settle", "", "SECONDS", "with --watch: how long a file must stay unchanged (default 5)", Running,
     None, [](CliRequest& r, const PresetStore&, auto& f, auto& v) { r.watch.settleMs = SettleMs(f, v); }},
    {"--list-presets", "", "", "print the presets' names, one per line", Information, None,
     [](CliRequest& r, const PresetStore&, auto&, auto&) { r.action = CliRequest::Action::ListPresets; }},
    {"--help", "-h", "", "this text", Information, None,
     [](CliRequest& r, const PresetStore&, auto&, auto&) { r.action = CliRequest::Action::Help; }},
    {"--version", "", "", "the program's version", Information, None,
     [](CliRequest& r, const PresetStore&, auto&, auto&) { r.action = CliRequest::Action::Version; }},
};

const RunFlag* FindRunFlag(std::string_view flag) {
  // Searches the leading table first, then the trailing one. A name or a non-empty alias matches,
  // so "-j" finds --concurrent.
  for (const std::span<const RunFlag> table :
       {std::span<const RunFlag>(kLeadingFlags), std::span<const RunFlag>(kTrailingFlags)})
    for (const RunFlag& f : table)
      if (f.name == flag || (!f.alias.empty() && f.alias == flag)) return &f;
  return nullptr;
}

// The row of the setting whose flag this is, or -1.
int FindSettingFlag(std::string_view flag) {
  // Rows without a flag name are skipped, so an empty name never matches.
  for (size_t row = 0; row < std::size(kSettingsFields); ++row)
    if (!kSettingsFields[row].flag.name.empty() && kSettingsFields[row].flag.name == flag)
      return static_cast<int>(row);
  return -1;
}

// Switch and SwitchOff take no value; every other kind, None included, reads one.
bool TakesValue(const setting::Flag& flag) {
  return flag.kind != setting::FlagKind::Switch && flag.kind != setting::FlagKind::SwitchOff;
}

// Arguments are handled in order, so a later flag overrides an earlier one, a preset included.
void Parse(const std::vector<std::string>& args, const PresetStore& presets, CliRequest& request) {
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as files.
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
    // Only a "--" flag splits at '='. "-jN" takes the rest of the argument as N, so "-j3" means
    // --concurrent 3, while a plain "-j" reads the next argument.
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      flag = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    } else if (arg.size() > 2 && arg.rfind("-j", 0) == 0) {
      flag = "-j";
      inlineValue = arg.substr(2);
    }
    const RunFlag* run = FindRunFlag(flag);
    // When a name is both a run flag and a settings flag, the run flag wins.
    const int row = run ? -1 : FindSettingFlag(flag);
    if (!run && row < 0) throw UsageError(flag + ": unknown flag (see --help)");
    const bool takesValue = run ? !run->value.empty() : TakesValue(kSettingsFields[row].flag);
    // For example, "--dry-run=1" is refused.
    if (!takesValue && inlineValue) throw UsageError(flag + ": takes no value");
    if (takesValue && !inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(flag + ": missing value");
      // The next argument is the value even if it starts with '-', so "--out -x" reads "-x".
      inlineValue = args[++i];
    }
    const std::string value = inlineValue.value_or(std::string());
    if (run)
      run->apply(request, presets, flag, value);
    else
      ApplySetting(static_cast<size_t>(row), flag, value, request.dialog);
  }
  // Information actions such as --help need no file.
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
  // Uses the presets in PresetStore::DefaultFolder().
  return ParseCommandLine(args, PresetStore(PresetStore::DefaultFolder()));
}

ParseResult ParseCommandLine(const std::vector<std::string>& args, const PresetStore& presets) {
  // Only UsageError is caught; the request keeps whatever the parse set before the error.
  ParseResult result;
  try {
    Parse(args, presets, result.request);
  } catch (const UsageError& e) {
    result.error = e.what();
  }
  return result;
}

std::vector<FlagDoc> FlagDocs() {
  // Docs come in help order: leading run flags, each named settings flag in table order, then
  // trailing run flags.
  std::vector<FlagDoc> docs;
  const auto addRun = [&](const RunFlag& f) {
    docs.push_back({std::string(f.name),
                    std::string(f.alias),
                    std::string(f.value),
                    std::string(f.help),
                    f.section,
                    f.offers,
                    {}});
  };
  for (const RunFlag& f : kLeadingFlags) addRun(f);
  for (const SettingsField& field : kSettingsFields) {
    const setting::Flag& flag = field.flag;
    if (flag.name.empty()) continue;
    FlagDoc doc{
        std::string(flag.name), {}, std::string(flag.value), std::string(flag.help), Settings, None, {}};
    switch (flag.kind) {
      case setting::FlagKind::Choice:
        doc.offers = Words;
        for (const std::string_view name : field.choices.names) doc.words.emplace_back(name);
        // With no value in the table, the value shown is the listed choices joined by '|'.
        if (doc.value.empty()) {
          for (const std::string_view name : field.choices.listed)
            doc.value += (doc.value.empty() ? "" : "|") + std::string(name);
        } else {
          // A long list: named after the value, with the dialog's first choice.
          std::string listed;
          for (const std::string_view name : field.choices.listed)
            listed += (listed.empty() ? "" : " ") + std::string(name);
          // The default shown is the listed choice at the index that a default-constructed
          // snapshot holds.
          const auto first = static_cast<size_t>(DialogSnapshot{}.*std::get<IntSetting>(field.member));
          doc.help += (doc.help.empty() ? "" : " ") + listed + " (default " +
                      std::string(field.choices.listed[first]) + ")";
        }
        break;
      case setting::FlagKind::FrameSize: {
        doc.offers = Words;
        // Starts with "original", then each frame size's text up to its first space, without
        // duplicates. The words after "original" are sorted, while the help keeps table order.
        doc.words.push_back("original");
        for (size_t i = 1; i < choices::kFrameSizes.size(); ++i) {
          const std::string_view item = choices::kFrameSizes[i];
          const std::string size(item.substr(0, item.find(' ')));
          doc.help += " " + size;
          if (std::find(doc.words.begin(), doc.words.end(), size) == doc.words.end())
            doc.words.push_back(size);
        }
        std::sort(doc.words.begin() + 1, doc.words.end());
        break;
      }
      case setting::FlagKind::Folder:
        doc.offers = Folders;
        break;
      case setting::FlagKind::Watermark:
        // Only a watermark flag whose value is FILE offers pictures.
        if (flag.value == "FILE") doc.offers = Pictures;
        break;
      case setting::FlagKind::Tracks:
      case setting::FlagKind::Subtitles:
        doc.offers = Words;
        // The same words that TrackChoice accepts besides a LIST.
        doc.words = ValueWords(flag.value);
        break;
      case setting::FlagKind::AddFile:
        doc.offers = SubtitleFiles;
        break;
      default:
        break;
    }
    docs.push_back(std::move(doc));
  }
  for (const RunFlag& f : kTrailingFlags) addRun(f);
  return docs;
}
