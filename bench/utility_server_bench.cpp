// The maintenance program's tasks on a shop's database server at a grown shop's size,
// each pressed on Utility's window as an owner presses it, against the server's own tools
// doing the same work on the same rows in the same run:
//   move-to-server   the folder's shared tables onto the server, against psql's \copy of the
//                    same rows into the same (emptied) tables in one transaction (COPY FROM)
//   move-to-folder   back into the folder's files, against pg_dump of the same rows (their
//                    tables' data into a plain file)
//   backup           the window's Backup as it comes up, against pg_dump -Fc of the shop's
//                    database
//   restore          the window's Restore of that backup, against a new database made and
//                    pg_restore of pg_dump's file into it
// One line a task:
//   server task T, I items, L lines: S s, reference R s, ratio Q
// Every move must end with its counts and sums agreeing, every task with its own message of
// success; the program ends with status 1 otherwise, or when a ratio passes its goal: 1.5
// for the move to the server and the backup, 1.3 for the restore, and for the move back
// 1.25 against SQLite alone writing the same rows into the folder's files (what the move
// back cannot go below; its line against pg_dump is there for the record).
//
// Arguments: the items (default 100,000) and the sale lines (default 1,000,000); a sale is
// five lines. The server is a throw-away cluster of the bench's own (as stations_bench starts
// one), made as durable as a shop's (fsync on); the folder lies in TMPDIR.

#include "BenchSupport.h"
#include "Stations.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Statement.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "utility/Form1.h"
#include "utility/ServerMaintenance.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace qv;

