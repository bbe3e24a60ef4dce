#pragma once
// How an exception that no handler caught is shown: its message, with a full stop added when the
// last character sorts after "."; a warning icon for the conversion component's exceptions, an
// error icon for any other.

#include <QString>
#include <exception>

#include "seam/DialogSeam.h"

QString AppExceptionText(const QString& message);
MsgIcon AppExceptionIcon(const std::exception& E);

// The application's title: the caption of its own message boxes.
QString ApplicationTitle();
