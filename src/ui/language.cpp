/*
 * Chooses the window language from the command line or the settings store, persists the choice,
 * and swaps the application's translators. languageFromArguments and storedLanguage only decide;
 * useLanguage acts on the decision: it installs the translators, keeps them in the file-level
 * pointers below and records the choice for currentLanguage. Only windows built after useLanguage
 * get the new texts, so it has to run before the windows are built, as main does.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>
#include <memory>

#include "ui/settings_store.h"

namespace quorix {

namespace {

// Chinese until the first useLanguage call, which sets it even when no translation file loads.
UiLanguage current = UiLanguage::Chinese;
// Owned here and installed in the application; replaced by each useLanguage.
std::unique_ptr<QTranslator> windowTexts;
std::unique_ptr<QTranslator> qtTexts;

// The match is exact and case-sensitive: "zh" and "zh_CN" give Chinese and "en" gives English,
// while "EN" or "zh-CN" give nullopt.
std::optional<UiLanguage> parseLanguage(const QString& code) {
    if (code == QLatin1String("zh") || code == QLatin1String("zh_CN"))
        return UiLanguage::Chinese;
    if (code == QLatin1String("en"))
        return UiLanguage::English;
    return std::nullopt;
}

// Installs the translator before handing ownership back, so the application's pointer stays valid
// for as long as the caller keeps the returned pointer.
std::unique_ptr<QTranslator> installed(std::unique_ptr<QTranslator> translator) {
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace

// Starts at index 1 to skip the program name and reads every --lang, so the last one wins: "quorix
// --lang en --lang=zh" gives Chinese. The first error stops the scan.
LanguageArgument languageFromArguments(const QStringList& arguments) {
    LanguageArgument result;
    const QString option = QStringLiteral("--lang");
    for (int i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == option) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("--lang needs a language: en or zh");
                return result;
            }
            value = arguments[++i];
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            value = arguments[i].mid(option.size() + 1);
        } else {
            continue;
        }
        result.language = parseLanguage(value);
        if (!result.language) {
            result.error =
                QStringLiteral("unknown language \"%1\" for --lang (known: en, zh)").arg(value);
            return result;
        }
    }
    return result;
}

// Only the exact value "en" gives English. "zh", a missing value, any other text and an exception
// from the store all give Chinese.
UiLanguage storedLanguage(SettingsStore& store) {
    try {
        const std::optional<std::string> code = store.readString("Language");
        if (code && *code == "en")
            return UiLanguage::English;
    } catch (const std::exception&) {
        // An unreadable store counts as no choice.
    }
    return UiLanguage::Chinese;
}

void storeLanguage(SettingsStore& store, UiLanguage language) {
    store.writeString("Language", language == UiLanguage::English ? "en" : "zh");
}

void useLanguage(UiLanguage language) {
    // The old translators are removed from the application before they are freed, so it never
    // keeps a pointer to a deleted one.
    if (windowTexts)
        QCoreApplication::removeTranslator(windowTexts.get());
    if (qtTexts)
        QCoreApplication::removeTranslator(qtTexts.get());
    windowTexts.reset();
    qtTexts.reset();
    current = language;

    // A failed load leaves no translator for the window texts, so the windows show the
    // untranslated source texts.
    const bool chinese = language == UiLanguage::Chinese;
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(chinese ? QStringLiteral(":/i18n/quorix_zh_CN.qm")
                            : QStringLiteral(":/i18n/quorix_en.qm"))) {
        windowTexts = installed(std::move(texts));
    }
    // Qt's own buttons and dialogs speak English without a translator.
    if (chinese) {
        auto qt = std::make_unique<QTranslator>();
        // Looks in Qt's translations folder for a qtbase file for the Chinese locale, such as
        // qtbase_zh_CN.qm. If none is found, no Qt translator is installed.
        if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            qtTexts = installed(std::move(qt));
        }
    }
}

UiLanguage currentLanguage() {
    return current;
}

}  // namespace quorix
