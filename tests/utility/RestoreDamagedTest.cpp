#include "UtilityFixture.h"

#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/LanguageTexts.h"
#include "support/DataFileDamage.h"
#include "support/TestRegistry.h"
#include "utility/DataFileCopy.h"
#include "utility/UtilityStart.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

using namespace qv;
using namespace utiltest;

// The road the start-up message sends a shop down: a data file that is damaged, emptied
// or gone is restored by Utility from the last backup, and its old bytes are kept aside.
namespace {

// Utility's start on `folder`, as its main() runs it, with scripted dialogs.
struct UtilityRun
{
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    QList<DataFolderStart::Problem> problems;

    explicit UtilityRun(const QString& folder)
    {
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        app = std::make_unique<App>(folder, std::move(d));
        problems = UtilityStart::prepare(*app);
    }
    ~UtilityRun() { app.reset(); }

    // Utility's window shown, with no pause or sound at the end of a task.
    Form1& window()
    {
        Form1& f = app->form<Form1>();
        f.closeWaitMs = 0;
        f.playSound = {};
        app->show(f);
        return f;
    }

    // Restore pressed with only the data of `file` ticked; whether it said it restored
    // (the question, the restore's start and its end) and says so itself.
    bool restoreOnly(Form1& f, DataFile file)
    {
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check4, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
            c->setChecked(false);
        (file == DataFile::Sales ? f.Check4 : file == DataFile::Customer ? f.Check2 : f.Check1)->setChecked(true);
        dialogs->clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        const QList<int> said = dialogs->messageNumbers();
        if (said == QList<int>{2081, 2082, 2085} && f.restoreSucceeded)
            return true;
        qWarning() << "the restore said" << said << "succeeded" << f.restoreSucceeded;
        return false;
    }
};

QStringList beforeRestoreCopies(const QString& folder, const QString& name)
{
    QStringList out;
    QDirIterator it(QDir(folder).filePath(QStringLiteral("AutoBackup")), {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Utility's Backup of the test's folder into `backup`, through its window.
void backUp(qvtest::TestApp& t, const QString& backup)
{
    Form1& f = openUtility(t, backup);
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
    t.app().unload(f);
}

// A shop whose sales file holds pages of sales, backed up to `backup` (a folder of a
// temporary one). A step that failed fails the test.
struct SalesPagesBackedUp
{
    SalesPagesBackedUp()
    {
        t.installLanguageFiles();
        fillShop(t);
        qvtest::fillSalesPages(t, 600);
        backUp(t, backup);
    }
    qvtest::TestApp t;
    QTemporaryDir root;
    const QString backup = root.filePath(QStringLiteral("Monday"));
};

// Every row of `table` in the data file at `path` by its row number, read on a connection
// of the test's.
QMap<qint64, QVariantMap> rowsByNumber(const QString& path, const QString& table)
{
    QMap<qint64, QVariantMap> out;
    Database db(path);
    db.open();
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid AS qv_n, * FROM %1").arg(quoteIdentifier(table)));
    while (q.next()) {
        QVariantMap row;
        for (int i = 1; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        out.insert(q.value(0).toLongLong(), row);
    }
    db.close();
    return out;
}

// The row `s` stands on, each field as SQLite gives it (a text as its bytes read as UTF-8).
QVariantMap rowOf(sqlite3_stmt* s, int from = 0)
{
    QVariantMap row;
    for (int i = from; i < sqlite3_column_count(s); ++i) {
        QVariant v;
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: v = sqlite3_column_int64(s, i); break;
        case SQLITE_FLOAT: v = sqlite3_column_double(s, i); break;
        case SQLITE_NULL: v = QVariant(); break;
        default:
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
        }
        row.insert(QString::fromUtf8(sqlite3_column_name(s, i)), v);
    }
    return row;
}

// The rows of `table` in the damaged file at `path` that can be read alone, by their number,
// on one connection of the test's.
class ByNumber
{
public:
    ByNumber(const QString& path, const QString& table)
    {
        const QByteArray sql = QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(table)).toUtf8();
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_prepare_v2(m_h, sql.constData(), -1, &m_s, nullptr);
    }
    ~ByNumber()
    {
        sqlite3_finalize(m_s);
        sqlite3_close(m_h);
    }
    std::optional<QVariantMap> row(qint64 n)
    {
        std::optional<QVariantMap> out;
        if (!m_s)
            return out;
        sqlite3_reset(m_s);
        sqlite3_bind_int64(m_s, 1, n);
        if (sqlite3_step(m_s) == SQLITE_ROW)
            out = rowOf(m_s);
        sqlite3_reset(m_s);
        return out;
    }

private:
    sqlite3* m_h = nullptr;
    sqlite3_stmt* m_s = nullptr;
};

// Row `n` of `table` in the damaged file at `path` when it can be read alone, by its number.
std::optional<QVariantMap> readableRow(const QString& path, const QString& table, qint64 n)
{
    return ByNumber(path, table).row(n);
}

// Every row of `table` in the sound data file at `path` by its number, each field read as
// readableRow() reads it.
QMap<qint64, QVariantMap> rawRowsByNumber(const QString& path, const QString& table)
{
    sqlite3* h = nullptr;
    QMap<qint64, QVariantMap> out;
    const QByteArray sql = QStringLiteral("SELECT rowid AS qv_n, * FROM %1").arg(quoteIdentifier(table)).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW)
            out.insert(sqlite3_column_int64(s, 0), rowOf(s, 1));
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    return out;
}

bool sameRow(const QVariantMap& a, const QVariantMap& b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QVariant& w = b.value(it.key());
        if (it->isNull() != w.isNull() || (!it->isNull() && it->toString() != w.toString()))
            return false;
    }
    return true;
}

// The row `table` of the data file at `path` gets when nothing is written to it, read from a
// copy of the file.
QVariantMap newRowOf(const QString& path, const QString& table)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("new.db"));
    QFile::copy(path, copy);
    qint64 n = 0;
    {
        Database db(copy);
        db.open();
        n = db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))).lastInsertId().toLongLong();
        db.close();
    }
    return readableRow(copy, table, n).value_or(QVariantMap());
}

