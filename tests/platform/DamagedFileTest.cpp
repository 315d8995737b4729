#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/SqliteStatements.h"
#include "support/TestRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

using namespace qv;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A file whose table `big` spans many pages, broken in its last quarter, and a sound file
// with a table `small`.
struct Files
{
    QTemporaryDir dir;
    QString broken = dir.filePath(QStringLiteral("Broken.db"));
    QString sound = dir.filePath(QStringLiteral("Sound.db"));

    Files()
    {
        {
            Database b(broken);
            b.exec(QStringLiteral("CREATE TABLE big (n INTEGER, t TEXT)"));
            b.begin();
            for (int i = 0; i < 3000; ++i)
                b.exec(QStringLiteral("INSERT INTO big VALUES (?, ?)"),
                       {i, QStringLiteral("row %1 with a longer text").arg(i)});
            b.commit();
            Database s(sound);
            s.exec(QStringLiteral("CREATE TABLE small (n INTEGER)"));
            s.exec(QStringLiteral("INSERT INTO small VALUES (1)"));
        }
        QFile f(broken);
        if (!f.open(QIODevice::ReadWrite))
            qFatal("cannot damage");
        const qint64 pages = f.size() / 4096;
        for (qint64 page = pages - pages / 4; page < pages; ++page) {
            f.seek(page * 4096 + 8);
            f.write(QByteArray(200, '\x7f'));
        }
    }
};

} // namespace

// A statement that meets a damaged file, on any road a statement takes: the failure names
// the file by its path (an attached file too, never by its alias), says it is damaged and
// marks it; from then on no statement writes to it (one prepared before the damage was
// met neither), while the other files of the connection are written as before.
class DamagedFileTest : public QObject
{
    Q_OBJECT

private slots:
    void damageMetNamesAndMarksTheFile_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QString>("road");
        for (const bool attached : {false, true})
            for (const char* road : {"exec", "kept statement", "recordset", "two files"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(attached ? "attached" : "own", road)))
                    << attached << QString::fromLatin1(road);
    }

    void damageMetNamesAndMarksTheFile()
    {
        QFETCH(bool, attached);
        QFETCH(QString, road);
        Files files;
        Database db(attached ? files.sound : files.broken);
        QString big = QStringLiteral("big");
        QString small = QStringLiteral("small");
        if (attached) {
            db.attach(files.broken, QStringLiteral("f1"));
            big = QStringLiteral("\"f1\".big");
        } else {
            db.attach(files.sound, QStringLiteral("f1"));
            small = QStringLiteral("\"f1\".small");
        }
        // Prepared while the damage is not known yet.
        sqlite3_stmt* insert = cachedStatement(db, QStringLiteral("INSERT INTO %1 VALUES (?, 'late')").arg(big));
        const QByteArray before = digest(files.broken);

        const std::function<void()> read = [&] {
            const QString sum = QStringLiteral("SELECT sum(length(t)) FROM %1").arg(big);
            if (road == QLatin1String("exec")) {
                db.scalar(sum);
            } else if (road == QLatin1String("kept statement")) {
                sqlite3_stmt* s = cachedStatement(db, sum);
                const StatementReset reset(s);
                stepRow(db, s);
            } else if (road == QLatin1String("recordset")) {
                Recordset::query(db, QStringLiteral("SELECT t FROM %1").arg(big));
            } else {
                db.scalar(QStringLiteral("SELECT count(*) FROM %1, %2 WHERE length(t) > %2.n").arg(big, small));
            }
        };
        try {
            read();
            QFAIL("the damage was not met");
        } catch (const DbError& e) {
            QVERIFY(e.damaged());
            QCOMPARE(QFileInfo(e.file()).canonicalFilePath(), QFileInfo(files.broken).canonicalFilePath());
            QCOMPARE(e.cause(), QStringLiteral("database disk image is malformed"));
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(e.file()) + QStringLiteral(": ")),
                     qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QLatin1String("f1")) && !e.message().contains(QLatin1String("SELECT")),
                     qPrintable(e.message()));
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("SELECT")), e.what());
        }
        QVERIFY(isDamaged(files.broken));
        QVERIFY(!isDamaged(files.sound));

        // Nothing more is written to it: not by the statement prepared before, not by a new
        // one, not inside a transaction.
        bindValue(insert, 1, 1);
        QVERIFY_THROWS_EXCEPTION(DbError, stepRow(db, insert));
        sqlite3_reset(insert);
        try {
            Transaction tx(db);
            db.exec(QStringLiteral("UPDATE %1 SET t = 'changed' WHERE n = 1").arg(big));
            tx.commit();
            QFAIL("the damaged file was written");
        } catch (const DbError& e) {
            QVERIFY(e.damaged());
            QCOMPARE(QFileInfo(e.file()).canonicalFilePath(), QFileInfo(files.broken).canonicalFilePath());
            QCOMPARE(e.cause(), QStringLiteral("database disk image is malformed"));
        }
        // Another connection to it is refused as well.
        Database again(files.broken);
        QVERIFY_THROWS_EXCEPTION(DbError, again.exec(QStringLiteral("DELETE FROM big WHERE n = 2")));
        QCOMPARE(digest(files.broken), before);

        // The sound file is written as before.
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(small));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(small)).toInt(), 2);

        // A file put in its place whole (a restore builds it beside and renames it over) is
        // not the damaged one.
        db.close();
        again.close();
        const QString partial = files.broken + QStringLiteral(".partial");
        {
            Database built(partial);
            built.exec(QStringLiteral("CREATE TABLE big (n INTEGER, t TEXT)"));
        }
        QCOMPARE(::rename(QFile::encodeName(partial).constData(), QFile::encodeName(files.broken).constData()), 0);
        QVERIFY(!isDamaged(files.broken));
        Database restored(files.broken);
        restored.exec(QStringLiteral("INSERT INTO big VALUES (1, 'restored')"));
    }

    // A failure that is not damage names the file the statement wrote to (an attached file
    // by its path), and marks nothing.
    void otherFailureNamesTheFileAndMarksNothing()
    {
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("Main.db"));
        const QString other = dir.filePath(QStringLiteral("Other.db"));
        {
            Database o(other);
            o.exec(QStringLiteral("CREATE TABLE g (n INTEGER)"));
            o.exec(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON g "
                                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        }
        Database db(main);
        db.exec(QStringLiteral("CREATE TABLE m (n INTEGER)"));
        db.attach(other, QStringLiteral("f2"));
        try {
            db.exec(QStringLiteral("INSERT INTO \"f2\".g VALUES (1)"));
            QFAIL("the trigger did not refuse");
        } catch (const DbError& e) {
            QVERIFY(!e.damaged());
            QCOMPARE(QFileInfo(e.file()).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
            QCOMPARE(e.message(), QDir::toNativeSeparators(e.file()) + QStringLiteral(": database or disk is full"));
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("[INSERT INTO \"f2\".g")), e.what());
        }
        QVERIFY(!isDamaged(other));
        db.exec(QStringLiteral("INSERT INTO m VALUES (1)"));
    }
};

QV_TEST(DamagedFileTest)
#include "DamagedFileTest.moc"
