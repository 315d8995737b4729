// Selling speed: a scanned code to an accepted open-sale line in Auto mode with no display
// time, on an inventory with stock levels kept (usage: scan_to_line_bench [items], default
// 100,000): the barcode lookup of the
// touch screen, the Price Computer's activation (working unseen), the Temporary row and
// the stock movement in one transaction, the running totals and the journal line. No
// sound (no wave files in the bench's data folder). Also the Price Computer's part alone,
// from a filled current-item state. Beside the commit of the row and the stock movement,
// the same commit through the SQLite C API under each rollback-journal mode.

#include "BenchSupport.h"

#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/items/SaleLine.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/ScannedItem.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace qv;

namespace {

int Items = 100000;
constexpr int Runs = 501;
constexpr int CommitRounds = 12;
constexpr int CommitRuns = 61;

QString barcodeOf(int i)
{
    return QStringLiteral("9%1").arg(i * 7919 % 1000003, 12, 10, QLatin1Char('0'));
}

void fill(Database& stock)
{
    Transaction tx(stock);
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral("INSERT INTO \"Inventory\" (\"Group\", \"BarcodeNo\", \"StockNo\", \"Item\", \"Cost\", "
                             "\"PriceExclTax\", \"PriceInclTax\", \"TaxRate\", \"Tax2Rate\", \"StockCount\", "
                             "\"LowStockAlarm\", \"Unit\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 'each')"));
    for (int i = 0; i < Items; ++i) {
        q.bindValue(0, QStringLiteral("Group %1").arg(i % 40 + 1));
        q.bindValue(1, barcodeOf(i));
        q.bindValue(2, QStringLiteral("SN-%1").arg(i));
        q.bindValue(3, QStringLiteral("Item number %1").arg(i));
        q.bindValue(4, 1.0 + i % 100);
        q.bindValue(5, 2.0 + i % 100);
        q.bindValue(6, (2.0 + i % 100) * 1.1);
        q.bindValue(7, 10.0);
        q.bindValue(8, 1000000.0);
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
}

void prepare(qvtest::TestApp& t)
{
    t.app().language().loadFile(qvtest::sourceDir() + QStringLiteral("/data/language/English Default.txt"));
    RuntimeState& s = t.app().state();
    s.NormalFormat = QStringLiteral("0.00");
    s.AlternativeFormat = QStringLiteral("0.00");
    s.LanguageIsDefault = 1;
    s.TransactionKind = 1;
    s.SaleScreenMode = 1;
    s.CurrentUserName = QStringLiteral("Bench");
    s.CurrentStn = 1;
    s.PreviewPageBottom = 880;
    s.TwipsPerMm = 57;
    s.PriceComputerDelay = 0;
    s.CurrentPriceGroup = t.app().text(869);
    t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 1);
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1, \"Group01\" = '1'"));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Items = qvbench::itemCount(argc, argv);

    qvtest::TestApp t;
    prepare(t);
    fill(t.db(DataFile::Stock));

    Form55& pc = t.app().form<Form55>();
    pc.setAutoEntryMode(true);
    pc.PlacePriceComputer();

    ItemQuery query(t.app());
    query.open(QStringLiteral("Group 1"));
    EntryCodeHooks hooks;
    hooks.autoManCaption = t.app().text(27);

    QRandomGenerator rng(7);
    const int linesBefore = t.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
    const double scanned = qvbench::medianMs(Runs, [&] {
        const int i = int(rng.bounded(Items));
        if (LookUpEntryCode(t.app(), query, barcodeOf(i), hooks) != LookUpResult::ShowPriceComputer)
            qFatal("code not found");
        SaleLine::sell(t.app());
    });
    const int linesAfter = t.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
    if (linesAfter - linesBefore != Runs) {
        QStringList shown;
        for (int n : t.dialogs().messageNumbers())
            shown << QString::number(n);
        qFatal("only %d of %d scans became lines; messages: %s", linesAfter - linesBefore, Runs,
               qPrintable(shown.join(QLatin1Char(' '))));
    }
    qvbench::report(QStringLiteral("scanned code to accepted line (Auto, no delay, %1 items)").arg(Items), scanned);

    // The Price Computer's part alone: the current item is already filled.
    const double accepted = qvbench::medianMs(Runs, [&] { SaleLine::sell(t.app()); });
    qvbench::report(QStringLiteral("filled current item to accepted line"), accepted);

    const QString journal = t.db(DataFile::Stock).scalar(QStringLiteral("PRAGMA journal_mode")).toString().toUpper();

    // Of which: the open-sale row and the stock movement, committed together; beside it the
    // same commit through the C API (the open-sale row in the attached file and the stock
    // movement, one transaction across both files) under each rollback-journal mode. The
    // disk's time varies with what else the machine writes, so the four are taken in turns,
    // a batch each per round, and each figure is the median of its rounds' medians.
    SaleLine::TemporaryRow row;
    row.Description = QStringLiteral("Item number 5");
    row.Quantity = 1;
    const auto projectCommit = [&] {
        if (!SaleLine::store(t.app(), &row, SaleLine::StockRequest{row.Description, 1}).ok)
            qFatal("store failed");
    };
    const auto rawCommit = [&](const char* mode) {
        qvbench::RawDb raw(t.db(DataFile::Stock).path(), mode);
        raw.exec(QStringLiteral("ATTACH DATABASE '%1' AS saleLines").arg(t.db(DataFile::LocalTmp).path()));
        raw.exec(QStringLiteral("PRAGMA saleLines.journal_mode=%1").arg(QLatin1String(mode)));
        raw.exec(QStringLiteral("PRAGMA saleLines.synchronous=FULL"));
        sqlite3_stmt* begin = raw.prepare("BEGIN IMMEDIATE");
        sqlite3_stmt* insert = raw.prepare("INSERT INTO saleLines.\"Temporary\" (\"Description\", \"Quantity\") VALUES (?, 1)");
        sqlite3_stmt* find = raw.prepare("SELECT rowid FROM \"Inventory\" WHERE \"Item\" = ?");
        sqlite3_stmt* move = raw.prepare("UPDATE \"Inventory\" SET \"StockCount\" = \"StockCount\" - 1 WHERE rowid = ?");
        sqlite3_stmt* took = raw.prepare("UPDATE saleLines.\"Temporary\" SET \"StockRowId\" = ?, \"StockTaken\" = -1 WHERE rowid = ?");
        sqlite3_stmt* commit = raw.prepare("COMMIT");
        const auto run = [](sqlite3_stmt* s) {
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                qFatal("raw statement failed");
        };
        const double figure = qvbench::medianMs(CommitRuns, [&] {
            run(begin);
            sqlite3_bind_text(insert, 1, "Item number 5", -1, SQLITE_STATIC);
            run(insert);
            const qint64 line = sqlite3_last_insert_rowid(raw.handle());
            sqlite3_bind_text(find, 1, "Item number 5", -1, SQLITE_STATIC);
            if (sqlite3_step(find) != SQLITE_ROW)
                qFatal("no item");
            const qint64 item = sqlite3_column_int64(find, 0);
            sqlite3_reset(find);
            sqlite3_bind_int64(move, 1, item);
            run(move);
            sqlite3_bind_int64(took, 1, item);
            sqlite3_bind_int64(took, 2, line);
            run(took);
            run(commit);
        });
        // Back to the project's mode on both files, so that no journal of this mode is
        // left for the next batch.
        raw.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journal));
        return figure;
    };
    const char* const modes[] = {"DELETE", "TRUNCATE", "PERSIST"};
    std::vector<double> projectRounds;
    std::vector<double> rawRounds[3];
    for (int round = 0; round < CommitRounds; ++round) {
        // Each round starts with another of the four, so that none always follows another.
        for (int turn = 0; turn < 4; ++turn) {
            const int which = (turn + round) % 4;
            if (which == 3)
                projectRounds.push_back(qvbench::medianMs(CommitRuns, projectCommit));
            else
                rawRounds[which].push_back(rawCommit(modes[which]));
        }
    }
    double rawFigure = 0;
    for (int m = 0; m < 3; ++m) {
        const double figure = median(rawRounds[m]);
        if (journal == QLatin1String(modes[m]))
            rawFigure = figure;
        qvbench::report(QStringLiteral("raw SQLite: the row and the stock movement, journal_mode=%1").arg(QLatin1String(modes[m])),
                        figure);
    }
    qvbench::reportPair(QStringLiteral("of which the row and the stock movement (one commit, %1)").arg(journal),
                        median(projectRounds), rawFigure);
    return 0;
}
