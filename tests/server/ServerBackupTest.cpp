#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"
#include "utility/UtilityFixture.h"

#include "core/Backup.h"
#include "core/ExitProgram.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "utility/Form1.h"
#include "utility/ServerMaintenance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace qv;
using namespace qvtest;
using namespace utiltest;

// The backups of a shop whose shared tables are on its database server: what a backup
// holds and who may read it, a restore of only the kinds ticked, what is refused and said,
// the shop's database under any name it may have, and a server program that hangs.
namespace {

// The file's or folder's rights for its owner, group and others (0600, 0700).
int rights(const QString& path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

double price(TestApp& t, qint64 item)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {item})
        .value(QStringLiteral("PriceInclTax"))
        .toDouble();
}

double saleTotal(TestApp& t, int ref)
{
    return t.row(DataFile::Sales, QStringLiteral("Summary"), QStringLiteral("\"RefNumber\" = ?"), {ref})
        .value(QStringLiteral("TotalTaxed"))
        .toDouble();
}

void tickOnly(Form1& f, std::initializer_list<QCheckBox*> ticked)
{
    for (QCheckBox* c : {f.Check1, f.Check2, f.Check4, f.Check6, f.Check8, f.Check9, f.Check3, f.Check11})
        c->setChecked(std::find(ticked.begin(), ticked.end(), c) != ticked.end());
}

