#pragma once
// The engine's coded messages worded in the window's language. A message without a code keeps the
// engine's own text; FFmpeg's or the system's text, when the message carries one, follows on a line
// of its own, as it stands.

#include <QCoreApplication>
#include <QString>

#include "engine/api/Message.h"

class MessageText {
  Q_DECLARE_TR_FUNCTIONS(MessageText)

 public:
  // The sentence alone.
  static QString Sentence(const TMessage& message);
  // The sentence, then the detail on the next line when there is one.
  static QString WithDetail(const TMessage& message);

 private:
  static QString HowItEnded(const TMessage& message);
};
