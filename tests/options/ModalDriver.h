#pragma once
// Runs a dialog's exec() and plays scripted steps inside its modal loop, one per turn of the event
// loop. A dialog still open after the last step is closed by a guard and reported.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

using ModalStep = std::function<void(QWidget* modal)>;

inline int RunModal(QDialog& dialog, std::vector<ModalStep> steps, bool expectClosed = true) {
  auto remaining = std::make_shared<std::vector<ModalStep>>(std::move(steps));
  auto index = std::make_shared<size_t>(0);
  auto active = std::make_shared<bool>(true);  // a step left queued after exec() must not run later
  auto play = std::make_shared<std::function<void()>>();
  *play = [remaining, index, active, play, &dialog, expectClosed] {
    if (!*active || !dialog.isVisible()) return;
    if (*index < remaining->size()) {
      (*remaining)[(*index)++](QApplication::activeModalWidget());
      QTimer::singleShot(0, &dialog, *play);
      return;
    }
    if (expectClosed) ADD_FAILURE() << "the dialog stayed open after the last step";
    dialog.done(0);
  };
  QTimer::singleShot(0, &dialog, *play);
  const int result = dialog.exec();
  *active = false;
  *play = nullptr;  // break the self-reference
  return result;
}
