#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorix {

class SettingsStore;

// The languages of the windows. Chinese is the product's own and the default on every system;
// its texts are the sources of the translations, so they stay exactly as written.
enum class UiLanguage { Chinese, English };

// What the command line asks for: "--lang en", "--lang zh" or "--lang=en"; `error` tells what is
// wrong with an unknown value or a missing one.
struct LanguageArgument {
    std::optional<UiLanguage> language;
    QString error;
};
LanguageArgument languageFromArguments(const QStringList& arguments);

// The choice persisted as the value "Language" ("en" or "zh"); anything else is Chinese.
UiLanguage storedLanguage(SettingsStore& store);
void storeLanguage(SettingsStore& store, UiLanguage language);

// Installs the translators for `language` in place of those of an earlier call: the windows'
// texts and the texts of Qt's own dialogs and buttons. Windows built afterwards speak it.
void useLanguage(UiLanguage language);
UiLanguage currentLanguage();

}  // namespace quorix
