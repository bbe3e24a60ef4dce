#pragma once
// Paths travel through the engine as UTF-8 strings; the filesystem calls want std::filesystem::path.

#include <filesystem>
#include <string>

namespace ff {

inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace ff
