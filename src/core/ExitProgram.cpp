#include "core/ExitProgram.h"

#include "core/Backup.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Controls.h"
#include "platform/ProgramLauncher.h"

#include <QCoreApplication>

namespace qv {

bool unloadWindowByName(App& app, const QString& name)
{
    const QByteArray className = QByteArrayLiteral("qv::") + name.toLatin1();
    for (Form* f : app.loadedForms()) {
        if (f->objectName() == name || className == f->metaObject()->className()) {
            app.unload(*f);
            return true;
        }
    }
    return false;
}

void UnloadAllForms(App& app)
{
    static const char* const order[] = {
        "Calculator", "CurrConvert", "EnterStock", "", "Form10", "Form11", "Form12", "Form14", "Form15", "Form16",
        "Form17", "Form18", "*", "Form20", "Form21", "Form3", "Form4", "Form5", "Form55", "Form56", "Form58", "Form6",
        "Form60", "Form61", "Form7", "Form99", "frmAbout", "MorePrefs", "Prefs2", "Prefs3", "Prefs4", "Prefs5",
        "IPBox", "Keypad", "TransComplete"};
    RuntimeState& s = app.state();
    for (const char* name : order) {
        step([&] {
            if (name[0] == '\0') {
                if (Form* screen = s.ActiveTouchScreen.data())
                    app.unload(*screen);
            } else if (name[0] == '*') {
                if (Form* groups = s.ActiveGroupsForm.data())
                    app.unload(*groups);
            } else {
                unloadWindowByName(app, QLatin1String(name));
            }
        });
    }
    // Windows of the registry not in the list (the other touch screens, editors) go too.
    for (Form* f : app.loadedForms()) {
        // An unload above may have taken this one along.
        if (app.loadedForms().contains(f))
            step([&] { app.unload(*f); });
    }
}

void UnloadPreferenceForms(App& app)
{
    for (const char* name : {"Form5", "Prefs2", "Prefs3", "Prefs4", "Prefs5", "MorePrefs"})
        unloadWindowByName(app, QLatin1String(name));
}

qint64 StoreTransactionCounter(App& app)
{
    qint64 stored = -1;
    step([&] {
        Database& sales = databaseFor(app, QStringLiteral("Summary"));
        const QString summary = quoteIdentifier(tableNameFor(app, QStringLiteral("Summary")));
        Database& prefs = databaseFor(app, QStringLiteral("Global"));
        const QString global = quoteIdentifier(tableNameFor(app, QStringLiteral("Global")));
        const QString ref = quoteIdentifier(QStringLiteral("RefNumber"));
        // Another station must not number a sale between the read and the write.
        const InterlockHold flag3(app, 3);
        if (!flag3)
            return;
        const QVariant highest = sales.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(ref, summary));
        if (!highest.isNull()) {
            const qint64 current = prefs.scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(ref, global)).toLongLong();
            const qint64 value = std::max(current, highest.toLongLong());
            prefs.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(global, ref), {value});
            stored = value;
        }
    });
    return stored;
}

ExitHooks& exitHooks()
{
    static ExitHooks hooks;
    return hooks;
}

void ExitProgram(App& app)
{
    // 1. The counter, while the sales files are still open.
    StoreTransactionCounter(app);
    // 2. (The outside accounting export is not part of this system.)
    // 3.
    step([&] { UnloadAllForms(app); });
    // 4. The full copy.
    step([&] { FullBackupOnExitRoutine(app); });
    // 5.
    Message m;
    m.number = 1336;
    m.text = app.text(1336);
    m.icon = Icon::Question;
    m.title = app.state().AppTitle;
    m.defaultNo = true;
    if (app.dialogs().show(m, Buttons::YesNo) == Answer::Yes) {
        step([&] {
            ExitHooks& hooks = exitHooks();
            if (hooks.startUtility)
                hooks.startUtility(app);
            else
                ProgramLauncher::startUtility(app.dataFolder());
        });
    }
    // 6.
    if (exitHooks().quit)
        exitHooks().quit();
    else
        QCoreApplication::quit();
}

} // namespace qv
