// Presets and the remembered settings as files: saving, loading, deleting, the built-in presets,
// damaged files, and the command line's --preset with flags that override it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "cli/CommandLine.h"
#include "formats/OutputFormats.h"
#include "presets/DialogSettings.h"
#include "presets/FlatJson.h"
#include "presets/PresetStore.h"

namespace fs = std::filesystem;

namespace {

// TempFolder gives each test its own folder under the system temp directory. The name carries a
// random number so repeated or parallel runs rarely share one, and the destructor removes the
// folder with everything in it.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() / ("brelvane-presets-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload of remove_all keeps a failed removal from throwing out of the
    // destructor. A folder left behind does not fail the test.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode writes the bytes exactly as given, so the damaged-file test can plant a NUL and
// bytes that are not UTF-8. The temporary stream is flushed and closed at the end of the
// statement.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Many settings are moved away from their defaults, with texts holding spaces, a minus sign,
// quotes, backslashes, non-ASCII characters and a newline. A round trip that drops or mangles any
// of them shows up when the whole snapshot is compared.
DialogSnapshot Customised() {
  DialogSnapshot s;
  s.formatIndex = 7;  // MKV
  s.audioCodecIndex = 3;
  s.frameSizeIndex = 28;
  s.videoBitRateChecked = true;
  s.videoBitRateText = "1 500";  // kept as typed
  s.cropChecked = true;
  s.cropTopText = "8", s.cropLeftText = "-4";
  s.overwriteChecked = false;
  s.rotateChecked = true, s.rotateText = "90";
  s.scaleText = "宽:高 \"q\"\\";
  s.copyCompatibleChecked = true;
  s.hookTxtChecked = true, s.hookText = "© 明\n2026", s.hookTextColor = "FF0000";
  s.ptssChecked = true, s.ptssText = "0-2000";
  return s;
}

// The reader accepts only a flat object of booleans, 64-bit integers, strings and nulls. Floats,
// exponents, nesting, arrays, bad literals, lone surrogates, trailing text or commas, comments,
// integers out of range and non-UTF-8 input each give nullopt, never a partial object.
TEST(FlatJson, RoundTripsEveryKindOfValueAndRefusesTheRest) {
  const FlatObject object = {{"b", true},
                             {"n", int64_t{-42}},
                             {"s", std::string("引号\" 反斜杠\\ 换行\n tab\t \x01")},
                             {"empty", std::string()}};
  EXPECT_EQ(ReadFlatJson(WriteFlatJson(object)), object);
  EXPECT_EQ(ReadFlatJson("{}"), FlatObject{});
  EXPECT_EQ(ReadFlatJson(R"({"a": null, "u": "\u00e9\ud83d\ude00"})"),
            (FlatObject{{"u", std::string("é😀")}}));
  for (const char* bad :
       {"", "[]", "{", R"({"a": 1.5})", R"({"a": {"b": 1}})", R"({"a": [1]})", R"({"a": tru})",
        R"({"a": "\ud800"})", R"({"a": 1} x)", R"({"a": 99999999999999999999})", "\xff\xfe{",
        R"({"a": 9223372036854775808})", R"({"a": 1e3})", R"({"a": 1,})", R"({"a": 1 /* note */})"})
    EXPECT_EQ(ReadFlatJson(bad), std::nullopt) << bad;
  // Range is judged on the signed value: 9223372036854775808 alone is one past the largest int64
  // and is refused, but with a minus sign it fits exactly.
  EXPECT_EQ(ReadFlatJson(R"({"a": -9223372036854775808})"), (FlatObject{{"a", INT64_MIN}}));
  // One key per line, in key order, as a person reading the file expects.
  EXPECT_EQ(WriteFlatJson({{"z", std::string("末")}, {"a", int64_t{1}}}),
            "{\n  \"a\": 1,\n  \"z\": \"末\"\n}\n");
}

TEST(DialogSettings, SessionKeepsTheOutputFolderPresetDoesNotAndNeitherKeepsTheClip) {
  DialogSnapshot s = Customised();
  s.outPath = "/videos/out/";
  s.cutClipChecked = true, s.clipStartMs = 5, s.clipEndMs = 9;
  const DialogSnapshot session =
      SettingsFromFlat(SettingsToFlat(s, SettingsScope::Session), SettingsScope::Session, DialogSnapshot{});
  DialogSnapshot expected = s;
  // The clip is dropped even by the session, so after the round trip the tick is off and both
  // times are zero.
  expected.cutClipChecked = false, expected.clipStartMs = 0, expected.clipEndMs = 0;
  EXPECT_EQ(session, expected);

  const FlatObject preset = SettingsToFlat(s, SettingsScope::Preset);
  // A preset leaves the output folder out. Reading it back gives kSameAsInput instead of the saved
  // path.
  EXPECT_EQ(preset.count("outputFolder"), 0u);
  EXPECT_EQ(SettingsFromFlat(preset, SettingsScope::Preset, DialogSnapshot{}).outPath,
            std::string(choices::kSameAsInput));
}

TEST(DialogSettings, WrongKindsAndIndicesOutOfRangeLeaveTheBase) {
  // Each entry is wrong in some way: a format one past the end of the list, a negative norm, a
  // frame size naming no item, an integer for a tick, a boolean for audioVolume, an unknown key,
  // and an integer output folder. Every one leaves the base value, and no error is raised.
  const FlatObject flat = {{"format", static_cast<int64_t>(choices::kFormats.size())},
                           {"norm", int64_t{-1}},
                           {"frameSize", std::string("3")},
                           {"overwrite", int64_t{0}},
                           {"audioVolume", true},
                           {"unknown", true},
                           {"audioCodec", int64_t{4}},
                           {"outputFolder", int64_t{1}}};
  DialogSnapshot expected;
  expected.audioCodecIndex = 4;  // the only valid value
  EXPECT_EQ(SettingsFromFlat(flat, SettingsScope::Session, DialogSnapshot{}), expected);
}

// One step on a store, then what it must hold.
struct StoreCase {
  const char* name;
  // Steps act on one shared store, so each case sees what the earlier ones left. expectedNames is
  // what Names() must return afterwards.
  std::function<void(PresetStore&)> step;
  std::vector<std::string> expectedNames;
};

// The built-in presets name their choices: what each one selects, read back as the dialog shows it.
TEST(PresetStore, BuiltInPresetsSelectTheItemsTheirNamesSay) {
  TempFolder folder;
  // The presets subfolder does not exist yet. The built-ins still load, so they cannot depend on
  // files in the folder.
  PresetStore store(folder.path() / "presets");
  std::string error;
  const std::optional<DialogSnapshot> phone = store.Load("手机 MP4 720p", DialogSnapshot{}, error);
  const std::optional<DialogSnapshot> mp3 = store.Load("MP3 192k", DialogSnapshot{}, error);
  ASSERT_TRUE(phone && mp3) << error;
  const auto at = [](int index) { return static_cast<size_t>(index); };
  EXPECT_EQ(choices::kFormats[at(phone->formatIndex)], "MP4");
  EXPECT_EQ(choices::kFrameSizes[at(phone->frameSizeIndex)], "1280x720 - hd720");
  EXPECT_EQ(choices::kVideoCodecs[at(phone->videoCodecIndex)].text, "X264");
  EXPECT_EQ(choices::kAudioCodecs[at(phone->audioCodecIndex)].text, "AAC");
  EXPECT_EQ(choices::kFormats[at(mp3->formatIndex)], "MP3");
  EXPECT_EQ(choices::kAudioSampleRates[at(mp3->audioSampleRateIndex)].text, "44100");
}

TEST(PresetStore, SaveLoadDeleteByTable) {
  const std::vector<std::string> builtIns = {"手机 MP4 720p", "DVD PAL",   "MP3 192k",
                                             "网页 WebM",     "HEVC 存档", "FLAC 音乐"};
  // Names() lists the built-ins first, in this fixed order, then the store's own presets.
  auto with = [&](std::vector<std::string> own) {
    std::vector<std::string> all = builtIns;
    all.insert(all.end(), own.begin(), own.end());
    return all;
  };
  TempFolder folder;
  PresetStore store(folder.path() / "presets");  // made on the first save
  const StoreCase cases[] = {
      {"empty folder", [](PresetStore&) {}, with({})},
      {"save",
       [](PresetStore& s) {
         std::string e;
         ASSERT_TRUE(s.Save("我的 MKV", Customised(), e)) << e;
       },
       with({"我的 MKV"})},
      {"save a name with slashes",
       [](PresetStore& s) {
         std::string e;
         // A name with dot-dot, slashes, a backslash and a percent sign is accepted. The walk
         // after the loop checks that its file still landed directly in the presets folder.
         ASSERT_TRUE(s.Save("../a/b\\c%", DialogSnapshot{}, e)) << e;
       },
       with({"../a/b\\c%", "我的 MKV"})},
      {"replace",
       [](PresetStore& s) {
         std::string e;
         DialogSnapshot other = Customised();
         other.formatIndex = 4;
         // Saving under an existing name replaces the preset and leaves the list unchanged. The
         // Load further down expects this formatIndex of 4, not Customised's.
         ASSERT_TRUE(s.Save("我的 MKV", other, e)) << e;
       },
       with({"../a/b\\c%", "我的 MKV"})},
      {"built-in not saved over",
       [](PresetStore& s) {
         std::string e;
         EXPECT_FALSE(s.Save("DVD PAL", DialogSnapshot{}, e));
         EXPECT_NE(e.find("built-in"), std::string::npos);
       },
       with({"../a/b\\c%", "我的 MKV"})},
      {"built-in not deleted",
       [](PresetStore& s) {
         std::string e;
         EXPECT_FALSE(s.Remove("MP3 192k", e));
         EXPECT_NE(e.find("built-in"), std::string::npos);
       },
       with({"../a/b\\c%", "我的 MKV"})},
      {"bad names refused",
       [](PresetStore& s) {
         std::string e;
         // An empty name, leading or trailing spaces and a tab are each refused, and nothing is
         // added to the list.
         for (const char* bad : {"", " lead", "trail ", "tab\there"})
           EXPECT_FALSE(s.Save(bad, DialogSnapshot{}, e)) << bad;
       },
       with({"../a/b\\c%", "我的 MKV"})},
      {"delete",
       [](PresetStore& s) {
         std::string e;
         ASSERT_TRUE(s.Remove("../a/b\\c%", e)) << e;
         // A second removal of the same name fails because its file is already gone.
         EXPECT_FALSE(s.Remove("../a/b\\c%", e));
       },
       with({"我的 MKV"})},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT that fails inside a step returns only from the lambda, so Names() is still
    // compared for that case.
    c.step(store);
    EXPECT_EQ(store.Names(), c.expectedNames);
  }
  // Every file stayed inside the folder.
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    if (entry.is_directory()) continue;
    EXPECT_EQ(entry.path().parent_path(), folder.path() / "presets") << entry.path();
  }

