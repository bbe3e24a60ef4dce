#pragma once
// How the "files at the same time" edit is read, by the window and the command line alike.

#include <string_view>

// A whole number, blanks around it allowed; anything else gives 1. Then clamped to 1..5 and to
// the number of tasks.
int ConcurrentFiles(std::string_view text, int taskCount);
