#pragma once
// The window's task list as it is kept between sessions: each task's source, output name, state and
// the settings it was made with (the clip included), as one JSON document. Plain C++; reading and
// writing the file itself is the caller's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/DialogSnapshot.h"
#include "tasks/TaskState.h"

struct QueuedTask {
  std::string source;
  std::string output;
  TTaskState state = TTaskState::Waiting;
  DialogSnapshot settings;
  // The "_(partial)" files the task's own stops kept: the run that completes it removes them.
  std::vector<std::string> partials;

  bool operator==(const QueuedTask&) const = default;
};

// A task that did not end: it may be taken up again.
bool Unfinished(TTaskState state);

std::string WriteQueueJson(const std::vector<QueuedTask>& tasks);

// nullopt, with `error` saying why, when the text is not a queue this program wrote (not JSON,
// another document, another version, a task without its source or with an unknown state). A
// setting of the wrong kind keeps the dialog's first-showing value, as a preset's does.
std::optional<std::vector<QueuedTask>> ReadQueueJson(std::string_view text, std::string& error);
