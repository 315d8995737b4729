/*
 * Presses the maintenance window's buttons on a test shop's data folder and judges the outcome by
 * the numbers of the messages shown, the state of the widgets, and the files and table rows left
 * behind. A test with a window first builds a TestApp, puts in place what the window is to find,
 * and then calls openUtility, which stores the remembered backup folder before the window is
 * shown. Messages gather in t.dialogs(), those of the opening included, so a test that judges one
 * press clears them just before it. The reading of the remembered folder and the merge of language
 * files are tested directly, without a window.
 */
#include "UtilityFixture.h"

#include "core/data/LanguageTexts.h"
#include "support/FolderRecord.h"
#include "support/TestRegistry.h"
#include "utility/DataFileCopy.h"
#include "utility/Form8.h"
#include "utility/Maintenance.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QLabel>
#include <QAbstractButton>
#include <QTest>

#include <sys/stat.h>

using namespace qv;
using namespace utiltest;

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row. The tests share no members: each
// builds its own shop and temporary folders, so they hold in any order.
class UtilityWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // With N6 at 1 when the window opens, Check6 comes up unticked and greyed, while the other
    // data boxes looked at stay ticked and the buttons stay usable.
    void busyFlagGreysPreferences()
    {
        qvtest::TestApp t;
        // As the main program's Import does before it starts Utility: the start-up window
        // sets the flag in the folder's own record, on a shop with its server as on any other.
        qvtest::writesTheFolderRecordOnPurpose(t);
        // This must come before openUtility: the boxes are judged as the window opens them, with
        // nothing pressed in between.
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 1"));
        QTemporaryDir backup;
        Form1& f = openUtility(t, backup.path());
        QVERIFY(!f.Check6->isChecked());
        QVERIFY(!f.Check6->isEnabled());
        QVERIFY(f.Check1->isChecked() && f.Check2->isChecked() && f.Check4->isChecked());
        QVERIFY(f.Command1->isEnabled() && f.Command3->isEnabled() && f.Command4->isEnabled());
        QVERIFY(f.Command8->isEnabled());
    }

    void windowFitsAndHoldsTheKeyboard()
    {
        qvtest::TestApp t;
        QTemporaryDir backup;
        Form1& f = openUtility(t, backup.path());
        QVERIFY(f.width() <= 1024 && f.height() <= 768);
        // Only direct children are measured, because geometry() is relative to the parent: the
        // rectangle of a deeper widget would be in other coordinates than f.rect().
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (w->isVisibleTo(&f) && w->parentWidget() == &f)
                QVERIFY2(f.rect().contains(w->geometry()), qPrintable(w->objectName()));
        }
        // QApplication::focusWidget() is null while no window of the program is active; the
        // window's own focus widget, which would get the keyboard on activation, is then compared
        // instead.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : f.focusWidget(), f.Command1);
        // The temporary folder's path has no separator at its end, so the box is compared with the
        // form that withSeparator gives it.
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(backup.path()));
    }

    // Every caption reads at the size of the window's own font (none in a smaller one), and
    // the window has grown to hold them: the explanation whole above the files to back up.
    void captionsReadAtTheWindowsFontSize()
    {
        qvtest::TestApp t;
        QTemporaryDir backup;
        Form1& f = openUtility(t, backup.path());
        // Lets events still waiting after show() be handled before fonts and positions are
        // measured.
        QCoreApplication::processEvents();
        const qreal size = QApplication::font().pointSizeF();
        QStringList small;
        // Gathers every offender with its size instead of stopping at the first, so that one
        // failure lists all captions to put right.
        for (QWidget* w : f.findChildren<QWidget*>())
            if (w->isVisibleTo(&f) && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                && w->font().pointSizeF() < size)
                small << QStringLiteral("%1 at %2 pt").arg(w->objectName()).arg(w->font().pointSizeF());
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));
        const QRect paragraph = f.Label1->geometry();
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // label lower than that would cut off its last lines.
        QVERIFY(f.Label1->heightForWidth(paragraph.width()) <= paragraph.height());
        QVERIFY(paragraph.bottom() < f.Check1->geometry().top());
        QVERIFY(f.width() > 528 && f.width() <= 800 && f.height() <= 600);
    }

    // A quoted line is given back whole, without its quotes and line end. An unquoted one ends at
    // its first comma, so "/srv/a,b" yields "/srv/a". Leading blanks are dropped, and an empty
    // file yields an empty string.
    void rememberedFolder_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("folder");
        QTest::newRow("quoted, with a comma") << QByteArray("\"/srv/shop, backups/\"\r\n") << "/srv/shop, backups/";
        QTest::newRow("older unquoted line cut at the comma") << QByteArray("/srv/a,b\r\n") << "/srv/a";
        QTest::newRow("leading blanks") << QByteArray("   /srv/x/\r\n") << "/srv/x/";
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void rememberedFolder()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // writeFile opens the file without text translation, so the \r\n of the rows reaches
        // readBUPath byte for byte.
        writeFile(dir.filePath(QStringLiteral("BUPath")), content);
        QCOMPARE(Form1::readBUPath(dir.filePath(QStringLiteral("BUPath"))), folder);
    }

    // Command2 closes the window, and the close is what stores the folder; no backup is made here.
    void closeStoresTheTypedFolderWhole()
    {
        qvtest::TestApp t;
        QTemporaryDir backup;
        Form1& f = openUtility(t, backup.path());
        // The comma is the point of this path: stored without quotes, it would be read back cut
        // off after "/Shop".
        const QString typed = backup.path() + QStringLiteral("/Shop, Main/");
        // keyClicks types at the cursor, so without this the new path would be mixed into the one
        // already shown.
        f.Text1->clear();
        QTest::keyClicks(f.Text1, typed);
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(Form1::readBUPath(t.path(QStringLiteral("BUPath"))), typed);
    }

    // A folder typed into the box after a click into it (or a Tab to it) replaces the one
    // it showed, the home folder on a new shop, and is the one remembered.
    void aFolderTypedAfterAClickReplacesTheOneShown_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("click") << true;
        QTest::newRow("tab") << false;
    }
    void aFolderTypedAfterAClickReplacesTheOneShown()
    {
        QFETCH(bool, click);
        qvtest::TestApp t;
        Form1& f = openUtility(t);
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(QDir::homePath()));
        QTemporaryDir backup;
        const QString typed = backup.path() + QStringLiteral("/Shop/");
        // Keyboard focus belongs to the active window; without this QApplication::focusWidget()
        // could stay null and both ways into the box would fail.
        QApplication::setActiveWindow(&f);
        if (click) {
            // The click lands four pixels from the left edge, within the shown text. If it merely
            // placed the cursor there, the typed path would be inserted into the old one and the
            // comparison below would fail.
            QTest::mouseClick(f.Text1, Qt::LeftButton, {}, QPoint(4, f.Text1->height() / 2));
        } else {
            // Starts from a known widget and tabs on until the box is reached. The limit of 40 and
            // the null check end the loop if the box is not in the tab order or the focus is lost;
            // the comparison after it then reports the failure.
            f.Command1->setFocus();
            for (int i = 0; i < 40 && QApplication::focusWidget() && QApplication::focusWidget() != f.Text1; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), f.Text1);
        // Nothing is cleared first, unlike in closeStoresTheTypedFolderWhole: the typing itself
        // has to replace the folder shown, which it does when entering the box selects its whole
        // text.
        QTest::keyClicks(f.Text1, typed);
        QCOMPARE(f.Text1->text(), typed);
        QTest::mouseClick(f.Command2, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(Form1::readBUPath(t.path(QStringLiteral("BUPath"))), typed);
    }

    // A new shop is told that no backup folder is chosen yet and how to choose one; a
    // remembered folder whose drive is gone is named, with what to do. Neither is called
    // a drive that is not available.
    void aMissingBackupFolderIsNamedWithWhatToDo_data()
    {
        // An empty string makes openUtility write no BUPath file at all, which is the state of a
        // new shop. The second row writes one that names a folder that is not there.
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("number");
        QTest::newRow("new shop") << QString() << 2333;
        QTest::newRow("drive gone") << "/media/usb-stick-gone/Backups/" << 2331;
    }
    void aMissingBackupFolderIsNamedWithWhatToDo()
    {
        QFETCH(QString, remembered);
        QFETCH(int, number);
        qvtest::TestApp t;
        Form1& f = openUtility(t, remembered);
        // The dialogs are not cleared beforehand, since the message under test comes from opening
        // the window; exactly one is expected.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{number});
        const QString text = t.dialogs().calls.first().message.text;
        QVERIFY(!text.contains(t.app().text(2097)));
        if (!remembered.isEmpty()) {
            QVERIFY2(text.contains(QDir::toNativeSeparators(remembered)), qPrintable(text));
            QVERIFY(text.contains(t.app().text(2332)));
        }
        // In both cases the box falls back to the home folder rather than staying empty or showing
        // the folder that is gone.
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(QDir::homePath()));
    }

    // The settings name French, but no language files are installed here, so the captions have to
    // come from the built-in texts.
    void missingLanguageFileKeepsBuiltInCaptions()
    {
        qvtest::TestApp t;
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Group07"), QStringLiteral("French")}});
        QTemporaryDir backup;
        Form1& f = openUtility(t, backup.path());
        QCOMPARE(f.Command1->text(), QStringLiteral("&Backup"));
        QCOMPARE(f.Check1->text(), QStringLiteral("Inventory records"));
    }

    // The shop's language file with a line lost or one added: Utility says so as Quorva's
    // start does, naming the file and the line, and shows its built-in English captions
    // rather than texts in their neighbours' places.
    void languageFileWithALineOutOfPlaceIsTold_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("said");
        QTest::newRow("line 1001 lost") << false << QStringLiteral("holds text 1002 in line 1001, where text 1001 belongs");
        QTest::newRow("line added after line 1000")
            << true << QStringLiteral("holds text 1001 in line 1002, where text 1002 belongs");
    }
    void languageFileWithALineOutOfPlaceIsTold()
    {
        QFETCH(bool, added);
        QFETCH(QString, said);
        qvtest::TestApp t;
        t.installLanguageFiles();
        const QString path = t.path(QStringLiteral("language/German.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at \n alone leaves the \r on each line, so joining with \n gives back the
        // untouched lines unchanged. The line inserted below carries its own \r for the same
        // reason.
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        QVERIFY(lines[1000].startsWith("1001: "));
        if (added)
            lines.insert(1000, "1001: Noch eine Zeile\r");
        else
            lines.removeAt(1000);
        writeFile(path, lines.join('\n'));
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Group07"), QStringLiteral("German")}});
        QTemporaryDir backup;
        Form1& f = openUtility(t, backup.path());
        // The backup folder exists, so no message about a missing one is added and the single call
        // is the one about the language file.
        QCOMPARE(t.dialogs().calls.size(), 1);
        const Message& shown = t.dialogs().calls.first().message;
        QVERIFY2(shown.text.contains(said) && shown.text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.text));
        QCOMPARE(shown.icon, Icon::Exclamation);
        QCOMPARE(f.Command1->text(), QStringLiteral("&Backup"));
        QCOMPARE(f.Check1->text(), QStringLiteral("Inventory records"));
        // Looks past the captions: the program's texts as a whole are the built-in ones, not a
        // mixture with the German lines before the fault.
        QCOMPARE(t.app().text(2054), LanguageTexts::builtInText(2054));
    }

    void longTasksShowTheirProgress_data()
    {
        QTest::addColumn<QString>("task");
        QTest::newRow("backup, compacted") << "backup compacted";
        QTest::newRow("backup, page copy") << "backup";
        QTest::newRow("compaction") << "compact";
        QTest::newRow("restore") << "restore";
    }
    void longTasksShowTheirProgress()
    {
        QFETCH(QString, task);
        qvtest::TestApp t;
        fillShop(t);
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        // Check10 chooses between the two kinds of backup: ticked, each database is rebuilt
        // compacted; unticked, its pages are copied as they are.
        f.Check10->setChecked(task == QLatin1String("backup compacted"));
        // Small steps of the page copy, so that a file is seen part done.
        const Seam<int>::Override pageByPage(DataFileCopy::pagesPerStep, 1);
        // Both backup rows begin with "backup" and share Command1; a task that is neither a backup
        // nor "compact" falls through to the restore button.
        QPushButton* button = task.startsWith(QLatin1String("backup")) ? f.Command1
            : task == QLatin1String("compact")                           ? f.Command4
                                                                         : f.Command3;
        // A restore needs a backup to read, so one is made first. That unticks each box it has
        // copied, and without ResetCheckBoxes the restore would find nothing ticked and the bar
        // would not move.
        if (task == QLatin1String("restore")) {
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            f.ResetCheckBoxes();
        }
        // Drops the messages of the opening and of the preparing backup, so that the last number
        // below belongs to the task itself.
        t.dialogs().clear();
        verifyBarRunsToFull(f.Progress, [&] { QTest::mouseClick(button, Qt::LeftButton); });
        QVERIFY(!t.dialogs().messageNumbers().isEmpty());
        // A full bar is not enough: the task must not end in a failure message, such as 2080 for a
        // backup or 2302 for a compaction.
        QVERIFY(!QList<int>({2080, 2088, 2302}).contains(t.dialogs().messageNumbers().last()));
    }

    // A task with nothing to work on says so and does nothing: the restore straight after
    // a backup (which unticks each box as it copies), a backup or a compaction with nothing
    // ticked (languages and text files are not databases to compact).
    void nothingTickedSaysSoAndDoesNothing_data()
    {
        // The restore row expects three numbers because its list also holds the two of the backup
        // made just before; 2977 alone is the answer to the empty task.
        QTest::addColumn<QString>("task");
        QTest::addColumn<QList<int>>("said");
        QTest::newRow("restore straight after a backup") << "restore" << QList<int>{2078, 2079, 2977};
        QTest::newRow("backup") << "backup" << QList<int>{2977};
        QTest::newRow("compaction of languages and text files") << "compact" << QList<int>{2977};
    }

    void nothingTickedSaysSoAndDoesNothing()
    {
        QFETCH(QString, task);
        QFETCH(QList<int>, said);
        qvtest::TestApp t;
        fillShop(t);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, folder);
        // The folder "Monday/" does not exist yet, so opening the window already gave a message,
        // which must not be counted.
        t.dialogs().clear();
        if (task == QLatin1String("restore")) {
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            // Makes the shop differ from its backup. A restore that ran in spite of the empty
            // ticks would bring the deleted row back, and the comparison of the sales would show
            // it.
            t.db(DataFile::Sales).exec(QStringLiteral("DELETE FROM \"Transactions\""));
        } else {
            // The backup row leaves every box unticked; the compaction row ticks just Check8 and
            // Check3, which hold no databases, so there too nothing is left to work on.
            for (QCheckBox* c : dataBoxes(f))
                c->setChecked(task == QLatin1String("compact") && (c == f.Check8 || c == f.Check3));
        }
        // Taken after the rows were deleted and before the press under test, so the two must match
        // exactly afterwards.
        const auto stock = contents(t, DataFile::Stock);
        const auto sales = contents(t, DataFile::Sales);
        QTest::mouseClick(task == QLatin1String("restore") ? f.Command3 : task == QLatin1String("backup") ? f.Command1 : f.Command4,
                          Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), said);
        QCOMPARE(contents(t, DataFile::Stock), stock);
        QCOMPARE(contents(t, DataFile::Sales), sales);
        // AutoBackup is where a restore puts its copy of the present files first; its absence
        // shows that no restore began.
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("AutoBackup"))));
        // The folder is there in the restore row because a real backup made it; the other two rows
        // must not create it.
        QCOMPARE(QFileInfo::exists(folder), task == QLatin1String("restore"));
    }

    // The backup's files and the folder it makes are readable by their owner only, and so
    // is the copy a restore makes first, whatever the rights of the files they replace.
    void backupsAreReadableByTheirOwnerOnly()
    {
        qvtest::TestApp t;
        fillShop(t);
        t.installLanguageFiles();
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Monday/"));
        Form1& f = openUtility(t, folder);
        // Gives the nine permission bits, or -1 when the path cannot be read, a value that matches
        // no expected rights.
        const auto rightsOf = [](const QString& path) {
            struct stat st{};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        const int ownerOnly = 0600;
        // The first round creates the files; the second meets them widened from 0600 to 0644 and
        // has to bring them back to 0600. A backup that kept the rights of the file it replaces
        // would pass the first round and fail the second.
        for (int time = 0; time < 2; ++time) {
            // Needed in each round, since the backup unticks every box it has copied.
            tickAll(f);
            t.dialogs().clear();
            QTest::mouseClick(f.Command1, Qt::LeftButton);
            QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2079}));
            QCOMPARE(rightsOf(folder), 0700);
            QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
            int seen = 0;
            while (files.hasNext()) {
                const QString file = files.next();
                QVERIFY2(rightsOf(file) == ownerOnly, qPrintable(file));
                // The second backup replaces files left readable by others.
                QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
                ++seen;
            }
            // Guards against a loop that passes because it found few files or none.
            QVERIFY(seen >= 6);
        }
        // The second backup has left the boxes unticked, so this restore is of the stock alone.
        f.Check1->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2081, 2082, 2085}));
        // The copy is searched for at any depth below AutoBackup, so the test does not depend on
        // how the folders in it are named.
        QDirIterator copy(t.path(QStringLiteral("AutoBackup")), {QStringLiteral("Stock.db")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(copy.hasNext());
        QCOMPARE(rightsOf(copy.next()), ownerOnly);
    }

    void answeringNoWritesNothing()
    {
        qvtest::TestApp t;
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("bk"));
        // Remembers a folder other than the one typed below, so that a rewritten BUPath would
        // differ from the bytes read next.
        Form1& f = openUtility(t, QStringLiteral("/srv/old/"));
        const QByteArray remembered = readFile(t.path(QStringLiteral("BUPath")));
        t.dialogs().clear();
        f.Text1->setText(folder);
        // The question asked before the backup takes this queued answer.
        t.dialogs().answers << Answer::No;
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(readFile(t.path(QStringLiteral("BUPath"))), remembered);
        // A backup unticks each box it copies, so a tick still in place shows that the stock was
        // not handled.
        QVERIFY(f.Check1->isChecked());
    }

    // Backup and restore are both refused with 2300 as their only message: with the data folder as
    // backup folder, source and target would be the same files.
    void theDataFolderIsRefusedAsBackupFolder()
    {
        qvtest::TestApp t;
        fillShop(t);
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        const auto before = contents(t, DataFile::Stock);
        t.dialogs().clear();
        f.Text1->setText(t.folder());
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2300});
        t.dialogs().clear();
        QTest::mouseClick(f.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2300});
        QCOMPARE(contents(t, DataFile::Stock), before);
    }

    void aFileThatCannotBeCopiedIsNamedNotReportedAsDone()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        // Leaves the language files as the only thing to copy, so the message can come from
        // nothing else.
        for (QCheckBox* c : dataBoxes(f))
            c->setChecked(false);
        f.Check8->setChecked(true);
        // A folder standing where a language file should be written cannot be replaced.
        QDir(root.path()).mkdir(QStringLiteral("English.txt"));
        t.dialogs().clear();
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        // The run ends in 2301 in place of the 2079 of a backup that went through.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2078, 2301}));
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("English.txt")));
        // One file that fails does not cost the others: the second language file is still in the
        // backup.
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("English Default.txt"))).isFile());
    }

    // A file under a name of the older layout, put into the backup folder beforehand, is gone once
    // a backup has been made there.
    void backupRemovesOlderLayoutNames()
    {
        qvtest::TestApp t;
        QTemporaryDir root;
        writeFile(root.filePath(QStringLiteral("Constant.mdb")), "old");
        Form1& f = openUtility(t, root.path());
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("Constant.mdb"))));
    }

    void aDatabaseInUseIsLeftAsItWasAndNamed()
    {
        qvtest::TestApp t;
        fillShop(t);
        const auto before = contents(t, DataFile::Sales);
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        // Another station is in the middle of storing a sale.
        Database other(t.path(QStringLiteral("Sales.db")));
        // A separate connection stands for the other station. Its INSERT stays uncommitted, so it
        // holds SQLite's write lock on Sales.db while the compaction is tried.
        other.open();
        other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        other.begin();
        other.exec(QStringLiteral("INSERT INTO \"Summary\" (\"RefNumber\") VALUES (2)"));
        t.dialogs().clear();
        QTest::mouseClick(f.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2090, 2302}));
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("Sales.db")));
        // Gives up the lock and the uncommitted row, so the comparison shows just what the
        // compaction did to the file.
        other.rollback();
        QCOMPARE(contents(t, DataFile::Sales), before);
    }

    void languageMergeKeepsItemsWithCommasWhole()
    {
        QTemporaryDir dir;
        const QString installed = dir.filePath(QStringLiteral("English.txt"));
        const QString backup = dir.filePath(QStringLiteral("backup.txt"));
        // Traced through the merge: text 1 comes from the backup with its comma; text 2 is a bare
        // number there, so the installed wording stays; text 4 has no counterpart among the three
        // installed ones and is dropped. In the third backup item the doubled quotes stand for
        // single ones, and the comma inside the quotes does not split it.
        writeFile(installed, "\"00001 &OK\"\r\n\"00002 Installed\"\r\n\"00003 Third\"\r\n");
        writeFile(backup, "\"00001 Yes, go on\"\r\n\"00002\"\r\n\"00003 Kept, \"\"x\"\"\"\r\n\"00004 extra\"\r\n");
        QString error;
        QVERIFY2(Maintenance::mergeLanguageFile(LanguageTexts(), installed, backup,
                                                dir.filePath(QStringLiteral("templang.txt")), &error),
                 qPrintable(error));
        const QStringList items = LanguageTexts::parseItems(readFile(installed));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0], QStringLiteral("00001 Yes, go on"));
        QCOMPARE(items[1], QStringLiteral("00002 Installed")); // a five-character backup item keeps ours
        // The merge works through a temporary file, which must not be left beside the language
        // files.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("templang.txt"))));

        // A shorter backup is refused, and why is said in the language the merge is told in.
        writeFile(backup, "\"00001 Short\"\r\n");
        LanguageTexts german;
        QVERIFY(german.loadFile(qvtest::sourceDir() + QStringLiteral("/data/language/German.txt")));
        QVERIFY(!Maintenance::mergeLanguageFile(german, installed, backup, dir.filePath(QStringLiteral("templang.txt")),
                                                &error));
        // The message names the backup file, the one item it holds and the three that the
        // installed file holds.
        QCOMPARE(error, german.text(2564).arg(backup).arg(1).arg(3));
        // Without this the comparison above would prove nothing about the language: were both
        // wordings alike, an English message would pass too.
        QVERIFY(german.text(2564) != LanguageTexts::builtInText(2564));
        // The refused merge has left the installed file with all its items, not cut down to the
        // single one of the backup.
        QCOMPARE(LanguageTexts::parseItems(readFile(installed)).size(), 3);
    }

    void importExportHidesAndComesBack()
    {
        qvtest::TestApp t;
        QTemporaryDir root;
        Form1& f = openUtility(t, root.path());
        QTest::mouseClick(f.Command8, Qt::LeftButton);
        // The second window is looked up rather than created, so a null here means that the button
        // did not load it; the check below comes before any use of the pointer.
        Form8* g = t.app().loadedForm<Form8>();

        QVERIFY(g && g->isVisible());
        QVERIFY(!f.isVisible());
        // The window handed over to holds the keyboard in its table box.
        QTRY_COMPARE(QApplication::activeWindow(), g);
        QCOMPARE(QApplication::focusWidget(), g->Combo21);
        QVERIFY(g->width() <= 1024 && g->height() <= 768);
        // Command8 of the second window is the way back: it hides that window and shows the first
        // one again.
        QTest::mouseClick(g->Command8, Qt::LeftButton);
        QVERIFY(f.isVisible());
        QVERIFY(!g->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QCOMPARE(QApplication::focusWidget(), f.Command1);
        // The chosen backup folder has survived the round trip and was not reset to the home
        // folder.
        QCOMPARE(f.Text1->text(), Maintenance::withSeparator(root.path()));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the declaration it refers to.
QV_TEST(UtilityWindowTest)
#include "UtilityWindowTest.moc"
