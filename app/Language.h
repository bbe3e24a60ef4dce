#pragma once
// The interface language: the designed Chinese texts are the source texts; every other locale gets
// the English translation. Qt's own texts (message-box buttons, file and colour dialogs) follow
// through Qt's shipped translations.

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>
#include <vector>

enum class UiLanguage { Chinese, English };

// BRELVANE_LANG ("zh" or "en") wins over the locale; any other value is ignored.
UiLanguage ChooseLanguage(const QString& override, const QLocale& locale);

// Reads BRELVANE_LANG and the system locale.
UiLanguage SystemLanguage();

// The program's and Qt's translators for one language, installed on the application for the
// object's lifetime. Create it before any window exists.
class UiTranslations {
 public:
  explicit UiTranslations(UiLanguage language);
  ~UiTranslations();
  UiTranslations(const UiTranslations&) = delete;
  UiTranslations& operator=(const UiTranslations&) = delete;

  // False when a translation file could not be loaded; its texts stay in the source language.
  bool Complete() const { return FComplete; }

 private:
  void Install(std::unique_ptr<QTranslator> translator, bool loaded);

  std::vector<std::unique_ptr<QTranslator>> FInstalled;
  bool FComplete = true;
};
