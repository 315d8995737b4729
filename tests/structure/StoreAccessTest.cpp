#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The store is reached through src/platform only: Database, Statement and the dialect run
// every statement on either engine. A feature that opened a connection of its own, took the
// driver's handle or called SQLite's or the server's library itself would run its SQL past
// the dialect, the damage marks and the server's pipeline, and would work on one engine
// only. Nor does a feature attach a data file to a connection by hand: a write over the
// tables of several files is a unit of work, which reaches them on either store.
namespace {

constexpr const char* AttachedByHand = "a data file attached by hand";

struct Rule
{
    const char* what;
    QRegularExpression pattern;
};

const QList<Rule>& rules()
{
    static const QList<Rule> all = {
        {"a connection of its own", QRegularExpression(QStringLiteral("\\bQSqlDatabase\\s*::\\s*(?:addDatabase|database|cloneDatabase)\\s*\\("))},
        {"the driver's handle", QRegularExpression(QStringLiteral("\\bdriver\\s*\\(\\s*\\)\\s*->\\s*handle\\s*\\(|\\bnativeHandle\\s*\\(|[.>]\\s*handle\\s*\\(\\s*\\)"))},
        {"SQLite's library", QRegularExpression(QStringLiteral("\\bsqlite3_\\w+\\s*\\("))},
        {"the server's library", QRegularExpression(QStringLiteral("\\bPQ[a-z]\\w*\\s*\\("))},
        {"a Statement of its own", QRegularExpression(QStringLiteral("\\b(?:class|struct)\\s+Statement\\b(?!\\s*;)|\\busing\\s+Statement\\s*="))},
        {AttachedByHand, QRegularExpression(QStringLiteral("[.>]\\s*(?:attach|detach)\\s*\\(|\\b(?:ATTACH|DETACH)\\s+(?:DATABASE\\b|['\"?:%]|[a-z_]\\w*\\b)"))},
    };
    return all;
}

// The files that attach data files to a connection themselves, each with its reason. A
// write over the tables of several files is a unit of work (core/data/UnitOfWork), which
// attaches them on the folder and reaches them on the shop's server alike; a write that
// attached them by hand would write past the unit's tables, and on the server would find
// no file to attach.
const QMap<QString, QString>& attachWork()
{
    static const QMap<QString, QString> files = {
        {QStringLiteral("core/data/UnitOfWork.cpp"), QStringLiteral("the unit of work itself")},
        {QStringLiteral("utility/ServerMove.cpp"),
         QStringLiteral("moves a shop between its folder's files and its server, the folder's files attached as files")},
        {QStringLiteral("utility/Maintenance.cpp"),
         QStringLiteral("restores a backup's files into the folder's, each attached as a file")},
    };
    return files;
}

// The files that work on a SQLite data file as a file, below any statement of the store,
// each with its reason. Nothing else outside src/platform may.
const QMap<QString, QString>& fileWork()
{
    static const QMap<QString, QString> files = {
        {QStringLiteral("core/data/DataFolderStart.cpp"),
         QStringLiteral("checks each data file on a connection of its own before the program opens it")},
        {QStringLiteral("core/data/DataFileReading.cpp"),
         QStringLiteral("copies a data file page by page to read it while other stations write to it")},
        {QStringLiteral("utility/DataFileCopy.cpp"),
         QStringLiteral("backs up, compacts and checks the data files as files")},
        {QStringLiteral("utility/RowSalvage.cpp"), QStringLiteral("reads a damaged file row by row past its damaged pages")},
    };
    return files;
}

// "file:line: what: text" of each raw reach of the store in the .h and .cpp files below
// `src`, src/platform left out; comments are not read.
QStringList rawReaches(const QString& src)
{
    QStringList found;
    const QDir root(src);
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    paths.sort();
    static const QRegularExpression lineComment(QStringLiteral("//.*$"));
    for (const QString& path : std::as_const(paths)) {
        if (path.startsWith(QLatin1String("platform/")))
            continue;
        QFile f(root.filePath(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = QString(lines.at(i)).remove(lineComment);
            for (const Rule& rule : rules()) {
                if (rule.pattern.match(code).hasMatch())
                    found << QStringLiteral("%1:%2: %3: %4").arg(path).arg(i + 1).arg(QLatin1String(rule.what), code.trimmed());
            }
        }
    }
    return found;
}

QString fileOf(const QString& reach)
{
    return reach.section(QLatin1Char(':'), 0, 0);
}

} // namespace

class StoreAccessTest : public QObject
{
    Q_OBJECT

private slots:
    // The scanner on small trees: what it must report and what it must let pass.
    void scannerFindsRawReaches_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("a connection of its own")
            << QStringLiteral("labelwriter/Link.cpp")
            << QStringLiteral("void f()\n{\n    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral(\"QSQLITE\"), n);\n}\n")
            << QStringList{QStringLiteral("labelwriter/Link.cpp:3: a connection of its own: QSqlDatabase db = "
                                          "QSqlDatabase::addDatabase(QStringLiteral(\"QSQLITE\"), n);")};
        QTest::newRow("a query on the database's handle")
            << QStringLiteral("utility/Reader.cpp") << QStringLiteral("QSqlQuery insert(db.handle());\n")
            << QStringList{QStringLiteral("utility/Reader.cpp:1: the driver's handle: QSqlQuery insert(db.handle());")};
        QTest::newRow("the driver's handle and SQLite's library")
            << QStringLiteral("utility/Csv.cpp")
            << QStringLiteral("const QVariant v = db.driver()->handle();\nsqlite3_prepare_v2(h, t, -1, &s, nullptr);\n")
            << QStringList{QStringLiteral("utility/Csv.cpp:1: the driver's handle: const QVariant v = db.driver()->handle();"),
                           QStringLiteral("utility/Csv.cpp:2: SQLite's library: sqlite3_prepare_v2(h, t, -1, &s, nullptr);")};
        QTest::newRow("the server's library")
            << QStringLiteral("checkout/Till.cpp") << QStringLiteral("PGresult* r = PQexec(c, \"SELECT 1\");\n")
            << QStringList{QStringLiteral("checkout/Till.cpp:1: the server's library: PGresult* r = PQexec(c, \"SELECT 1\");")};
        QTest::newRow("a Statement of its own")
            << QStringLiteral("core/data/Shape.cpp")
            << QStringLiteral("using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;\nclass Statement\n{\n};\n")
            << QStringList{QStringLiteral("core/data/Shape.cpp:1: a Statement of its own: using Statement = "
                                          "std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;"),
                           QStringLiteral("core/data/Shape.cpp:2: a Statement of its own: class Statement")};
        QTest::newRow("a data file attached by hand to a write")
            << QStringLiteral("checkout/Refund.cpp")
            << QStringLiteral("db.attach(app.data().localPath(DataFile::Stock), QStringLiteral(\"stock\"));\n"
                              "db.exec(QStringLiteral(\"UPDATE stock.\\\"Inventory\\\" SET x = 1\"));\n"
                              "db.detach(QStringLiteral(\"stock\"));\n")
            << QStringList{QStringLiteral("checkout/Refund.cpp:1: a data file attached by hand: db.attach(app.data()."
                                          "localPath(DataFile::Stock), QStringLiteral(\"stock\"));"),
                           QStringLiteral("checkout/Refund.cpp:3: a data file attached by hand: db.detach(QStringLiteral(\"stock\"));")};
        QTest::newRow("a data file attached in the statement's own words")
            << QStringLiteral("registers/Posting.cpp")
            << QStringLiteral("sales->exec(QStringLiteral(\"ATTACH DATABASE ? AS cust\"), {path});\n"
                              "db.exec(\"ATTACH '\" + path + \"' AS cust\");\n")
            << QStringList{QStringLiteral("registers/Posting.cpp:1: a data file attached by hand: sales->exec("
                                          "QStringLiteral(\"ATTACH DATABASE ? AS cust\"), {path});"),
                           QStringLiteral("registers/Posting.cpp:2: a data file attached by hand: db.exec(\"ATTACH '\" + "
                                          "path + \"' AS cust\");")};
        QTest::newRow("a unit of work over several files, and words about attaching, pass")
            << QStringLiteral("checkout/Store.cpp")
            << QStringLiteral("UnitOfWork work(app, {QStringLiteral(\"Summary\"), QStringLiteral(\"Inventory\")});\n"
                              "// attach(path) by hand would pass the unit by\nconst QString note = tr(\"Attach the printer\");\n"
                              "QSharedPointer<T> attached;\n")
            << QStringList{};
        QTest::newRow("the platform's own, comments, declarations and the store's classes pass")
            << QStringLiteral("platform/Database.cpp") << QStringLiteral("sqlite3_exec(h, \"BEGIN\", nullptr, nullptr, nullptr);\n")
            << QStringList{};
        QTest::newRow("a feature using the platform's classes passes")
            << QStringLiteral("sale/Line.cpp")
            << QStringLiteral("class Statement;\n// sqlite3_step( would be faster here\nStatement s(db, sql);\n"
                              "QSqlQuery q = db.exec(sql);\nbool openAfter(const std::function<bool(sqlite3*)>& look);\n")
            << QStringList{};
    }

