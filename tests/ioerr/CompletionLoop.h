// A sale completed on Transaction Details while the writes of the files it touches fail
// one after another: a cash sale, a charge to a customer's account and a refund. Each is
// stored whole (lines, summary, till, posting, its open lines gone) under the next number,
// or not at all with a message and the sale still open as it was; done again with the
// fault gone it is stored, and the sale after it takes the next number.

#pragma once

#include "IoErrFixture.h"

namespace completion {

using namespace qv;
using namespace ioerr;

enum class Kind { Cash, Charge, Refund };

inline int openLines(day::Till& till)
{
    return till.db(DataFile::LocalTmp)
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"), { till.s().CurrentStn })
        .toInt();
}

inline int lastStored(day::Till& till)
{
    return till.db(DataFile::Sales)
        .scalar(QStringLiteral("SELECT COALESCE(MAX(\"RefNumber\"), 0) FROM \"Summary\""))
        .toInt();
}

inline int summaries(day::Till& till)
{
    return till.db(DataFile::Sales).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Summary\"")).toInt();
}

// The number Transaction Complete names in its title.
inline int completeNumber(TransComplete& complete)
{
    int number = -1;
    for (const QString& w : complete.windowTitle().split(QLatin1Char(' '))) {
        bool whole = false;
        const int n = w.toInt(&whole);
        if (whole)
            number = n;
    }
    return number;
}

// What is wrong in the customers' file: a balance that is not the sum of its postings,
// postings that no stored charge made.
inline QStringList accountFaults(day::Till& till)
{
    QStringList out;
    Database& customers = till.db(DataFile::Customer);
    for (const QVariantMap& c : day::rowsOf(customers, QStringLiteral("SELECT * FROM \"Customers\""))) {
        const double posted = sumOf(customers,
                                    QStringLiteral("SELECT TOTAL(COALESCE(\"Invoice\", 0) + COALESCE(\"Received\", 0)) "
                                                   "FROM \"InvoiceRecord\" WHERE \"CustomerNo\" = ?"),
                                    { c.value(QStringLiteral("CustNo")) });
        if (!day::same(c.value(QStringLiteral("Balance")).toDouble(), posted))
            out << QStringLiteral("%1's balance is %2, its postings %3")
                       .arg(c.value(QStringLiteral("Surname")).toString())
                       .arg(c.value(QStringLiteral("Balance")).toDouble())
                       .arg(posted);
    }
    const int postings = customers.scalar(QStringLiteral("SELECT COUNT(*) FROM \"InvoiceRecord\"")).toInt();
    const int charges = till.db(DataFile::Sales)
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Summary\" WHERE \"Customer\" <> ''"))
                            .toInt();
    if (postings != charges)
        out << QStringLiteral("%1 postings for %2 stored charges").arg(postings).arg(charges);
    return out;
}

// The loop of one kind of sale completed on Transaction Details.
inline void completionLoop(Kind kind, const QString& symbol)
{
    Shop shop(symbol);
    day::Till& till = shop.till;
    QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
    const Ledger start = ledgerOf(shop.t.app());
    int linesBefore = 0;
    int summariesBefore = 0;
    int lastNumber = 0;
    bool charged = false;

    Operation op;
    op.name = QStringLiteral("%1 completed (%2)")
                  .arg(kind == Kind::Cash         ? "a cash sale"
                           : kind == Kind::Charge ? "a charge"
                                                  : "a refund",
                       symbol);
    op.prepare = [&](QString& error) {
        if (till.shown<TransComplete>()) {
            day::Sale done;
            done.what = op.name;
            if (!till.transactionComplete(done)) {
                error = till.error;
                return false;
            }
        }
        if (!till.shown<Form17>()) {
            charged = false;
            if (openLines(till) == 0) {
                day::Sale sale;
                sale.what = op.name;
                const bool sold = kind == Kind::Refund
                    ? till.sellByButton(sale, QStringLiteral("Coffee"), QStringLiteral("Espresso"), -1)
                    : till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                        && till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2);
                if (!sold) {
                    error = till.error;
                    return false;
                }
            }
        }
        linesBefore = openLines(till);
        summariesBefore = summaries(till);
        lastNumber = lastStored(till);
        return true;
    };
    op.attempt = [&] {
        Form17* details = till.shown<Form17>();
        if (!details)
            details = till.done();
        if (!details)
            return false;
        if (kind == Kind::Charge && !charged) {
            day::Sale sale;
            if (!till.chargeTo(sale, *details, QStringLiteral("Okafor")))
                return false;
            charged = true;
        }
        if (kind == Kind::Cash)
            day::typeOver(details->CashTendered, day::written(50, symbol));
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        return till.shown<TransComplete>() != nullptr;
    };
    op.check = [&](bool claimed, const QStringList& messages) {
        QStringList out = ledgerFaults(shop.t.app(), start) + accountFaults(till);
        if (claimed) {
            const int number = completeNumber(*till.shown<TransComplete>());
            if (number != lastNumber + 1)
                out << QStringLiteral("stored as number %1 after %2").arg(number).arg(lastNumber);
            if (summaries(till) != summariesBefore + 1)
                out << QStringLiteral("%1 summaries after %2").arg(summaries(till)).arg(summariesBefore);
            const int stored
                = till.db(DataFile::Sales)
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Transactions\" WHERE \"RefNumber\" = ?"),
                              { number })
                      .toInt();
            if (stored != linesBefore)
                out << QStringLiteral("%1 lines stored of %2").arg(stored).arg(linesBefore);
            if (openLines(till) != 0)
                out << QStringLiteral("%1 open lines left after the sale was stored").arg(openLines(till));
            if (!day::same(till.s().RunningTotal, 0))
                out << QStringLiteral("the running total is %1 after the sale was stored").arg(till.s().RunningTotal);
        } else {
            if (messages.isEmpty())
                out << QStringLiteral("the sale was not stored and no message said so");
            if (!till.shown<Form17>())
                out << QStringLiteral("Transaction Details went though the sale was not stored");
            if (summaries(till) != summariesBefore)
                out << QStringLiteral("%1 summaries after %2, the sale not stored")
                           .arg(summaries(till))
                           .arg(summariesBefore);
            if (openLines(till) != linesBefore)
                out << QStringLiteral("%1 open lines after %2, the sale not stored")
                           .arg(openLines(till))
                           .arg(linesBefore);
            out << openSaleFaults(till);
        }
        return out;
    };
    const QStringList findings = runLoop(shop.t, op);
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    // The next sale after the loop takes the next number.
    QString error;
    QVERIFY2(op.prepare(error), qPrintable(error));
    const int before = lastStored(till);
    QVERIFY(op.attempt());
    QCOMPARE(completeNumber(*till.shown<TransComplete>()), before + 1);
}

} // namespace completion
