#pragma once
// The FFmpeg libraries' major versions: the ones the engine was built against and the ones the
// dynamic loader found. A different major version means a different ABI, so the engine refuses
// to run on it.

#include <string>
#include <vector>

struct LibraryVersion {
  std::string name;      // "libavcodec"
  unsigned runtime = 0;  // the library's own version number (major << 16 | minor << 8 | micro)
  int builtMajor = 0;    // LIB*_VERSION_MAJOR of the headers the engine was compiled with
};

// The six libraries the engine uses, as loaded into this process.
std::vector<LibraryVersion> LoadedLibraryVersions();

// True when every runtime major version equals its build's; otherwise false and a text that names
// the first library that differs.
bool CheckLibraryVersions(const std::vector<LibraryVersion>& versions, std::string& error);
