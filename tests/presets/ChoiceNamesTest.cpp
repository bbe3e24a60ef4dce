// Choices are saved by their items' names: files of the earlier version (places in the list) read
// the same and are written again by name, and the name, not the place, decides what is chosen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "formats/OutputFormats.h"
#include "presets/DialogSettings.h"
#include "presets/PresetStore.h"
#include "presets/QueueFile.h"
#include "presets/SettingsFields.h"

namespace fs = std::filesystem;

namespace {

// One choice of every list away from its first item: as the earlier version saved it and as it
// is saved now.
const struct {
  const char* key;
  int64_t place;
  const char* name;
} kChoices[] = {
    {"format", 21, "mp3"},           {"norm", 1, "pal"},        {"audioChannels", 2, "stereo"},
    {"audioSampleRate", 4, "44100"}, {"frameRate", 3, "25"},    {"aspectRatio", 2, "16:9"},
    {"audioCodec", 4, "mp3"},        {"videoCodec", 3, "x264"}, {"frameSize", 26, "852x480 - hd480"},
};

std::string JsonMembers(bool byName) {
  std::string members = R"("cropOn": true, "cropTop": "8")";
  for (const auto& c : kChoices)
    members += std::string(", \"") + c.key +
               "\": " + (byName ? "\"" + std::string(c.name) + "\"" : std::to_string(c.place));
  return members;
}

FlatObject Flat(bool byName) {
  FlatObject flat = {{"cropOn", true}, {"cropTop", std::string("8")}};
  for (const auto& c : kChoices) flat[c.key] = byName ? FlatValue(std::string(c.name)) : FlatValue(c.place);
  return flat;
}

DialogSnapshot Expected() {
  DialogSnapshot s;
  s.formatIndex = 21, s.normIndex = 1, s.audioChannelsIndex = 2, s.audioSampleRateIndex = 4;
  s.frameRateIndex = 3, s.aspectRatioIndex = 2, s.audioCodecIndex = 4, s.videoCodecIndex = 3;
  s.frameSizeIndex = 26;
  s.cropChecked = true, s.cropTopText = "8";
  return s;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ChoiceNames, EveryItemIsSavedByItsOwnNameAndReadBack) {
  for (const SettingsField& field : kSettingsFields) {
    if (field.choices.names.empty()) continue;
    const std::set<std::string_view> distinct(field.choices.names.begin(), field.choices.names.end());
    EXPECT_EQ(distinct.size(), field.choices.names.size()) << field.key << " has two items of one name";
    for (size_t i = 0; i < field.choices.names.size(); ++i) {
      DialogSnapshot s;
      s.*std::get<IntSetting>(field.member) = static_cast<int>(i);
      const FlatObject flat = SettingsToFlat(s, SettingsScope::Session);
      const std::string* saved = std::get_if<std::string>(&flat.at(std::string(field.key)));
      ASSERT_NE(saved, nullptr) << field.key << " " << i << " is not saved by name";
      EXPECT_EQ(*saved, field.choices.names[i]);
      EXPECT_EQ(SettingsFromFlat(flat, SettingsScope::Session, DialogSnapshot{}), s) << field.key << " " << i;
    }
  }
}

// The name decides, wherever the item stands: in any case, a frame size by its WxH alone (the first
// of that size), and an unknown name leaves the setting as it was.
TEST(ChoiceNames, TheNameNotThePlaceDecides) {
  const FlatObject flat = {{"format", std::string("WebM")},
                           {"frameSize", std::string("1280x720")},
                           {"aspectRatio", std::string("4:3")},
                           {"videoCodec", std::string("mpeg")},
                           {"audioCodec", std::string("3")}};
  DialogSnapshot base;
  base.videoCodecIndex = 2, base.audioCodecIndex = 1;
  const DialogSnapshot read = SettingsFromFlat(flat, SettingsScope::Preset, base);
  EXPECT_EQ(formats::kOutputFormats[read.formatIndex].item, "WebM");
  EXPECT_EQ(choices::kFrameSizes[static_cast<size_t>(read.frameSizeIndex)], "1280x720 - hd720");
  EXPECT_EQ(choices::kAspectRatios[static_cast<size_t>(read.aspectRatioIndex)].text, "4:3");
  EXPECT_EQ(read.videoCodecIndex, 2);
  EXPECT_EQ(read.audioCodecIndex, 1);  // "3" is a name no item has, not the fourth item
  EXPECT_EQ(
      SettingsFromFlat({{"frameSize", std::string("852x480")}}, SettingsScope::Preset, {}).frameSizeIndex,
      15);
}

TEST(ChoiceNames, EarlierFilesByPlaceReadAsNamedOnesAndAreWrittenAgainByName) {
  // The remembered session.
  EXPECT_EQ(SettingsFromFlat(Flat(false), SettingsScope::Session, {}), Expected());
  EXPECT_EQ(SettingsFromFlat(Flat(true), SettingsScope::Session, {}), Expected());
  const FlatObject again = SettingsToFlat(Expected(), SettingsScope::Session);
  for (const auto& c : kChoices) EXPECT_EQ(again.at(c.key), FlatValue(std::string(c.name))) << c.key;

  // A preset: the old file is written again by name when it is read, and still means the same.
  const fs::path folder =
      fs::temp_directory_path() / ("brelvane-choices-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  std::ofstream(folder / "old.json") << "{\"name\": \"old\", " << JsonMembers(false) << "}";
  std::ofstream(folder / "new.json") << "{\"name\": \"new\", " << JsonMembers(true) << "}";
  PresetStore store(folder);
  std::string error;
  for (const char* name : {"old", "new", "old"}) {
    const std::optional<DialogSnapshot> loaded = store.Load(name, DialogSnapshot{}, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, Expected()) << name;
  }
  const std::string rewritten = ReadText(folder / "old.json");
  EXPECT_NE(rewritten.find(R"("format": "mp3")"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find(R"("frameSize": "852x480 - hd480")"), std::string::npos) << rewritten;
  fs::remove_all(folder);

  // The kept task list.
  const auto queue = [](bool byName) {
    return R"({"kind":"brelvane task list","version":1,"tasks":[{"source":"/a.avi","output":"/a.mp3",)"
           R"("state":"waiting","settings":{)" +
           JsonMembers(byName) + "}}]}";
  };
  const auto oldQueue = ReadQueueJson(queue(false), error);
  const auto newQueue = ReadQueueJson(queue(true), error);
  ASSERT_TRUE(oldQueue && newQueue) << error;
  EXPECT_EQ(oldQueue->front().settings, Expected());
  EXPECT_EQ(newQueue->front().settings, Expected());
  EXPECT_NE(WriteQueueJson(*oldQueue).find(R"("format": "mp3")"), std::string::npos);
}
