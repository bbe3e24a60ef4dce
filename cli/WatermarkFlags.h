#pragma once
// The --watermark-* flags: each sets the settings dialog's watermark box as a user would (the kind
// ticked, and its edit filled). The colour is typed as ordinary red-green-blue digits and stored
// as the dialog stores HookTextColor, blue-green-red.

#include <string>

#include "builder/DialogSnapshot.h"

// Applies one flag; an error message for a value the dialog would refuse, empty when accepted.
std::string ApplyWatermarkFlag(DialogSnapshot& dialog, const std::string& flag, const std::string& value);
