#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv {

class App;
class Database;

// Regenerating a stored transaction: its lines are posted once more as this station's
// open sale and handed to Transaction Details in its regenerated (reprint) mode, to print
// a lost receipt or invoice again. Nothing is stored as a new sale.

// The sales file transactions are regenerated from: the archive folder's Sales.db when
// the Networking page says so (`SalesArchiveInUse`), else the station's own. Throws
// DbError when it cannot be opened.
Database& regenerationDatabase(App& app);
// The folder shown as the current data path: the archive folder, or empty for the local file.
QString regenerationFolder(App& app);

// The transaction numbers of `Summary` in table order, a run of equal numbers listed once.
QList<qint64> regenerationNumbers(Database& sales);

struct RegenerationDetails
{
    bool summaryFound = false;
    QDate date;
    double total = 0;
    QString type;
    QVariant customerNo;   // the customer of the transaction's first line
    bool customerFound = false;
    QString customerText; // surname, company, address, city and state joined by ", "
};
RegenerationDetails regenerationDetails(App& app, Database& sales, qint64 refNumber);

// What a stored transaction's `Summary` row holds for its reprint; a value left empty in
// the row is absent here, so that the window keeps what it shows for it.
struct StoredPayments
{
    // Discount, cash out, fees, then the cash, cheque, card, EFTPOS and other tenders.
    std::optional<double> amounts[8];
    // The five tenders' details, the details text and the payments text.
    std::optional<QString> texts[7];
    std::optional<QDateTime> saleDate;
    QString type;
};
// The first `Summary` row of `refNumber`, or nothing when none is stored.
std::optional<StoredPayments> storedPayments(Database& sales, const QVariant& refNumber);

// Whether a stored type may be regenerated: a cash sale, charge or refund in the current
// language or in the built-in English.
bool regenerableType(App& app, const QString& type);

// Posts every stored line of `refNumber` through the Price Computer with
// `RegeneratingTransaction` set (no stock moves) and returns how many lines were posted.
int repostStoredTransaction(App& app, Database& sales, qint64 refNumber);

} // namespace qv
