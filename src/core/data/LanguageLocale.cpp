#include "core/data/LanguageLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace qv {

QLocale languageLocale(const QString& languageName)
{
    struct Pair
    {
        const char* name;
        QLocale::Language language;
        QLocale::Territory territory;
    };
    static constexpr Pair known[] = {
        {"French", QLocale::French, QLocale::France},       {"German", QLocale::German, QLocale::Germany},
        {"Italian", QLocale::Italian, QLocale::Italy},      {"Portuguese", QLocale::Portuguese, QLocale::Portugal},
        {"Spanish", QLocale::Spanish, QLocale::Spain},
    };
    for (const Pair& p : known)
        if (languageName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QLocale(p.language, p.territory);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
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
