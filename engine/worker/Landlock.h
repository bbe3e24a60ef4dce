#pragma once
// Confines the calling process's file access with Landlock before a conversion opens anything:
// reading only where its source lies (the source's folder), its watermark picture and what FFmpeg
// and fontconfig need from the system (libraries, fonts and their caches, /proc/self, a few
// devices), writing only in its output folder. Threads started afterwards share the confinement;
// threads that exist already do not, so call it while the process has one thread.

#include <string>
#include <vector>

namespace worker {

struct FolderAccess {
  std::vector<std::string> readable;  // folders or files, read only
  std::vector<std::string> writable;  // folders: read, create, write and remove files in them
};

// What a conversion of `source` into `output` with the watermark picture `watermark` (may be
// empty) and the subtitle files `subtitleFiles` ("|"-separated, may be empty) may touch, the
// system's parts included.
FolderAccess ConversionAccess(const std::string& source, const std::string& output,
                              const std::string& watermark, const std::string& subtitleFiles = {});

enum class Confinement { Applied, NotOffered, Failed };
// Applies the access; `detail` says why when it was not applied. A path that cannot be opened
// (missing) is left out.
Confinement Confine(const FolderAccess& access, std::string& detail);

}  // namespace worker
