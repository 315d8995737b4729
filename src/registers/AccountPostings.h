#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

class App;

// The accounts of the customer register: postings in `InvoiceRecord`, the running
// balance in `Customers.Balance`, and the till figures a receipt adds to. Every write
// here is one transaction, taken under interlock flag 2: over the customer file with the
// settings file attached, or on the shop's server over the customers' tables and the
// station's till row the sales add to; so the posting, the balance and the till change
// together or not at all, and a posting made meanwhile by another station is counted.
namespace Accounts {

struct Receipt
{
    QDateTime date;   // when the money was taken; an invalid date refuses the posting
    QString details;
    double amount = 0; // received (+) or paid back (-)
    bool layby = false;
};

struct Result
{
    bool ok = false;
    double newBalance = 0;
    QString error; // why nothing was stored
};

// Posts a receipt to the customer stored at `customerRow` of `Customers`: re-reads its
// balance, adds the `InvoiceRecord` row, stores the new balance and adds the amount to
// the till's turnover, balance and other takings.
Result postReceipt(App& app, qint64 customerRow, const Receipt& receipt);

// The balance the postings of an account add up to: sum of `Invoice` plus sum of `Received`.
double balanceFromPostings(App& app, const QString& customerNo);

// What the postings of an account say about its balance: how many there are, what they add
// up to, and the balance the latest of them recorded after itself.
struct PostingsSummary
{
    int count = 0;
    double sum = 0;
    double lastBalance = 0;
};
PostingsSummary summarizePostings(App& app, const QString& customerNo);

// Removes the postings of one account (or of every account) and sets the balance to 0, in
// one transaction: of the customer stored at `customerRow` only (another customer may carry
// the same number), or of every customer.
Result trashPostings(App& app, const std::optional<QString>& customerNo, qint64 customerRow = -1);

// Deletes register records of `table` ("Customers" or "Suppliers") by row identity (a
// number may repeat), all of them in one transaction.
Result deleteRecords(App& app, const QString& table, const QList<qint64>& rows);

// The sequence number (`N10`) a new record of the register `table` ("Customers" or
// "Suppliers") is offered, and with it its account number: one past the highest stored
// (1 for an empty register or one whose highest is not a number), passing over numbers
// that postings still carry (of a record deleted since) or that another record has as its
// account number, since the new record would take over that account's history. `taken`
// when a record already has that sequence number: the register's numbering is then left
// to the operator. The caller holds interlock flag 2 from here to the record's store, so
// that two stations are never offered the same number. Throws DbError when the register
// or its postings cannot be read.
struct NewRecordNumber
{
    qlonglong number = 1;
    bool taken = false;
};
NewRecordNumber newRecordNumber(App& app, const QString& table);

// How a posting's date is stored: ISO text, so that date ranges compare.
QString storedDate(const QDateTime& when);

} // namespace Accounts

} // namespace qv
