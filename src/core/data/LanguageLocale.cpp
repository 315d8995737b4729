#include "core/data/LanguageLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace qv {

namespace {

struct KnownLanguage
{
    const char* name; // the language file's name
    QLocale::Language language;
    QLocale::Territory territory;
    const char* ownName; // UTF-8: as the language writes its own name at the head of a list
};

// Written out rather than asked of the locale: Qt names English as spoken in one country
// and writes the others' names in lower case, as they stand inside a sentence.
constexpr KnownLanguage knownLanguages[] = {
    {"English", QLocale::English, QLocale::UnitedKingdom, "English"},
    {"French", QLocale::French, QLocale::France, "Français"},
    {"German", QLocale::German, QLocale::Germany, "Deutsch"},
    {"Italian", QLocale::Italian, QLocale::Italy, "Italiano"},
    {"Portuguese", QLocale::Portuguese, QLocale::Portugal, "Português"},
    {"Spanish", QLocale::Spanish, QLocale::Spain, "Español"},
};

const KnownLanguage* knownLanguage(const QString& languageName)
{
    for (const KnownLanguage& k : knownLanguages)
        if (languageName.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

} // namespace

QLocale languageLocale(const QString& languageName)
{
    if (const KnownLanguage* k = knownLanguage(languageName))
        return QLocale(k->language, k->territory);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString languageOwnName(const QString& languageName)
{
    if (const KnownLanguage* k = knownLanguage(languageName))
        return QString::fromUtf8(k->ownName);
    return languageName;
}

void useQtTranslations(const QLocale& locale)
{
    // One translator for the whole program, as Qt's texts are the program's.
    static std::unique_ptr<QTranslator> installed;
    static QString installedName;
    if (!QCoreApplication::instance())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto next = std::make_unique<QTranslator>();
    bool found = false;
    if (locale.language() != QLocale::English) {
        // The locale's own file, else its language's ("qtbase_de"); Qt ships Portuguese as
        // spoken in Brazil only, which serves Portugal's buttons and dialogs too.
        found = next->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder);
        if (!found && locale.language() == QLocale::Portuguese)
            found = next->load(QStringLiteral("qtbase_pt_BR"), folder);
    }
    const QString name = found ? next->filePath() : QString();
    if (name == installedName)
        return;
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    installedName = name;
    if (found) {
        QCoreApplication::installTranslator(next.get());
        installed = std::move(next);
    }
}

} // namespace qv
