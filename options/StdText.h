#pragma once
// The engine, the builder and the presets speak UTF-8 std::string; the dialog speaks QString.

#include <QString>
#include <string>

inline QString FromStd(const std::string& text) { return QString::fromStdString(text); }
