// Output names against real files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "builder/OptionBuilder.h"
#include "builder/OutputNaming.h"

namespace fs = std::filesystem;

namespace {

// Format indexes for DialogSnapshot::formatIndex. The cases below show what each one gives: 9 ends
// the name in ".mp4", 11 adds "_psp" before ".mp4", and 2 adds "_dvd_auto" and ends in ".mpg".
constexpr int kMp4 = 9, kPsp = 11, kDvd = 2;

// Gives each test its own folder under the system temporary directory, named from the process id
// and the test's name, so runs side by side never share files. The "out" and "v.d" subfolders
// exist from the start because some cases use them as the chosen folder or as the source's folder.
class OutputNaming : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brelvane_naming_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes leftovers from an earlier run with the same id and test name, so that no stale file
    // makes a name look taken.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "v.d");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Expected names also pass through here, so both sides of each comparison carry the same folder
  // prefix.
  std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
  // Writes a one-byte file, or truncates an existing one. Only the file's existence matters to the
  // naming code, not its contents.
  void Touch(const std::string& rel) const { std::ofstream(dir_ / rel) << "x"; }

  fs::path dir_;
};

// One naming scenario: the files, folders and task names that exist before the build, and the
// expected result relative to the fixture folder.
struct NamingCase {
  const char* what;
  const char* source;  // relative to the temporary folder
  int format;
  const char* outDir;  // relative folder; nullptr: "<same as input>"
  bool overwrite;
  std::vector<const char*> files;    // existing files
  std::vector<const char*> folders;  // existing folders
  // These go into NamingContext::takenNames as full paths. In the cases below, a taken name is
  // skipped even when nothing is on disk and even with overwrite on.
  std::vector<const char*> taken;    // names of tasks already in the list
  const char* expected;
};

