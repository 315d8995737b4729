#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

class App;
class Database;

// A station's running till figures: the float (StartBalance), the net additions
// (AddWith), the turnover, the balance and the takings by kind N1..N7. In a folder shop
// they are fields of the station's own settings row (Global3); on the shop's server each
// station has a row of its own in TillTotals, keyed by the station, so that a sale's
// completion adds to them in the one transaction that stores the sale.
class TillTotals
{
public:
    // The figures as reached through `db`: the station's settings file, a connection that
    // has it attached (`global3` its qualified name there), or the shop's server.
    TillTotals(App& app, Database& db, const QString& global3 = QStringLiteral("\"Global3\""));
    // The figures where they are kept, on the connection that reaches them.
    static TillTotals of(App& app);

    Database& database() const { return m_db; }

    // Runs "UPDATE ... SET `sets`" on the station's figures (`values` bound to the
    // placeholders of `sets`); the rows it changed. On the server the station's row is
    // made at its first update, starting from the figures of its own settings row.
    // On the server `figures`, when given, receives the station's figures as the update
    // left them (the same round trip), for copyToStation() once they are committed.
    qint64 update(const QString& sets, const QVariantList& values = {}, QVariantList* figures = nullptr);
    // Reads `columns` (a SELECT list) of the station's figures. On the server a station
    // without a row yet is given one first, from the figures of its own settings row.
    QSqlQuery select(const QString& columns);

    // After a commit on the server: the station's own settings row is given the figures
    // the server now holds, so that what reads them there (the start-up's restore, a
    // folder shop the station goes back to) finds them as they are. A copy that cannot be
    // written is logged; the server's figures stand.
    void copyToStation();
    // The same with the figures in hand, as update() returned them in the transaction just
    // committed: nothing is read again from the server.
    void copyToStation(const QVariantList& figures);

    // What names a station on the server: the computer and its data folder.
    static QString stationKey(App& app);

private:
    void makeRow();
    static QStringList figureNames();
    void writeStationCopy(const QVariantList& figures);

    App& m_app;
    Database& m_db;
    QString m_table;
    bool m_server = false;
};

} // namespace qv