  // Loading keeps the clip and the output folder of the dialog it is loaded into.
  DialogSnapshot dialog;
  dialog.outPath = "/out/";
  dialog.clipStartMs = 3, dialog.clipEndMs = 7, dialog.cutClipChecked = true;
  std::string error;
  const std::optional<DialogSnapshot> loaded = store.Load("我的 MKV", dialog, error);
  ASSERT_TRUE(loaded) << error;
  DialogSnapshot expected = Customised();
  expected.formatIndex = 4;
  expected.outPath = "/out/", expected.clipStartMs = 3, expected.clipEndMs = 7,
  expected.cutClipChecked = true;
  EXPECT_EQ(*loaded, expected);

  // Loading a built-in over Customised resets every preset setting. Crop goes off and overwrite
  // goes back on, although the preset has no reason to mention either.
  const std::optional<DialogSnapshot> dvd = store.Load("DVD PAL", Customised(), error);
  ASSERT_TRUE(dvd);
  EXPECT_EQ(dvd->formatIndex, 2);
  EXPECT_EQ(dvd->normIndex, 1);
  EXPECT_FALSE(dvd->cropChecked);  // every preset setting, not only the ones it names
  EXPECT_TRUE(dvd->overwriteChecked);

  // An unknown name gives nullopt, and the error text names the preset asked for.
  EXPECT_FALSE(store.Load("nothing", dialog, error));
  EXPECT_NE(error.find("nothing"), std::string::npos);