// Across these cases, the "_(new)" marker is always added, even when the plain name is free. A
// numbered "_(new_N)" is used only when the marker name is taken by a task, or by a regular file
// while overwrite is off. N is the first free number from 1, so a task holding _(new) and
// _(new_2), plus a file holding _(new_1), gives _(new_3).
TEST_F(OutputNaming, BesideTheSourceOrInTheChosenFolder) {
  const NamingCase cases[] = {
      {"beside the source", "clip.rmvb", kMp4, nullptr, false, {}, {}, {}, "clip_(new).mp4"},
      {"a special suffix", "clip.rmvb", kPsp, nullptr, false, {}, {}, {}, "clip_(new)_psp.mp4"},
      {"a disc target", "clip.rmvb", kDvd, nullptr, false, {}, {}, {}, "clip_(new)_dvd_auto.mpg"},
      {"chosen folder", "clip.rmvb", kMp4, "out/", false, {}, {}, {}, "out/clip_(new).mp4"},
      {"last dot only", "clip.part1.avi", kMp4, nullptr, false, {}, {}, {}, "clip.part1_(new).mp4"},
      {"no extension", "clip", kMp4, nullptr, false, {}, {}, {}, "clip_(new).mp4"},
      {"dot in the folder name", "v.d/clip", kMp4, nullptr, false, {}, {}, {}, "v.d/clip_(new).mp4"},
      {"marker even when the plain name is free",
       "clip.mp4",
       kMp4,
       nullptr,
       false,
       {"clip.mp4"},
       {},
       {},
       "clip_(new).mp4"},
      {"first free number",
       "clip.rmvb",
       kMp4,
       nullptr,
       false,
       {"clip_(new).mp4", "clip_(new_1).mp4"},
       {},
       {},
       "clip_(new_2).mp4"},
      {"overwrite on replaces",
       "clip.rmvb",
       kMp4,
       nullptr,
       true,
       {"clip_(new).mp4", "clip_(new_1).mp4"},
       {},
       {},
       "clip_(new).mp4"},
      {"in the chosen folder",
       "clip.rmvb",
       kMp4,
       "out/",
       false,
       {"out/clip_(new).mp4"},
       {},
       {},
       "out/clip_(new_1).mp4"},
      {"a folder does not count",
       "clip.rmvb",
       kMp4,
       nullptr,
       false,
       {},
       {"clip_(new).mp4"},
       {},
       "clip_(new).mp4"},
      {"taken by a task, overwrite on",
       "clip.rmvb",
       kMp4,
       nullptr,
       true,
       {"clip_(new).mp4"},
       {},
       {"clip_(new).mp4"},
       "clip_(new_1).mp4"},
      {"taken by a task, nothing on disk",
       "clip.rmvb",
       kMp4,
       "out/",
       false,
       {},
       {},
       {"out/clip_(new).mp4"},
       "out/clip_(new_1).mp4"},
      {"taken and on disk, overwrite off",
       "clip.rmvb",
       kMp4,
       nullptr,
       false,
       {"clip_(new_1).mp4"},
       {},
       {"clip_(new).mp4", "clip_(new_2).mp4"},
       "clip_(new_3).mp4"},
      {"another task's name is not ours",
       "clip.rmvb",
       kMp4,
       nullptr,
       false,
       {},
       {},
       {"clip_(new).avi"},
       "clip_(new).mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilds the folder for every case, so files and folders from the previous case cannot
    // change this one's result.
    TearDown();
    SetUp();
    for (const char* f : c.files) Touch(f);
    for (const char* f : c.folders) fs::create_directories(dir_ / f);
    DialogSnapshot d;
    d.formatIndex = c.format;
    d.overwriteChecked = c.overwrite;
    if (c.outDir) d.outPath = Path(c.outDir);
    // Existence is checked on the real disk. The "a folder does not count" case shows that a
    // directory with the output's name does not push the number up.
    NamingContext naming{RegularFileExists, {}};
    for (const char* t : c.taken) naming.takenNames.insert(Path(t));
    // The probe carries only the source path. The format name is empty and the duration 0, and
    // none of the expected names depend on them.
    const TOutputOptions out = BuildOutputOptions(d, ProbeView{Path(c.source), "", 0}, naming);
    EXPECT_EQ(out.FileName, Path(c.expected));
    // The record allows overwriting in every case, even with the box unticked. When overwrite is
    // off, the file name itself has already been moved past existing files.
    EXPECT_TRUE(out.Overwrite);
  }
}

// The design's own examples, with a stand-in for the disk. Beside the source, a Windows path gives
// the same name on every platform, as the folder part is kept whole either way.
TEST(OutputNamingPaths, DesignExamples) {
  // Only these two names exist, and only when filesExist is true, so one lambda serves both the
  // empty folder and the crowded one.
  const std::set<std::string> onDisk = {"D:\\v\\clip_(new).mp4", "D:\\v\\clip_(new_1).mp4"};
  auto build = [&](int format, const char* outPath, bool overwrite, bool filesExist) {
    DialogSnapshot d;
    d.formatIndex = format;
    d.outPath = outPath;
    d.overwriteChecked = overwrite;
    // The existence check captures onDisk and filesExist by reference, so each call to build sees
    // its own filesExist argument.
    const NamingContext naming{[&](const std::string& p) { return filesExist && onDisk.count(p) > 0; }, {}};
    return BuildOutputOptions(d, ProbeView{"D:\\v\\clip.rmvb", "rm", 0}, naming).FileName;
  };
  EXPECT_EQ(build(kMp4, "<same as input>", false, false), "D:\\v\\clip_(new).mp4");
  EXPECT_EQ(build(kPsp, "<same as input>", false, false), "D:\\v\\clip_(new)_psp.mp4");
#ifdef _WIN32
  // Checked only when _WIN32 is defined, where "E:\\out\\" is a folder path.
  EXPECT_EQ(build(kMp4, "E:\\out\\", false, false), "E:\\out\\clip_(new).mp4");
#endif
  // Both _(new) and _(new_1) exist and overwrite is off, so the first free number is 2.
  EXPECT_EQ(build(kMp4, "<same as input>", false, true), "D:\\v\\clip_(new_2).mp4");
  // With overwrite on, the existing marker name is reused rather than numbered.
  EXPECT_EQ(build(kMp4, "<same as input>", true, true), "D:\\v\\clip_(new).mp4");
}

// Source paths keep their delimiters; the folder part ends at the last delimiter of the platform.
TEST(OutputNamingPaths, FolderAndBaseName) {
  const struct {
    const char* path;
    const char* folder;
    const char* base;
  } cases[] = {
      {"/v/clip.rmvb", "/v/", "clip"},
      {"/v/clip.part1.avi", "/v/", "clip.part1"},
      {"/v.d/clip", "/v.d/", "clip"},
      {"clip", "", "clip"},
      {"//srv/share/a.b/c.d.e", "//srv/share/a.b/", "c.d"},
#ifdef _WIN32
      {"D:\\v\\clip.rmvb", "D:\\v\\", "clip"},
      {"D:\\v.x\\clip", "D:\\v.x\\", "clip"},
#endif
  };
  // FolderPart keeps everything up to and including the last delimiter. FileNameWithoutExtension
  // drops that folder and then cuts at the last dot. So "//srv/share/a.b/c.d.e" gives
  // "//srv/share/a.b/" and "c.d": the dot in "a.b" lies in the folder and is ignored. A path with
  // no delimiter gives an empty folder.
  for (const auto& c : cases) {
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameWithoutExtension(c.path), c.base) << c.path;
  }
  // The "<same as input>" value keeps the source's folder, while any other outPath replaces it. No
  // marker or extension is added at this stage.
  EXPECT_EQ(OutputBaseName("/v/clip.rmvb", "<same as input>"), "/v/clip");
  EXPECT_EQ(OutputBaseName("/v/clip.rmvb", "/out/"), "/out/clip");
}

}  // namespace
