#pragma once

// Tills that keep a record of their own: each a program of its own (this test program
// started again) selling sales of a few scanned lines on a data folder, as a cashier
// carries on through what the store tells her (a line or a payment that was not stored is
// pressed again, a scan that was not answered is scanned again). After each sale it writes
// down the number Transaction Complete named and the items and quantities it sold; the
// checks then hold every record against the lines stored under its number.

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace qv {
class Database;
}

namespace qvtest {

// A till on `folder` (Local, or Remote where the folder's settings name the shop's server)
// selling `sales` sales of one to three lines each, the items and quantities drawn from
// `seed`, amounts typed with `symbol`; it says "ready" once the day has begun and "sold
// <number>" after each sale, and appends its record of each sale to `record`.
std::unique_ptr<QProcess> startKeepingTill(const QString& folder, int sales, int seed, const QString& record,
                                           const QString& symbol);

// One sale as a till wrote it down: its number and the quantity of each item it sold.
struct RecordedSale
{
    int number = 0;
    QMap<QString, double> sold;
    int lostTold = 0; // times the till was told that its sale went to another till
};
QList<RecordedSale> readRecord(const QString& record);

// What differs between the recorded sales and the lines stored under their numbers in
// `sales` (the database that holds Transactions): one line a difference, none when every
// sale holds what its till sold. A number recorded twice is a difference too.
QStringList differences(qv::Database& sales, const QList<RecordedSale>& recorded);

// Reads `till`'s output until it said `line` (true), it ended, or `ms` passed.
bool waitForSaid(QProcess& till, const QByteArray& line, int ms);

} // namespace qvtest