  // The built-ins of today's formats pick them by name, not by a number that could drift.
  const struct {
    const char* preset;
    const char* format;
  } today[] = {{"网页 WebM", "WebM"}, {"HEVC 存档", "MP4 (HEVC)"}, {"FLAC 音乐", "FLAC"}};
  // Each built-in is checked by the item text of the format it selects, so reordering the format
  // list cannot silently change what it picks.
  for (const auto& c : today) {
    const std::optional<DialogSnapshot> builtIn = store.Load(c.preset, Customised(), error);
    ASSERT_TRUE(builtIn) << c.preset;
    EXPECT_EQ(formats::kOutputFormats[builtIn->formatIndex].item, c.format);
  }
}

TEST(PresetStore, DamagedAndOlderFilesNeverBreakIt) {
  TempFolder folder;
  PresetStore store(folder.path());
  std::string error;
  ASSERT_TRUE(store.Save("good", Customised(), error));
  WriteText(folder.path() / "broken.json", "{\"name\": \"broken\", \"format\": ");
  WriteText(folder.path() / "binary.json", std::string("\0\xff\x01", 3));
  WriteText(folder.path() / "other.json", R"({"name": "someone else's file name"})");
  // An older file holds fewer settings: the rest take the dialog's first values.
  WriteText(folder.path() / "old.json", R"({"name": "old", "format": 21, "cropOn": true})");
  // Only good and old join the built-ins. The truncated file, the binary one and the one whose
  // name member differs from its file name are left out without failing Names().
  EXPECT_EQ(store.Names(), (std::vector<std::string>{"手机 MP4 720p", "DVD PAL", "MP3 192k", "网页 WebM",
                                                     "HEVC 存档", "FLAC 音乐", "good", "old"}));
  const std::optional<DialogSnapshot> old = store.Load("old", Customised(), error);
  ASSERT_TRUE(old) << error;
  DialogSnapshot expected;
  expected.formatIndex = 21, expected.cropChecked = true;
  // The base was Customised, yet the expected result is a default snapshot plus the two stored
  // values. Settings missing from the file therefore take the dialog's first values, not the
  // base's.
  EXPECT_EQ(*old, expected);
  // A truncated file fails to load instead of yielding partial settings.
  EXPECT_FALSE(store.Load("broken", DialogSnapshot{}, error));
}

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  // check receives the dialog snapshot that ParseCommandLine built from args.
  std::function<void(const DialogSnapshot&)> check;
};

