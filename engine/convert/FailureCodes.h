#pragma once
// A conversion's failure that was worded where it happened, deep in a stage that knows no file
// (an encoder, the filters, the watermark's picture), as a code for the window to word in its own
// language: its family is read from the start of the engine's own English text, and FFmpeg's
// text after it becomes the detail. A failure of no known family is still coded, with the
// engine's text as its detail, so that no window shows an English sentence alone.
//
// Plain function; any thread.

#include <string>

#include "engine/api/Message.h"

namespace ff {

TMessage CodedFailure(const std::string& fileName, const std::string& englishText);

}  // namespace ff
