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

// Row `n` of `table` in the damaged file at `path` when it can be read alone, by its number.
std::optional<QVariantMap> readableRow(const QString& path, const QString& table, qint64 n)
{
    sqlite3* h = nullptr;
    std::optional<QVariantMap> row;
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 WHERE rowid = %2").arg(quoteIdentifier(table)).arg(n).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        row.emplace();
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            QVariant v;
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: v = sqlite3_column_int64(s, i); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(s, i); break;
            case SQLITE_NULL: v = QVariant(); break;
            default:
                v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
            }
            row->insert(QString::fromUtf8(sqlite3_column_name(s, i)), v);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    return row;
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
        Form1& f = run.app->form<Form1>();
        f.closeWaitMs = 0;
        f.playSound = {};
        run.app->show(f);
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check4, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
            c->setChecked(false);
        QCheckBox* box = file == int(DataFile::Sales) ? f.Check4 : file == int(DataFile::Customer) ? f.Check2 : f.Check1;
        box->setChecked(true);
        run.dialogs->clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(run.dialogs->messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QVERIFY(f.restoreSucceeded);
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

        Form1& f = run.app->form<Form1>();
        f.closeWaitMs = 0;
        f.playSound = {};
        run.app->show(f);
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(backup));
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
            c->setChecked(false);
        f.Check4->setChecked(true);
        run.dialogs->clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(run.dialogs->messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QVERIFY(f.restoreSucceeded);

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
