/*
 * Catches every exception thrown while an event is delivered and hands it to the installed
 * handler, or to stderr when none is set. The constructor fixes numeric formatting to the C locale
 * only after the QApplication base constructor has set up the locales.
 */
#include "app/Application.h"

#include <clocale>
#include <cstdio>
#include <stdexcept>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { KeepCNumbers(); }

void Application::KeepCNumbers() { std::setlocale(LC_NUMERIC, "C"); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(receiver, std::current_exception());
    // The failed event is reported as handled, so its delivery ends here.
    return true;
  }
}

void Application::HandleException(QObject* sender, std::exception_ptr error) {
  auto* app = qobject_cast<Application*>(QCoreApplication::instance());
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (app && app->OnException) {
      app->OnException(sender, e);
      return;
    }
    std::fprintf(stderr, "Unhandled exception: %s\n", e.what());
  } catch (...) {
    // A non-standard exception is wrapped so that the handler, which takes a std::exception, still
    // gets a message.
    const std::runtime_error unknown("Unknown exception");
    if (app && app->OnException) {
      app->OnException(sender, unknown);
      return;
    }
    std::fprintf(stderr, "Unhandled exception of an unknown type\n");
  }
}
