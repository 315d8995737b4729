#include "core/data/DatabaseFailure.h"

#include "core/data/App.h"
#include "platform/Database.h"

#include <QDir>
#include <QStringList>

namespace qv {

Q_LOGGING_CATEGORY(databaseFailures, "qv.database")

QString describeFailure(App& app, const DbError& error)
{
    qCWarning(databaseFailures).noquote() << QString::fromUtf8(error.what());
    if (error.file().isEmpty())
        return error.message();
    if (error.unreachable()) {
        // The server is named by its address; what the driver said is for the log.
        return QStringList{app.text(2900), error.file(), app.text(2901)}.join(QLatin1Char(' '));
    }
    if (error.file().startsWith(QLatin1String("postgresql://")) && error.fault()) {
        // Not a statement that failed: the database cannot be used just now.
        return QStringList{app.text(2902), error.file(), app.text(error.fault())}.join(QLatin1Char(' '));
    }
    if (error.file().startsWith(QLatin1String("postgresql://"))) {
        return QStringList{app.text(2902), error.file(), app.text(2174), error.cause()}.join(QLatin1Char(' '));
    }
    QStringList parts{app.text(2160), QDir::toNativeSeparators(error.file()),
                      app.text(error.fault() ? error.fault() : error.damaged() ? 2162 : 2174)};
    // A damaged file is said to be damaged, in the language; what SQLite found is in the log.
    if (!error.cause().isEmpty() && !error.damaged())
        parts << error.cause();
    QString text = parts.join(QLatin1Char(' '));
    if (error.damaged())
        text += QStringLiteral("\n\n") + app.text(2167);
    return text;
}

QString describeFailure(App& app, const QString& lead, const DbError& error)
{
    return lead + QStringLiteral("\n\n") + describeFailure(app, error);
}

} // namespace qv
