#pragma once
// The probe as the engine library lends it: each call answered by its probe process.

#include <memory>

#include "engine/api/MediaEngine.h"
#include "tests/engine_library/LoadedEngine.h"

namespace probetest {

// The probe of a new engine, which lives as long as the probe is held.
inline std::shared_ptr<TAVProbe> EngineProbe() {
  std::shared_ptr<IMediaEngine> engine = enginetest::CreateEngine();
  return std::shared_ptr<TAVProbe>(engine, &engine->Probe());
}

}  // namespace probetest
