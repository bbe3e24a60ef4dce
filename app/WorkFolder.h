#pragma once
// The work folder, where the log file is saved.

#include <QString>

// "c:\brelvane" on Windows; elsewhere "brelvane" in the user's writable data location.
QString DefaultWorkFolder();

// Creates the folder when it is missing; a failure is not reported (saving the log reports it).
void EnsureWorkFolder(const QString& folder);
