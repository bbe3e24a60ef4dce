#pragma once
// The option builder's per-format step: what the chosen format forces into the output record.

#include <string>

#include "engine/api/Options.h"
#include "formats/OutputFormats.h"

// Forces the format's fields (they win over the user's choices), fills the format's own values into
// the choices the user left automatic, and sets the disc target with the norm of grpNorm.
void ApplyFormatOverrides(const formats::OutputFormat& format, int normIndex, TOutputOptions& out);
