/*
 * Stands in for the engine's probe in dialog tests: public fields describe the made-up source and
 * the pictures it hands out, and tests change them before calling LoadProbe. Every SeekFrame is
 * recorded with its stream index, every ReadFramePicture is counted, and every ReadOutputPicture
 * call is kept with copies of its options, so tests can check what the dialog asked for.
 * ReadFramePicture builds its picture from the fields at the time of the call and stamps it with
 * the last seek time.
 */
#pragma once
// A probe that describes a made-up source and hands out solid pictures; it records every seek.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/Probe.h"

class FakeProbe : public TAVProbe {
 public:
  std::string fileName = "/videos/source.avi";
  std::string formatName = "avi";
  // 10 s by default, so at a step of 1000 us the track bar runs from 0 to 10000.
  int64_t durationUs = 10'000'000;
  int videoStreams = 1;
  int videoIndex = 0;
  int pictureWidth = 320;
  int pictureHeight = 240;
  bool hdr = false;  // a PQ or HLG transfer
  int bitDepth = 8;
  // Opaque ARGB; the dialog tests look for this exact value on the canvas.
  uint32_t pictureColor = 0xFF204080;
  bool shortPixels = false;  // a picture whose buffer holds fewer pixels than its size says
  std::string infoText = "Input #0, avi";
  bool canOverlay = false;  // the engine's watermark filters
  bool canDrawText = false;
  bool refuseOutputPicture = false;
  TMessage outputPictureRefusal;  // what LastMessage() says after a refusal
  std::vector<TTrackInfo> audioTracks;
  std::vector<TTrackInfo> subtitleTracks;

  std::vector<int64_t> seeks;
  std::vector<int> seekStreams;
  int reads = 0;
  struct OutputRead {
    TInputOptions input;
    TOutputOptions output;
    int64_t timeUs;
  };
  std::vector<OutputRead> outputReads;

  bool LoadFile(const std::string& name, const std::string&) override {
    fileName = name;
    return true;
  }
  void Close() override {}
  std::string GetFileName() const override { return fileName; }
  int64_t GetFileSize() const override { return 1000; }
  std::string GetFormatName() const override { return formatName; }
  std::string GetFileInfoText() const override { return infoText; }
  TFileStreamInfo GetFileStreamInfo() const override {
    TFileStreamInfo info;
    info.Duration = durationUs;
    info.VideoStreamCount = videoStreams;
    info.VideoIsHdr = hdr;
    info.VideoBitDepth = bitDepth;
    info.AudioTracks = audioTracks;
    info.SubtitleTracks = subtitleTracks;
    return info;
  }
  int VideoStreamCount() const override { return videoStreams; }
  // Returns -1 when there is no video, whatever videoIndex holds.
  int VideoStreamIndex() const override { return videoStreams > 0 ? videoIndex : -1; }
  bool SeekFrame(int64_t timeUs, int streamIndex) override {
    seeks.push_back(timeUs);
    seekStreams.push_back(streamIndex);
    return true;
  }
  // Negative sizes give an empty buffer instead of wrapping to a huge size_t, and shortPixels then
  // halves the buffer. PtsUs is the last seek time, or 0 before any seek.
  const TFramePicture& ReadFramePicture(int) override {
    ++reads;
    picture_.Width = pictureWidth;
    picture_.Height = pictureHeight;
    picture_.PtsUs = seeks.empty() ? 0 : seeks.back();
    picture_.Pixels.assign(static_cast<size_t>(pictureWidth > 0 ? pictureWidth : 0) *
                               static_cast<size_t>(pictureHeight > 0 ? pictureHeight : 0),
                           pictureColor);
    if (shortPixels) picture_.Pixels.resize(picture_.Pixels.size() / 2);
    return picture_;
  }
  const TFramePicture& GetFramePicture() const override { return picture_; }
  // Both stay empty unless refuseOutputPicture is set, so a test can prepare the refusal message
  // in advance.
  std::string LastError() const override { return refuseOutputPicture ? outputPictureRefusal.Detail : ""; }
  TMessage LastMessage() const override { return refuseOutputPicture ? outputPictureRefusal : TMessage{}; }
  bool CanOverlayPicture() const override { return canOverlay; }
  bool CanDrawText() const override { return canDrawText; }
  // A picture of 200x100 in solid red.
  bool ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                         TFramePicture& picture) override {
    // The call is recorded before the refusal check, so refused calls are kept too.
    outputReads.push_back({input, output, timeUs});
    if (refuseOutputPicture) return false;
    picture.Width = 200;
    picture.Height = 100;
    // 0xFFFF0000 is opaque red in the same ARGB layout.
    picture.Pixels.assign(200 * 100, 0xFFFF0000u);
    return true;
  }

 private:
  // Both picture getters return this by reference, so it lives as long as the probe and each read
  // overwrites it.
  TFramePicture picture_;
};