// Whether `row` holds nothing but what a row where nothing was written holds.
bool unwritten(const QVariantMap& row, const QVariantMap& fresh)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const QVariant& f = fresh.value(it.key());
        if (!it->isNull() && (f.isNull() || it->toString() != f.toString()))
            return false;
    }
    return true;
}

// The line of `message` that begins with `lead`, without it; empty when there is none.
QString lineAfter(const QString& message, const QString& lead)
{
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        if (line.startsWith(lead + QLatin1Char(' ')))
            return line.mid(lead.size() + 1);
    }
    return {};
}

// The sale numbers of the lines in `lines` without a summary in `summaries`, or the other way.
QStringList numbersWithout(const QMap<qint64, QVariantMap>& from, const QMap<qint64, QVariantMap>& other)
{
    QSet<qint64> there;
    for (const QVariantMap& row : other)
        there.insert(row.value(QStringLiteral("RefNumber")).toLongLong());
    QList<qint64> numbers;
    for (const QVariantMap& row : from) {
        const qint64 n = row.value(QStringLiteral("RefNumber")).toLongLong();
        if (!there.contains(n) && !numbers.contains(n))
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    QStringList out;
    for (const qint64 n : std::as_const(numbers))
        out << QString::number(n);
    return out;
}

} // namespace

class RestoreDamagedTest : public QObject
{
    Q_OBJECT

private slots:

