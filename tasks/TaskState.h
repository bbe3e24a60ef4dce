#pragma once
// Where a task stands, for the window's list, the kept task list and the command line alike.

enum class TTaskState { Waiting, Converting, Paused, Done, Failed, Stopped };
