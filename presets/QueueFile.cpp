/*
 * Turns the window's task list into one JSON document and back. Each task is written as its
 * source, output, a state name from kStateNames, its settings and its kept partial files. Settings
 * go through SettingsToFlat with task scope, plus the per-task booleans and clip times from
 * kTaskBools and kTaskTimes. Reading checks the document's kind and version before any task, then
 * rejects the whole list at the first incomplete task, while a single setting of the wrong kind is
 * dropped and keeps its default.
 */
#include "presets/QueueFile.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "presets/DialogSettings.h"

namespace {

using nlohmann::json;

// A reader accepts only this exact kind string and this version number.
constexpr const char* kKind = "brelvane task list";
constexpr int kVersion = 1;

// Keys are part of the file's format: never rename one.
constexpr std::array<std::pair<TTaskState, const char*>, 6> kStateNames{{
    {TTaskState::Waiting, "waiting"},
    {TTaskState::Converting, "converting"},
    {TTaskState::Paused, "paused"},
    {TTaskState::Done, "done"},
    {TTaskState::Failed, "failed"},
    {TTaskState::Stopped, "stopped"},
}};

// A state missing from the table is written as "waiting".
const char* StateName(TTaskState state) {
  for (const auto& [value, name] : kStateNames)
    if (value == state) return name;
  return "waiting";
}

// Returns nullopt for any unknown name, which ReadQueueJson treats as an incomplete task.
std::optional<TTaskState> StateOf(const std::string& name) {
  for (const auto& [value, text] : kStateNames)
    if (name == text) return value;
  return std::nullopt;
}

// What the remembered session leaves out belongs to one task: its clip, and which watermark kinds
// the engine could draw when its dialog closed.
struct TaskBool {
  const char* key;
  bool DialogSnapshot::*member;
};
// Each entry pairs a key in the file with the snapshot member it fills; writing and reading both
// walk this table.
const TaskBool kTaskBools[] = {
    {"cutClipEnabled", &DialogSnapshot::cutClipEnabled},
    {"cutClip", &DialogSnapshot::cutClipChecked},
    {"externalHook", &DialogSnapshot::externalHookChecked},
    {"watermarkImageEnabled", &DialogSnapshot::hookImgEnabled},
    {"watermarkTextEnabled", &DialogSnapshot::hookTxtEnabled},
    {"watermarkTimesEnabled", &DialogSnapshot::ptssEnabled},
    {"beforeHook", &DialogSnapshot::beforeHookChecked},
};
struct TaskTime {
  const char* key;
  int32_t DialogSnapshot::*member;
};
// Clip times in milliseconds. They are written as int64 and read back only when they lie between 0
// and INT32_MAX.
const TaskTime kTaskTimes[] = {
    {"clipStartMs", &DialogSnapshot::clipStartMs},
    {"clipEndMs", &DialogSnapshot::clipEndMs},
};

// Task-scope settings are added first and the per-task fields after them in the same map, so a
// per-task key would overwrite a setting saved under the same key.
json SettingsToJson(const DialogSnapshot& settings) {
  FlatObject flat = SettingsToFlat(settings, SettingsScope::Task);
  for (const TaskBool& field : kTaskBools) flat[field.key] = settings.*field.member;
  for (const TaskTime& field : kTaskTimes) flat[field.key] = static_cast<int64_t>(settings.*field.member);
  json object = json::object();
  for (const auto& [key, value] : flat) std::visit([&](const auto& v) { object[key] = v; }, value);
  return object;
}

// Sorts each JSON member into the FlatValue it can hold. Unsigned numbers above INT64_MAX,
// fractions, arrays, objects and nulls are dropped without failing, so their settings keep their
// defaults.
DialogSnapshot SettingsFromJson(const json& object) {
  FlatObject flat;
  for (const auto& [key, value] : object.items()) {
    if (value.is_boolean())
      flat[key] = value.get<bool>();
    else if (value.is_number_integer() &&
             !(value.is_number_unsigned() && value.get<uint64_t>() > std::numeric_limits<int64_t>::max()))
      flat[key] = value.get<int64_t>();
    else if (value.is_string())
      flat[key] = value.get<std::string>();
  }
  // The base is a default DialogSnapshot, not any dialog's current state.
  DialogSnapshot settings = SettingsFromFlat(flat, SettingsScope::Task, DialogSnapshot{});
  for (const TaskBool& field : kTaskBools)
    if (const auto found = flat.find(field.key); found != flat.end())
      if (const bool* b = std::get_if<bool>(&found->second)) settings.*field.member = *b;
  for (const TaskTime& field : kTaskTimes)
    if (const auto found = flat.find(field.key); found != flat.end())
      if (const int64_t* n = std::get_if<int64_t>(&found->second); n && *n >= 0 && *n <= INT32_MAX)
        settings.*field.member = static_cast<int32_t>(*n);
  return settings;
}

// Returns a pointer into object's own string, valid as long as object lives; nullptr when the key
// is absent or its value is not a string.
const std::string* StringAt(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

// Every state other than Done and Failed counts as unfinished.
bool Unfinished(TTaskState state) { return state != TTaskState::Done && state != TTaskState::Failed; }

std::string WriteQueueJson(const std::vector<QueuedTask>& tasks) {
  json list = json::array();
  for (const QueuedTask& task : tasks)
    list.push_back({{"source", task.source},
                    {"output", task.output},
                    {"state", StateName(task.state)},
                    {"settings", SettingsToJson(task.settings)},
                    {"partials", task.partials}});
  // The dump is indented by one space per level.
  const json document = {{"kind", kKind}, {"version", kVersion}, {"tasks", std::move(list)}};
  // Texts that are not UTF-8 are written with replacement characters rather than refused.
  return document.dump(1, ' ', false, json::error_handler_t::replace) + '\n';
}

std::optional<std::vector<QueuedTask>> ReadQueueJson(std::string_view text, std::string& error) {
  const json document = json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded()) {
    error = "not JSON";
    return std::nullopt;
  }
  // StringAt needs an object, so top-level JSON of another type, such as an array, fails here as
  // the wrong kind.
  const std::string* kind = document.is_object() ? StringAt(document, "kind") : nullptr;
  if (!kind || *kind != kKind) {
    error = "not a task list of this program";
    return std::nullopt;
  }
  const auto version = document.find("version");
  // A version stored as a fraction or a string is refused in the same way as a different number.
  if (version == document.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion) {
    error = "a task list of another version";
    return std::nullopt;
  }
  const auto list = document.find("tasks");
  if (list == document.end() || !list->is_array()) {
    error = "no list of tasks";
    return std::nullopt;
  }
  std::vector<QueuedTask> tasks;
  for (const json& entry : *list) {
    // Each lookup runs only if the one before it succeeded, so a found state proves that source
    // and output were found as strings.
    const std::string* source = entry.is_object() ? StringAt(entry, "source") : nullptr;
    const std::string* output = source ? StringAt(entry, "output") : nullptr;
    const std::string* stateName = output ? StringAt(entry, "state") : nullptr;
    const std::optional<TTaskState> state = stateName ? StateOf(*stateName) : std::nullopt;
    const auto settings = entry.is_object() ? entry.find("settings") : entry.end();
    // An empty output is accepted, but an empty source is not.
    if (!state || source->empty() || settings == entry.end() || !settings->is_object()) {
      // Tasks are counted from 1: a bad third entry reports "task 3".
      error = "task " + std::to_string(tasks.size() + 1) + " is incomplete";
      return std::nullopt;
    }
    // Written since the first version: a list without it kept no parts.
    std::vector<std::string> partials;
    // Entries that are not strings, or are empty, are skipped; a missing or non-array "partials"
    // gives no partials.
    if (const auto parts = entry.find("partials"); parts != entry.end() && parts->is_array())
      for (const json& part : *parts)
        if (part.is_string() && !part.get_ref<const std::string&>().empty()) partials.push_back(part);
    tasks.push_back({*source, *output, *state, SettingsFromJson(*settings), std::move(partials)});
  }
  return tasks;
}
