// Completing a sale: a 20-line cash sale for a customer stored whole (its Transactions
// rows, the Summary row, the till figures, the posting to the customer's account and the
// deletion of its open lines, one transaction across the four files; no printing) on a
// shop of 100,000 items and a growing sales file. Beside it, a raw SQLite transaction on a
// connection kept open that writes the same rows with the same statements.

#include "BenchSupport.h"
#include "OpenSale.h"

#include "checkout/SaleStore.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

using namespace qv;

namespace {

// Builds a stock of Items rows and one customer, then times two ways of storing the same kind of
// sale in alternate steps. Before each timed store, openLines puts fresh lines in the temporary
// file, because a store uses them up. SaleStore::store goes first and RawStore::store second, each
// under its own run number. The single times are collected in two vectors, sorted at the end, and
// the middle one of each is reported. A statement that fails on the raw side, or a store that
// reports an error, aborts the program, so no failed run enters a figure.
constexpr int Items = 100000;
constexpr int Lines = 20;
// Odd, so that the sorted times have one true middle: index 201 / 2 = 100, with 100 times on
// either side.
constexpr int Runs = 201;

void fillInventory(Database& stock)
{
    // One transaction round all the inserts; without it each row would be a commit of its own and
    // the filling would take far longer.
    Transaction tx(stock);
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"StockNo\", \"Item\", \"PriceExclTax\", "
                             "\"PriceInclTax\", \"TaxRate\", \"StockCount\") VALUES (?, ?, ?, ?, ?, 10, 1000)"));
    for (int i = 0; i < Items; ++i) {
        // Item 141 falls in Group 22 (141 % 40 + 1) at 43.0 before tax and 47.3 with it; the
        // factor 1.1 agrees with the TaxRate of 10 fixed in the statement.
        q.bindValue(0, QStringLiteral("Group %1").arg(i % 40 + 1));
        q.bindValue(1, QStringLiteral("SN-%1").arg(i));
        q.bindValue(2, QStringLiteral("Item number %1").arg(i));
        q.bindValue(3, 2.0 + i % 100);
        q.bindValue(4, (2.0 + i % 100) * 1.1);
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
}

void openLines(Database& tmp, int run)
{
    // The name built here must stay the same as the one fillInventory writes, so that an open line
    // describes an item that exists in the stock.
    qvbench::addOpenLines(tmp, run, Lines, Items, [](int item) { return QStringLiteral("Item number %1").arg(item); });
}

SaleStore::Sale saleOf(int run)
{
    // The 50 is also written out as Recd and CashPd in RawStore's Summary statement; change them
    // together or the two sides store different sales.
    SaleStore::Sale sale = qvbench::cashSale(run, Lines, 50);
    sale.customer = QStringLiteral("C1");
    // The number and surname match the row main inserts in Customers and the literals in
    // RawStore's posting.
    sale.posting = SaleStore::Posting{QStringLiteral("C1"), QStringLiteral("Smith"), {}, true};
    return sale;
}

