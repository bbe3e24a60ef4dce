#pragma once
// The watermark box into the output record: the picture and the text with their margins, size,
// colour and time spans.

#include <cstdint>
#include <string_view>

#include "builder/DialogSnapshot.h"
#include "engine/api/Options.h"

// Sets the record's watermark fields for each kind that is enabled and checked (the picture also
// needs a path); with neither, the record keeps its defaults. Margins and size that are not whole
// numbers give 10, 20 and 16; an empty text gives "Brelvane".
void ApplyWatermark(const DialogSnapshot& dialog, TOutputOptions& out);

// Whether the spans of edtPTSs are in force (and so must be well-formed).
bool WatermarkTimesInForce(const DialogSnapshot& dialog);

// "0000FF" (blue, green, red) → 0x0000FF, the record's 0x00BBGGRR; white when not six hex digits.
int32_t ColorFromBgrHex(std::string_view hex);
