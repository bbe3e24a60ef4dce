/*
 * Gives FFmpeg a path as a file-protocol URL and decides by file type whether a local path may be
 * opened as a source. SourceFileRefusal makes a coded message, and CheckSourceFile turns it into
 * English text.
 */
#include "engine/common/SourceFile.h"

#include <filesystem>
#include <system_error>

namespace ff {

std::string FileUrl(const std::string& path) { return "file:" + path; }

std::optional<TMessage> SourceFileRefusal(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The bytes are read as a u8string, so the path is decoded as UTF-8. An error from status is
  // handled as a missing file.
  const fs::file_status status = fs::status(fs::path(std::u8string(path.begin(), path.end())), ec);
  const char* kind = nullptr;
  switch (ec ? fs::file_type::not_found : status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:  // the opening reports it in FFmpeg's words
      return std::nullopt;
    case fs::file_type::directory:
      // A folder carries only the path. Other kinds carry the path and a one-word kind that
      // CheckSourceFile reads back.
      return TMessage{TMessageCode::IsFolder, {path}, {}};
    case fs::file_type::fifo:
      kind = "fifo";
      break;
    case fs::file_type::socket:
      kind = "socket";
      break;
    case fs::file_type::block:
    case fs::file_type::character:
      kind = "device";
      break;
    default:
      kind = "other";
      break;
  }
  return TMessage{TMessageCode::NotRegularFile, {path, kind}, {}};
}

bool CheckSourceFile(const std::string& path, std::string& error) {
  const std::optional<TMessage> refusal = SourceFileRefusal(path);
  if (!refusal) return true;
  const std::string kind = refusal->Arg(1);
  if (kind == "other") {
    error = "\"" + path + "\" is not a regular file: not read";
    return false;
  }
  // Example: a FIFO at /tmp/p gives "/tmp/p" is a FIFO (named pipe), not a media file: not read.
  const char* text = refusal->Code == TMessageCode::IsFolder ? "a folder"
                     : kind == "fifo"                        ? "a FIFO (named pipe)"
                     : kind == "socket"                      ? "a socket"
                                                             : "a device";
  error = "\"" + path + "\" is " + text + ", not a media file: not read";
  return false;
}

}  // namespace ff
