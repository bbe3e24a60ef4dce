/*
 * Opens a source for the probe in a fixed order. An empty name, a missing path, a folder, a
 * CheckSourceFile refusal and an empty regular file each become a coded message before FFmpeg sees
 * the file. After that, an optional forced demuxer is looked up and the file is opened; a detected
 * image pipe demuxer is replaced by reopening the file with image2, and then stream information is
 * read. Every failure fills both the English text and the coded message of the single ProbeInput
 * returned, and leaves its context null.
 */
#include "engine/probe/ProbeOpen.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/common/SourceFile.h"

namespace {

// Takes the bytes as UTF-8, so std::filesystem converts the name to the native path encoding.
std::filesystem::path PathFromUtf8(const std::string& fileName) {
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

// Detection picks an image pipe demuxer ("png_pipe", "mjpeg_pipe"...) for a lone picture file; the
// image2 demuxer reads the same file, gives it a frame rate and a duration, and its name is what
// the rest of the program knows a still picture by.
bool IsImagePipe(const AVInputFormat* format) {
  // A plain suffix test on the demuxer name: "png_pipe" matches, but a name that is only "_pipe"
  // does not, because the length comparison is strict.
  const std::string_view name = format->name;
  constexpr std::string_view suffix = "_pipe";
  return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// The refused input, to be returned.
ProbeInput&& Refuse(ProbeInput& input, TMessage message, std::string englishText) {
  input.message = std::move(message);
  input.error = std::move(englishText);
  // Returns the caller's own object as an rvalue, so "return Refuse(...)" moves it into the
  // result. Call sites that ignore the return value still keep the filled fields.
  return std::move(input);
}

// On failure the refusal is written into input, and the caller sees only a null context.
ff::InputContext OpenContext(const std::string& fileName, const AVInputFormat* format, ProbeInput& input) {
  ff::Dictionary options;
  // The probe reads the one file it is given: a "%d" in its name is not a sequence pattern.
  if (format && std::string_view(format->name) == "image2") av_dict_set(&options, "pattern_type", "none", 0);
  AVFormatContext* raw = nullptr;
  // avformat_open_input frees and nulls raw when it fails, so only the success path wraps it.
  const int err = avformat_open_input(&raw, ff::FileUrl(fileName).c_str(), format, &options);
  if (err < 0) {
    Refuse(input, {TMessageCode::NotMedia, {fileName}, ff::ErrorText(err)},
           "Cannot read \"" + fileName + "\" as media: " + ff::ErrorText(err));
    return nullptr;
  }
  return ff::InputContext(raw);
}

}  // namespace

bool IsMovingVideo(const AVStream* stream) {
  return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

ProbeInput OpenProbeInput(const std::string& fileName, const std::string& formatName) {
  ProbeInput input;
  // An empty name counts as file not found but carries its own English text.
  if (fileName.empty()) {
    return Refuse(input, {TMessageCode::FileNotFound, {fileName}, {}}, "No file name given");
  }
  std::error_code ec;
  const std::filesystem::path path = PathFromUtf8(fileName);
  const auto status = std::filesystem::status(path, ec);
  // An error from status, such as a denied permission, is also reported as file not found.
  if (ec || !std::filesystem::exists(status)) {
    return Refuse(input, {TMessageCode::FileNotFound, {fileName}, {}},
                  "File not found: \"" + fileName + "\"");
  }
  if (std::filesystem::is_directory(status)) {
    return Refuse(input, {TMessageCode::IsFolder, {fileName}, {}},
                  "\"" + fileName + "\" is a folder, not a media file");
  }
  if (!ff::CheckSourceFile(fileName, input.error)) {  // a FIFO or device would block
    // Uses the coded refusal from SourceFileRefusal when there is one; otherwise the English text
    // is wrapped uncoded.
    input.message = ff::SourceFileRefusal(fileName).value_or(UncodedMessage(input.error));
    return input;
  }
  // Only regular files are sized here. For any other file, fileSize stays 0 until the IO context
  // fills it at the end.
  if (std::filesystem::is_regular_file(status)) {
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) input.fileSize = static_cast<int64_t>(size);
    if (!ec && size == 0) {
      return Refuse(input, {TMessageCode::EmptyFile, {fileName}, {}},
                    "The file is empty: \"" + fileName + "\"");
    }
  }

  const AVInputFormat* forced = nullptr;
  // An unknown forced name is refused rather than falling back to detection.
  if (!formatName.empty()) {
    forced = av_find_input_format(formatName.c_str());
    if (!forced) {
      return Refuse(input, {TMessageCode::UnknownInputFormat, {formatName}, {}},
                    "Unknown input format \"" + formatName + "\"");
    }
  }

  input.context = OpenContext(fileName, forced, input);
  if (!input.context) return input;
  // Only a detected pipe demuxer is swapped; a forced one is kept. The first context is freed
  // before the file is reopened.
  if (!forced && IsImagePipe(input.context->iformat)) {
    input.context.reset();
    input.context = OpenContext(fileName, av_find_input_format("image2"), input);
    if (!input.context) return input;
  }

  // On failure the open context is dropped, so a refused input never carries one.
  const int err = avformat_find_stream_info(input.context.get(), nullptr);
  if (err < 0) {
    Refuse(input, {TMessageCode::StreamsUnreadable, {fileName}, ff::ErrorText(err)},
           "Cannot read the streams of \"" + fileName + "\": " + ff::ErrorText(err));
    input.context.reset();
    return input;
  }
  // avio_size can be negative for input that cannot seek, so it is clamped to 0.
  if (input.fileSize <= 0 && input.context->pb)
    input.fileSize = std::max<int64_t>(0, avio_size(input.context->pb));
  return input;
}
