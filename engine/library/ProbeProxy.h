#pragma once
// The probe that the engine lends to the window, the dialog and the command line: the real probe
// runs in the probe process (ProbeProcess), and this forwards each call to it. What a loaded
// source is comes back with the answer to LoadFile and is kept here, so that the describing calls
// cost nothing; seeks and frames are asked for one by one. When the process has been started
// afresh since the source was loaded (the checks of a damaged file crashed it), the source is
// loaded again, and the last seek made again, before the next seek or frame.
//
// Ownership: borrows the process, which the engine owns. Threading: as TAVProbe.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/Probe.h"
#include "engine/library/ProbeProcess.h"

class ProbeProxy final : public TAVProbe {
 public:
  explicit ProbeProxy(ProbeProcess& process) : process_(process) {}

  bool LoadFile(const std::string& fileName, const std::string& formatName) override;
  void Close() override;

  std::string GetFileName() const override { return facts_.fileName; }
  int64_t GetFileSize() const override { return facts_.fileSize; }
  std::string GetFormatName() const override { return facts_.formatName; }
  std::string GetFileInfoText() const override { return facts_.infoText; }
  TFileStreamInfo GetFileStreamInfo() const override { return facts_.streamInfo; }
  int VideoStreamCount() const override { return facts_.streamInfo.VideoStreamCount; }
  int VideoStreamIndex() const override { return facts_.videoStreamIndex; }

  bool SeekFrame(int64_t timeUs, int streamIndex) override;
  const TFramePicture& ReadFramePicture(int streamIndex) override;
  const TFramePicture& GetFramePicture() const override { return picture_; }

  std::string LastError() const override { return lastError_; }
  TMessage LastMessage() const override { return lastMessage_; }

  bool CanOverlayPicture() const override;
  bool CanDrawText() const override;
  bool ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                         TFramePicture& picture) override;

 private:
  struct Loaded {
    std::string fileName;
    std::string formatName;
    uint64_t generation = 0;                      // the process that holds it
    std::optional<std::pair<int64_t, int>> seek;  // the last seek: time and stream
  };

  worker::ProbeReply Ask(const worker::ProbeRequest& request, const std::string& file,
                         std::vector<uint32_t>* pixels = nullptr);
  // The loaded source is open in the running process (loaded again when that process is new).
  bool SourceOpen();
  void Forget();

  ProbeProcess& process_;
  std::optional<Loaded> loaded_;
  worker::ProbeFacts facts_;
  TFramePicture picture_;
  std::string lastError_;
  TMessage lastMessage_;
};