namespace {

constexpr double Goal = 1.5;
constexpr double RestoreGoal = 1.3;
constexpr double MoveBackGoal = 1.25;

// A grown shop's folder: `items` items, `lines` sale lines in sales of five lines, their
// summaries, a few customers; written straight into the files in one transaction each.
void fillShop(qvtest::TestApp& t, int items, int lines)
{
    Database& stock = t.app().data().local(DataFile::Stock);
    {
        Transaction tx(stock);
        Statement add(stock, QStringLiteral("INSERT INTO \"Inventory\" (\"Item\", \"BarcodeNo\", \"StockNo\", \"Group\", "
                                            "\"PriceInclTax\", \"PriceExclTax\", \"TaxRate\", \"Cost\", \"StockCount\", "
                                            "\"Margin\") VALUES (?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 1; i <= items; ++i) {
            add.bind(1, QStringLiteral("Item %1 of the shop's range").arg(i));
            add.bind(2, QStringLiteral("94%1").arg(i, 10, 10, QLatin1Char('0')));
            add.bind(3, QStringLiteral("S%1").arg(i));
            add.bind(4, QStringLiteral("Group %1").arg(i % 40 + 1));
            add.bindDouble(5, 1.1 * (i % 500 + 1));
            add.bindDouble(6, 1.0 * (i % 500 + 1));
            add.bindDouble(7, 10.0);
            add.bindDouble(8, 0.6 * (i % 500 + 1));
            add.bindDouble(9, double(i % 97));
            add.bindDouble(10, 66.6667);
            add.step();
            add.reset();
        }
        tx.commit();
    }
    Database& sales = t.app().data().local(DataFile::Sales);
    {
        Transaction tx(sales);
        Statement line(sales, QStringLiteral("INSERT INTO \"Transactions\" (\"STN\", \"SaleDate\", \"Group\", \"StockNo\", "
                                             "\"Description\", \"Quantity\", \"Price\", \"PriceTaxed\", \"UserName\", "
                                             "\"RefNumber\", \"Gross_\", \"TotalPrice\", \"Profit\", \"Tax\", \"Tax1\", "
                                             "\"TotalPriceTaxed\", \"CashSale\") "
                                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        Statement summary(sales, QStringLiteral("INSERT INTO \"Summary\" (\"SaleDate\", \"GrossTaxed\", \"Gross_\", "
                                                "\"Net\", \"TotalTaxed\", \"UserName\", \"RefNumber\", \"Recd\", "
                                                "\"Type\", \"Profit\", \"Tax1\", \"TotalPriceTaxed\") "
                                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
        double saleTotal = 0;
        for (int i = 0; i < lines; ++i) {
            const int ref = i / 5 + 1;
            const int item = (i * 7919) % std::max(1, items) + 1;
            const double price = 1.0 * (item % 500 + 1);
            const double quantity = 1 + i % 3;
            const QString day = QStringLiteral("2026-%1-%2T%3:%4:00")
                                    .arg(ref / 50000 % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(ref / 1700 % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(8 + ref / 60 % 10, 2, 10, QLatin1Char('0'))
                                    .arg(ref % 60, 2, 10, QLatin1Char('0'));
            line.bindInt64(1, 1 + ref % 4);
            line.bind(2, day);
            line.bind(3, QStringLiteral("Group %1").arg(item % 40 + 1));
            line.bind(4, QStringLiteral("S%1").arg(item));
            line.bind(5, QStringLiteral("Item %1 of the shop's range").arg(item));
            line.bindDouble(6, quantity);
            line.bindDouble(7, price);
            line.bindDouble(8, price * 1.1);
            line.bind(9, QStringLiteral("Clerk %1").arg(ref % 6));
            line.bindInt64(10, ref);
            line.bindDouble(11, price * quantity);
            line.bindDouble(12, price * quantity);
            line.bindDouble(13, 0.4 * price * quantity);
            line.bindDouble(14, 0.1 * price * quantity);
            line.bindDouble(15, 0.1 * price * quantity);
            line.bindDouble(16, 1.1 * price * quantity);
            line.bindInt64(17, 1);
            line.step();
            line.reset();
            saleTotal += 1.1 * price * quantity;
            if (i % 5 == 4 || i == lines - 1) {
                summary.bind(1, day);
                summary.bindDouble(2, saleTotal);
                summary.bindDouble(3, saleTotal / 1.1);
                summary.bindDouble(4, saleTotal / 1.1);
                summary.bindDouble(5, saleTotal);
                summary.bind(6, QStringLiteral("Clerk %1").arg(ref % 6));
                summary.bindInt64(7, ref);
                summary.bindDouble(8, saleTotal);
                summary.bind(9, QStringLiteral("Cash"));
                summary.bindDouble(10, 0.4 * saleTotal / 1.1);
                summary.bindDouble(11, saleTotal - saleTotal / 1.1);
                summary.bindDouble(12, saleTotal);
                summary.step();
                summary.reset();
                saleTotal = 0;
            }
        }
        tx.commit();
    }
    Database& customers = t.app().data().local(DataFile::Customer);
    for (int i = 1; i <= 200; ++i)
        customers.exec(QStringLiteral("INSERT INTO \"Customers\" (\"Surname\", \"Balance\") VALUES (?, ?)"),
                       {QStringLiteral("Customer %1").arg(i), 12.5 * (i % 9)});
}

// Runs one of the server's client programs to its end; its words on failure.
void runTool(const QString& name, const QStringList& arguments)
{
    QProcess p;
    p.start(ServerMaintenance::toolPath(name), arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1: %2 %3")
                                     .arg(name, QString::fromUtf8(p.readAllStandardError()), p.errorString())
                                     .toStdString());
}

QStringList connection(const ServerAddress& server, const QString& database)
{
    return {QStringLiteral("-h"), server.host, QStringLiteral("-p"), QString::number(server.port),
            QStringLiteral("-U"), server.user, QStringLiteral("-d"), database};
}

// Runs the psql script `lines` on the shop's database.
void psql(const ServerAddress& server, const QString& folder, const QStringList& lines)
{
    const QString script = QDir(folder).filePath(QStringLiteral("script.sql"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("no script file");
    f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    f.close();
    runTool(QStringLiteral("psql"), connection(server, server.database)
                                        + QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                      QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), script});
}

// The tables the move carries, as the server names them, with their columns: the same rows
// as the move's, key and all.
QList<std::pair<QString, QString>> movedTables(Database& db)
{
    QList<std::pair<QString, QString>> out;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT table_schema || '.' || table_name, string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position) "
        "FROM information_schema.columns WHERE table_schema IN ('stock', 'sales', 'customer', 'localtmp', 'prefs') "
        "GROUP BY 1 ORDER BY 1"));
    while (nextRow(q)) {
        const QString table = q.value(0).toString();
        if (sharedByTills(table.section(QLatin1Char('.'), 1)))
            out << std::pair{table, q.value(1).toString()};
    }
    return out;
}

double seconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

void line(const QString& task, int items, int lines, double took, double reference, double goal = Goal)
{
    const double ratio = reference > 0 ? took / reference : 0;
    QTextStream(stdout) << QStringLiteral("server task %1, %2 items, %3 lines: %4 s, reference %5 s, ratio %6%7\n")
                               .arg(task)
                               .arg(items)
                               .arg(lines)
                               .arg(took, 0, 'f', 2)
                               .arg(reference, 0, 'f', 2)
                               .arg(ratio, 0, 'f', 2)
                               .arg(goal > 0 && ratio > goal ? QStringLiteral("  PAST THE GOAL %1").arg(goal) : QString());
    QTextStream(stdout).flush();
    if (goal > 0 && ratio > goal)
        qvbench::exitStatus() = 1;
}

// Presses `button` with every question answered Yes; the messages it gave must be `said`.
void press(qvtest::TestApp& t, QPushButton* button, const QList<int>& said)
{
    t.dialogs().clear();
    button->click();
    if (t.dialogs().messageNumbers() != said) {
        QStringList told;
        for (const auto& c : t.dialogs().calls)
            told << QStringLiteral("%1: %2").arg(c.message.number).arg(c.message.text);
        throw std::runtime_error(QStringLiteral("%1 said:\n%2").arg(button->text(), told.join(QLatin1Char('\n'))).toStdString());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int items = 100000;
    int lines = 1000000;
    {
        int given = 0;
        for (int i = 1; i < argc; ++i) {
            bool ok = false;
            const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
            if (ok && n > 0)
                (given++ == 0 ? items : lines) = n;
        }
    }
    try {
        qvstations::BenchServer cluster{qvstations::Options{}};
        const ServerAddress shop = cluster.newShop();
        QTemporaryDir scratch;
        qvtest::TestApp t;
        App& app = t.app();
        // The rows written into the folder's files by SQLite alone: what the move back cannot
        // go below.
        const double written = seconds([&] { fillShop(t, items, lines); });
        qvtest::nameServer(app, shop);
        QTemporaryDir backups;
        Form1::writeBUPath(t.path(QStringLiteral("BUPath")), backups.filePath(QStringLiteral("Monday/")));
        Form1& f = app.form<Form1>();
        f.closeWaitMs = 0;
        f.playSound = {};
        app.show(f);

        // Onto the server; then the same rows into the same tables by the server's COPY.
        const double toServer = seconds([&] { press(t, f.Command9, {2933, 2935}); });
        const auto tables = movedTables(app.data().server(shop));
        QStringList out{QStringLiteral("BEGIN;")};
        QStringList in{QStringLiteral("BEGIN;")};
        for (const auto& [table, columns] : tables) {
            const QString file = scratch.filePath(table + QStringLiteral(".copy"));
            out << QStringLiteral("\\copy (SELECT %1 FROM %2 ORDER BY rowid) TO '%3'").arg(columns, table, file);
            in << QStringLiteral("TRUNCATE %1;").arg(table)
               << QStringLiteral("\\copy %1 (%2) FROM '%3'").arg(table, columns, file);
        }
        out << QStringLiteral("COMMIT;");
        in << QStringLiteral("COMMIT;");
        app.data().closeAll();
        psql(shop, scratch.path(), out);
        const double copyIn = seconds([&] { psql(shop, scratch.path(), in); });
        line(QStringLiteral("move-to-server"), items, lines, toServer, copyIn);

        // Back into the folder's files, against pg_dump of the same rows (the tables'
        // data, as COPY reads it out, into a plain file).
        const double toFolder = seconds([&] { press(t, f.Command10, {2934, 2935}); });
        app.data().closeAll();
        QStringList dumpRows{QStringLiteral("--data-only"), QStringLiteral("-f"), scratch.filePath(QStringLiteral("rows.sql"))};
        for (const auto& [table, columns] : tables)
            dumpRows << QStringLiteral("-t") << table;
        const double rowsDump = seconds([&] { runTool(QStringLiteral("pg_dump"), connection(shop, shop.database) + dumpRows); });
        line(QStringLiteral("move-to-folder"), items, lines, toFolder, rowsDump, 0);
        // The same rows written into the folder's files by SQLite alone.
        line(QStringLiteral("move-to-folder against SQLite"), items, lines, toFolder, written, MoveBackGoal);

        // The backup as the window comes up, against pg_dump of the shop's database.
        const double backup = seconds([&] { press(t, f.Command1, {2078, 2079}); });
        app.data().closeAll();
        const QString dump = scratch.filePath(QStringLiteral("shop.dump"));
        const double pgDump = seconds([&] {
            runTool(QStringLiteral("pg_dump"), connection(shop, shop.database) << QStringLiteral("-Fc")
                                                                                 << QStringLiteral("-f") << dump);
        });
        line(QStringLiteral("backup"), items, lines, backup, pgDump);

        // The restore of that backup, against a new database made and pg_dump's file
        // restored into it.
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check4})
            c->setChecked(true);
        const double restore = seconds([&] { press(t, f.Command3, {2081, 2082, 2085}); });
        app.data().closeAll();
        ServerAddress copy;
        const double pgRestore = seconds([&] {
            copy = cluster.newShop();
            runTool(QStringLiteral("pg_restore"), connection(copy, copy.database) << dump);
        });
        line(QStringLiteral("restore"), items, lines, restore, pgRestore, RestoreGoal);
        QTextStream(stdout) << QStringLiteral("load %1\n").arg(qvbench::loadAverage());
        f.hide();
        app.data().closeAll();
        cluster.drop(copy);
        cluster.drop(shop);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "utility_server_bench: %s\n", e.what());
        return 1;
    }
    return qvbench::exitStatus();
}