// --preset takes effect at its place among the arguments. Flags after it override the preset,
// while flags before it are replaced, because a preset sets every preset setting.
TEST(CommandLinePreset, LaterFlagsOverrideThePreset) {
  TempFolder folder;
  PresetStore store(folder.path());
  std::string error;
  ASSERT_TRUE(store.Save("mine", Customised(), error));
  const CliCase cases[] = {
      {"built-in",
       {"--preset", "MP3 192k", "a.wav"},
       [](const DialogSnapshot& d) {
         EXPECT_EQ(d.formatIndex, 21);
         EXPECT_EQ(d.audioBitRateText, "192");
       }},
      {"flag after overrides",
       {"--preset=MP3 192k", "--audio-bitrate", "320", "--format", "wma", "a.wav"},
       [](const DialogSnapshot& d) {
         EXPECT_EQ(d.formatIndex, 23);
         EXPECT_EQ(d.audioBitRateText, "320");
         EXPECT_EQ(d.audioSampleRateIndex, 4);  // still the preset's
       }},
      {"flag before is replaced",
       {"--format", "avi", "--vflip", "--preset", "mine", "a.avi"},
       [](const DialogSnapshot& d) {
         EXPECT_EQ(d.formatIndex, 7);
         // --vflip came before the preset, so the preset's value wins.
         EXPECT_FALSE(d.vertFlipChecked);
         EXPECT_EQ(d.videoBitRateText, "1 500");
         EXPECT_TRUE(d.copyCompatibleChecked);
         // The command line enables the text watermark and the PTS range when the preset ticks
         // them, and leaves the unused image watermark disabled.
         EXPECT_TRUE(d.hookTxtEnabled && d.hookTxtChecked);  // drawn without a dialog to enable it
         EXPECT_EQ(d.hookText, "© 明\n2026");
         EXPECT_TRUE(d.ptssEnabled && d.ptssChecked);
         EXPECT_FALSE(d.hookImgEnabled);
       }},
      {"output folder kept",
       {"--out", folder.path().string(), "--preset", "mine", "a.avi"},
       [&](const DialogSnapshot& d) { EXPECT_EQ(d.outPath, folder.path().string() + "/"); }},
  };
  for (const CliCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ParseResult parsed = ParseCommandLine(c.args, store);
    ASSERT_EQ(parsed.error, "");
    c.check(parsed.request.dialog);
  }
  // An unknown preset name is an error that mentions the flag.
  const ParseResult unknown = ParseCommandLine({"--preset", "nope", "a.avi"}, store);
  EXPECT_NE(unknown.error.find("--preset"), std::string::npos);
  // --list-presets needs no input file to be accepted.
  EXPECT_EQ(ParseCommandLine({"--list-presets"}, store).request.action, CliRequest::Action::ListPresets);
}

}  // namespace
