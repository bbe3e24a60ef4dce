// A builder file may include the builder's headers, the format catalogue and the engine's records.
#include "builder/OptionBuilder.h"
#include "engine/api/Options.h"
#include "formats/OutputFormats.h"

int BuilderProbeOwnRooms() { return static_cast<int>(formats::kFormatCount); }
