#pragma once
// File name parts as the task list shows them.

#include <QString>

// The path up to and including its last separator (empty when there is none).
QString ExtractFilePath(const QString& path);
// The path without its folder.
QString ExtractFileName(const QString& path);
