// Must not compile: the builder sees the engine's interface only, never its insides.
#include "builder/OptionBuilder.h"
#include "engine/convert/Transcoder.h"
