#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

class App;
class Database;
class UnitOfWork;

// A station's running till figures: the float (StartBalance), the net additions
// (AddWith), the turnover, the balance and the takings by kind N1..N7. In a folder shop
// they are fields of the station's own settings row (Global3); on the shop's server each
// station has a row of its own in TillTotals, keyed by the station, so that a sale's
// completion adds to them in the one transaction that stores the sale.
class TillTotals
{
public:
    // The table a write that adds to the figures names among the tables of its UnitOfWork.
    static QString table(App& app);
    // The figures in `work`'s transaction. What an update leaves on the server is copied
    // to the station's own settings row once the work is committed.
    explicit TillTotals(UnitOfWork& work);
    // The figures where they are kept, on the connection that reaches them.
    static TillTotals of(App& app);

    Database& database() const { return m_db; }

    // Runs "UPDATE ... SET `sets`" on the station's figures (`values` bound to the
    // placeholders of `sets`); the rows it changed. On the server the station's row is
    // made at its first update, starting from the figures of its own settings row; in a
    // unit of work the update reads back the figures it left (the same round trip), for
    // the station's own copy once they are committed.
    qint64 update(const QString& sets, const QVariantList& values = {});
    // Reads `columns` (a SELECT list) of the station's figures. On the server a station
    // without a row yet is given one first, from the figures of its own settings row.
    QSqlQuery select(const QString& columns);

    // After a commit on the server: the station's own settings row is given the figures
    // the server now holds, so that what reads them there (the start-up's restore, a
    // folder shop the station goes back to) finds them as they are. A copy that cannot be
    // written is logged; the server's figures stand.
    void copyToStation();

    // What names a station on the server: the computer and its data folder.
    static QString stationKey(App& app);

    // Where the figures are kept: the station's settings row, or its row of the shared
    // table. One class for each, chosen once where the table is located.
    class Place;

private:
    TillTotals(App& app, Database& db, const QString& table, UnitOfWork* work);

    App& m_app;
    Database& m_db;
    QString m_table;
    UnitOfWork* m_work = nullptr;
    const Place* m_place = nullptr;
};

} // namespace qv
