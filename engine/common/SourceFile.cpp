#include "engine/common/SourceFile.h"

#include <filesystem>
#include <system_error>

namespace ff {

std::string FileUrl(const std::string& path) { return "file:" + path; }

bool CheckSourceFile(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(std::u8string(path.begin(), path.end())), ec);
  const char* kind = nullptr;
  switch (ec ? fs::file_type::not_found : status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:  // the opening reports it in FFmpeg's words
      return true;
    case fs::file_type::directory:
      kind = "a folder";
      break;
    case fs::file_type::fifo:
      kind = "a FIFO (named pipe)";
      break;
    case fs::file_type::socket:
      kind = "a socket";
      break;
    case fs::file_type::block:
    case fs::file_type::character:
      kind = "a device";
      break;
    default:
      error = "\"" + path + "\" is not a regular file: not read";
      return false;
  }
  error = "\"" + path + "\" is " + kind + ", not a media file: not read";
  return false;
}

}  // namespace ff
