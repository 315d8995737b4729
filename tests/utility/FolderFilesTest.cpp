// Utility's backup, restore and compaction of the data folder's own files, read back as
// the files they are: a backup holding each data file whole, a restore that puts one back
// or stops before touching any, a compaction that gives the file's free pages back. A shop
// with its server keeps its shared tables there instead, backed up as one archive of the
// server's (tests/server/ServerBackupTest, UtilityOnServerTest).

#include "UtilityFixture.h"

#include "core/data/LanguageTexts.h"
#include "support/TestRegistry.h"
#include "utility/DataFileCopy.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace qv;
using namespace utiltest;

// Presses the buttons of Utility's main window (Form1) on a shop folder made for the test, then
// compares the tables, the files, the message numbers and the ticks that are left. Command1 backs
// up, Command3 restores and Command4 compacts, each working on what the check boxes choose. Every
// test builds its own TestApp and temporary folder, so none depends on another having run. The
// dialog log grows until it is cleared, so a test clears it before a press whose messages it
// compares after earlier ones.
class FolderFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Both ways of writing the backup have to pass the same round trip; the flag goes straight to
    // Check10.
    void backupAndRestoreGiveBackTheSameRows_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("compacted") << true;
        QTest::newRow("page copy") << false;
    }

    // Takes the rows before the backup, changes the live tables, restores, and expects the first
    // rows again. Comparing with the live rows rather than with the backup's also catches a loss
    // while the backup is written.
    void backupAndRestoreGiveBackTheSameRows()
    {
        QFETCH(bool, compact);
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t);
        QTemporaryDir backupRoot;
        const QString folder = backupRoot.filePath(QStringLiteral("Monday"));
        const auto stockBefore = contents(t, DataFile::Stock);
        const auto customersBefore = contents(t, DataFile::Customer);
        const auto salesBefore = contents(t, DataFile::Sales);

        Form1& f = openUtility(t, folder);
        f.Check10->setChecked(compact);
        tickAll(f);
        // Has to come after tickAll. With this box off the backup must hold no Prefs.db, which is
        // checked below.
        f.Check6->setChecked(false);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // Nothing was cleared before this, so the exact list also shows that opening the window
        // gave no message.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
        // A file can be present and still be damaged, so each copy is opened and checked. Prefs.db
        // is not in the list because its box is off.
        for (const char* name : {"Stock.db", "Customer.db", "Sales.db", "localtmp.db", "QVBarcode.db"}) {
            const DataFileCopy::Result check
                = DataFileCopy::integrityCheck(t.app().language(), QDir(folder).filePath(QLatin1String(name)));
            QVERIFY2(check.ok, qPrintable(check.error));
        }
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Prefs.db"))));
        // The backup takes more than databases: the language texts installed at the start and the
        // ImportExport folder go with them.
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("English.txt"))));
        QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("ImportExport"))).isDir());
        // A finished backup clears its ticks, so the restore further down has to tick its files
        // again.
        for (QCheckBox* c : dataBoxes(f))
            QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));

        // The shop goes on: items sold out and removed, a customer added, a sale voided.
        t.db(DataFile::Stock).exec(QStringLiteral("DELETE FROM \"Inventory\" WHERE \"Item\" <> 'Item 1'"));
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group01\" = 'Renamed'"));
        t.insertRow(DataFile::Customer, QStringLiteral("Customers"), {{QStringLiteral("Surname"), QStringLiteral("New")}});
        t.db(DataFile::Sales).exec(QStringLiteral("DELETE FROM \"Transactions\""));
        // Counted after the deletions and before the restore: the copy kept aside must show this
        // number, not the restored one.
        const int stockAfterChange = int(rowCount(t.db(DataFile::Stock), QStringLiteral("Inventory")));

        t.dialogs().clear();
        // Stock, customers and sales, the three files whose rows were taken at the start.
        f.Check1->setChecked(true);
        f.Check2->setChecked(true);
        f.Check4->setChecked(true);
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QCOMPARE(contents(t, DataFile::Stock), stockBefore);
        QCOMPARE(contents(t, DataFile::Customer), customersBefore);
        QCOMPARE(contents(t, DataFile::Sales), salesBefore);
        QVERIFY(!f.Check1->isChecked() && !f.Check2->isChecked() && !f.Check4->isChecked());
        QVERIFY(f.Check10->isEnabled());

        // The data as it was just before the restore was kept aside first.
        QDirIterator it(t.path(QStringLiteral("AutoBackup")), {QStringLiteral("Stock.db")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // The copy lies in some folder below AutoBackup, so the search goes through subfolders.
        QVERIFY(it.hasNext());
        const QString copy = it.next();
        QVERIFY(copy.contains(QStringLiteral("BeforeRestore")));
        Database before(copy);
        before.open();
        // A copy made too late, after the stock was put back, would hold the restored rows and
        // fail here.
        QCOMPARE(int(rowCount(before, QStringLiteral("Inventory"))), stockAfterChange);
    }

    // The message after 2078 is 2080 here, where a backup that succeeds gives 2079. Files copied
    // before the failure stay in the backup folder and lose their ticks.
    void aFailingDatabaseStopsTheBackupWithItsTickLeft()
    {
        qvtest::TestApp t;
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        // The label writer's file is gone; the items before it are done, it and those
        // after it stay ticked for a second try.
        QFile::remove(t.path(QStringLiteral("QVBarcode.db")));
        f.Check11->setChecked(true);
        f.Check10->setChecked(false);
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2080}));
        QVERIFY(!f.Check1->isChecked() && !f.Check2->isChecked() && !f.Check4->isChecked());
        QVERIFY(f.Check11->isChecked());
        // Nothing here ticks the sales box, so this relies on the window opening with it ticked.
        // It shows that the unticked boxes above stand for a copy really made.
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("Sales.db"))));
    }

    void compactionShrinksAndKeepsEveryRow()
    {
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        {
            // One transaction for all 3000 rows, as committing each row by itself would make the
            // test much slower.
            Transaction tr(stock);
            for (int i = 0; i < 3000; ++i)
                t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i)},
                           {QStringLiteral("Notes"), QString(200, QLatin1Char('x'))}});
            tr.commit();
        }
        // Keeps one row in ten: rowids 1 to 3000 leave 10, 20 and so on up to 3000, 300 rows. They
        // are spread over the whole file, so shrinking it means packing rows together, not just
        // cutting off its end.
        stock.exec(QStringLiteral("DELETE FROM \"Inventory\" WHERE rowid % 10 <> 0"));
        const auto before = contents(t, DataFile::Stock);
        // Measured after the deletion, so the shrinking checked below is the work of the
        // compaction alone.
        const qint64 sizeBefore = QFileInfo(stock.path()).size();
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        f.Check3->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2090, 2092}));
        // About a tenth of the items is left; asking only for less than half leaves room for the
        // other tables.
        QVERIFY(QFileInfo(stock.path()).size() < sizeBefore / 2);
        QVERIFY(DataFileCopy::integrityCheck(t.app().language(), stock.path()).ok);
        QCOMPARE(contents(t, DataFile::Stock), before);
        // Unlike a backup, a compaction leaves the ticks as they were.
        QVERIFY(f.Check1->isChecked() && f.Check2->isChecked() && f.Check4->isChecked());
        QVERIFY(f.Check3->isChecked());
        QVERIFY(f.Check8->isEnabled());
    }

    // A backup or restore that stops says why in the shop's language: the file to back up
    // is gone, the backup holds no stock file.
    void aStoppedBackupOrRestoreSaysWhyInTheShopsLanguage_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("language");
        for (const char* language : {"English", "German", "Italian"}) {
            // English is passed as an empty name, which the test takes as no language to choose.
            const QString chosen = qstrcmp(language, "English") == 0 ? QString() : QString::fromLatin1(language);
            QTest::addRow("%s: backup of a file gone", language) << false << chosen;
            QTest::addRow("%s: restore without the stock file", language) << true << chosen;
        }
    }

    // Expects the last message to be the general text of its number, an empty line, and then the
    // reason with the path filled in.
    void aStoppedBackupOrRestoreSaysWhyInTheShopsLanguage()
    {
        QFETCH(bool, restore);
        QFETCH(QString, language);
        qvtest::TestApp t;
        fillShop(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        QTemporaryDir root;
        const QString gone = t.path(QStringLiteral("QVBarcode.db"));
        if (!restore)
            QFile::remove(gone);
        Form1& f = openUtility(t, root.path());
        // The expected texts come from the same app as the message, so a language that failed to
        // load would go unnoticed. This makes sure the text differs from the built-in one exactly
        // when a language was chosen.
        QCOMPARE(t.app().text(2088) == LanguageTexts::builtInText(2088), language.isEmpty());
        // Makes the backup reach the missing file; without this tick it might never look for it.
        f.Check11->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(restore ? f.Command3 : f.Command1, Qt::LeftButton);
        const int told = restore ? 2088 : 2080;
        // Only the last number is compared, as a backup and a restore ask different things before
        // it.
        QCOMPARE(t.dialogs().messageNumbers().last(), told);
        const QString why = restore ? t.app().text(2572).arg(QDir(root.path()).filePath(QStringLiteral("Stock")))
                                    : t.app().text(2526).arg(gone);
        QCOMPARE(t.dialogs().calls.last().message.text, t.app().text(told) + QStringLiteral("\n\n") + why);
    }

    // The copy of the current data a restore makes first, on a disk that fills up while it
    // is written: the restore stops before touching any file, says that the disk is full
    // and where, and leaves no part of the copy behind; once there is room, the same press
    // restores.
    void aCopyBeforeTheRestoreOnAFullDiskSaysSoAndLeavesNothing()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        fillShop(t, 200);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Monday"));
        const auto backedUp = contents(t, DataFile::Stock);
        Form1& f = openUtility(t, folder);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // Makes the live stock differ from the backup, so that an untouched file and a restored
        // one can be told apart.
        t.db(DataFile::Stock).exec(QStringLiteral("DELETE FROM \"Inventory\" WHERE \"Item\" <> 'Item 1'"));
        const auto changed = contents(t, DataFile::Stock);

        // A disk with room for about half of the data files holds the copies.
        qint64 data = 0;
        for (DataFile file : {DataFile::Stock, DataFile::Customer, DataFile::Sales, DataFile::Prefs, DataFile::LocalTmp,
                              DataFile::QVBarcode})
            data += QFileInfo(t.app().data().localPath(file)).size();
        const QString copies = t.path(QStringLiteral("AutoBackup"));
        QVERIFY(QDir().mkpath(copies));
        // Half the total, rounded down to whole blocks of 4096: 1000000 bytes give 500000, then
        // 122 blocks, so size=499712. A total below 8192 would give size=0, which tmpfs takes as
        // no limit.
        const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(data / 2 / 4096 * 4096);
        if (::mount("tmpfs", QFile::encodeName(copies).constData(), "tmpfs", 0, options.constData()) != 0)
            QSKIP("a small disk of its own is mounted by root only");
        // Unmounts also when a check fails and leaves the test early. Being declared after t, it
        // runs before t is torn down.
        auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(copies).constData(), MNT_DETACH); });

        for (QCheckBox* c : dataBoxes(f))
            c->setChecked(false);
        f.Check1->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2303}));
        const QString said = t.dialogs().calls.last().message.text;
        QVERIFY2(said.endsWith(t.app().text(2829).arg(QDir::toNativeSeparators(copies))), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Unknown error")), qPrintable(said));
        // Hidden entries are listed too, so a leftover temporary file would show.
        QCOMPARE(QDir(copies).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(contents(t, DataFile::Stock), changed);
        QVERIFY(f.Check1->isChecked());

        // From here the unmount is done by hand and its result checked, so the guard must not do
        // it a second time.
        unmount.dismiss();
        QCOMPARE(::umount2(QFile::encodeName(copies).constData(), MNT_DETACH), 0);
        t.dialogs().clear();
        // Check1 was left ticked by the stopped restore, so pressing again is enough.
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        QCOMPARE(contents(t, DataFile::Stock), backedUp);
    }

    // The backup folder is empty. The restore still asks its questions, then stops with 2088, the
    // stock rows unchanged and the ticks left on.
    void restoreWithoutTheStockFileChangesNoDatabase()
    {
        qvtest::TestApp t;
        fillShop(t);
        QTemporaryDir root;
        const auto before = contents(t, DataFile::Stock);
        Form1& f = openUtility(t, root.path());
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2088}));
        QCOMPARE(contents(t, DataFile::Stock), before);
        QVERIFY(f.Check1->isChecked() && f.Check2->isChecked());
    }

    // Gives the backup and the current settings different values, then checks table by table which
    // side wins: Users comes from the backup even where it is empty there, an empty Global3 value
    // keeps the current one, and Global stays as it is.
    void restoreOfSettingsKeepsWhatTheBackupLeavesEmpty()
    {
        qvtest::TestApp t;
        QTemporaryDir root;
        // The backup: made from a shop whose settings are then changed.
        t.writeSettingsRow(QStringLiteral("Users"), {{QStringLiteral("Name1"), QStringLiteral("Ann")},
                                                     {QStringLiteral("Name2"), QStringLiteral("Bob")}});
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Group07\" = ''"));
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = 'backup value'"));
        QVERIFY(DataFileCopy::copyDatabase(t.app().language(), t.path(QStringLiteral("Prefs.db")),
                                           root.filePath(QStringLiteral("Prefs.db")), false)
                    .ok);
        t.writeSettingsRow(QStringLiteral("Users"), {{QStringLiteral("Name1"), QStringLiteral("Cat")},
                                                     {QStringLiteral("Name3"), QStringLiteral("Dan")},
                                                     {QStringLiteral("PW3"), QStringLiteral("secret")}});
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Group07\" = 'English'"));
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = 'current value'"));

        Form1& f = openUtility(t, root.path());
        for (QCheckBox* c : dataBoxes(f))
            c->setChecked(false);
        f.Check6->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        const QVariantMap users = t.row(DataFile::Prefs, QStringLiteral("Users"));
        QCOMPARE(users.value(QStringLiteral("Name1")).toString(), QStringLiteral("Ann"));
        QCOMPARE(users.value(QStringLiteral("Name2")).toString(), QStringLiteral("Bob"));
        // Dan is only in the current settings. He and his password must go, or a user the backup
        // doesn't know would remain after the restore.
        QCOMPARE(users.value(QStringLiteral("Name3")).toString(), QString());
        QCOMPARE(users.value(QStringLiteral("PW3")).toString(), QString());
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global3")).value(QStringLiteral("Group07")).toString(),
                 QStringLiteral("English"));
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("Group01")).toString(),
                 QStringLiteral("current value"));
    }
};

QV_TEST(FolderFilesTest)
#include "FolderFilesTest.moc"
