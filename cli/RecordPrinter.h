#pragma once
// The dry run's text: every field of both records in record order, one "side.Field=value" line
// each, then an empty line. Booleans are true/false, integers decimal; in texts a backslash, CR and
// LF are written \\, \r and \n so that every field stays on its line.

#include <ostream>
#include <string>
#include <string_view>

#include "engine/api/Options.h"

std::string EscapeFieldText(std::string_view text);
void PrintRecords(std::ostream& out, const TInputOptions& input, const TOutputOptions& output);
