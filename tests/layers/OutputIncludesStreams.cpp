// Must not compile: the conversion's output room sits below the streams room and does not see it.
#include "engine/convert/output/OutputContainer.h"
#include "engine/convert/streams/InputSource.h"
