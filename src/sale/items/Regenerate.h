#pragma once

#include "core/StoredSales.h"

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
RegenerationDetails regenerationDetails(App& app, Database& sales, const StoredSaleEntry& sale);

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
// The `Summary` row `summaryRow` when it holds `refNumber`, else the first row of
// `refNumber`; nothing when none is stored.
std::optional<StoredPayments> storedPayments(Database& sales, const QVariant& refNumber, qint64 summaryRow = 0);
// The same for the sale being regenerated.
std::optional<StoredPayments> regeneratedPayments(App& app);

// Whether a stored type may be regenerated: a cash sale, charge or refund in the current
// language or in the built-in English.
bool regenerableType(App& app, const QString& type);

// Regenerated lines are posted in automatic entry: switches the sale screens to it when
// they are in manual entry and remembers that they were. Once the regeneration ends (its
// transaction done or cancelled, or the selection left), manual entry comes back, so that
// the next sale is entered as the operator had chosen.
void enterAutoEntryForRegeneration(App& app);
void restoreEntryModeAfterRegeneration(App& app);

// Posts every stored line of `sale` through the Price Computer with
// `RegeneratingTransaction` set (no stock moves): how many lines are stored and how many
// were posted (a line that cannot be posted ends the walk there).
// The lines are read whole first: when they cannot be, DbError is thrown and nothing of the
// sale in hand has changed.
struct Reposted
{
    int stored = 0;
    int posted = 0;
};
Reposted repostStoredTransaction(App& app, Database& sales, const StoredSaleEntry& sale);

} // namespace qv