// Runs one statement as the cluster's superuser on `database` of the run's cluster.
void asSuperuser(const QString& database, const QString& sql)
{
    const QString name = QStringLiteral("qvtest-superuser");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(sharedSocketFolder());
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("postgres"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The last line of the closing message: the file the replaced data went to.
QString keptFile(const QString& text)
{
    return text.section(QLatin1Char('\n'), -1).trimmed();
}

} // namespace

class ServerBackupTest : public QObject
{
    Q_OBJECT

private slots:
    // Only the kinds ticked come back: a price restored leaves the sales made since the
    // backup as they are, and the sales restored leave the prices. The closing words name
    // what came back and the file that keeps the data replaced, readable by its owner
    // only; the tables keep every index they had (put away while they are refilled); the
    // shop numbers new rows past the ones restored.
    void aRestoreBringsBackOnlyTheTickedKinds()
    {
        TestApp t;
        t.installLanguageFiles();
        App& app = t.app();
        const qint64 item = teaAndASale(t);
        QTemporaryDir root;
        Form1& f = openUtility(t, root.filePath(QStringLiteral("Monday/")));
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));

        // After the backup the price goes up and the sale is changed.
        Database& server = databaseFor(app, QStringLiteral("Inventory"));
        const auto indexes = [&] {
            QStringList made;
            QSqlQuery q = server.exec(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname IN ('stock', 'sales') "
                                                     "ORDER BY indexname"));
            while (q.next())
                made << q.value(0).toString();
            return made;
        };
        const QStringList indexesBefore = indexes();
        QVERIFY(indexesBefore.size() > 2);
        server.exec(QStringLiteral("UPDATE stock.\"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {item});
        server.exec(QStringLiteral("UPDATE sales.\"Summary\" SET \"TotalTaxed\" = 12 WHERE \"RefNumber\" = 7"));

        struct Step
        {
            QCheckBox* box;
            double price;
            double sale;
            QString named;
            QString notNamed;
        };
        const Step steps[] = {{f.Check1, 2.5, 12.0, QStringLiteral("Inventory"), QStringLiteral("Summary")},
                              {f.Check4, 2.5, 10.0, QStringLiteral("Summary"), QStringLiteral("Inventory")}};
        for (const Step& s : steps) {
            tickOnly(f, {s.box});
            t.dialogs().clear();
            QTest::mouseClick(f.Command3, Qt::LeftButton);
            QVERIFY2(t.dialogs().messageNumbers() == (QList<int>{2081, 2082, 2085}), qPrintable(t.dialogs().calls.last().message.text));
            QCOMPARE(price(t, item), s.price);
            QCOMPARE(saleTotal(t, 7), s.sale);
            const QString said = t.dialogs().calls.last().message.text;
            const QString restored = said.section(app.text(2995), 1).section(QLatin1Char('\n'), 0, 0);
            QVERIFY2(restored.contains(s.named) && !restored.contains(s.notNamed), qPrintable(said));
            QVERIFY2(said.contains(app.text(2996)), qPrintable(said));
            const QString kept = keptFile(said);
            QVERIFY2(QFileInfo(kept).size() > 0, qPrintable(said));
            QCOMPARE(rights(kept), 0600);
            QCOMPARE(rights(QFileInfo(kept).absolutePath()), 0700);
            QCOMPARE(indexes(), indexesBefore);
        }
        QVERIFY(t.addItem({{QStringLiteral("Item"), QStringLiteral("Coffee")}}) > item);
        QVERIFY(t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 8}}) > 0);
    }

    // A restore that cannot do what it is asked says why and changes nothing: with nothing
    // ticked (as the backup just before left the boxes), and from a backup of the folder's
    // data, which holds no copy of the server; a backup or compaction with nothing ticked
    // does nothing either.
    void whatCannotBeDoneIsSaidAndNothingChanges_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QList<int>>("said");
        QTest::newRow("restore straight after a backup") << "restore after backup" << QList<int>{2078, 2079, 2977};
        QTest::newRow("restore of a backup of the folder's data") << "restore folder backup" << QList<int>{2978};
        QTest::newRow("restore of the preferences from a backup of the folder's data")
            << "restore folder backup, preferences" << QList<int>{2978};
        QTest::newRow("backup with nothing ticked") << "backup" << QList<int>{2977};
        QTest::newRow("compaction with only the languages ticked") << "compact" << QList<int>{2977};
    }

    void whatCannotBeDoneIsSaidAndNothingChanges()
    {
        QFETCH(QString, task);
        QFETCH(QList<int>, said);
        TestApp t;
        t.installLanguageFiles();
        const qint64 item = t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("PriceInclTax"), 2.5}});
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, backup);
        t.dialogs().clear();
        if (task == QLatin1String("restore after backup")) {
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            databaseFor(t.app(), QStringLiteral("Inventory"))
                .exec(QStringLiteral("UPDATE stock.\"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {item});
            QTest::mouseClick(f.Command3, Qt::LeftButton);
        } else if (task.startsWith(QLatin1String("restore folder backup"))) {
            // What an older version wrote: the folder's data files, no server.
            QDir().mkpath(backup);
            for (DataFile file : {DataFile::Stock, DataFile::Sales, DataFile::Customer, DataFile::Prefs})
                QVERIFY(QFile::copy(t.app().data().localPath(file), QDir(backup).filePath(Maintenance::databaseName(file))));
            databaseFor(t.app(), QStringLiteral("Inventory"))
                .exec(QStringLiteral("UPDATE stock.\"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {item});
            // The preferences too hold the shop's shared ones (users, currency), which are
            // the server's.
            if (task.endsWith(QLatin1String("preferences")))
                tickOnly(f, {f.Check6});
            else
                tickOnly(f, {f.Check1, f.Check4});
            QTest::mouseClick(f.Command3, Qt::LeftButton);
        } else if (task == QLatin1String("backup")) {
            tickOnly(f, {});
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            QVERIFY(!QFileInfo::exists(backup));
        } else {
            tickOnly(f, {f.Check8, f.Check3});
            QTest::mouseClick(f.Command4, Qt::LeftButton);
        }
        QCOMPARE(t.dialogs().messageNumbers(), said);
        QCOMPARE(price(t, item), task.startsWith(QLatin1String("restore")) ? 3.75 : 2.5);
        QVERIFY(!QFileInfo::exists(autoBackupFolder(t.app())) || QDir(autoBackupFolder(t.app())).entryList({QStringLiteral("BeforeRestore*")}, QDir::Dirs).isEmpty());
    }

    // A server shop's backup holds the server's data and the station's own files, and none
    // of the folder's unused copies of the shared tables (a stale one from before is taken
    // away); every file is readable by its owner only, the folder made too. The exit's own
    // copy keeps only the station's files and says that the server's data is not in it.
    void aServerShopsBackupsHoldWhatTheyClaim()
    {
        TestApp t;
        t.installLanguageFiles();
        App& app = t.app();
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}});
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, backup);
        const QStringList expected{QStringLiteral("Prefs.db"), QStringLiteral("QVBarcode.db"), QStringLiteral("Server.dump")};
        // The second time over the first: a stale copy of the folder's stock beside it, and
        // a file left readable by others.
        for (int time = 0; time < 2; ++time) {
            if (time == 1) {
                QVERIFY(QFile::copy(app.data().localPath(DataFile::Stock), QDir(backup).filePath(QStringLiteral("Stock.db"))));
                ::chmod(QFile::encodeName(QDir(backup).filePath(QStringLiteral("Prefs.db"))).constData(), 0644);
            }
            for (QCheckBox* c : {f.Check1, f.Check2, f.Check4, f.Check6, f.Check9, f.Check11})
                c->setChecked(true);
            t.dialogs().clear();
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
            QStringList held = QDir(backup).entryList(QDir::Files);
            held.sort();
            QCOMPARE(held, expected);
            QCOMPARE(rights(backup), 0700);
            for (const QString& name : held)
                QCOMPARE(rights(QDir(backup).filePath(name)), 0600);
        }

        // The exit of the till on the same station.
        exitHooks(app).quit = [] {};
        exitHooks(app).startUtility = [](App&) { return true; };
        t.dialogs().clear();
        t.dialogs().answers.enqueue(Answer::No);
        ExitProgram(app);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1336});
        const QString text = t.dialogs().calls.first().message.text;
        QVERIFY2(text.contains(app.text(2999)) && text.contains(QStringLiteral("Prefs.db")), qPrintable(text));
        const QDir copy(autoBackupFolder(app));
        for (const char* stale : {"Stock.db", "Sales.db", "Customer.db", "localtmp.db"})
            QVERIFY2(!copy.exists(QLatin1String(stale)), stale);
        QCOMPARE(rights(copy.filePath(QStringLiteral("Prefs.db"))), 0600);
    }

    // The shop's database under a name that a connection string would read as more than a
    // name: backup, restore and compaction reach that database on the server named, and
    // nothing else.
    void anyDatabaseNameIsOnlyAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("settings after the name") << "qvt_%1 host=/nowhere sslmode=disable";
        QTest::newRow("an address") << "postgresql://localhost:1/qvt_%1";
        QTest::newRow("an option") << "-qvt_%1";
        QTest::newRow("quotes") << "qvt_%1 'it''s' \\";
    }

    void anyDatabaseNameIsOnlyAName()
    {
        QFETCH(QString, name);
        static int made = 0;
        const QString database = name.arg(QCoreApplication::applicationPid() * 10 + ++made);
        asSuperuser(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(quoteIdentifier(database)));
        const auto drop = qScopeGuard([&] {
            asSuperuser(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteIdentifier(database)));
        });
        TestApp t;
        t.installLanguageFiles();
        ServerAddress server = serverAddress(t.app().state());
        server.database = database;
        useServer(t.app(), server);
        const qint64 item = t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("PriceInclTax"), 2.5}});
        QTemporaryDir root;
        Form1& f = openUtility(t, root.filePath(QStringLiteral("Monday/")));
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        databaseFor(t.app(), QStringLiteral("Inventory"))
            .exec(QStringLiteral("UPDATE stock.\"Inventory\" SET \"PriceInclTax\" = 3.75 WHERE rowid = ?"), {item});
        tickOnly(f, {f.Check1});
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(price(t, item), 2.5);
        tickOnly(f, {f.Check1});
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079, 2081, 2082, 2085, 2090, 2092}));
    }

    // A server program held up (another connection keeps a lock on the shop's data) shows
    // how long it has run with a Cancel, and is stopped at its bound or by the Cancel;
    // either way nothing is written and the operator is told which.
    void aServerProgramHeldUpIsBoundedAndCanBeCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("told");
        QTest::newRow("bound") << false << 2910;
        QTest::newRow("Cancel") << true << 2911;
    }

    void aServerProgramHeldUpIsBoundedAndCanBeCancelled()
    {
        QFETCH(bool, cancel);
        QFETCH(int, told);
        TestApp t;
        t.installLanguageFiles();
        App& app = t.app();
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}});
        Database holder(serverAddress(app.state()));
        holder.open();
        holder.begin();
        holder.exec(QStringLiteral("LOCK TABLE stock.\"Inventory\" IN ACCESS EXCLUSIVE MODE"));
        // Without a bound the lock is let go after a while, so that a backup that waits
        // for ever still ends (and the test fails on what it then says).
        QTimer release;
        release.setSingleShot(true);
        QObject::connect(&release, &QTimer::timeout, [&] { holder.rollback(); });
        release.start(20000);
        QTemporaryDir root;
        const QString backup = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, backup);
        f.serverToolDeadlineMs = cancel ? 120000 : 1500;
        QString shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                shown = dialog->labelText();
                if (cancel)
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        watch.start(200);
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        watch.stop();
        release.stop();
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2080}));
        const QString said = t.dialogs().calls.last().message.text;
        const QString words = app.text(told);
        QVERIFY2(said.contains(words.contains(QLatin1String("%1")) ? words.arg(QStringLiteral("pg_dump")) : words), qPrintable(said));
        QVERIFY2(shown.contains(QStringLiteral("pg_dump")), qPrintable(shown));
        QVERIFY(!QFileInfo::exists(QDir(backup).filePath(ServerMaintenance::backupFileName())));
        QCOMPARE(QDir(backup).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        holder.rollback();
        holder.close();
    }
};

QV_TEST(ServerBackupTest)

#include "ServerBackupTest.moc"