void exec(QSqlQuery& q)
{
    // Aborting matters because RawStore::store checks no result itself: a statement that failed
    // quickly would otherwise pass for a fast run.
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

// The same rows through plain SQL on one connection kept open, statements prepared once.
class RawStore
{
public:
    // The file holding Summary becomes main, and the other three are attached under short names.
    // The attaching has to come before the preparing, since the statements refer to t, p and c.
    explicit RawStore(App& app)
        : m_db(databaseFor(app, QStringLiteral("Summary")).path())
    {
        m_db.open();
        m_db.attach(databaseFor(app, QStringLiteral("Temporary")).path(), QStringLiteral("t"));
        m_db.attach(databaseFor(app, QStringLiteral("Global3")).path(), QStringLiteral("p"));
        m_db.attach(databaseFor(app, QStringLiteral("Customers")).path(), QStringLiteral("c"));
        const QSqlDatabase h = m_db.handle();
        m_copy = QSqlQuery(h);
        // Placeholders in order: sale date, user, reference number, customer. Note the crossing of
        // names: TotalPriceTaxed is computed as TotalPrice + Tax, while the open line's own
        // TotalPriceTaxed goes into PriceTaxed. Ordering by rowid keeps the lines in the order
        // they were entered.
        m_copy.prepare(QStringLiteral(
            "INSERT INTO main.\"Transactions\" (\"Tax\", \"Tax1\", \"Tax2\", \"TotalPriceTaxed\", \"Tax1Diff\", "
            "\"Tax2Diff\", \"SaleDate\", \"Group\", \"Category\", \"StockNo\", \"Description\", \"Quantity\", \"Price\", "
            "\"TotalPrice\", \"Unit\", \"PriceTaxed\", \"UserName\", \"RefNumber\", \"Customer\", \"Profit\", \"OrderNo\", "
            "\"CashSale\") SELECT ROUND(\"Tax\", 4), ROUND(\"Tax1\", 4), ROUND(\"Tax\" - \"Tax1\", 4), "
            "ROUND(\"TotalPrice\" + \"Tax\", 4), \"Tax1Diff\", \"Tax2Diff\", ?, \"Group\", \"Category\", \"StockNo\", "
            "\"Description\", \"Quantity\", \"Price\", \"TotalPrice\", \"Unit\", \"TotalPriceTaxed\", ?, ?, ?, "
            "ROUND(\"Profit\", 4), '', 1 FROM t.\"Temporary\" WHERE \"STN\" = 1 ORDER BY rowid"));
        m_summary = QSqlQuery(h);
        m_summary.prepare(QStringLiteral("INSERT INTO main.\"Summary\" (\"TotalPriceTaxed\", \"SaleDate\", \"UserName\", "
                                         "\"TotalTaxed\", \"RefNumber\", \"Customer\", \"Recd\", \"Type\", \"CashPd\") "
                                         "VALUES (44, ?, 'Bench', 44, ?, 'C1', 50, 'Cash Sale', 50)"));
        m_till = QSqlQuery(h);
        // There is no WHERE, so the figures are raised in every row of the table.
        m_till.prepare(QStringLiteral("UPDATE p.\"Global3\" SET \"Turnover\" = \"Turnover\" + 44, "
                                      "\"TillBalance\" = \"TillBalance\" + 44, \"N1\" = \"N1\" + 44, \"N7\" = \"N7\" + 4"));
        m_posting = QSqlQuery(h);
        // The balance is read from the customer's row when the statement runs; without a row for
        // C1 it would be NULL.
        m_posting.prepare(QStringLiteral("INSERT INTO c.\"InvoiceRecord\" (\"CustomerNo\", \"CustomerSurname\", \"N1\", "
                                         "\"Date\", \"Invoice\", \"Balance\", \"Received\") VALUES ('C1', 'Smith', ?, ?, "
                                         "-44, (SELECT \"Balance\" FROM c.\"Customers\" WHERE \"CustNo\" = 'C1'), 44)"));
        m_delete = QSqlQuery(h);
        // The same STN condition as the copy, so the rows removed are the ones copied.
        m_delete.prepare(QStringLiteral("DELETE FROM t.\"Temporary\" WHERE \"STN\" = 1"));
    }

    void store(int run)
    {
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        // Opened on the connection that has all four files, so one commit covers every statement
        // below.
        Transaction tx(m_db);
        m_copy.bindValue(0, now);
        m_copy.bindValue(1, QStringLiteral("Bench"));
        m_copy.bindValue(2, run);
        m_copy.bindValue(3, QStringLiteral("C1"));
        // Must run before m_delete, which removes the rows this statement reads.
        exec(m_copy);
        m_summary.bindValue(0, now);
        m_summary.bindValue(1, run);
        exec(m_summary);
        exec(m_till);
        m_posting.bindValue(0, run);
        m_posting.bindValue(1, now);
        exec(m_posting);
        exec(m_delete);
        tx.commit();
    }

private:
    Database m_db;
    // Declared after m_db so that they are destroyed before it: a query should not outlive its
    // connection.
    QSqlQuery m_copy, m_summary, m_till, m_posting, m_delete;
};

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is made, which reads it; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    qvtest::TestApp t;
    App& a = t.app();
    fillInventory(t.db(DataFile::Stock));
    // The raw posting's subquery reads its balance from this row.
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("C1")}, {QStringLiteral("Surname"), QStringLiteral("Smith")}});
    Database& tmp = t.db(DataFile::LocalTmp);

    // Shared by both sides, so no number is used twice: the first round takes 1 and 2, the last
    // 401 and 402.
    int run = 0;
    std::vector<double> project, raw;
    // Made once ahead of the loop, which keeps opening, attaching and preparing out of the raw
    // times.
    RawStore reference(a);
    // Alternate the two, so that both see the same file sizes and disk state.
    for (int i = 0; i < Runs; ++i) {
        // Outside the timed lambda, so writing the open lines is not part of the figure.
        openLines(tmp, ++run);
        // One run per call, so the median returned is simply that run's time. Building the sale
        // with saleOf is inside it.
        project.push_back(qvbench::medianMs(1, [&] {
            const SaleStore::Result r = SaleStore::store(a, saleOf(run));
            if (!r.ok)
                qFatal("%s", qPrintable(r.error));
        }));
        openLines(tmp, ++run);
        raw.push_back(qvbench::medianMs(1, [&] { reference.store(run); }));
    }
    // Sorting is needed for the middle element to be the median; the order of the runs is lost
    // here.
    std::sort(project.begin(), project.end());
    std::sort(raw.begin(), raw.end());
    qvbench::report(QStringLiteral("complete a 20-line cash sale (SaleStore::store)"), project[project.size() / 2]);
    qvbench::report(QStringLiteral("raw SQLite transaction writing the same rows"), raw[raw.size() / 2]);
    return 0;
}
