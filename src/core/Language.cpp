#include "core/Language.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/LanguageLocale.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/ProgramWindows.h"
#include "platform/Database.h"

#include <QDir>

namespace qv {

namespace {

const QString Global3 = QStringLiteral("Global3");
const QString LanguageField = QStringLiteral("Group07");

QString defaultLanguage()
{
    return QString::fromLatin1(LanguageTexts::DefaultLanguage);
}

// Stores the language setting; a failed write is passed over (the setting is asked
// again at the next start), as every other step of the start is.
void storeLanguageSetting(App& app, const QString& name)
{
    try {
        app.settings().setField(Global3, LanguageField, name);
        app.settings().store(Global3);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

// The Networking page reads its captions when it loads; loaded before the texts were
// there, it is dropped so that its next use loads it with them.
void unloadNetworkingPage(App& app)
{
    unloadWindow(app, ProgramWindow::Networking);
}

} // namespace

QString languageFilePath(App& app, const QString& name)
{
    // The name comes from an editable setting: only a plain file name is a language.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return {};
    const QString folder = findCaseInsensitive(app.dataFolder(), QStringLiteral("language"));
    return findCaseInsensitive(folder, name + QStringLiteral(".txt"));
}

void SelectLanguage(App& app)
{
    RuntimeState& state = app.state();
    state.LanguageIsDefault = 0;
    QString name;
    try {
        app.settings().load(Global3);
        name = app.settings().field(Global3, LanguageField).toString();
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    if (name.isEmpty()) {
        name = defaultLanguage();
        storeLanguageSetting(app, name);
    }
    state.LanguageInUse = name;
    if (name == defaultLanguage())
        state.LanguageIsDefault = 1;
    LoadLanguageFile(app);
}

bool LoadLanguageFile(App& app)
{
    LanguageTexts& table = app.language();
    const QString path = languageFilePath(app, app.state().LanguageInUse);
    int items = -1;
    LanguageTexts::Misplaced misplaced;
    const bool loaded = !path.isEmpty() && table.loadFile(path, &items, &misplaced);
    if (!loaded) {
        if (misplaced.place != 0) {
            app.messageText(LanguageTexts::misplacedMessage(path, misplaced), Icon::Exclamation);
        } else if (items >= 0) {
            app.messageText(QStringLiteral("The language file %1 holds %2 texts where %3 to %4 are expected, so its "
                                           "texts would stand in the wrong places. The built-in English texts are used.")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(items)
                                .arg(LanguageTexts::LeastCount)
                                .arg(LanguageTexts::Count),
                            Icon::Exclamation);
        } else {
            app.messageText(QString::fromLatin1(LanguageFileMissingMessage), Icon::Exclamation);
        }
        storeLanguageSetting(app, defaultLanguage());
        // The default file when it is whole; otherwise the built-in English texts, with
        // no further message.
        if (!table.loadFile(languageFilePath(app, defaultLanguage())))
            table.clear();
    }
    // Dates and Qt's own buttons and dialogs speak the language the texts are in.
    table.setLocale(languageLocale(loaded ? app.state().LanguageInUse : defaultLanguage()));
    useQtTranslations(table.locale());
    unloadNetworkingPage(app);
    return loaded;
}

} // namespace qv
