#pragma once
// Temporary output names that say which process on which machine owns them:
// ".<stem>.brelvane-<host>-<pid>-<start>-<n>.part<extension>". <host> is a hash of the machine's
// name, <start> the process's start time (so a process id used again later is told apart), <n> a
// counter of this process. A later run can thus remove the files of a process that was killed,
// and never touches one whose owner still runs.
//
// Thread-safe; nothing here is kept per file.

#include <string>
#include <vector>

namespace ff {

// A temporary name beside finalPath that no other conversion of this or any process uses.
std::string TempNameFor(const std::string& finalPath);

// Removes from `folder` the temporary files of ours whose owner on this machine no longer runs;
// returns the paths removed.
std::vector<std::string> RemoveLeftoverTemps(const std::string& folder);

// Whether `name` (without a folder) is a temporary name of ours whose owner on this machine has
// ended. Exposed for the tests.
bool IsDeadOwnersTempName(const std::string& name);

}  // namespace ff
