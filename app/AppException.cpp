/*
 * Turns an exception that no handler caught into a message box's text, icon and caption.
 */
#include "app/AppException.h"

#include <QApplication>

#include "engine/api/Options.h"

QString AppExceptionText(const QString& message) {
  // Any last character above '.' gets one, so "Failed" becomes "Failed.", while "Failed!" and
  // "Failed." stay as they are.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
  return message;
}

MsgIcon AppExceptionIcon(const std::exception& E) {
  return dynamic_cast<const FFmpegException*>(&E) ? MsgIcon::Warning : MsgIcon::Error;
}

QString ApplicationTitle() { return QApplication::applicationDisplayName(); }
