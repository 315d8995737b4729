#include "core/data/DatabaseFailure.h"

#include "core/data/App.h"
#include "platform/Database.h"
#include "platform/DatabaseServer.h"

#include <QDir>
#include <QStringList>

namespace qv {

Q_LOGGING_CATEGORY(databaseFailures, "qv.database")

namespace {

// The server named by its address and what it did; what the driver said is for the log.
QString serverDid(App& app, const DbError& error, const QString& what)
{
    return QStringList{app.text(2900), error.file(), what}.join(QLatin1Char(' '));
}

// "The password file may also have no line for this server, port, database and user
// (%1 ...)": a database or user named wrongly finds no line, and the server then asks for
// a password the station does not have.
constexpr int PasswordLineText = 2863;

// The start of the password file's line that would let `user` into the database named by
// `where` ("postgresql://host:port/database"): "host:port:database:user:". A server reached
// through its socket folder is "localhost" there.
QString passwordFileLine(const QString& where, const QString& user)
{
    QString rest = where;
    rest.remove(0, int(qstrlen("postgresql://")));
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    const QString database = slash < 0 ? QString() : rest.mid(slash + 1);
    const QString hostPort = slash < 0 ? rest : rest.left(slash);
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? hostPort : hostPort.left(colon);
    const QString port = colon < 0 ? QStringLiteral("5432") : hostPort.mid(colon + 1);
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("localhost");
    return QStringList{host, port, database, user, QString()}.join(QLatin1Char(':'));
}

// Why the server would not let the station in, when it said so; empty otherwise.
QString refusalText(App& app, const DbError& error)
{
    using Refusal = DbError::Refusal;
    switch (error.refusal()) {
    case Refusal::None: return {};
    case Refusal::LogIn: return app.text(2946).arg(error.cause(), programUser());
    case Refusal::NoPassword:
        return app.text(2947).arg(error.cause(), programUser()) + QLatin1Char(' ')
               + app.text(PasswordLineText).arg(passwordFileLine(error.file(), error.cause()));
    case Refusal::NoDatabase: return app.text(2948);
    case Refusal::Certificate: return app.text(2949);
    }
    return {};
}

} // namespace

QString describeFailure(App& app, const DbError& error)
{
    qCWarning(databaseFailures).noquote() << QString::fromUtf8(error.what());
    if (error.file().isEmpty())
        return error.message();
    if (const QString refused = refusalText(app, error); !refused.isEmpty())
        return serverDid(app, error, refused);
    if (error.unreachable())
        return serverDid(app, error, app.text(error.outcomeUnknown() ? 2951 : 2901));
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

QString describeConnectFailure(App& app, const DbError& error)
{
    if (error.unreachable() && error.refusal() == DbError::Refusal::None && !error.outcomeUnknown()) {
        qCWarning(databaseFailures).noquote() << QString::fromUtf8(error.what());
        return serverDid(app, error, app.text(2950));
    }
    return describeFailure(app, error);
}

QString describeFailure(App& app, const QString& lead, const DbError& error)
{
    return lead + QStringLiteral("\n\n") + describeFailure(app, error);
}

} // namespace qv
