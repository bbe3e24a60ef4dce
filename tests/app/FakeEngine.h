#pragma once
// A scriptable stand-in for the engine library, for the main window's tests: records every call,
// refuses inputs or outputs on request, and lets the test raise the engine's events.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/api/MediaEngine.h"

class FakeProbe final : public TAVProbe {
 public:
  // Script.
  bool refuseLoad = false;
  std::string loadError = "Invalid data found when processing input";
  int64_t durationUs = 59'900'000;
  int64_t fileSize = 123456;
  std::set<std::string> unreadable;  // paths that fail to load
  bool videoIsHdr = false;           // a 10-bit HDR (PQ or HLG) video
  std::vector<TTrackInfo> audioTracks;
  std::vector<TTrackInfo> subtitleTracks;
  // Record.
  int loads = 0;
  int closes = 0;
  bool open = false;

  bool LoadFile(const std::string& fileName, const std::string&) override {
    ++loads;
    if (refuseLoad || unreadable.count(fileName)) return false;
    fileName_ = fileName;
    open = true;
    frame_.Width = 16;
    frame_.Height = 12;
    frame_.Pixels.assign(16 * 12, 0xFF336699u);
    return true;
  }
  void Close() override {
    ++closes;
    open = false;
  }
  std::string GetFileName() const override { return fileName_; }
  int64_t GetFileSize() const override { return fileSize; }
  std::string GetFormatName() const override { return "mov,mp4,m4a,3gp,3g2,mj2"; }
  std::string GetFileInfoText() const override { return "Input: fake\nDuration: 59.9 s"; }
  TFileStreamInfo GetFileStreamInfo() const override {
    TFileStreamInfo info;
    info.Duration = durationUs;
    info.VideoStreamCount = 1;
    info.AudioStreamCount = 1;
    info.VideoIsHdr = videoIsHdr;
    info.VideoBitDepth = videoIsHdr ? 10 : 8;
    info.AudioTracks = audioTracks;
    info.SubtitleTracks = subtitleTracks;
    return info;
  }
  int VideoStreamCount() const override { return 1; }
  int VideoStreamIndex() const override { return 0; }
  bool SeekFrame(int64_t, int) override { return true; }
  const TFramePicture& ReadFramePicture(int) override { return frame_; }
  const TFramePicture& GetFramePicture() const override { return frame_; }
  std::string LastError() const override { return loadError; }

 private:
  std::string fileName_;
  TFramePicture frame_;
};

class FakeEngine final : public IMediaEngine {
 public:
  // Script.
  bool refuseInput = false;
  bool refuseOutput = false;
  std::string error;
  std::function<void()> onBreak;     // runs inside BreakConverting
  std::function<void()> onAddInput;  // runs inside AddInputFile
  std::set<std::string> refusedInputs;
  // Record.
  std::vector<std::string> calls;  // "StartConvert 2", "SetPreview 0", ...
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  std::vector<int32_t> startTimes;  // each input's clip start
  std::vector<bool> keepExisting;   // each input's SetKeepExistingOutput
  std::vector<int> ids;             // each input's id, as the engine gives them
  int nextId = 0;
  TEngineEvents events;
  FakeProbe probe;

  void SetEvents(TEngineEvents e) override { events = std::move(e); }
  TAVProbe& Probe() override { return probe; }
  void SetLogLevel(TLogLevel level) override { record("SetLogLevel", static_cast<int>(level)); }
  void SetThreadPriority(TThreadPriority priority) override {
    record("SetThreadPriority", static_cast<int>(priority));
  }
  void SetPreview(bool on) override { record("SetPreview", on); }

  int AddInputFile(const std::string& fileName, const TInputOptions& options) override {
    if (onAddInput) onAddInput();
    if (refuseInput || refusedInputs.count(fileName)) {
      error = "No such file or directory";
      return -1;
    }
    inputs.push_back(fileName);
    startTimes.push_back(options.StartTime);
    keepExisting.push_back(false);
    outputs.emplace_back();
    ids.push_back(nextId);
    return nextId++;
  }
  bool SetOutputFile(int id, const std::string& fileName, const TOutputOptions&) override {
    if (refuseOutput) {
      error = "Unknown encoder";
      return false;
    }
    outputs.at(Place(id)) = fileName;
    return true;
  }
  bool SetKeepExistingOutput(int id, bool keep) override {
    record("SetKeepExistingOutput " + std::to_string(id), keep);
    const size_t place = Place(id);
    if (place >= ids.size()) return false;
    keepExisting[place] = keep;
    return true;
  }
  void RemoveInputFile(int id) override {
    record("RemoveInputFile", id);
    const auto place = static_cast<std::ptrdiff_t>(Place(id));
    if (place >= static_cast<std::ptrdiff_t>(ids.size())) return;
    inputs.erase(inputs.begin() + place);
    outputs.erase(outputs.begin() + place);
    startTimes.erase(startTimes.begin() + place);
    keepExisting.erase(keepExisting.begin() + place);
    ids.erase(ids.begin() + place);
  }
  void ClearInputFiles() override {
    record("ClearInputFiles");
    inputs.clear();
    outputs.clear();
    startTimes.clear();
    keepExisting.clear();
    ids.clear();
    nextId = 0;
  }
  // Where the task `id` is in the lists above; their size for none.
  size_t Place(int id) const {
    return static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  int InputFileCount() const override { return static_cast<int>(inputs.size()); }

  void StartConvert(int concurrent) override {
    record("StartConvert", concurrent);
    running = true;
  }
  void PauseConverting() override { record("PauseConverting"); }
  void ResumeConverting() override { record("ResumeConverting"); }
  void BreakConverting() override {
    record("BreakConverting");
    if (onBreak) onBreak();
  }
  bool IsConverting() const override { return running; }
  std::string LastError() const override { return error; }

  // What the engine does when task `index` has converted: writes its output under its name, or,
  // when told to keep an existing file there, under the first free "_(new_N)" name. Returns the
  // name written, which the end-of-task report carries.
  // Writes the output of the task at `index` in the lists above.
  std::string WriteOutput(int index) {
    std::string name = outputs.at(static_cast<size_t>(index));
    const size_t marker = name.rfind("_(new");
    for (int n = 1; keepExisting.at(static_cast<size_t>(index)) && std::filesystem::exists(name); ++n)
      name = outputs[static_cast<size_t>(index)].substr(0, marker) + "_(new_" + std::to_string(n) + ")" +
             outputs[static_cast<size_t>(index)].substr(
                 outputs[static_cast<size_t>(index)].find(')', marker) + 1);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << "converted";
    return name;
  }

  bool Called(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }

  bool running = false;

 private:
  void record(const std::string& name, int value) { calls.push_back(name + " " + std::to_string(value)); }
  void record(const std::string& name) { calls.push_back(name); }
};
