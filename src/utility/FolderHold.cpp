#include "utility/FolderHold.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/ServerLocks.h"
#include "utility/UtilityServer.h"

#include <QApplication>

namespace qv::FolderHold {

namespace {

std::weak_ptr<FolderUsers::Exclusive> outer;

} // namespace

QString describe(App& app, const QList<FolderUsers::User>& users)
{
    QStringList lines{app.text(2322), QString()};
    for (const FolderUsers::User& u : users)
        lines << u.program + QLatin1Char(' ') + app.text(2323) + QLatin1Char(' ') + u.station;
    return lines.join(QLatin1Char('\n')).trimmed();
}

namespace {

// The folder's hold and, where the folder's settings name the shop's database server, the
// programs' lock of the shop's database taken exclusively on Utility's connection: no
// till or label writer on any station works on the data while it is held.
struct Holds
{
    FolderUsers::Exclusive folder;
    App* app = nullptr;
    Database* server = nullptr;
    quint64 generation = 0;

    explicit Holds(const QString& dataFolder)
        : folder(dataFolder)
    {}
    ~Holds()
    {
        // A connection made anew since (a restore swaps the database) lost the lock with
        // the former one.
        // The data files may have been closed since (a restore closes them all): the
        // connection is then gone, and its locks with it.
        if (!server || app->data().serverIfOpen() != server || server->generation() != generation)
            return;
        try {
            ServerLocks::giveBack(*server, ServerLocks::ProgramsKey, 0, ServerLocks::Scope::Session);
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
    }
};

void tell(App& app, const QString& text, int number)
{
    // The message waits for the operator with the normal cursor.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::restoreOverrideCursor();
    app.messageText(text, Icon::Exclamation, Buttons::Ok, {}, number);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

} // namespace

std::shared_ptr<FolderUsers::Exclusive> take(App& app)
{
    if (auto held = outer.lock())
        return held;
    auto holds = std::make_shared<Holds>(app.dataFolder());
    if (!holds->folder.held()) {
        tell(app, describe(app, holds->folder.users()), 2322);
        return nullptr;
    }
    if (const std::optional<ServerAddress> server = UtilityServer::named(app)) {
        try {
            Database& db = UtilityServer::connect(app, *server);
            if (!ServerLocks::tryTake(db, ServerLocks::ProgramsKey, 0, ServerLocks::Scope::Session)) {
                QList<FolderUsers::User> users;
                for (const ServerLocks::Holder& h : ServerLocks::heldElsewhere(db, ServerLocks::ProgramsKey, 0))
                    users << FolderUsers::User{h.program, h.station, 0};
                tell(app, describe(app, users), 2322);
                return nullptr;
            }
            holds->app = &app;
            holds->server = &db;
            holds->generation = db.generation();
        } catch (const DbError& e) {
            // Nothing is changed on a server that cannot be asked who works on it.
            tell(app, describeFailure(app, e), 2900);
            return nullptr;
        }
    }
    std::shared_ptr<FolderUsers::Exclusive> hold(holds, &holds->folder);
    outer = hold;
    return hold;
}

} // namespace qv::FolderHold
