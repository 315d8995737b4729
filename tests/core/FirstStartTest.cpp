/*
 * Checks that creating the data files in an empty folder gives the files, tables, indexes and rows
 * the schema declares, and that creating them again changes nothing. The helpers read the SQLite
 * catalogue directly and compare it with the TableDef entries: tableFaults reports differences for
 * one table, and snapshot turns a whole folder into comparable lines. Further tests cover files
 * whose names differ in letter case, and stored settings that refer to tables and fields by name.
 * TestApp t(false) starts with an empty folder, whereas a plain TestApp already has its files.
 */
#include "core/data/DataFiles.h"
#include "core/data/Schema.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <QTest>

using namespace qv;

namespace {

// Expected file names, the per-file test rows and snapshot all run over this list, so a data file
// left out of it would not be compared by snapshot.
const QList<DataFile> kAllFiles{DataFile::Prefs,    DataFile::Stock,    DataFile::Sales,
                                DataFile::Customer, DataFile::LocalTmp, DataFile::QVBarcode};

QStringList filesIn(const QString& folder)
{
    // Hidden and system files are listed too, so a stray file of that kind also fails the
    // comparison. The result is sorted because callers compare it as a whole list with
    // canonicalNames.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList canonicalNames()
{
    QStringList names;
    for (DataFile f : kAllFiles)
        names << canonicalFileName(f);
    names.sort();
    return names;
}

// An invalid expected value means the column must be NULL. A NULL where a value is expected is a
// mismatch, so it is not mistaken for 0 or an empty text by the conversions below.
bool sameValue(const FieldDef& f, const QVariant& stored, const QVariant& expected)
{
    if (!expected.isValid())
        return stored.isNull();
    if (stored.isNull())
        return false;
    switch (f.type) {
    // Truth values must be stored as exactly 1 or 0; a stored -1 does not pass for true.
    case FieldType::Bool: return stored.toLongLong() == (expected.toBool() ? 1 : 0);
    case FieldType::Integer: return stored.toLongLong() == expected.toLongLong();
    case FieldType::Real: return qAbs(stored.toDouble() - expected.toDouble()) < 1e-9;
    case FieldType::Text:
    case FieldType::DateTime: return stored.toString() == expected.toString();
    }
    return false;
}

// SQLite has no column type of its own for truth values or dates, so Bool is expected as INTEGER
// and DateTime as TEXT.
QString declaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::Bool: return QStringLiteral("INTEGER");
    case FieldType::Real: return QStringLiteral("REAL");
    case FieldType::Text:
    case FieldType::DateTime: return QStringLiteral("TEXT");
    }
    return {};
}

