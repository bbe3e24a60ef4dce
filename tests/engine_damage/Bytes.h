#pragma once
// Reading the numbers of a file's structure, where a test damages chosen bytes.

#include <cstddef>
#include <cstdint>
#include <string>

// The little-endian 32-bit number at `at` (RIFF's chunk sizes and index entries).
inline uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}
