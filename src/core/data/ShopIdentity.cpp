/*
 * Reads and writes the identity and the moved-to mark in the `Global` record, on the server's
 * database or in the folder's Prefs file, and the identity the station keeps in its settings. A
 * join compares ofServer() with expected() and then calls keep(); a move sets the folder's mark,
 * which movedTo() reads until markMovedBack() clears it.
 */
#include "core/data/ShopIdentity.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Settings.h"
#include "platform/Database.h"

#include <QUuid>

namespace qv::ShopIdentity {

namespace {

const QString KeptSetting = QStringLiteral("ServerShopIdentity");

QString newIdentity()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The data folder's own record of the shop, whatever the station's connection is now.
Database& folderRecord(App& app)
{
    return app.data().local(DataFile::Prefs);
}

} // namespace

QString ofServer(Database& server)
{
    // NULLIF turns an empty identity into NULL and COALESCE then takes the new one; an identity
    // already there is written back unchanged and the fresh UUID is dropped. A second station's
    // update waits for the first one's row, then finds and returns the identity that one gave.
    return server
        .scalar(QStringLiteral("UPDATE \"Global\" SET \"ShopIdentity\" = COALESCE(NULLIF(\"ShopIdentity\", ''), ?) "
                               "WHERE rowid = (SELECT MIN(rowid) FROM \"Global\") RETURNING \"ShopIdentity\""),
                {newIdentity()})
        .toString();
}

QString expected(App& app)
{
    // Blanks alone count as no identity, and the folder's record is then asked.
    const QString kept = app.settings().text(KeptSetting).trimmed();
    if (!kept.isEmpty())
        return kept;
    return folderRecord(app).scalar(QStringLiteral("SELECT \"ShopIdentity\" FROM \"Global\" ORDER BY rowid LIMIT 1")).toString().trimmed();
}

void keep(App& app, const QString& identity)
{
    Settings& set = app.settings();
    if (set.text(KeptSetting) == identity)
        return;
    // storeField() wants the table and field, and writes at once without storing other pending
    // settings.
    const auto [table, field] = set.location(KeptSetting);
    set.storeField(table, field, identity);
}

QString movedTo(App& app)
{
    return folderRecord(app).scalar(QStringLiteral("SELECT \"MovedTo\" FROM \"Global\" ORDER BY rowid LIMIT 1")).toString().trimmed();
}

void markMovedToServer(App& app, Database& server, const ServerAddress& address)
{
    // The record went over with the folder's mark as it stood: the server's copy names no
    // server. A folder that was never identified gives the server's identity to both.
    const QString identity = server
                                 .scalar(QStringLiteral("UPDATE \"Global\" SET \"MovedTo\" = NULL, \"ShopIdentity\" = "
                                                        "COALESCE(NULLIF(\"ShopIdentity\", ''), ?) WHERE rowid = (SELECT "
                                                        "MIN(rowid) FROM \"Global\") RETURNING \"ShopIdentity\""),
                                         {newIdentity()})
                                 .toString();
    // Runs after the server's update because it needs the identity returned there; if that update
    // throws, the folder stays unmarked. Should this one fail, a repeat gets the same identity
    // back from the server.
    folderRecord(app).exec(QStringLiteral("UPDATE \"Global\" SET \"ShopIdentity\" = ?, \"MovedTo\" = ?"),
                           {identity, address.display()});
}

void markMovedBack(App& app)
{
    // Only the mark goes; the identity stays, so the folder still counts as the same shop.
    folderRecord(app).exec(QStringLiteral("UPDATE \"Global\" SET \"MovedTo\" = NULL"));
}

} // namespace qv::ShopIdentity