// Everything wrong with one table of a freshly created file, as readable lines; empty
// when the stored table is what the schema declares.
QStringList tableFaults(Database& db, const TableDef& t)
{
    QStringList faults;
    const QString q = quoteIdentifier(t.name);
    // A missing table ends the check here, since the row query further down could not run without
    // it.
    if (!db.hasTable(t.name))
        return {QStringLiteral("%1: missing").arg(t.name)};

    // Columns, in declared order, with their declared types.
    QStringList storedNames;
    QStringList storedTypes;
    // In the result of table_info, column 1 is the name and column 2 the declared type.
    QSqlQuery info = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(q));
    while (info.next()) {
        storedNames << info.value(1).toString();
        storedTypes << info.value(2).toString().toUpper();
    }
    QStringList expectedNames;
    QStringList expectedTypes;
    // A single-row table has a leading id column that is not among its declared fields, so it is
    // added to the expectation here.
    if (t.singleRow) {
        expectedNames << QStringLiteral("id");
        expectedTypes << QStringLiteral("INTEGER");
    }
    for (const FieldDef& f : t.fields) {
        expectedNames << f.name;
        expectedTypes << declaredType(f);
    }
    // Types are compared only when the names agree. The lists are matched by position, so one
    // missing column would shift the rest and report type faults that are not there.
    if (storedNames != expectedNames)
        faults << QStringLiteral("%1: columns %2, declared %3")
                      .arg(t.name, storedNames.join(QLatin1Char(',')), expectedNames.join(QLatin1Char(',')));
    else if (storedTypes != expectedTypes)
        faults << QStringLiteral("%1: types %2, declared %3")
                      .arg(t.name, storedTypes.join(QLatin1Char(',')), expectedTypes.join(QLatin1Char(',')));

    // Text compared without regard to case where declared so.
    const QString sql =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {t.name}).toString();
    for (const FieldDef& f : t.fields) {
        // table_info does not report the collation, so it is looked for in the stored CREATE TABLE
        // text. This depends on the exact wording and spacing of that statement: a change in how
        // tables are created needs the same change here.
        const bool nocase = sql.contains(quoteIdentifier(f.name) + QStringLiteral(" TEXT COLLATE NOCASE"));
        if (nocase != f.nocase)
            faults << QStringLiteral("%1.%2: COLLATE NOCASE %3, declared %4").arg(t.name, f.name).arg(nocase).arg(f.nocase);
    }

    // Indexes on the declared columns.
    QList<std::pair<QStringList, bool>> stored;
    // In the result of index_list, column 1 is the index name and column 2 tells whether it is
    // unique.
    QSqlQuery list = db.exec(QStringLiteral("PRAGMA index_list(%1)").arg(q));
    QList<std::pair<QString, bool>> indexNames;
    while (list.next())
        indexNames.push_back({list.value(1).toString(), list.value(2).toInt() != 0});
    for (const auto& [name, unique] : indexNames) {
        QStringList cols;
        // index_info gives the columns in index order, so an index on A,B does not satisfy a
        // declared one on B,A.
        QSqlQuery cq = db.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(name)));
        while (cq.next())
            cols << cq.value(2).toString().toLower();
        stored.push_back({cols, unique});
    }
    for (const IndexDef& ix : t.indexes) {
        QStringList want;
        for (const QString& c : ix.fields)
            want << c.toLower();
        // Column names are compared in lower case and uniqueness must match. Only declared indexes
        // that are missing are reported; an additional index in the file is not a fault.
        if (!stored.contains(std::pair<QStringList, bool>{want, ix.unique}))
            faults << QStringLiteral("%1: no index on %2").arg(t.name, ix.fields.join(QLatin1Char(',')));
    }

    // The rows a new file holds: the single row from the initial values, or the default rows.
    QList<QSqlRecord> rows;
    // Rows are matched by position with the default rows, so they are read in rowid order.
    QSqlQuery all = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(q));
    while (all.next())
        rows << all.record();
    // The one empty map stands for a row without values of its own, so each field of a single-row
    // table is compared with its initial value.
    QList<QVariantMap> expectedRows = t.singleRow ? QList<QVariantMap>{QVariantMap()} : t.defaultRows;
    // Returning here keeps the loop below from indexing past the end of the shorter list.
    if (rows.size() != expectedRows.size()) {
        faults << QStringLiteral("%1: %2 rows, expected %3").arg(t.name).arg(rows.size()).arg(expectedRows.size());
        return faults;
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (const FieldDef& f : t.fields) {
            // The initial value holds unless the default row names the field, in any letter case.
            // A default row naming one field of three still has the other two checked against
            // their initial values.
            QVariant expected = f.initial;
            for (auto it = expectedRows[r].constBegin(); it != expectedRows[r].constEnd(); ++it) {
                if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                    expected = it.value();
            }
            const QVariant value = rows[r].value(f.name);
            if (!sameValue(f, value, expected))
                faults << QStringLiteral("%1 row %2 .%3: %4, expected %5")
                              .arg(t.name)
                              .arg(r + 1)
                              .arg(f.name, value.toString(), expected.toString());
        }
    }
    return faults;
}

