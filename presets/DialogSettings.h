#pragma once
// The settings dialog's settings as named values, for the remembered session and for presets. One
// list names every setting once (SettingsFields.h); the clip (which belongs to one file) is never among them,
// and the output folder only in the session's.

#include "builder/DialogSnapshot.h"
#include "presets/FlatJson.h"

enum class SettingsScope {
  Task,     // what the kept task list holds of a task: everything but the clip, kept beside it
  Session,  // what carries over to the next run of the program: all but what belongs to one source
  Preset,   // what a preset holds: the session's settings but the output folder
};

// Choices are stored by their items' names ("format": "mp4"), which stay when a list grows or is
// reordered.
FlatObject SettingsToFlat(const DialogSnapshot& settings, SettingsScope scope);

// The settings of `scope` that `flat` holds with the right kind of value and, for a choice, the name
// of one of its items (or, as earlier versions saved it, an index within its list), laid over
// `base`; anything else in `flat` is ignored.
DialogSnapshot SettingsFromFlat(const FlatObject& flat, SettingsScope scope, DialogSnapshot base);

// Whether `flat` holds a choice by its place in the list, as earlier versions saved them: such a
// file is worth writing again by name.
bool HoldsChoiceByPlace(const FlatObject& flat);

// `base` with every setting of the preset scope back at the dialog's first-showing value.
DialogSnapshot WithPresetDefaults(DialogSnapshot base);
