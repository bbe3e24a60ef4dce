// The two functions the window program looks up after loading the engine library, and the
// command line's way out when it must end at once.

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/api/MediaEngine.h"
#include "engine/convert/output/TempRegistry.h"
#include "engine/library/BatchEngine.h"
#include "engine/library/FFmpegVersions.h"
#include "engine/library/WorkerRegistry.h"

int brelvane_engine_check(char* errorText, int errorTextSize) {
  std::string error;
  if (CheckLibraryVersions(LoadedLibraryVersions(), error)) return 0;
  if (errorText && errorTextSize > 0) {
    const size_t length = std::min(error.size(), static_cast<size_t>(errorTextSize) - 1);
    std::memcpy(errorText, error.data(), length);
    errorText[length] = '\0';
  }
  return 1;
}

IMediaEngine* brelvane_engine_create() {
  try {
    return new BatchEngine();
  } catch (...) {
    return nullptr;
  }
}

void brelvane_engine_remove_temporary_files() {
  ff::RemoveRegisteredTemps();
  EndRegisteredWorkers();  // the conversions run in these processes
}
