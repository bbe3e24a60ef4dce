/*
 * Picks Chinese or English from BRELVANE_LANG or the system locale and installs the matching
 * translators, which the destructor removes again. A translator that fails to load is dropped and
 * marks the set incomplete.
 */
#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

UiLanguage ChooseLanguage(const QString& override, const QLocale& locale) {
  if (override == QLatin1String("zh")) return UiLanguage::Chinese;
  if (override == QLatin1String("en")) return UiLanguage::English;
  return locale.language() == QLocale::Chinese ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage SystemLanguage() {
  // The value is trimmed and lower-cased first, so " ZH " also selects Chinese.
  return ChooseLanguage(qEnvironmentVariable("BRELVANE_LANG").trimmed().toLower(), QLocale::system());
}

UiTranslations::UiTranslations(UiLanguage language) {
  if (language == UiLanguage::English) {
    // Qt's own source texts are English already.
    auto ours = std::make_unique<QTranslator>();
    const bool loaded = ours->load(QStringLiteral(":/i18n/brelvane_en.qm"));
    Install(std::move(ours), loaded);
    return;
  }
  // A Chinese system locale picks its own variant of Qt's texts; any other gets simplified
  // Chinese, the language of the designed texts.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QLocale system = QLocale::system();
  auto qt = std::make_unique<QTranslator>();
  // The locale's own Qt file is tried only for a Chinese system locale; otherwise, or when that
  // load fails, qtbase_zh_CN is loaded.
  const bool loaded = (system.language() == QLocale::Chinese &&
                       qt->load(system, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) ||
                      qt->load(QStringLiteral("qtbase_zh_CN"), folder);
  Install(std::move(qt), loaded);
}

UiTranslations::~UiTranslations() {
  for (const auto& translator : FInstalled) QCoreApplication::removeTranslator(translator.get());
}

void UiTranslations::Install(std::unique_ptr<QTranslator> translator, bool loaded) {
  // An unloaded translator is never installed and is destroyed when this returns.
  if (!loaded) {
    FComplete = false;
    return;
  }
  QCoreApplication::installTranslator(translator.get());
  FInstalled.push_back(std::move(translator));
}
