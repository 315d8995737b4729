// A sale completed on Transaction Details while the writes (or reads) of the files it
// touches fail one after another: a cash sale, a charge to a customer's account and a
// refund. Each is stored whole (lines, summary, till, posting, its open lines gone) under
// the next number with a receipt that agrees, or not at all with a message, no receipt
// and the sale still open as it was; done again with the fault gone it is stored, and the
// sale after it takes the next number.

#pragma once

#include "IoErrFixture.h"

namespace completion {

using namespace qv;
using namespace ioerr;

enum class Kind { Cash, Charge, Refund };

// "The transaction could not be stored. Nothing was stored and the sale is still open ..."
constexpr int NotStoredText = 2190;

// "Transaction %1 is stored, but it could not be read for printing: ..."
constexpr int NotPrintedText = 2232;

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

// What is wrong between the receipts printed since `printedBefore` and the sale stored
// under `number` (none when `number` is 0: nothing was stored, nothing is printed). A
// stored sale whose receipt could not be drawn prints none, and says so.
inline QStringList receiptFaults(day::Till& till, qsizetype printedBefore, int number, const QStringList& messages = {})
{
    QStringList out;
    const QList<day::Receipt> printed = day::receipts(till.a, day::itemNames()).mid(printedBefore);
    if (number == 0) {
        for (const day::Receipt& r : printed)
            out << QStringLiteral("a receipt numbered %1 was printed though the sale was not stored").arg(r.number);
        return out;
    }
    if (printed.isEmpty()
        && messages.filter(QRegularExpression(QStringLiteral("^%1: ").arg(NotPrintedText))).size() == 1)
        return out;
    if (printed.size() != 1) {
        out << QStringLiteral("%1 receipts printed for the sale stored as %2").arg(printed.size()).arg(number);
        return out;
    }
    const day::Receipt& r = printed.first();
    if (r.number != number)
        out << QStringLiteral("the receipt is numbered %1, the sale stored as %2").arg(r.number).arg(number);
    QList<std::pair<QString, QString>> stored;
    for (const QVariantMap& line : day::rowsOf(
             till.db(DataFile::Sales),
             QStringLiteral("SELECT \"Description\", \"Quantity\" FROM \"Transactions\" WHERE \"RefNumber\" = ?"),
             { number }))
        stored << std::make_pair(line.value(QStringLiteral("Description")).toString(),
                                 QString::number(line.value(QStringLiteral("Quantity")).toDouble()));
    if (day::listed(r.lines) != day::listed(stored))
        out << QStringLiteral("the receipt lists %1, the sale stored %2")
                   .arg(day::listed(r.lines), day::listed(stored));
    const double due
        = sumOf(till.db(DataFile::Sales),
                QStringLiteral("SELECT \"TotalTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"), { number });
    if (due >= 0 && r.total != day::written(due, till.symbol))
        out << QStringLiteral("the receipt totals %1, the sale stored %2").arg(r.total, day::written(due, till.symbol));
    return out;
}

// What a loop sells and the faults it meets.
struct Plan
{
    // Lines scanned after the first ones, one item after another, so that the sale's
    // lines fill many pages of their file.
    int moreLines = 0;
    // Each item's stock when the day starts, as delivered for the whole loop (0: the demo
    // shop's own): a long sale sold again and again would sell the items below their
    // minimum, and each line of such an item waits on the low-stock notice.
    double stock = 0;
    // Sales completed before the loop, so that its runs start as a till's later sales
    // do, with the completion's own connection to the files open.
    int salesBefore = 0;
    // The message a sale that was not stored is told with (0: any message).
    int toldWith = 0;
    QList<FaultyVfs::Kind> kinds = { FaultyVfs::Kind::Write,    FaultyVfs::Kind::Full, FaultyVfs::Kind::Sync,
                                     FaultyVfs::Kind::Truncate, FaultyVfs::Kind::Lock, FaultyVfs::Kind::Delete };
    // Points to try besides the stride (see Operation::alsoAt), given the till.
    std::function<QList<int>(day::Till&, FaultyVfs::Kind)> alsoAt;
};

// The loop of one kind of sale completed on Transaction Details.
inline void completionLoop(Kind kind, const QString& symbol, const Plan& plan = {})
{
    Shop shop(symbol);
    day::Till& till = shop.till;
    if (plan.stock > 0)
        till.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = ?"), { plan.stock });
    QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
    const Ledger start = ledgerOf(shop.t.app());
    int linesBefore = 0;
    int summariesBefore = 0;
    int lastNumber = 0;
    qsizetype printedBefore = 0;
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
                bool sold = kind == Kind::Refund
                    ? till.sellByButton(sale, QStringLiteral("Coffee"), QStringLiteral("Espresso"), -1)
                    : till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                        && till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2);
                for (int k = 0; sold && k < plan.moreLines; ++k) {
                    const day::Product& p = day::products[k % day::productCount];
                    sold = till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item));
                }
                if (!sold) {
                    error = till.error;
                    return false;
                }
            }
        }
        linesBefore = openLines(till);
        summariesBefore = summaries(till);
        lastNumber = lastStored(till);
        printedBefore = printingSession(till.a).recorded.size();
        return true;
    };
    op.attempt = [&] {
        Form17* details = till.shown<Form17>();
        if (!details)
            details = till.done();
        if (!details)
            return false;
        if (kind == Kind::Charge && !charged) {
            // The station keeps the customer's price level as a preference: a store of it
            // that fails leaves the sale at that level and is logged.
            const qvtest::ExpectedDrops drops { "Form11::Command1_Click" };
            day::Sale sale;
            if (!till.chargeTo(sale, *details, QStringLiteral("Okafor")))
                return false;
            charged = true;
        }
        // A note of 50, or as many as the sale needs.
        if (kind == Kind::Cash)
            day::typeOver(details->CashTendered,
                          day::written(50 * std::max(1.0, std::ceil(till.due(*details) / 50)), symbol));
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
            out << receiptFaults(till, printedBefore, number, messages) << totalsFaults(till);
        } else {
            if (messages.isEmpty())
                out << QStringLiteral("the sale was not stored and no message said so");
            if (plan.toldWith != 0
                && messages.filter(QRegularExpression(QStringLiteral("^%1: ").arg(plan.toldWith))).isEmpty())
                out << QStringLiteral("the sale was not stored and message %1 did not say so (%2)")
                           .arg(plan.toldWith)
                           .arg(messages.join(QStringLiteral("; ")));
            out << receiptFaults(till, printedBefore, 0);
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
    // A customer register that could not be read is told and left up empty: the operator
    // cancels it, back on Transaction Details, and charges again.
    op.recover = [&](QString&) {
        if (Form11* reg = till.shown<Form11>())
            QTest::mouseClick(reg->Command7, Qt::LeftButton);
        return true;
    };
    if (plan.alsoAt)
        op.alsoAt = [&](FaultyVfs::Kind k) { return plan.alsoAt(till, k); };
    for (int k = 0; k < plan.salesBefore; ++k) {
        QString error;
        QVERIFY2(op.prepare(error), qPrintable(error));
        QVERIFY2(op.attempt(), qPrintable(till.lastMessage()));
    }
    const QStringList findings = runLoop(shop.t, op, plan.kinds);
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    // The next sale after the loop takes the next number.
    QString error;
    QVERIFY2(op.prepare(error), qPrintable(error));
    const int before = lastStored(till);
    QVERIFY(op.attempt());
    QCOMPARE(completeNumber(*till.shown<TransComplete>()), before + 1);
}

} // namespace completion