// The whole content of a data folder: every table's definition and rows.
QStringList snapshot(DataFiles& data)
{
    QStringList out;
    for (DataFile file : kAllFiles) {
        Database& db = data.local(file);
        // sqlite_master lists indexes as well as tables, so a changed index shows up too. The
        // fixed order keeps two snapshots comparable.
        QSqlQuery objects = db.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
        while (objects.next()) {
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(canonicalFileName(file), objects.value(0).toString(), objects.value(1).toString(),
                            objects.value(2).toString());
        }
        for (const QString& table : db.tables()) {
            QSqlQuery rows = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
            while (rows.next()) {
                QStringList values;
                const QSqlRecord r = rows.record();
                // NULL gets its own mark, because toString would make it look the same as an empty
                // text.
                for (int i = 0; i < r.count(); ++i)
                    values << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
                out << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
    }
    return out;
}

} // namespace

class FirstStartTest : public QObject
{
    Q_OBJECT

private slots:
    void createsExactlyTheSixDataFiles()
    {
        qvtest::TestApp t(false);
        QVERIFY(filesIn(t.folder()).isEmpty());
        t.app().data().createAll();
        QCOMPARE(filesIn(t.folder()), canonicalNames());
    }

    void everyDeclaredTableIsCreatedWithItsRows_data()
    {
        QTest::addColumn<int>("file");
        for (DataFile f : kAllFiles)
            QTest::newRow(qPrintable(canonicalFileName(f))) << int(f);
    }

    void everyDeclaredTableIsCreatedWithItsRows()
    {
        QFETCH(int, file);
        const auto dataFile = DataFile(file);
        qvtest::TestApp t(false);
        t.app().data().createAll();
        Database& db = t.db(dataFile);

        // Faults of all the file's tables are collected before the check, so one failed run shows
        // them together.
        QStringList faults;
        for (const TableDef* def : Schema::instance().tablesOf(dataFile))
            faults << tableFaults(db, *def);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        // Nothing but the declared tables.
        QStringList declared;
        for (const TableDef* def : Schema::instance().tablesOf(dataFile))
            declared << def->name.toLower();
        for (const QString& stored : db.tables())
            QVERIFY2(declared.contains(stored.toLower()), qPrintable(stored));
    }

    void aSecondStartChangesNothing()
    {
        qvtest::TestApp t(false);
        t.app().data().createAll();
        // What users changed must survive a start as well.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group01\" = ?"), {QStringLiteral("Drinks")});
        t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                    {{QStringLiteral("CustNo"), QStringLiteral("C1")}, {QStringLiteral("Balance"), -12.5}});
        // Taken after the user's changes, so the comparisons below fail if a later start resets
        // the group name or drops the customer.
        const QStringList before = snapshot(t.app().data());

        t.app().data().closeAll();
        t.app().data().createAll();
        QCOMPARE(snapshot(t.app().data()), before);

        // A program started afresh on the same folder sees the same.
        t.app().data().closeAll();
        // The second application object has its own DataFiles, so nothing the first one keeps in
        // memory can help it; it has only the folder.
        App second(t.folder(), std::make_unique<ScriptedDialogs>());
        second.data().createAll();
        QCOMPARE(snapshot(second.data()), before);
        QCOMPARE(filesIn(t.folder()), canonicalNames());
    }

    void anExistingFileSpelledDifferentlyIsUsed_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("spelling");
        QTest::newRow("prefs.DB") << int(DataFile::Prefs) << QStringLiteral("prefs.DB");
        QTest::newRow("STOCK.db") << int(DataFile::Stock) << QStringLiteral("STOCK.db");
        QTest::newRow("customer.db") << int(DataFile::Customer) << QStringLiteral("customer.db");
        QTest::newRow("LocalTmp.DB") << int(DataFile::LocalTmp) << QStringLiteral("LocalTmp.DB");
        QTest::newRow("qvbarcode.db") << int(DataFile::QVBarcode) << QStringLiteral("qvbarcode.db");
    }

    void anExistingFileSpelledDifferentlyIsUsed()
    {
        QFETCH(int, file);
        QFETCH(QString, spelling);
        // The other five are there: a file missing beside them would not be made.
        qvtest::TestApp t;
        // The files are closed before one of them is deleted and replaced under another spelling.
        t.app().data().closeAll();
        QVERIFY(QFile::remove(t.app().data().localPath(DataFile(file))));
        {
            Database existing(t.path(spelling));
            existing.open();
            // The Marker table identifies this file: it can be found afterwards only if createAll
            // opened this file and did not put a new one in its place. The inner block ends the
            // connection before that happens.
            existing.exec(QStringLiteral("CREATE TABLE \"Marker\" (\"Note\" TEXT)"));
            existing.exec(QStringLiteral("INSERT INTO \"Marker\" VALUES ('kept')"));
            existing.close();
        }
        t.app().data().createAll();

        QStringList expected = canonicalNames();
        // The new spelling takes the place of the canonical name, so a second file created beside
        // it would fail the comparison.
        expected.replace(expected.indexOf(canonicalFileName(DataFile(file))), spelling);
        expected.sort();
        QCOMPARE(filesIn(t.folder()), expected);

        Database& db = t.db(DataFile(file));
        QCOMPARE(QFileInfo(db.path()).fileName(), spelling);
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"Note\" FROM \"Marker\"")).toString(), QStringLiteral("kept"));
        // The file held nothing but Marker, so finding no faults means that the declared tables,
        // indexes and rows were added to it.
        for (const TableDef* def : Schema::instance().tablesOf(DataFile(file))) {
            const QStringList faults = tableFaults(db, *def);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
    }

    // The import/export window finds a table's field map by its row position; a new
    // folder's maps list each table's fields as that table stores them.
    void importExportMapsFollowTheTablesInTheirPositions()
    {
        qvtest::TestApp t;
        // The order matters: entry n is compared with row n of the Interface table.
        const QList<std::pair<QString, DataFile>> order{
            {QStringLiteral("Inventory"), DataFile::Stock},        {QStringLiteral("Customers"), DataFile::Customer},
            {QStringLiteral("Suppliers"), DataFile::Customer},     {QStringLiteral("InwardsGoods"), DataFile::Stock},
            {QStringLiteral("Summary"), DataFile::Sales},          {QStringLiteral("Transactions"), DataFile::Sales},
            {QStringLiteral("InvoiceRecord"), DataFile::Customer}, {QStringLiteral("OrdersRecord"), DataFile::Customer}};
        const auto maps = t.rows(DataFile::Prefs, QStringLiteral("Interface"));
        QCOMPARE(maps.size(), order.size());
        for (int row = 0; row < order.size(); ++row) {
            const auto& [table, file] = order[row];
            QStringList stored;
            // A table the schema does not declare leaves stored empty, and all its mapped fields
            // are then expected to be empty.
            if (const TableDef* def = Schema::instance().table(table)) {
                QCOMPARE(def->file, file);
                stored = t.db(file).columns(table);
            }
            // F1 to F20 count from one, the column list from zero. A table of three columns fills
            // F1 to F3 and leaves F4 to F20 empty; columns after the twentieth have no place in
            // the map.
            for (int k = 1; k <= 20; ++k) {
                const QString mapped = maps[row].value(QStringLiteral("F%1").arg(k)).toString();
                const QString expected = k <= stored.size() ? stored[k - 1] : QString();
                QVERIFY2(mapped == expected,
                         qPrintable(QStringLiteral("%1 F%2: %3, expected %4").arg(table).arg(k).arg(mapped, expected)));
            }
        }
    }

    // The label writer's delivered links open this folder's inventory and name its fields.
    void labelLinksNameTheInventoryOfTheDataFolder()
    {
        const TableDef* inventory = Schema::instance().table(QStringLiteral("Inventory"));
        if (!inventory || inventory->fields.isEmpty())
            QSKIP("the inventory table is not declared in this build");
        qvtest::TestApp t;
        const QVariantMap settings = t.row(DataFile::QVBarcode, QStringLiteral("TicketSettings"));
        // The stored path goes through resolve first, and both sides are then compared as absolute
        // paths, so the way the path is written in the settings does not matter.
        const QString path = t.app().data().resolve(settings.value(QStringLiteral("Path")).toString());
        QCOMPARE(QFileInfo(path).absoluteFilePath(), QFileInfo(t.app().data().localPath(DataFile::Stock)).absoluteFilePath());
        Database& stock = t.db(DataFile::Stock);
        const QString table = settings.value(QStringLiteral("TableName")).toString();
        QVERIFY(stock.hasTable(table));
        // These are names of settings, not of inventory fields: the value stored under each one
        // must name a column that the linked table has.
        for (const char* link : {"Item", "StockNumber", "LongDescript", "PriceExclTax", "PriceInclTax", "SpecExcl",
                                 "SpecIncl", "BarcodeNo"}) {
            const QString field = settings.value(QLatin1String(link)).toString();
            QVERIFY2(!stock.columnName(table, field).isEmpty(), link);
        }
    }
};

QV_TEST(FirstStartTest)
#include "FirstStartTest.moc"
