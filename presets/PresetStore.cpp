/*
 * Keeps named dialog presets: a fixed table of built-in ones made in code, and the user's own,
 * each a flat JSON file in folder_ whose file name is derived from the preset's name. Every file
 * goes through the DialogSettings conversions with SettingsScope::Preset and stores its own name
 * under "name". Names() lists only the files whose stored name maps back to that same file. Load
 * rebuilds a snapshot over a base, and Save writes through a temporary file and a rename; Load may
 * call Save to rewrite a file. Built-in names can be loaded but never saved over or removed.
 */
#include "presets/PresetStore.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "builder/Choices.h"
#include "formats/OutputFormats.h"
#include "presets/DialogSettings.h"
#include "presets/FlatJson.h"

namespace fs = std::filesystem;

namespace {

// This is a byte count, not a character count, so a name in multi-byte UTF-8 reaches it sooner.
constexpr size_t kMaxNameBytes = 100;
constexpr const char* kNameKey = "name";

// The dialog's index of a format, named as the command line names it.
int FormatIndex(std::string_view name) {
  // The index is the position of the found entry within formats::kOutputFormats.
  return static_cast<int>(formats::FindByName(name) - formats::kOutputFormats);
}

// A built-in preset: its shown name and a function that builds its snapshot. Fields the function
// does not set keep DialogSnapshot's defaults.
struct BuiltIn {
  const char* name;
  DialogSnapshot (*settings)();
};

// The order here is the order Names() lists them in, ahead of the user's presets.
const BuiltIn kBuiltIns[] = {
    {"手机 MP4 720p",
     [] {
       DialogSnapshot s;
       s.formatIndex = FormatIndex("MP4");
       s.frameSizeIndex = choices::FrameSizeIndex("1280x720");
       s.videoCodecIndex = choices::IndexOf(choices::kVideoCodecs, "x264");
       s.audioCodecIndex = choices::IndexOf(choices::kAudioCodecs, "aac");
       s.videoBitRateChecked = true, s.videoBitRateText = "2000";
       s.audioBitRateChecked = true, s.audioBitRateText = "128";
       return s;
     }},
    {"DVD PAL",
     [] {
       DialogSnapshot s;
       s.formatIndex = FormatIndex("DVD");
       s.normIndex = choices::IndexOf(choices::kNorms, "pal");
       return s;
     }},
    {"MP3 192k",
     [] {
       DialogSnapshot s;
       s.formatIndex = FormatIndex("MP3");
       s.audioSampleRateIndex = choices::IndexOf(choices::kAudioSampleRates, "44100");
       s.audioBitRateChecked = true, s.audioBitRateText = "192";
       return s;
     }},
    {"网页 WebM",
     [] {
       DialogSnapshot s;
       s.formatIndex = FormatIndex("webm");
       s.audioBitRateChecked = true, s.audioBitRateText = "128";
       return s;
     }},
    {"HEVC 存档",
     [] {
       DialogSnapshot s;
       s.formatIndex = FormatIndex("hevc");
       s.copyCompatibleChecked = true;  // what is HEVC already stays as it is
       return s;
     }},
    {"FLAC 音乐",
     [] {
       DialogSnapshot s;
       s.formatIndex = FormatIndex("flac");
       return s;
     }},
};

// A linear search by exact byte comparison; nullptr when no built-in has that name.
const BuiltIn* FindBuiltIn(std::string_view name) {
  for (const BuiltIn& b : kBuiltIns)
    if (name == b.name) return &b;
  return nullptr;
}

// Checks the rules in order and stops at the first one broken, setting error: empty name or a
// blank at either end, then length, then control bytes. Bytes at or above 0x80 pass, so UTF-8
// names are allowed; " a" fails the first rule.
bool ValidName(std::string_view name, std::string& error) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') {
    error = "a preset name must not be empty or begin or end with a blank";
    return false;
  }
  if (name.size() > kMaxNameBytes) {
    error = "a preset name is at most " + std::to_string(kMaxNameBytes) + " bytes long";
    return false;
  }
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    error = "a preset name must not hold control characters";
    return false;
  }
  return true;
}

// A name in a file name: bytes that could leave the folder or hide the file are written as %XX.
std::string FileStem(std::string_view name) {
  // Each escaped byte becomes '%' and two upper-case hex digits, so "a/b" gives the stem "a%2Fb".
  // Because '%' itself is escaped, two different names never share a stem.
  static const char kHex[] = "0123456789ABCDEF";
  std::string stem;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Only a dot at position 0 is escaped: "..x" becomes "%2E.x", so no stem is "." or "..". Dots
    // later in the name stay as they are.
    if (c == '/' || c == '\\' || c == '%' || c == ':' || c < 0x20 || (i == 0 && c == '.')) {
      stem += '%';
      stem += kHex[c >> 4];
      stem += kHex[c & 15];
    } else {
      stem += static_cast<char>(c);
    }
  }
  return stem;
}

// Reads the whole file as bytes. Returns nullopt when the file cannot be opened or the stream
// reports a read error.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

PresetStore::PresetStore(fs::path folder) : folder_(std::move(folder)) {}