    void scannerFindsRawReaches()
    {
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        QTemporaryDir dir;
        const QString file = dir.filePath(path);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(code.toUtf8());
        out.close();
        QCOMPARE(rawReaches(dir.path()), found);
    }

    // The source tree as it stands: only the files that work on a data file as a file, each
    // named with its reason, reach SQLite below the platform; and each of them still does, so
    // that the list says what is true.
    void sourcesReachTheStoreThroughThePlatform()
    {
        const QString src = qvtest::sourceDir() + QStringLiteral("/src");
        QVERIFY2(QFileInfo(src + QStringLiteral("/platform")).isDir(), qPrintable(src));
        const QStringList reached = rawReaches(src);
        QStringList outside;
        QSet<QString> used;
        QSet<QString> attaching;
        const QString attached = QStringLiteral(": %1: ").arg(QLatin1String(AttachedByHand));
        for (const QString& r : reached) {
            if (r.contains(attached)) {
                if (attachWork().contains(fileOf(r)))
                    attaching.insert(fileOf(r));
                else
                    outside << r;
            } else if (fileWork().contains(fileOf(r)) && !r.contains(QLatin1String(": a Statement of its own: "))) {
                used.insert(fileOf(r));
            } else {
                outside << r;
            }
        }
        for (const QString& r : std::as_const(outside))
            qWarning("store reached past the platform: %s", qPrintable(r));
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 reaches of the store past src/platform:\n  %2")
                                                   .arg(outside.size())
                                                   .arg(outside.join(QStringLiteral("\n  ")))));
        QStringList stale;
        for (auto f = fileWork().cbegin(); f != fileWork().cend(); ++f) {
            if (!used.contains(f.key()))
                stale << f.key();
        }
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("listed as working on data files as files, but no longer "
                                                            "reaching SQLite: ")
                                             + stale.join(QStringLiteral(", "))));
        QStringList notAttaching;
        for (auto f = attachWork().cbegin(); f != attachWork().cend(); ++f) {
            if (!attaching.contains(f.key()))
                notAttaching << f.key();
        }
        QVERIFY2(notAttaching.isEmpty(), qPrintable(QStringLiteral("listed as attaching data files, but no longer "
                                                                   "attaching any: ")
                                                    + notAttaching.join(QStringLiteral(", "))));
    }
};

QV_TEST(StoreAccessTest)
#include "StoreAccessTest.moc"