    void restoreOverADamagedFileCarriesEveryReadableRow_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("broken"); // a text of the row whose page is damaged
        QTest::addColumn<QString>("language");
        QTest::newRow("the last page of the sales lines") << int(DataFile::Sales) << "Transactions"
                                                           << "Line 3200 of the day" << "English";
        QTest::newRow("a page of the account postings") << int(DataFile::Customer) << "InvoiceRecord"
                                                         << "Posting 60 of the day" << "German";
        QTest::newRow("a page of the inventory") << int(DataFile::Stock) << "Inventory"
                                                  << "Item 200 with a longer name" << "Spanish";
    }

    // A data file broken between runs, its size, time and identity kept, after a day's work
    // since the last backup: sales and their lines, account postings, stock counts moved by
    // the sales and a delivery. The start names it; Utility's restore from the backup puts
    // the file back whole and carries across every row of the damaged file that can still
    // be read and that the backup lacks or holds otherwise, under its own number; the rows
    // in the damaged page come from the backup where it has them. The message says, in the
    // shop's language, how many rows were carried and how many could not be read; the
    // damaged file's bytes are kept aside exactly.
    void restoreOverADamagedFileCarriesEveryReadableRow()
    {
        QFETCH(int, file);
        QFETCH(QString, table);
        QFETCH(QString, broken);
        QFETCH(QString, language);
        qvtest::TestApp t;
        t.installLanguageFiles();
        t.chooseLanguage(language);
        fillShop(t);
        qvtest::fillInventoryPages(t);
        const auto day = [&](int from, int to) {
            Database& sales = t.db(DataFile::Sales);
            Database& customer = t.db(DataFile::Customer);
            Transaction s(sales);
            Transaction c(customer);
            for (int i = from; i < to; ++i) {
                t.insertRow(DataFile::Sales, QStringLiteral("Transactions"),
                            {{QStringLiteral("RefNumber"), 1000 + i / 20},
                             {QStringLiteral("Description"), QStringLiteral("Line %1 of the day").arg(i)},
                             {QStringLiteral("Quantity"), 1.0}, {QStringLiteral("TotalPriceTaxed"), 2.5}});
                if (i % 20 == 0)
                    t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                                {{QStringLiteral("RefNumber"), 1000 + i / 20}, {QStringLiteral("CCDetails"), QString(30, QLatin1Char('s'))}});
                if (i % 40 == 0)
                    t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                                {{QStringLiteral("CustomerNo"), QStringLiteral("100")},
                                 {QStringLiteral("Details"), QStringLiteral("Posting %1 of the day with its details").arg(i / 40)},
                                 {QStringLiteral("Invoice"), 2.5}});
            }
            s.commit();
            c.commit();
        };
        day(0, 2400);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday"));
        backUp(t, backup);
        if (QTest::currentTestFailed())
            return;
        // The day after the backup: more sales and postings, stock sold and delivered.
        day(2400, 3201);
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = \"StockCount\" - 3 "
                                                  "WHERE rowid % 10 = 0"));
        t.insertRow(DataFile::Stock, QStringLiteral("InwardsGoods"), {{QStringLiteral("Item"), QStringLiteral("Espresso beans")}});
        t.db(DataFile::Customer).exec(QStringLiteral("UPDATE \"Customers\" SET \"Balance\" = 99.5"));
        t.app().data().closeAll();

        const QString path = t.app().data().localPath(DataFile(file));
        // The tables the restore copies row by row.
        const QStringList tables = file == int(DataFile::Sales)
            ? QStringList{QStringLiteral("Transactions"), QStringLiteral("Summary")}
            : file == int(DataFile::Customer)
            ? QStringList{QStringLiteral("Customers"), QStringLiteral("Suppliers"), QStringLiteral("OrdersRecord"),
                          QStringLiteral("InvoiceRecord")}
            : QStringList{QStringLiteral("Inventory"), QStringLiteral("InwardsGoods")};
        QMap<QString, QMap<qint64, QVariantMap>> backedUp;
        for (const QString& name : tables)
            backedUp.insert(name, rowsByNumber(QDir(backup).filePath(QFileInfo(path).fileName()), name));
        const QMap<qint64, QVariantMap> before = rowsByNumber(path, table);
        t.app().data().closeAll();
        QVERIFY(qvtest::damageLeafHoldingKeepingStamp(path, table, broken) > 0);
        const QByteArray damagedBytes = readFile(path);
        // What the restored file must hold, table by table: each row the damaged file gives
        // when asked for it alone, and the backup's row where it gives none.
        QMap<QString, QMap<qint64, QVariantMap>> expected = backedUp;
        qint64 carried = 0;
        for (const QString& name : tables) {
            const QMap<qint64, QVariantMap>& old = backedUp.value(name);
            const qint64 last = std::max<qint64>(old.isEmpty() ? 0 : old.lastKey(), 4000);
            for (qint64 n = 1; n <= last; ++n) {
                if (const std::optional<QVariantMap> row = readableRow(path, name, n)) {
                    if (!old.contains(n) || !sameRow(old.value(n), *row)) {
                        expected[name].insert(n, *row);
                        ++carried;
                    }
                }
            }
        }
        // The rows the damaged page held: the table held them, and none reads alone.
        qint64 unreadable = 0;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            unreadable += readableRow(path, table, it.key()) ? 0 : 1;
        QVERIFY(unreadable > 0);

        UtilityRun run(t.folder());
        QCOMPARE(run.problems.size(), 1);
        QVERIFY(run.dialogs->calls.first().message.text.contains(QDir::toNativeSeparators(path)));
        Form1& f = run.window();
        QVERIFY(run.restoreOnly(f, DataFile(file)));
        run.app->data().closeAll();

        QVERIFY(DataFileCopy::integrityCheck(run.app->language(), path).ok);
        for (const QString& name : tables) {
            const QMap<qint64, QVariantMap> restored = rowsByNumber(path, name);
            QVERIFY2(restored.keys() == expected.value(name).keys(),
                     qPrintable(QStringLiteral("%1: %2 rows, %3 expected").arg(name).arg(restored.size()).arg(expected.value(name).size())));
            for (auto it = restored.cbegin(); it != restored.cend(); ++it)
                QVERIFY2(sameRow(*it, expected.value(name).value(it.key())), qPrintable(QStringLiteral("%1 %2").arg(name).arg(it.key())));
        }
        const QString said = run.dialogs->calls.last().message.text;
        const App& a = *run.app;
        QVERIFY2(said.contains(a.text(2841) + QLatin1Char(' ') + QString::number(carried) + QLatin1Char('\n') + a.text(2842)
                               + QLatin1Char(' ') + QString::number(unreadable)),
                 qPrintable(said));
        QVERIFY(a.text(2841) != LanguageTexts::builtInText(2841) || language == QLatin1String("English"));
        // The old bytes were kept aside, exactly.
        const QStringList kept = beforeRestoreCopies(t.folder(), QFileInfo(path).fileName());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(kept.first()), damagedBytes);
    }
    void restoreGoesOnPastADamagedPage_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("damage"); // a PageDamage, or -1: two rows that lost their fields
        QTest::addColumn<int>("place");  // the leaf: 0 the first, -1 the middle one
        const std::pair<const char*, qvtest::PageDamage> kinds[]
            = {{"cell pointers", qvtest::PageDamage::CellPointers},
               {"page header", qvtest::PageDamage::Header},
               {"random bytes", qvtest::PageDamage::RandomBytes}};
        for (const char* table : {"Summary", "Transactions", "Inventory", "InvoiceRecord"}) {
            for (const auto& [name, kind] : kinds) {
                for (const int place : {0, -1}) {
                    QTest::addRow("%s of the %s leaf of %s", name, place == 0 ? "first" : "middle", table)
                        << table << int(kind) << place;
                }
            }
        }
        QTest::newRow("an empty line numbered 0 and one of the day") << "Transactions" << -1 << 0;
        QTest::newRow("an empty posting from before the backup and one of the day") << "InvoiceRecord" << -1 << 0;
    }

    // A shop backed up early, then a day of sales with their lines, account postings, new
    // items and stock counts moved; a leaf of one table of a file is damaged, its size and
    // time kept. Utility's restore of that file from the backup goes on past the damaged
    // page: every row the damaged file still gives by its number is in the restored file
    // (the backup's row where it gives none), and no row but those; a row that reads as
    // one where nothing was written (a line numbered 0 with no item, quantity or price) is
    // not carried, and the backup's row stays. The rows counted unreadable are the rows
    // the file held that no reading returned, never more than the damaged page held; the
    // sales of which only the lines or only the summary came across are named.
    void restoreGoesOnPastADamagedPage()
    {
        QFETCH(QString, table);
        QFETCH(int, damage);
        QFETCH(int, place);
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        const DataFile file = table == QLatin1String("Summary") || table == QLatin1String("Transactions") ? DataFile::Sales
            : table == QLatin1String("Inventory")                                                        ? DataFile::Stock
                                                                                                          : DataFile::Customer;
        const QStringList tables = file == DataFile::Sales ? QStringList{QStringLiteral("Transactions"), QStringLiteral("Summary")}
            : file == DataFile::Stock ? QStringList{QStringLiteral("Inventory"), QStringLiteral("InwardsGoods")}
                                      : QStringList{QStringLiteral("Customers"), QStringLiteral("InvoiceRecord")};
        // Sales 1 to 40 and postings 1 to 60 before the backup, the rest in the day.
        const auto work = [&](int from, int to) {
            Database& db = t.db(file);
            Transaction tr(db);
            for (int i = from; i <= to; ++i) {
                if (file == DataFile::Sales) {
                    for (int line = 1; line <= 3; ++line)
                        t.insertRow(file, QStringLiteral("Transactions"),
                                    {{QStringLiteral("RefNumber"), i},
                                     {QStringLiteral("Description"), QStringLiteral("Line %1 of sale %2.").arg(line).arg(i)},
                                     {QStringLiteral("Quantity"), 1.0}, {QStringLiteral("TotalPriceTaxed"), 2.5}});
                    t.insertRow(file, QStringLiteral("Summary"),
                                {{QStringLiteral("RefNumber"), i}, {QStringLiteral("TotalPriceTaxed"), 7.5},
                                 {QStringLiteral("CCDetails"), QStringLiteral("Sale %1 paid by card").arg(i, 20)}});
                } else if (file == DataFile::Customer) {
                    t.insertRow(file, QStringLiteral("InvoiceRecord"),
                                {{QStringLiteral("CustomerNo"), QStringLiteral("100")},
                                 {QStringLiteral("Details"), QStringLiteral("Posting %1 of the day.").arg(i)},
                                 {QStringLiteral("Invoice"), 2.5}});
                }
            }
            tr.commit();
        };
        if (file == DataFile::Stock)
            qvtest::fillInventoryPages(t);
        work(1, file == DataFile::Sales ? 40 : 60);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday"));
        backUp(t, backup);
        if (QTest::currentTestFailed())
            return;
        work(file == DataFile::Sales ? 41 : 61, file == DataFile::Sales ? 160 : 300);
        if (file == DataFile::Stock) {
            t.db(file).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = \"StockCount\" - 3 WHERE rowid % 7 = 0"));
            for (int i = 0; i < 20; ++i)
                t.addItem({{QStringLiteral("Item"), QStringLiteral("A new item %1 of the day").arg(i)}});
        }
        t.app().data().closeAll();

        const QString path = t.app().data().localPath(file);
        const QString backedUpFile = QDir(backup).filePath(QFileInfo(path).fileName());
        QMap<QString, QMap<qint64, QVariantMap>> backedUp;
        QMap<QString, QMap<qint64, QVariantMap>> before;
        for (const QString& name : tables) {
            backedUp.insert(name, rawRowsByNumber(backedUpFile, name));
            before.insert(name, rawRowsByNumber(path, name));
        }
        t.app().data().closeAll();
        int pageRows = 0;
        if (damage >= 0) {
            const qvtest::DamagedLeaf leaf
                = qvtest::damageLeafKeepingStamp(path, table, place, qvtest::PageDamage(damage), quint32(place + 2));
            QVERIFY(leaf.page > 0);
            pageRows = leaf.rows;
        } else {
            // A row from before the backup (the first line, numbered 0 then, as zeros in a
            // damaged page read), and one of the day; the middle leaf's header damaged too,
            // for the file to be found damaged.
            const bool sales = file == DataFile::Sales;
            const QString firstLine = before.value(table).first().value(QStringLiteral("Description")).toString();
            QVERIFY(qvtest::emptyRowHoldingKeepingStamp(path, table, sales ? firstLine : QStringLiteral("Posting 7 of the day."), sales));
            QVERIFY(qvtest::emptyRowHoldingKeepingStamp(
                path, table, sales ? QStringLiteral("Line 3 of sale 120.") : QStringLiteral("Posting 250 of the day.")));
            const qvtest::DamagedLeaf leaf = qvtest::damageLeafKeepingStamp(path, table, -1, qvtest::PageDamage::Header, 1);
            QVERIFY(leaf.page > 0);
            pageRows = leaf.rows + 2;
        }

        // What the restored file must hold, table by table: each row the damaged file gives
        // when asked for it by its number, unless it reads as a row where nothing was
        // written, and the backup's row where it gives none.
        QMap<QString, QMap<qint64, QVariantMap>> expected = backedUp;
        qint64 carried = 0;
        qint64 unreadable = 0;
        int emptyRows = 0;
        for (const QString& name : tables) {
            const QVariantMap fresh = newRowOf(backedUpFile, name);
            QVERIFY(!fresh.isEmpty());
            const QMap<qint64, QVariantMap>& old = backedUp.value(name);
            const qint64 last = std::max(old.isEmpty() ? 0 : old.lastKey(), before.value(name).isEmpty() ? 0 : before.value(name).lastKey());
            ByNumber damagedRows(path, name);
            for (qint64 n = 0; n <= last + 64; ++n) {
                const std::optional<QVariantMap> row = damagedRows.row(n);
                const bool empty = row && unwritten(*row, fresh);
                emptyRows += empty ? 1 : 0;
                if (before.value(name).contains(n) && (!row || empty))
                    ++unreadable;
                if (row && !empty && (!old.contains(n) || !sameRow(old.value(n), *row))) {
                    expected[name].insert(n, *row);
                    ++carried;
                }
            }
        }
        if (damage < 0)
            QCOMPARE(emptyRows, 2);
        QVERIFY2(unreadable <= pageRows, qPrintable(QStringLiteral("%1 rows unreadable, %2 in the page").arg(unreadable).arg(pageRows)));

        UtilityRun run(t.folder());
        QCOMPARE(run.problems.size(), 1);
        Form1& f = run.window();
        QVERIFY(run.restoreOnly(f, file));
        run.app->data().closeAll();

        QVERIFY(DataFileCopy::integrityCheck(run.app->language(), path).ok);
        QMap<QString, QMap<qint64, QVariantMap>> restored;
        for (const QString& name : tables) {
            restored.insert(name, rawRowsByNumber(path, name));
            const QMap<qint64, QVariantMap>& r = restored.value(name);
            const QMap<qint64, QVariantMap>& e = expected.value(name);
            for (auto it = e.cbegin(); it != e.cend(); ++it) {
                QStringList differ;
                for (auto f = it->cbegin(); f != it->cend(); ++f) {
                    if (!sameRow({{f.key(), *f}}, {{f.key(), r.value(it.key()).value(f.key())}}))
                        differ << QStringLiteral("%1 %2/%3").arg(f.key(), f->toString(), r.value(it.key()).value(f.key()).toString());
                }
                QVERIFY2(r.contains(it.key()) && sameRow(r.value(it.key()), *it),
                         qPrintable(QStringLiteral("%1 %2 not as the damaged file gives it: %3").arg(name).arg(it.key()).arg(differ.join(QStringLiteral("; ")))));
            }
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                QVERIFY2(e.contains(it.key()), qPrintable(QStringLiteral("%1 %2 carried, though nothing gives it").arg(name).arg(it.key())));
        }
        const QString said = run.dialogs->calls.last().message.text;
        const App& a = *run.app;
        QCOMPARE(lineAfter(said, a.text(2841)), QString::number(carried));
        QCOMPARE(lineAfter(said, a.text(2842)), QString::number(unreadable));
        // The sales that came across half are named, each side on its own line.
        if (file == DataFile::Sales) {
            const QMap<qint64, QVariantMap>& lines = restored.value(QStringLiteral("Transactions"));
            const QMap<qint64, QVariantMap>& summaries = restored.value(QStringLiteral("Summary"));
            QCOMPARE(lineAfter(said, a.text(2990)), numbersWithout(lines, summaries).join(QStringLiteral(", ")));
            QCOMPARE(lineAfter(said, a.text(2991)), numbersWithout(summaries, lines).join(QStringLiteral(", ")));
            if (damage == int(qvtest::PageDamage::Header) && place == -1)
                QVERIFY2(said.contains(a.text(table == QLatin1String("Summary") ? 2990 : 2991)), qPrintable(said));
        }
    }

    // A run killed during the day never made the exit's backup: the backup is older than
    // the sound files. Utility opened for the damaged sales file ticks the sales records
    // alone. Where the operator ticks the inventory too, the question before the restore
    // names the stock file as going back to the backup (the customers' file, not ticked,
    // is not named); restoring the sales alone leaves the day's stock and postings.
    void utilityForADamagedFileTicksItsDataAlone()
    {
        SalesPagesBackedUp shop;
        if (QTest::currentTestFailed())
            return;
        auto& [t, root, backup] = shop;
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = \"StockCount\" - 2"));
        t.insertRow(DataFile::Customer, QStringLiteral("InvoiceRecord"),
                    {{QStringLiteral("CustomerNo"), QStringLiteral("100")}, {QStringLiteral("Received"), 5.0}});
        const auto stockOfTheDay = contents(t, DataFile::Stock);
        const auto customersOfTheDay = contents(t, DataFile::Customer);
        t.app().data().closeAll();
        const QString sales = t.app().data().localPath(DataFile::Sales);
        QVERIFY(qvtest::damageLeafKeepingStamp(sales, QStringLiteral("Transactions"), -1, qvtest::PageDamage::Header, 1).page > 0);

        UtilityRun run(t.folder());
        QCOMPARE(run.problems.size(), 1);
        Form1& f = run.window();
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
            QVERIFY2(!c->isChecked(), qPrintable(c->text()));
        QVERIFY(f.Check4->isChecked());

        QTest::mouseClick(f.Check1, Qt::LeftButton, {}, QPoint(6, f.Check1->height() / 2));
        QVERIFY(f.Check1->isChecked());
        run.dialogs->clear();
        run.dialogs->answers << Answer::Ok << Answer::No;
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(run.dialogs->messageNumbers(), (QList<int>{2081, 2082, 2084}));
        const App& a = *run.app;
        const QString question = run.dialogs->calls.at(1).message.text;
        QVERIFY2(question.startsWith(a.text(2082) + QStringLiteral("\n\n") + a.text(2992) + QLatin1Char('\n')
                                     + QDir::toNativeSeparators(t.app().data().localPath(DataFile::Stock))),
                 qPrintable(question));
        QVERIFY2(!question.contains(QStringLiteral("Sales.db")) && !question.contains(QStringLiteral("Customer.db")),
                 qPrintable(question));

        QTest::mouseClick(f.Check1, Qt::LeftButton, {}, QPoint(6, f.Check1->height() / 2));
        QVERIFY(!f.Check1->isChecked());
        run.dialogs->clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(run.dialogs->messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QCOMPARE(run.dialogs->calls.at(1).message.text, a.text(2082));
        QVERIFY(f.restoreSucceeded);
        run.app->data().closeAll();
        QCOMPARE(contents(t, DataFile::Stock), stockOfTheDay);
        QCOMPARE(contents(t, DataFile::Customer), customersOfTheDay);
        QVERIFY(DataFileCopy::integrityCheck(run.app->language(), sales).ok);
    }

    void theWordsSayWhatADamagedFileLoses_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("told");
        QTest::newRow("a page of rows the backup holds") << "page 2" << 2820;
        QTest::newRow("cut short") << "cut short" << 2822;
    }

    // A sales file damaged after the backup: its first page of sales lines broken (rows the
    // backup holds, nothing sold since), or the file cut short after its first page (nothing
    // of its tables can be read). The restore's closing words say so: the rows that could
    // not be read come back from the backup, or nothing of the file could be read; they do
    // not leave "could not be read: 0" to say that nothing was lost.
    void theWordsSayWhatADamagedFileLoses()
    {
        QFETCH(QString, damage);
        QFETCH(int, told);
        SalesPagesBackedUp shop;
        if (QTest::currentTestFailed())
            return;
        auto& [t, root, backup] = shop;
        t.app().data().closeAll();
        const QString path = t.app().data().localPath(DataFile::Sales);
        if (damage == QLatin1String("page 2")) {
            QVERIFY(qvtest::damageLeafKeepingStamp(path, QStringLiteral("Transactions"), 0, qvtest::PageDamage::Header, 1).page > 0);
        } else {
            QFile f(path);
            QVERIFY(f.size() > 8 * 4096);
            QVERIFY(f.resize(4096));
        }

        UtilityRun run(t.folder());
        QCOMPARE(run.problems.size(), 1);
        Form1& f = run.window();
        QVERIFY(run.restoreOnly(f, DataFile::Sales));
        const QString said = run.dialogs->calls.last().message.text;
        const App& a = *run.app;
        QVERIFY2(said.contains(a.text(2842)), qPrintable(said));
        QVERIFY2(said.contains(a.text(told)), qPrintable(said));
        for (const int other : {2820, 2822})
            if (other != told)
                QVERIFY2(!said.contains(a.text(other)), qPrintable(said));
        if (told == 2820)
            QVERIFY2(lineAfter(said, a.text(2842)).toInt() > 0, qPrintable(said));
        run.app->data().closeAll();
        QVERIFY(DataFileCopy::integrityCheck(run.app->language(), path).ok);
    }

    void damagedEmptiedOrLostSalesFileIsRestored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("garbage at page 2") << "page 2";
        QTest::newRow("0 bytes") << "empty";
        QTest::newRow("missing") << "missing";
    }

    void damagedEmptiedOrLostSalesFileIsRestored()
    {
        QFETCH(QString, damage);
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        {
            Database& sales = t.db(DataFile::Sales);
            Transaction tr(sales);
            for (int i = 2; i < 300; ++i)
                t.insertRow(DataFile::Sales, QStringLiteral("Summary"),
                            {{QStringLiteral("RefNumber"), i}, {QStringLiteral("CCDetails"), QString(40, QLatin1Char('o'))}});
            tr.commit();
        }
        const auto salesBackedUp = contents(t, DataFile::Sales);
        const auto stockBefore = contents(t, DataFile::Stock);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday"));
        backUp(t, backup);
        if (QTest::currentTestFailed())
            return;
        // Sales stored after the backup: they are lost with an emptied or a lost file, and
        // carried across from a damaged one where they can still be read.
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 900}});
        auto salesRestored = salesBackedUp;
        if (damage == "page 2") // the lines' first page: the summaries read whole
            salesRestored.insert(QStringLiteral("Summary"), contents(t, DataFile::Sales).value(QStringLiteral("Summary")));
        t.app().data().closeAll();

        const QString path = t.path(QStringLiteral("Sales.db"));
        if (damage == "page 2") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 3 * 4096);
            f.seek(4096);
            f.write(QByteArray(4096, '\x5a'));
        } else if (damage == "empty") {
            QVERIFY(QFile(path).resize(0));
        } else {
            QVERIFY(QFile::remove(path));
        }
        const QByteArray damagedBytes = readFile(path);

        UtilityRun run(t.folder());
        // The start names the file and offers the restore; it makes no new file.
        QCOMPARE(run.problems.size(), 1);
        QCOMPARE(run.dialogs->calls.size(), 1);
        const QString said = run.dialogs->calls.first().message.text;
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
        QVERIFY2(said.contains(run.app->text(2167)), qPrintable(said));
        QCOMPARE(QFileInfo::exists(path), damage != "missing");
        QCOMPARE(readFile(path), damagedBytes);

        Form1& f = run.window();
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(backup));
        QVERIFY(run.restoreOnly(f, DataFile::Sales));

        // The file is the backup's, whole, with what the damaged file still held that it
        // lacked; the other files are as they were.
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), path).ok);
        QCOMPARE(contents(t, DataFile::Sales), salesRestored);
        QCOMPARE(contents(t, DataFile::Stock), stockBefore);
        // The old bytes were kept aside, exactly.
        const QStringList kept = beforeRestoreCopies(t.folder(), QStringLiteral("Sales.db"));
        if (damage == "missing") {
            QVERIFY(kept.isEmpty());
        } else {
            QCOMPARE(kept.size(), 1);
            QVERIFY(kept.first().contains(QStringLiteral("BeforeRestore-")));
            QCOMPARE(readFile(kept.first()), damagedBytes);
        }
        // The message said where.
        QVERIFY(run.dialogs->calls.last().message.text.contains(run.app->text(2304)));
        // The main program starts on the folder again, with the sales restored.
        t.app().data().closeAll();
        run.app->data().closeAll();
        auto d = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* said2 = d.get();
        App next(t.folder(), std::move(d));
        QVERIFY2(DataFolderStart::prepare(next),
                 qPrintable(said2->calls.isEmpty() ? QString() : said2->calls.first().message.text));
        QCOMPARE(next.data().local(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toInt(),
                 salesRestored.value(QStringLiteral("Summary")).size());
    }
};

QV_TEST(RestoreDamagedTest)
#include "RestoreDamagedTest.moc"
