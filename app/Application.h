#pragma once
// The application object. Exceptions that escape an event handler end here instead of unwinding
// through Qt: they go to the handler the main window installs (AppException), and the application
// goes on.
//
// Threading: GUI thread only.

#include <QApplication>
#include <exception>
#include <functional>

class Application : public QApplication {
  Q_OBJECT

 public:
  using ExceptionHandler = std::function<void(QObject* sender, const std::exception& E)>;

  // Takes the user's locale for everything but numbers (see KeepCNumbers).
  Application(int& argc, char** argv);

  // Qt adopts the user's locale for the C library as well; under a German one, printf's "%f" would
  // write "1,5", and the engine's filter arguments ("volume=1.500000", "start=2.500000") would no
  // longer parse. Numbers therefore stay in the C locale; texts and Qt's own formats are unaffected.
  static void KeepCNumbers();

  bool notify(QObject* receiver, QEvent* event) override;

  void SetOnException(ExceptionHandler handler) { OnException = std::move(handler); }

  // Shows an exception caught on the way out of a handler: through the installed handler of the
  // running Application, else on stderr.
  static void HandleException(QObject* sender, std::exception_ptr error);

  // Runs a handler, routing whatever it throws to HandleException; for slots, so that no exception
  // unwinds through Qt's signal code.
  template <class F>
  static void Guard(QObject* sender, F&& handler) {
    try {
      handler();
    } catch (...) {
      HandleException(sender, std::current_exception());
    }
  }

 private:
  ExceptionHandler OnException;
};
