#include "shell/Form3.h"
#include "shell/ShellWiring.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "support/DataFileDamage.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "utility/UtilityStart.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

QByteArray fingerprint(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(missing)");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A program's start on `folder`, as main() runs it: a fresh application object with
// scripted dialogs.
struct Start
{
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    bool ok = false;

    explicit Start(const QString& folder)
    {
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        app = std::make_unique<App>(folder, std::move(d));
        provideShellPorts(*app);
        ok = DataFolderStart::prepare(*app);
    }
    QString shownText() const { return dialogs->calls.isEmpty() ? QString() : dialogs->calls.first().message.text; }
};

// Makes a file or folder refuse writes even to root (the immutable attribute), or to the
// owner when the tests run without root. False when neither can be had here.
bool makeReadOnly(const QString& path, bool folder)
{
    QFile::setPermissions(path, folder ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags |= FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done && ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

void makeWritable(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | (folder ? O_DIRECTORY : 0));
    if (fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | (folder ? QFileDevice::ExeOwner
                                                                                            : QFileDevice::Permissions()));
}

} // namespace

class DataFolderStartTest : public QObject
{
    Q_OBJECT

private slots:
    // A first start in an empty folder lays out every data file and the shipped language
    // files, and the start-up window then speaks: captions and messages have their texts.
    void firstStartInstallsTheLanguageFilesAndShowsTexts()
    {
        qvtest::TestApp t(false);
        Start start(t.folder());
        QVERIFY(start.ok);
        QVERIFY(start.dialogs->calls.isEmpty());
        for (const char* name : {"English Default.txt", "English.txt"}) {
            const QString installed = t.path(QStringLiteral("language/") + QLatin1String(name));
            QCOMPARE(fingerprint(installed),
                     fingerprint(qvtest::sourceDir() + QStringLiteral("/data/language/") + QLatin1String(name)));
            QVERIFY(QFileInfo(installed).isWritable());
        }
        QCOMPARE(filesIn(t.folder()).size(), 6);

        App& a = *start.app;
        Form3& f = qvtest::showStartUp(a);
        QVERIFY(start.dialogs->calls.isEmpty()); // no "language file missing"
        QCOMPARE(a.state().LanguageInUse, QStringLiteral("English Default"));
        QCOMPARE(a.text(5), QStringLiteral("&Local"));
        QCOMPARE(a.text(1359), QStringLiteral("The maintenance Utility is in use. Please close it first."));
        f.Command1_Click();
        QCOMPARE(f.Command4->text(), QStringLiteral("&Local"));
        f.hide();
        a.unload(f);
    }

    // A language file that the shop edited is never replaced by the shipped one.
    void installedLanguageFilesAreLeftAsTheyAre()
    {
        qvtest::TestApp t(false);
        QDir().mkpath(t.path(QStringLiteral("language")));
        QFile custom(t.path(QStringLiteral("language/english.txt")));
        QVERIFY(custom.open(QIODevice::WriteOnly));
        custom.write("0001: Mine\r\n");
        custom.close();
        DataFolderStart::installLanguageFiles(t.folder());
        // Every shipped file is installed but the one the shop's file stands for.
        QStringList expected{QStringLiteral("english.txt")};
        for (const QString& name : QDir(LanguageTexts::shippedFolder()).entryList(QDir::Files))
            if (name.compare(QLatin1String("English.txt"), Qt::CaseInsensitive) != 0)
                expected << name;
        QStringList installed = QDir(t.path(QStringLiteral("language"))).entryList(QDir::Files);
        expected.sort();
        installed.sort();
        QVERIFY(expected.size() > 2);
        QCOMPARE(installed, expected);
        QCOMPARE(fingerprint(custom.fileName()),
                 QCryptographicHash::hash("0001: Mine\r\n", QCryptographicHash::Sha256).toHex());
    }

    // No file, a short file, or an item too short for its lead: the number shows the
    // built-in English text, never a blank.
    void missingOrShortLanguageFileFallsBackToBuiltInEnglish()
    {
        LanguageTexts none;
        QCOMPARE(none.text(1), QStringLiteral("&OK"));
        QCOMPARE(none.text(2169), QStringLiteral("The program will now close."));
        for (int n = 1; n <= LanguageTexts::Count; ++n)
            QVERIFY2(!none.text(n).isEmpty(), qPrintable(QString::number(n)));

        LanguageTexts shortFile;
        shortFile.applyItems({QStringLiteral("0001: Fertig"), QStringLiteral("0002:")});
        QCOMPARE(shortFile.text(1), QStringLiteral("Fertig"));
        QCOMPARE(shortFile.text(2), QStringLiteral("&Apply"));
        QCOMPARE(shortFile.loadedText(2), QString());
        QCOMPARE(shortFile.text(5), QStringLiteral("&Local"));
        QCOMPARE(shortFile.text(0), QString());
        QCOMPARE(shortFile.text(LanguageTexts::Count + 1), QString());
    }

    // An emptied or damaged data file is never used or made afresh: the start names it,
    // says that Utility restores it from a backup, and stops with every file unchanged.
    void emptyOrDamagedFileStopsTheStart_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("causeText");
        QTest::newRow("Prefs.db emptied") << int(DataFile::Prefs) << "truncate" << 2161;
        QTest::newRow("Stock.db with damaged pages") << int(DataFile::Stock) << "pages" << 2162;
        QTest::newRow("Sales.db not a database") << int(DataFile::Sales) << "garbage" << 2162;
        QTest::newRow("Customer.db without tables") << int(DataFile::Customer) << "no tables" << 2161;
    }

    void emptyOrDamagedFileStopsTheStart()
    {
        QFETCH(int, file);
        QFETCH(QString, damage);
        QFETCH(int, causeText);
        qvtest::TestApp t;
        // Enough rows that the tables span many pages.
        Database& stock = t.db(DataFile::Stock);
        stock.begin();
        for (int i = 0; i < 400; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1 with a longer name to fill pages").arg(i)}});
        stock.commit();
        t.db(DataFile::LocalTmp).exec(QStringLiteral("INSERT INTO \"Temporary\" (\"STN\") VALUES (1)"));
        t.app().data().closeAll();

        const QString path = t.app().data().localPath(DataFile(file));
        if (damage == "truncate") {
            QFile f(path);
            QVERIFY(f.resize(0));
        } else if (damage == "garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        } else if (damage == "no tables") {
            QFile::remove(path);
            Database empty(path);
            empty.open();
            empty.exec(QStringLiteral("PRAGMA user_version = 1"));
            empty.close();
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 pageSize = 4096;
            QVERIFY(f.size() > 6 * pageSize);
            for (qint64 page = 2; page < f.size() / pageSize; page += 2) {
                f.seek(page * pageSize + 8);
                f.write(QByteArray(200, '\x7f'));
            }
        }
        QMap<QString, QByteArray> before;
        for (const QString& name : filesIn(t.folder()))
            before.insert(name, fingerprint(t.path(name)));

        Start start(t.folder());
        QVERIFY(!start.ok);
        QCOMPARE(start.dialogs->calls.size(), 1);
        QCOMPARE(start.dialogs->calls.first().message.icon, Icon::Critical);
        const QString text = start.shownText();
        QVERIFY2(text.contains(QDir::toNativeSeparators(path) + QLatin1Char(' ') + start.app->text(causeText)), qPrintable(text));
        QVERIFY2(text.contains(start.app->text(2167)), qPrintable(text));
        QVERIFY(text.contains(start.app->text(2169)));
        // Only the one file is named.
        for (DataFile other : DataFolderStart::allDataFiles()) {
            if (int(other) != file)
                QVERIFY2(!text.contains(t.app().data().localPath(other)), qPrintable(text));
        }
        start.app.reset();

        QMap<QString, QByteArray> after;
        for (const QString& name : filesIn(t.folder()))
            after.insert(name, fingerprint(t.path(name)));
        QCOMPARE(after, before);
    }

    // A start reads every page of a file only when the file may have changed since a run
    // ended cleanly: after a run that did not end cleanly, or when the file's size, time or
    // identity differ from the clean end's record. Damage past the first pages is refused
    // then. A file as a clean end left it gets the cheap check, which still refuses a
    // damaged header, a file cut short, or damage in the last pages, where the day's
    // writes go.
    void fullCheckAfterAChangeOrARunThatDidNotEndCleanly_data()
    {
        QTest::addColumn<QString>("before");   // what happens between the clean end and the damage
        QTest::addColumn<QString>("damage");   // where the file is damaged
        QTest::addColumn<bool>("sameStamp");   // the damaged file keeps its size and time
        QTest::addColumn<bool>("refused");
        QTest::newRow("changed since the clean end") << "" << "late pages" << false << true;
        QTest::newRow("a run that did not end cleanly") << "run" << "late pages" << true << true;
        QTest::newRow("no clean end recorded") << "no record" << "late pages" << true << true;
        QTest::newRow("replaced by a copy") << "copy" << "late pages" << true << true;
        QTest::newRow("as the clean end left it") << "" << "middle pages" << true << false;
        QTest::newRow("its last pages, as the clean end left it") << "" << "late pages" << true << true;
        QTest::newRow("header damaged") << "" << "header" << true << true;
        QTest::newRow("cut short") << "" << "cut short" << true << true;
    }

    void fullCheckAfterAChangeOrARunThatDidNotEndCleanly()
    {
        QFETCH(QString, before);
        QFETCH(QString, damage);
        QFETCH(bool, sameStamp);
        QFETCH(bool, refused);
        qvtest::TestApp t;
        Database& stock = t.db(DataFile::Stock);
        stock.begin();
        for (int i = 0; i < 2000; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1 with a longer name to fill pages").arg(i)}});
        stock.commit();
        t.app().data().closeAll();
        const QString path = t.app().data().localPath(DataFile::Stock);
        {
            // A run that ends cleanly: its start, then its end once the files are closed.
            Start clean(t.folder());
            QVERIFY2(clean.ok, qPrintable(clean.shownText()));
        }
        DataFolderStart::recordCleanEnd(t.folder());
        if (before == "run") {
            Start cut(t.folder()); // and never ends cleanly
            QVERIFY(cut.ok);
        } else if (before == "no record") {
            QVERIFY(QFile::remove(QDir(t.folder()).filePath(QStringLiteral(".clean-end"))));
        } else if (before == "copy") {
            QVERIFY(QFile::copy(path, path + QStringLiteral(".copy")));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(path + QStringLiteral(".copy"), path));
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 pageSize = 4096;
            const qint64 pages = f.size() / pageSize;
            QVERIFY(pages > 40);
            if (damage == "header") {
                f.seek(16);
                f.write(QByteArray(4, '\x03'));
            } else if (damage == "cut short") {
                QVERIFY(f.resize((pages - 8) * pageSize));
            } else if (damage == "middle pages") {
                // Pages no table or index begins or ends in.
                for (qint64 page = pages * 35 / 100; page < pages * 55 / 100; ++page) {
                    f.seek(page * pageSize + 8);
                    f.write(QByteArray(200, '\x7f'));
                }
            } else {
                // The last quarter of the pages, where the last rows lie: no table begins there.
                for (qint64 page = pages - pages / 4; page < pages; ++page) {
                    f.seek(page * pageSize + 8);
                    f.write(QByteArray(200, '\x7f'));
                }
            }
        }
        if (sameStamp) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }

        Start start(t.folder());
        QCOMPARE(!start.ok, refused);
        if (refused) {
            const QString text = start.shownText();
            QVERIFY2(text.contains(QDir::toNativeSeparators(path) + QLatin1Char(' ') + start.app->text(2162)),
                     qPrintable(text));
        }
    }

    // A data file deleted while the others are there is named as lost, with Utility's
    // restore offered; neither the start nor any later use makes an empty one in its place.
    void fileMissingBesideTheOthersStopsTheStart_data()
    {
        QTest::addColumn<int>("file");
        QTest::newRow("Sales.db") << int(DataFile::Sales);
        QTest::newRow("Prefs.db") << int(DataFile::Prefs);
        QTest::newRow("QVBarcode.db") << int(DataFile::QVBarcode);
    }

    void fileMissingBesideTheOthersStopsTheStart()
    {
        QFETCH(int, file);
        qvtest::TestApp t;
        t.insertRow(DataFile::Sales, QStringLiteral("Summary"), {{QStringLiteral("RefNumber"), 1}});
        t.app().data().closeAll();
        const QString path = t.app().data().localPath(DataFile(file));
        QVERIFY(QFile::remove(path));
        const QStringList before = filesIn(t.folder());

        Start start(t.folder());
        QVERIFY(!start.ok);
        QCOMPARE(start.dialogs->calls.size(), 1);
        QCOMPARE(start.dialogs->calls.first().message.icon, Icon::Critical);
        const QString text = start.shownText();
        QVERIFY2(text.contains(QDir::toNativeSeparators(path) + QLatin1Char(' ') + start.app->text(2173)), qPrintable(text));
        QVERIFY2(text.contains(start.app->text(2167)), qPrintable(text));
        QVERIFY(text.contains(start.app->text(2169)));
        QCOMPARE(filesIn(t.folder()), before);

        // Nor does a program that opens the file later, past the start.
        QVERIFY_THROWS_EXCEPTION(DbError, start.app->data().local(DataFile(file)));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(filesIn(t.folder()), before);
    }

    // Only a folder that holds none of the data files is new: its first start makes all six.
    void firstStartInAnEmptyFolderMakesEveryFile()
    {
        QTemporaryDir empty;
        Start start(empty.path());
        QVERIFY2(start.ok, qPrintable(start.shownText()));
        for (DataFile f : DataFolderStart::allDataFiles())
            QVERIFY(QFileInfo(start.app->data().localPath(f)).size() > 0);
    }

    // A file that lacks one piece of the tables it must hold (written by an older version
    // or changed by hand) has it back after the next start, also when that start finds the
    // file as a clean end left it and spares it the read of every page.
    void startCompletesAFileThatLacksAPiece_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("check");
        QTest::newRow("a column") << int(DataFile::Prefs) << "ALTER TABLE \"Users\" DROP COLUMN \"Name7\""
                                  << "SELECT count(*) FROM pragma_table_info('Users') WHERE name = 'Name7'";
        QTest::newRow("an index") << int(DataFile::Customer) << "DROP INDEX \"ix_Customers_0\""
                                  << "SELECT count(*) FROM sqlite_master WHERE name = 'ix_Customers_0'";
        QTest::newRow("the row of a one-row table") << int(DataFile::Prefs) << "DELETE FROM \"Global3\""
                                                    << "SELECT count(*) FROM \"Global3\"";
        QTest::newRow("a table") << int(DataFile::Prefs) << "DROP TABLE \"Interface\""
                                 << "SELECT count(*) FROM sqlite_master WHERE name = 'Interface'";
    }

    void startCompletesAFileThatLacksAPiece()
    {
        QFETCH(int, file);
        QFETCH(QString, change);
        QFETCH(QString, check);
        qvtest::TestApp t;
        const QString path = t.app().data().localPath(DataFile(file));
        t.app().data().closeAll();
        {
            Database db(path);
            db.open();
            QCOMPARE(db.scalar(check).toInt(), 1);
            db.exec(change);
            QCOMPARE(db.scalar(check).toInt(), 0);
        }
        DataFolderStart::recordCleanEnd(t.folder());

        Start start(t.folder());
        QVERIFY2(start.ok, qPrintable(start.shownText()));
        QCOMPARE(start.app->data().local(DataFile(file)).scalar(check).toInt(), 1);
    }

    // A transaction cut short by a crash leaves its rollback journal: the next start rolls
    // it back and goes on; that is not damage.
    void journalLeftByACrashIsNoDamage()
    {
        qvtest::TestApp t;
        t.app().data().closeAll();
        const QString path = t.app().data().localPath(DataFile::Sales);
        {
            Database db(path);
            db.open();
            db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            db.begin();
            db.exec(QStringLiteral("INSERT INTO \"Summary\" DEFAULT VALUES"));
            // Copy the file and its hot journal as a crash would leave them.
            QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
            QVERIFY(QFile::copy(path + QStringLiteral("-journal"), path + QStringLiteral(".j")));
            QVERIFY(QFile::copy(path, path + QStringLiteral(".d")));
            db.rollback();
            db.close();
        }
        QFile::remove(path);
        QVERIFY(QFile::rename(path + QStringLiteral(".d"), path));
        QVERIFY(QFile::rename(path + QStringLiteral(".j"), path + QStringLiteral("-journal")));

        Start start(t.folder());
        QVERIFY2(start.ok, qPrintable(start.shownText()));
        QCOMPARE(start.app->data().local(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Summary\"")).toInt(), 0);
    }

    // Commits across two files cut short leave super-journals that no journal names once
    // the journals are rolled back; a start whose files are sound removes them, so that
    // they do not pile up. The cut commits are not in the files.
    void superJournalsOfCommitsCutShortAreRemoved_data()
    {
        QTest::addColumn<bool>("utility");
        QTest::newRow("till or label writer") << false;
        QTest::newRow("maintenance program") << true;
    }
    void superJournalsOfCommitsCutShortAreRemoved()
    {
        QFETCH(bool, utility);
        qvtest::TestApp t;
        t.app().data().closeAll();
        QMap<QString, QByteArray> before = qvtest::fingerprints(t.folder());
        QStringList left;
        for (int i = 0; i < 3; ++i) {
            const QString superJournal = qvtest::interruptCommitAcrossFiles(t.folder());
            QVERIFY(!superJournal.isEmpty());
            left << QFileInfo(superJournal).fileName();
        }
        const auto superJournals = [&] { return QDir(t.folder()).entryList({QStringLiteral("*-mj*")}, QDir::Files); };
        QCOMPARE(superJournals().size(), 3);
        QVERIFY(superJournals().contains(left.last()));
        // The last commit's journals wait to be rolled back.
        QVERIFY(QFileInfo(t.path(QStringLiteral("Sales.db-journal"))).size() > 0);
        QVERIFY(QFileInfo(t.path(QStringLiteral("Stock.db-journal"))).size() > 0);

        auto d = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs* dialogs = d.get();
        App app(t.folder(), std::move(d));
        provideShellPorts(app);
        if (utility) {
            UtilityStart::TwoSteps start(app);
            QVERIFY(start.settings().isEmpty());
            QVERIFY(start.rest().isEmpty());
        } else {
            DataFolderStart::TwoStepStart start(app);
            QVERIFY(start.settings());
            QVERIFY(start.rest());
        }
        QVERIFY(dialogs->calls.isEmpty());
        QCOMPARE(superJournals(), QStringList());
        QCOMPARE(app.data().local(DataFile::Sales).scalar(QStringLiteral("SELECT count(*) FROM \"Transactions\"")).toInt(), 0);
        app.data().closeAll();
        // The data files are byte for byte as before the cut commits.
        QMap<QString, QByteArray> after = qvtest::fingerprints(t.folder());
        for (QMap<QString, QByteArray>* prints : {&before, &after})
            prints->removeIf([](const auto& it) { return !it.key().endsWith(QLatin1String(".db")); });
        QCOMPARE(after, before);
    }

    // While another program writes a data file, a super-journal listing that file's
    // journal may be the one of its commit under way: nothing is removed until it is done.
    void superJournalIsKeptWhileAFileIsWritten()
    {
        qvtest::TestApp t;
        t.app().data().closeAll();
        const QString superJournal = qvtest::interruptCommitAcrossFiles(t.folder());
        QVERIFY(!superJournal.isEmpty());
        Database writer(t.app().data().localPath(DataFile::Stock));
        writer.open();
        writer.begin();
        writer.exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Item\") VALUES ('in hand')"));
        QCOMPARE(DataFolderStart::removeLeftSuperJournals(t.folder()), 0);
        QVERIFY(QFileInfo::exists(superJournal));
        writer.rollback();
        writer.close();
        QCOMPARE(DataFolderStart::removeLeftSuperJournals(t.folder()), 1);
        QVERIFY(!QFileInfo::exists(superJournal));
    }

    // Read-only marks are cleared before any database is opened, so a copied-in data
    // folder works from its first start.
    void readOnlyMarksAreClearedBeforeOpening()
    {
        qvtest::TestApp t;
        t.app().data().closeAll();
        const QString path = t.app().data().localPath(DataFile::Stock);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        Start start(t.folder());
        QVERIFY2(start.ok, qPrintable(start.shownText()));
        QVERIFY(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
        start.app->data().local(DataFile::Stock).exec(QStringLiteral("INSERT INTO \"Inventory\" (\"Item\") VALUES ('x')"));
    }

    // A file or folder that stays read-only is named with the system's reason; nothing is
    // opened, and a read-only folder is reported as such, not as a failing table.
    void fileOrFolderThatStaysReadOnlyIsNamed_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("Prefs.db") << false;
        QTest::newRow("the data folder") << true;
    }

    void fileOrFolderThatStaysReadOnlyIsNamed()
    {
        QFETCH(bool, folder);
        qvtest::TestApp t(!folder);
        t.app().data().closeAll();
        const QString path = folder ? QDir(t.folder()).absolutePath() : t.app().data().localPath(DataFile::Prefs);
        if (!makeReadOnly(path, folder)) {
            makeWritable(path, folder);
            QSKIP("this file system cannot make a file read-only for this user");
        }
        Start start(t.folder());
        const QString text = start.shownText();
        start.app.reset();
        makeWritable(path, folder);

        QVERIFY(!start.ok);
        const QString named = QDir::toNativeSeparators(path) + QLatin1Char(' ')
                              + LanguageTexts::builtInText(folder ? 2165 : 2163);
        QVERIFY2(text.contains(named), qPrintable(text));
        QVERIFY(text.contains(LanguageTexts::builtInText(2168)));
        QVERIFY(!text.contains(LanguageTexts::builtInText(2167)));
        if (folder)
            QVERIFY(filesIn(t.folder()).isEmpty());
    }
};

QV_TEST(DataFolderStartTest)
#include "DataFolderStartTest.moc"