// XDG_DATA_HOME counts only when it is set, non-empty and absolute. Otherwise the base is
// HOME/.local/share, or ./.local/share when HOME is unset or empty.
fs::path PresetStore::DefaultFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "share";
  }
  return base / "brelvane" / "presets";
}

bool PresetStore::IsBuiltIn(std::string_view name) { return FindBuiltIn(name) != nullptr; }

// A given name always maps to the same path; Names() relies on this to leave out files whose
// stored name does not lead back to them.
fs::path PresetStore::FileOf(std::string_view name) const {
  return folder_ / fs::path(FileStem(name) + ".json");
}

std::vector<std::string> PresetStore::Names() const {
  std::vector<std::string> own;
  std::error_code ec;
  // increment(ec) is used instead of ++ so that an unreadable folder or entry ends the listing
  // rather than throwing. A missing folder gives no user presets.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    const std::optional<std::string> text = ReadFile(it->path());
    const std::optional<FlatObject> flat = text ? ReadFlatJson(*text) : std::nullopt;
    if (!flat) continue;
    const auto name = flat->find(kNameKey);
    const std::string* value = name == flat->end() ? nullptr : std::get_if<std::string>(&name->second);
    std::string unused;
    // A file is listed only when its stored name is valid, is not a built-in, and FileOf gives
    // back this very path. A renamed or copied file, or one that names a built-in, is therefore
    // left out.
    if (value && ValidName(*value, unused) && !IsBuiltIn(*value) && FileOf(*value) == it->path())
      own.push_back(*value);
  }
  // User names are sorted by byte order and placed after the built-ins.
  std::sort(own.begin(), own.end());
  std::vector<std::string> names;
  for (const BuiltIn& b : kBuiltIns) names.emplace_back(b.name);
  names.insert(names.end(), own.begin(), own.end());
  return names;
}

std::optional<DialogSnapshot> PresetStore::Load(std::string_view name, const DialogSnapshot& base,
                                                std::string& error) const {
  // A built-in goes through SettingsToFlat and back, so it is applied onto base exactly as a saved
  // file holding the same settings would be.
  if (const BuiltIn* builtIn = FindBuiltIn(name)) {
    return SettingsFromFlat(SettingsToFlat(builtIn->settings(), SettingsScope::Preset), SettingsScope::Preset,
                            base);
  }
  // Validating before FileOf means a bad name is never turned into a path.
  if (!ValidName(name, error)) return std::nullopt;
  const fs::path file = FileOf(name);
  const std::optional<std::string> text = ReadFile(file);
  if (!text) {
    error = "no preset named '" + std::string(name) + "'";
    return std::nullopt;
  }
  const std::optional<FlatObject> flat = ReadFlatJson(*text);
  if (!flat) {
    error = "the preset file " + file.string() + " is not a preset";
    return std::nullopt;
  }
  // Settings the file does not hold (an older file) take the dialog's first values.
  DialogSnapshot loaded = SettingsFromFlat(*flat, SettingsScope::Preset, WithPresetDefaults(base));
  // An earlier version saved choices by their place in the list: write the preset again by name,
  // so that it keeps its meaning when a list changes.
  if (HoldsChoiceByPlace(*flat)) {
    // A failed rewrite is ignored: the loaded settings are returned either way, and the next Load
    // tries the rewrite again.
    std::string unused;
    Save(name, loaded, unused);
  }
  return loaded;
}

bool PresetStore::Save(std::string_view name, const DialogSnapshot& settings, std::string& error) const {
  if (!ValidName(name, error)) return false;
  if (IsBuiltIn(name)) {
    error = "'" + std::string(name) + "' is a built-in preset";
    return false;
  }
  FlatObject flat = SettingsToFlat(settings, SettingsScope::Preset);
  // The name is stored inside the file so that Names() can show it unescaped and match it back to
  // its file.
  flat[kNameKey] = std::string(name);
  std::error_code ec;
  // ec is not checked here; a folder that could not be made shows up when the temporary file fails
  // to open.
  fs::create_directories(folder_, ec);
  // Written beside the target and renamed over it, so a failed save leaves the old preset whole.
  const fs::path file = FileOf(name);
  fs::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << WriteFlatJson(flat);
    out.close();
    // The check comes after close so that a write failing on the final flush is caught too.
    if (!out) {
      fs::remove(temporary, ec);
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  // The rename replaces an existing file of that name in one step.
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

bool PresetStore::Remove(std::string_view name, std::string& error) const {
  // The built-in check comes first, so a built-in name gets this message and not a validation one.
  if (IsBuiltIn(name)) {
    error = "'" + std::string(name) + "' is a built-in preset and cannot be deleted";
    return false;
  }
  if (!ValidName(name, error)) return false;
  std::error_code ec;
  // fs::remove returns false with ec clear when no file existed, and with ec set on a real
  // failure; the two cases get different messages.
  if (!fs::remove(FileOf(name), ec)) {
    error = ec ? "cannot delete the preset '" + std::string(name) + "': " + ec.message()
               : "no preset named '" + std::string(name) + "'";
    return false;
  }
  return true;
}
