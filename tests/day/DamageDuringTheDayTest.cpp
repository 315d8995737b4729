// Damage a start does not see, met during the day: a data file broken in pages the start's
// cheap check does not read, its size and time kept as the last clean end left them. The
// first statement that meets the damage, or the reading of every page that the program
// makes in the background once a day, names the file and says that Utility restores it;
// nothing more is stored in the file (an open sale stays open, nothing is lost); and the
// clean end leaves the file out of its record, so that the next start reads it whole and
// refuses it. Other database failures name the file too, with the SQL in the log only.

#include "DayPlan.h"

#include "core/ExitProgram.h"
#include "core/data/DataFileReading.h"
#include "core/data/DataFolderStart.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Settings.h"
#include "sale/touch/ScannedItem.h"
#include "support/DataFileDamage.h"
#include "support/ExpectedDrops.h"
#include "support/ShimVfs.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <sys/file.h>

using namespace qv;
using namespace day;

namespace {

QString nativePath(qvtest::TestApp& t, DataFile file)
{
    return QDir::toNativeSeparators(t.app().data().localPath(file));
}

// The last message shown.
Message lastShown(const ScriptedDialogs& d)
{
    for (auto c = d.calls.crbegin(); c != d.calls.crend(); ++c)
        if (c->kind == ScriptedDialogs::Call::Show)
            return c->message;
    return {};
}

// A message that names `path` as damaged, in the start's words, and says that Utility
// restores it; no statement, no driver's text, no attach alias.
bool namesTheDamage(App& a, const QString& text, const QString& path)
{
    return text.contains(a.text(2160) + QLatin1Char(' ') + path + QLatin1Char(' ') + a.text(2162))
           && text.contains(a.text(2167));
}

bool showsNoStatement(const QString& text)
{
    static const QRegularExpression statement(
        QStringLiteral("SELECT|INSERT|UPDATE|DELETE|Unable to|\\[|\"f\\d\"|\\bmain\\.|\\btmp\\."));
    return !statement.match(text).hasMatch();
}

// A program on the folder given (trusted from a clean end a day before) whose reading in
// the background is killed in its copy: the process dies at the copy's first write past
// its first page. Ends only when it was not killed.
int readingKilledInItsCopy(const QStringList& arguments)
{
    qvtest::installShimVfs("qv-kill-in-copy", [](qvtest::VfsCall call, const char* file, sqlite3_int64 offset) {
        if (call == qvtest::VfsCall::Write && file && std::strstr(file, "/.reading-") && offset > 0)
            ::raise(SIGKILL);
        return SQLITE_OK;
    });
    const Seam<int>::Override soon(DataFileReading::BackgroundReading::firstLookMs, 0);
    const Seam<int>::Override slices(DataFileReading::pagesPerSlice, 1);
    const Seam<qint64>::Override aDayLater(DataFolderStart::clockAheadSeconds, DataFolderStart::ReadingLastsSeconds + 60);
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app = qvtest::programOn(arguments.value(0), dialogs);
    if (!DataFolderStart::prepare(*app))
        return 2;
    DataFileReading::BackgroundReading reading(*app);
    QEventLoop wait;
    QTimer::singleShot(30000, &wait, &QEventLoop::quit);
    wait.exec();
    return 3;
}

// The day's shop with `symbol`, the sales file (`file` Sales) or else the stock file
// filled with pages of its records.
void prepareShopWithPages(qvtest::TestApp& t, const QString& symbol, DataFile file)
{
    prepareShop(t, symbol);
    if (file == DataFile::Sales)
        qvtest::fillSalesPages(t);
    else
        qvtest::fillInventoryPages(t);
}

// One espresso scanned and paid in cash, the sale `what`: false (the till's error says
// why) where a step failed.
bool sellAnEspressoForCash(Till& till, const QString& what)
{
    Sale sale;
    sale.what = what;
    return till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
           && till.doneAndPay(sale, Till::Payment{-1});
}

// The day's shop on "." with `file` (the stock or the sales file) filled with pages of its
// records, `path` where that file lies, and the reading in the background taking its
// first look at once whenever a program starts on the folder.
struct ShopWithPages
{
    explicit ShopWithPages(DataFile file)
        : file(file)
    {}
    static bool fill(qvtest::TestApp& t, const QString& symbol, DataFile file)
    {
        prepareShopWithPages(t, symbol, file);
        return true;
    }
    const DataFile file;
    const QString symbol = QStringLiteral(".");
    qvtest::TestApp t;
    const bool filled = fill(t, symbol, file);
    const QString path = t.app().data().localPath(file);
    const Seam<int>::Override soon{DataFileReading::BackgroundReading::firstLookMs, 0};
};

// The record of the last clean end, as the next start reads it: the files it lists.
QStringList cleanEndFiles(const QString& folder)
{
    QFile f(QDir(folder).filePath(QStringLiteral(".clean-end")));
    QStringList names;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                names << QString::fromUtf8(line.split('\t').first());
    }
    return names;
}

// The program as a start finds the shop's folder (the day's shop with `symbol`) after a
// run that ended cleanly, with `file` (the sales or the stock file, filled first with
// pages of its records) then damaged in the pages from `from` to `to`, its size and time
// kept. The start checks the folder as every start does and passes: the cheap check does
// not read those pages.
struct DamagedAfterACleanEnd
{
    DamagedAfterACleanEnd(qvtest::TestApp& t, const QString& symbol, DataFile file, double from, double to)
        : DamagedAfterACleanEnd(t, symbol, file, [from, to](const QString& path) {
            qvtest::damagePagesKeepingStamp(path, from, to);
            return true;
        })
    {
    }

    // The same with the damage `damage` makes to the file at its path (false: none made).
    DamagedAfterACleanEnd(qvtest::TestApp& t, const QString& symbol, DataFile file,
                          const std::function<bool(const QString&)>& damage)
    {
        prepareShopWithPages(t, symbol, file);
        t.app().data().closeAll();
        DataFolderStart::recordCleanEnd(t.folder());
        damaged = damage(t.app().data().localPath(file));
        app = qvtest::programOn(t.folder(), dialogs);
        started = DataFolderStart::prepare(*app);
    }

    // The run ends cleanly (the program gone, the clean end recorded as main() records
    // it); the next start reads `file` whole and refuses it, naming it as damaged.
    void nextStartRefuses(qvtest::TestApp& t, DataFile file)
    {
        const QString path = nativePath(t, file);
        app.reset();
        DataFolderStart::recordCleanEnd(t.folder());
        const QStringList recorded = cleanEndFiles(t.folder());
        QVERIFY2(!recorded.isEmpty(), "the clean end recorded nothing");
        QVERIFY2(!recorded.contains(canonicalFileName(file).toLower()), qPrintable(recorded.join(QLatin1Char(' '))));
        const QString refusal = qvtest::messageOfAWholeCheck(t.folder());
        QVERIFY2(refusal.contains(path + QLatin1Char(' ') + t.app().text(2162)), qPrintable(refusal));
    }

    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    bool damaged = false;
    bool started = false;
};

} // namespace

class DamageDuringTheDayTest : public QObject
{
    Q_OBJECT

private slots:
    void completionOnADamagedSalesFile_data() { bothDecimalSymbols(); }

    // The sales file broken where the next stored line's number goes in the index of the
    // lines' numbers (the sale takes the shop's next number, and the earlier lines hold
    // the first ones: the index's first leaf, which the start does not read). The sale is
    // scanned and paid; its storing meets the damage: the message names the sales file and
    // Utility, the sale stays open on Transaction Details with its lines, and the sales
    // file is as it was. A second OK is refused alike. The next start refuses the file.
    void completionOnADamagedSalesFile()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        DamagedAfterACleanEnd program(t, symbol, DataFile::Sales, [](const QString& path) {
            return qvtest::damageFirstLeafKeepingStamp(path, QStringLiteral("ix_Transactions_0")) > 0;
        });
        QVERIFY(program.damaged);
        QVERIFY2(program.started, qPrintable(lastShown(*program.dialogs).text));
        const QString sales = nativePath(t, DataFile::Sales);
        const QByteArray salesBefore = qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db"));

        Till till(*program.app, *program.dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        Sale sale;
        sale.what = QStringLiteral("a scanned sale");
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"), 2),
                 qPrintable(till.error));
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000129"), QStringLiteral("Earl Grey")),
                 qPrintable(till.error));
        program.dialogs->clear();
        Form17* details = till.done();
        QVERIFY(details);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!till.pay(sale, *details, Till::Payment{-1}));
            const Message shown = lastShown(*program.dialogs);
            QCOMPARE(shown.number, 2190);
            QVERIFY2(shown.text.startsWith(program.app->text(2190)), qPrintable(shown.text));
            QVERIFY2(namesTheDamage(*program.app, shown.text, sales), qPrintable(shown.text));
            QVERIFY2(showsNoStatement(shown.text), qPrintable(shown.text));
            QVERIFY(details->isVisible());
            QVERIFY(!till.shown<TransComplete>());
            QWidget* keys = day::keyboard();
            QVERIFY(keys && keys->window() == details);
            // The sale is still open, whole.
            const QString station = QStringLiteral("\"STN\" = %1").arg(till.s().CurrentStn);
            QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"), station).size(), 2);
            program.dialogs->clear();
        }
        QCOMPARE(qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db")), salesBefore);
        program.nextStartRefuses(t, DataFile::Sales);
    }

    // The sales file broken in pages no sale writes to. The report over the sales records
    // meets the damage and names the file and Utility (no statement). A sale after it,
    // whose lines would go to sound pages, is still not stored in the damaged file: it
    // stays open. The next start refuses the file.
    void reportOverDamageStopsTheStoringInTheFile()
    {
        const QString symbol = QStringLiteral(".");
        qvtest::TestApp t;
        DamagedAfterACleanEnd program(t, symbol, DataFile::Sales, 0.35, 0.55);
        QVERIFY2(program.started, qPrintable(lastShown(*program.dialogs).text));
        const QString sales = nativePath(t, DataFile::Sales);
        const QByteArray salesBefore = qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db"));

        Till till(*program.app, *program.dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        Form14* menu = till.mainMenu();
        QVERIFY2(menu, qPrintable(till.error));
        answerAdminPrompt(*program.app, AdminPassword);
        QTest::mouseClick(menu->Image9, Qt::LeftButton);
        Form16* reports = till.shown<Form16>();
        QVERIFY(reports);
        reports->recordPrintsOnly = true;
        Form16::Frame& records = reports->frame(ReportKind::SalesRecords);
        if (!records.allItems->isChecked())
            records.allItems->click();
        program.dialogs->clear();
        QTest::mouseClick(records.generate, Qt::LeftButton);
        QTest::mouseClick(records.print, Qt::LeftButton);
        const Message shown = lastShown(*program.dialogs);
        QVERIFY2(namesTheDamage(*program.app, shown.text, sales), qPrintable(shown.text));
        QVERIFY2(showsNoStatement(shown.text), qPrintable(shown.text));
        QTest::mouseClick(reports->Command1, Qt::LeftButton);
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));

        Sale sale;
        sale.what = QStringLiteral("a sale after the report");
        QVERIFY2(till.sellByButton(sale, QStringLiteral("Coffee"), QStringLiteral("Espresso")), qPrintable(till.error));
        program.dialogs->clear();
        QVERIFY(!till.doneAndPay(sale, Till::Payment{-1}));
        const Message refused = lastShown(*program.dialogs);
        QCOMPARE(refused.number, 2190);
        QVERIFY2(namesTheDamage(*program.app, refused.text, sales), qPrintable(refused.text));
        QVERIFY(till.shown<Form17>());
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 1);
        QCOMPARE(qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db")), salesBefore);
        program.nextStartRefuses(t, DataFile::Sales);
    }

    void scanOfABrokenItem_data() { bothDecimalSymbols(); }

    // The inventory broken where one of its later items lies (not on its last page, which
    // the start reads). Its barcode scanned: the message says that the scanned item could
    // not be read, names the stock file and Utility; no Price Computer, the code stays in
    // the entry box, which holds the keyboard. A sound item sold next takes stock, which
    // the damaged file no longer gives: the line is refused, naming the file, and nothing
    // is stored. The next start refuses the file.
    void scanOfABrokenItem()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        const int broken = qvtest::inventoryPageItems * 3 / 4;
        DamagedAfterACleanEnd program(t, symbol, DataFile::Stock, [broken](const QString& path) {
            return qvtest::damageLeafHoldingKeepingStamp(path, QStringLiteral("Inventory"),
                                                         QStringLiteral("Item %1 with a longer name").arg(broken))
                > 0;
        });
        QVERIFY(program.damaged);
        QVERIFY2(program.started, qPrintable(lastShown(*program.dialogs).text));
        const QString stock = nativePath(t, DataFile::Stock);

        Till till(*program.app, *program.dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        ColourTouchScreen* screen = till.touch();
        program.dialogs->clear();
        const QString code = qvtest::inventoryPageCode(broken);
        QTest::keyClicks(screen->Text18, code);
        QTest::keyClick(screen->Text18, Qt::Key_Return);
        const Message shown = lastShown(*program.dialogs);
        QCOMPARE(shown.number, UnreadItemText);
        QVERIFY2(shown.text.startsWith(program.app->text(UnreadItemText)), qPrintable(shown.text));
        QVERIFY2(namesTheDamage(*program.app, shown.text, stock), qPrintable(shown.text));
        QVERIFY2(showsNoStatement(shown.text), qPrintable(shown.text));
        QVERIFY(!till.shown<Form55>());
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        QCOMPARE(screen->Text18->text(), code);
        QCOMPARE(screen->Text18->selectedText(), code);

        const auto espresso = [&t] {
            return t.db(DataFile::Stock)
                .scalar(QStringLiteral("SELECT \"StockCount\" FROM \"Inventory\" WHERE \"Item\" = 'Espresso'"))
                .toDouble();
        };
        const double stockBefore = espresso();
        program.dialogs->clear();
        QVERIFY(pressButtons(*screen, QStringLiteral("Coffee"), QStringLiteral("Espresso")));
        Form55* pc = till.shown<Form55>();
        QVERIFY(pc);
        QTest::keyClick(day::keyboard(), Qt::Key_Return);
        const Message refused = lastShown(*program.dialogs);
        QCOMPARE(refused.number, 1298);
        QVERIFY2(refused.text.startsWith(program.app->text(1298)), qPrintable(refused.text));
        QVERIFY2(namesTheDamage(*program.app, refused.text, stock), qPrintable(refused.text));
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 0);
        QCOMPARE(espresso(), stockBefore);
        program.nextStartRefuses(t, DataFile::Stock);
    }

    void damageNoSaleReadsIsFoundAtTheExit_data() { bothDecimalSymbols(); }

    // The sales file broken in pages no sale reads, its size and time kept: the start
    // trusts it from the last clean end and the day's sales are stored. The exit's backup
    // copies it page for page and its check meets the damage: the message names the file
    // as damaged with Utility's restore, nothing more is stored in it, and the clean end,
    // as the program records it, vouches for the files the exit read whole but not for it,
    // so that the next start refuses it.
    void damageNoSaleReadsIsFoundAtTheExit()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        DamagedAfterACleanEnd program(t, symbol, DataFile::Sales, 0.35, 0.55);
        QVERIFY2(program.started, qPrintable(lastShown(*program.dialogs).text));
        App& a = *program.app;
        const QString sales = nativePath(t, DataFile::Sales);

        Till till(a, *program.dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        for (int i = 0; i < 2; ++i) {
            Sale sale;
            sale.what = QStringLiteral("sale %1 of the day").arg(i + 1);
            QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"), i + 1),
                     qPrintable(till.error));
            Form17* details = till.done();
            QVERIFY(details);
            QVERIFY2(till.pay(sale, *details, Till::Payment{-1}), qPrintable(till.error));
            QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        }
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 2);
        QVERIFY(!isDamaged(t.app().data().localPath(DataFile::Sales)));

        int quits = 0;
        exitHooks(a).quit = [&quits] { ++quits; };
        exitHooks(a).startUtility = [](App&) { return true; };
        program.dialogs->clear();
        program.dialogs->answers << Answer::Yes << Answer::No; // leave; no Utility
        QTest::mouseClick(till.touch()->Image4, Qt::LeftButton);
        QCOMPARE(quits, 1);
        const QList<int> shownNumbers = program.dialogs->messageNumbers();
        QVERIFY2(shownNumbers.contains(2260), qPrintable(lastShown(*program.dialogs).text));
        QString told;
        for (const ScriptedDialogs::Call& c : std::as_const(program.dialogs->calls))
            if (c.message.number == 2260)
                told = c.message.text;
        QVERIFY2(namesTheDamage(a, told, sales), qPrintable(told));
        // Only the sales file failed its copy.
        QVERIFY2(!told.contains(nativePath(t, DataFile::Stock)), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("btreeInitPage")), qPrintable(told));

        // Nothing more is stored in it.
        const QByteArray salesAtTheExit = qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db"));
        bool refused = false;
        try {
            a.data().local(DataFile::Sales).exec(QStringLiteral("INSERT INTO \"Summary\" (\"RefNumber\") VALUES (99)"));
        } catch (const DbError& e) {
            refused = e.damaged();
        }
        QVERIFY(refused);
        QCOMPARE(qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db")), salesAtTheExit);

        program.app.reset();
        DataFolderStart::recordCleanEnd(t.folder());
        const QStringList recorded = cleanEndFiles(t.folder());
        QVERIFY2(recorded.contains(QStringLiteral("stock.db")), qPrintable(recorded.join(QLatin1Char(' '))));
        QVERIFY2(!recorded.contains(QStringLiteral("sales.db")), qPrintable(recorded.join(QLatin1Char(' '))));
        const QString refusal = qvtest::messageOfAWholeCheck(t.folder());
        QVERIFY2(refusal.contains(sales + QLatin1Char(' ') + t.app().text(2162)), qPrintable(refusal));
    }

    // The same damage met by the automatic backup while the transaction manager waits
    // idle after a sale: its copy of the sales file reads back damaged. The message names
    // the file as damaged with Utility's restore; the next sale is not stored in it (it
    // stays open, nothing lost), and the next start refuses the file.
    void damageNoSaleReadsIsFoundByTheAutomaticBackup()
    {
        const QString symbol = QStringLiteral(".");
        qvtest::TestApp t;
        DamagedAfterACleanEnd program(t, symbol, DataFile::Sales, 0.35, 0.55);
        QVERIFY2(program.started, qPrintable(lastShown(*program.dialogs).text));
        App& a = *program.app;
        const QString sales = nativePath(t, DataFile::Sales);

        Till till(a, *program.dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        bool backedUp = false;
        // Ten idle passes of a millisecond until the backup, instead of a quarter hour's.
        till.atNextManager = [&](Form7& m) {
            Settings& set = a.settings();
            const auto [table, field] = set.location(QStringLiteral("AutoBackupMinutes"));
            set.storeField(table, field, 10 / 600.0);
            m.setIdlePassMs(1);
            QTRY_VERIFY(m.idleWaitRunning());
            QTRY_VERIFY(!m.idleWaitRunning());
            backedUp = a.state().AutoBackupWaitDone == 1;
        };
        Sale first;
        first.what = QStringLiteral("the sale before the backup");
        QVERIFY2(till.sellByScan(first, QStringLiteral("4000000000013"), QStringLiteral("Espresso")),
                 qPrintable(till.error));
        program.dialogs->clear();
        QVERIFY2(till.doneAndPay(first, Till::Payment{-1}), qPrintable(till.error));
        QVERIFY(backedUp);
        QVERIFY2(program.dialogs->messageNumbers().contains(2260), qPrintable(lastShown(*program.dialogs).text));
        QString told;
        for (const ScriptedDialogs::Call& c : std::as_const(program.dialogs->calls))
            if (c.message.number == 2260)
                told = c.message.text;
        QVERIFY2(namesTheDamage(a, told, sales), qPrintable(told));
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        const QByteArray salesAfterTheBackup = qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db"));

        Sale next;
        next.what = QStringLiteral("the sale after the backup");
        QVERIFY2(till.sellByScan(next, QStringLiteral("4000000000129"), QStringLiteral("Earl Grey")),
                 qPrintable(till.error));
        program.dialogs->clear();
        QVERIFY(!till.doneAndPay(next, Till::Payment{-1}));
        const Message refused = lastShown(*program.dialogs);
        QCOMPARE(refused.number, 2190);
        QVERIFY2(namesTheDamage(a, refused.text, sales), qPrintable(refused.text));
        QVERIFY(till.shown<Form17>());
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 1);
        QCOMPARE(qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db")), salesAfterTheBackup);
        program.nextStartRefuses(t, DataFile::Sales);
    }

    void damageNothingReadsIsFoundInTheBackground_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("a day after the file was last read whole") << false;
        QTest::newRow("the file written since it was last read whole") << true;
    }

    // The stock file broken between two runs in pages nothing reads, its size and time
    // kept: the second run's start trusts it from the first run's clean end and the till is
    // usable at once. The first run read it whole at its start; once that reading is a day
    // old, or the file was written after it (a sale's stock movement), it no longer vouches
    // for the file, and the second run reads the file whole in the background, without
    // holding its commits: the damage is found, the message names the file as damaged with
    // Utility's restore, nothing more is stored in it, and the clean end leaves it out, so
    // that the next start refuses it.
    void damageNothingReadsIsFoundInTheBackground()
    {
        QFETCH(bool, written);
        ShopWithPages shop(DataFile::Stock);
        auto& [file, symbol, t, filled, stock, soon] = shop;
        {
            // After an end that was not clean: every file read whole at the start.
            ScriptedDialogs* dialogs = nullptr;
            std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
            QVERIFY(DataFolderStart::prepare(*app));
            QVERIFY(DataFolderStart::readWholeInThisRun(stock));
            if (written) {
                Till till(*app, *dialogs, symbol);
                QVERIFY2(beginDay(till), qPrintable(till.error));
                QVERIFY2(sellAnEspressoForCash(till, QStringLiteral("a sale of the first run")), qPrintable(till.error));
            }
        }
        DataFolderStart::recordCleanEnd(t.folder());
        QVERIFY2(cleanEndFiles(t.folder()).contains(QStringLiteral("stock.db")),
                 qPrintable(cleanEndFiles(t.folder()).join(QLatin1Char(' '))));
        qvtest::damagePagesKeepingStamp(stock, 0.35, 0.55);

        const Seam<qint64>::Override aDayLater(DataFolderStart::clockAheadSeconds,
                                               written ? 0 : DataFolderStart::ReadingLastsSeconds + 60);
        ScriptedDialogs* dialogs = nullptr;
        std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
        QVERIFY2(DataFolderStart::prepare(*app), qPrintable(lastShown(*dialogs).text));
        QVERIFY(!DataFolderStart::readWholeInThisRun(stock));
        QCOMPARE(DataFolderStart::readingWholeDueIn(stock), 0);
        {
            DataFileReading::BackgroundReading reading(*app);
            QTRY_VERIFY_WITH_TIMEOUT(reading.foundDamaged().contains(stock), 20000);
            QVERIFY(!reading.readSound().contains(stock));
        }
        const Message shown = lastShown(*dialogs);
        QCOMPARE(shown.number, 2840);
        QVERIFY2(shown.text.startsWith(app->text(2840)), qPrintable(shown.text));
        QVERIFY2(namesTheDamage(*app, shown.text, nativePath(t, DataFile::Stock)), qPrintable(shown.text));
        QVERIFY2(showsNoStatement(shown.text), qPrintable(shown.text));
        QVERIFY(isDamaged(stock));
        // No copy is left behind.
        QCOMPARE(QDir(t.path(QStringLiteral("AutoBackup"))).entryList({QStringLiteral(".reading-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        app.reset();
        DataFolderStart::recordCleanEnd(t.folder());
        QVERIFY2(!cleanEndFiles(t.folder()).contains(QStringLiteral("stock.db")),
                 qPrintable(cleanEndFiles(t.folder()).join(QLatin1Char(' '))));
        const QString refusal = qvtest::messageOfAWholeCheck(t.folder());
        QVERIFY2(refusal.contains(nativePath(t, DataFile::Stock) + QLatin1Char(' ') + t.app().text(2162)),
                 qPrintable(refusal));
    }

    // A program killed while it reads a file in the background leaves its copy of the
    // file under AutoBackup, hidden. The next start of a program on the folder removes it,
    // unless a program is reading there at that moment (it holds the reading's lock).
    void copyOfAKilledReadingGoesAtTheNextStart()
    {
        qvtest::TestApp t;
        qvtest::fillInventoryPages(t);
        const auto start = [&] {
            ScriptedDialogs* dialogs = nullptr;
            std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
            return DataFolderStart::prepare(*app);
        };
        QVERIFY(start());
        DataFolderStart::recordCleanEnd(t.folder());
        const std::unique_ptr<QProcess> killed = qvtest::startTestHelper(QStringLiteral("readingKilledInItsCopy"), {t.folder()});
        QVERIFY(killed->waitForFinished(60000));
        QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
        const QDir autoBackup(t.path(QStringLiteral("AutoBackup")));
        const auto copies = [&] {
            return autoBackup.entryList({QStringLiteral(".reading-*")}, QDir::Files | QDir::Hidden);
        };
        QVERIFY(!copies().isEmpty());
        {
            QFile lock(autoBackup.filePath(QStringLiteral(".reading.lock")));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
            QVERIFY(start());
            QVERIFY(!copies().isEmpty());
        }
        QVERIFY(start());
        QCOMPARE(copies(), QStringList());
    }

    void damageIsToldOnceTheTrustedFileIsWritten_data()
    {
        QTest::addColumn<bool>("duringTheRun");
        QTest::newRow("damaged before the start") << false;
        QTest::newRow("damaged while the program runs") << true;
    }

    // The sales file trusted from the last clean end (nothing written since its last
    // reading whole) and damaged in pages no sale reads, before the start or while the
    // program runs; the first look of the background finds nothing due. The day's first
    // sale is stored in it, which leaves nothing vouching for the file: the background reads it
    // whole soon after, not a day later, and the damage is told while the till still sells.
    void damageIsToldOnceTheTrustedFileIsWritten()
    {
        QFETCH(bool, duringTheRun);
        ShopWithPages shop(DataFile::Sales);
        auto& [file, symbol, t, filled, sales, soon] = shop;
        {
            ScriptedDialogs* dialogs = nullptr;
            std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
            QVERIFY(DataFolderStart::prepare(*app));
        }
        DataFolderStart::recordCleanEnd(t.folder());
        if (!duringTheRun)
            qvtest::damagePagesKeepingStamp(sales, 0.35, 0.55);

        ScriptedDialogs* dialogs = nullptr;
        std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
        QVERIFY2(DataFolderStart::prepare(*app), qPrintable(lastShown(*dialogs).text));
        QVERIFY(DataFolderStart::readingWholeDueIn(sales) > 0);
        DataFileReading::BackgroundReading reading(*app);
        // The first look: nothing is due, nothing is read.
        QTest::qWait(50);
        QVERIFY(!reading.busy());
        QVERIFY(reading.readSound().isEmpty());
        if (duringTheRun)
            qvtest::damagePagesKeepingStamp(sales, 0.35, 0.55);
        Till till(*app, *dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        QVERIFY2(sellAnEspressoForCash(till, QStringLiteral("the first sale of the day")), qPrintable(till.error));
        QTRY_VERIFY_WITH_TIMEOUT(reading.foundDamaged().contains(sales), 20000);
        const Message shown = lastShown(*dialogs);
        QCOMPARE(shown.number, 2840);
        QVERIFY2(namesTheDamage(*app, shown.text, nativePath(t, DataFile::Sales)), qPrintable(shown.text));
        QVERIFY(isDamaged(sales));
    }

    // The sales file read whole at the start (after an end that was not clean) and, once a
    // sale was stored in it, by the background reading, sound; then, while the program
    // runs, damaged in pages no sale reads, and a sale stored in it. The reading looks again at a file written since its
    // last reading once that reading is a few minutes old (here a moment), as it reads a
    // trusted file once written: the damage is told while the till still sells, not first
    // at the exit.
    void damageAfterTheFirstReadingIsToldDuringTheRun()
    {
        ShopWithPages shop(DataFile::Sales);
        auto& [file, symbol, t, filled, path, soon] = shop;
        const Seam<int>::Override again(DataFileReading::BackgroundReading::rereadMs, 300);
        // A reading that met the till's writes goes again soon, not a minute later.
        const Seam<int>::Override retry(DataFileReading::BackgroundReading::againMs, 300);
        ScriptedDialogs* dialogs = nullptr;
        std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
        QVERIFY(DataFolderStart::prepare(*app));
        QVERIFY(DataFolderStart::readWholeInThisRun(path));
        DataFileReading::BackgroundReading reading(*app);
        Till till(*app, *dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        QVERIFY2(sellAnEspressoForCash(till, QStringLiteral("the sale before the damage")), qPrintable(till.error));
        // The file written since the start's reading is read again, and found sound.
        QTRY_VERIFY_WITH_TIMEOUT(reading.readSound().contains(path), 20000);
        QVERIFY(reading.foundDamaged().isEmpty());

        qvtest::damagePagesKeepingStamp(path, 0.35, 0.55);
        QVERIFY2(sellAnEspressoForCash(till, QStringLiteral("the sale after the damage")), qPrintable(till.error));
        QTRY_VERIFY_WITH_TIMEOUT(reading.foundDamaged().contains(path), 20000);
        const Message shown = lastShown(*dialogs);
        QCOMPARE(shown.number, 2840);
        QVERIFY2(namesTheDamage(*app, shown.text, nativePath(t, DataFile::Sales)), qPrintable(shown.text));
        QVERIFY(isDamaged(path));
    }

    // The inventory broken in the page that holds Orange Juice. The Drinks group's page
    // comes up without it, and says so as a scan of such an item does: the message names
    // the stock file as damaged and Utility, once for the page, and the entry box keeps the
    // keyboard. Each load of the page says it again. The next start refuses the file.
    void pageOfABrokenItem()
    {
        const QString symbol = QStringLiteral(".");
        qvtest::TestApp t;
        DamagedAfterACleanEnd program(t, symbol, DataFile::Stock, [](const QString& path) {
            return qvtest::damageLeafHoldingKeepingStamp(path, QStringLiteral("Inventory"),
                                                         QStringLiteral("Orange Juice"))
                > 0;
        });
        QVERIFY(program.damaged);
        QVERIFY2(program.started, qPrintable(lastShown(*program.dialogs).text));
        const QString stock = nativePath(t, DataFile::Stock);
        Till till(*program.app, *program.dialogs, symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        ColourTouchScreen* screen = till.touch();
        for (int load = 0; load < 2; ++load) {
            program.dialogs->clear();
            QVERIFY(pressGroup(*screen, QStringLiteral("Drinks")));
            const Message shown = lastShown(*program.dialogs);
            QCOMPARE(shown.number, 2721);
            QVERIFY2(shown.text.startsWith(program.app->text(2721)), qPrintable(shown.text));
            QVERIFY2(namesTheDamage(*program.app, shown.text, stock), qPrintable(shown.text));
            QVERIFY2(showsNoStatement(shown.text), qPrintable(shown.text));
            QCOMPARE(program.dialogs->calls.size(), 1);
            QVERIFY(!captions(*screen).contains(QStringLiteral("Orange Juice")));
            QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        }
        program.nextStartRefuses(t, DataFile::Stock);
    }

    void fullDiskNamesTheFile_data() { bothDecimalSymbols(); }

    // The settings file refuses the till figures of a completion as a full disk does. The
    // message keeps its own sentence and names the settings file by its path with SQLite's
    // words; the statement and the driver's text go to the log only. The sale stays open;
    // with the room back the same OK stores it, and the file is not taken for damaged.
    void fullDiskNamesTheFile()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(beginDay(till), qPrintable(till.error));
        Sale sale;
        sale.what = QStringLiteral("a sale on a full disk");
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso")),
                 qPrintable(till.error));
        Database& prefs = t.db(DataFile::Prefs);
        prefs.exec(QStringLiteral("CREATE TRIGGER full BEFORE UPDATE ON \"Global3\" "
                                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        Form17* details = till.done();
        QVERIFY(details);
        t.dialogs().clear();
        // The log has it all: the file, SQLite's words, the driver's text and the statement.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "Prefs\\.db: database or disk is full \\(.+\\) \\[UPDATE .*Global3")));
        QVERIFY(!till.pay(sale, *details, Till::Payment{-1}));
        const Message shown = lastShown(t.dialogs());
        QCOMPARE(shown.number, 2190);
        const QString expected = t.app().text(2190) + QStringLiteral("\n\n") + t.app().text(2160) + QLatin1Char(' ')
                                 + nativePath(t, DataFile::Prefs) + QLatin1Char(' ') + t.app().text(2174)
                                 + QStringLiteral(" database or disk is full");
        QCOMPARE(shown.text, expected);
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 1);

        prefs.exec(QStringLiteral("DROP TRIGGER full"));
        t.dialogs().clear();
        QVERIFY2(till.completeDetails(sale, *details), qPrintable(till.error));
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 0);
        QCOMPARE(t.rows(DataFile::Sales, QStringLiteral("Summary")).size(), 1);
        QVERIFY(!isDamaged(t.app().data().localPath(DataFile::Prefs)));
    }

private:
    static bool pressGroup(ColourTouchScreen& screen, const QString& group)
    {
        for (int k = 0; k < screen.groupButtonCount(); ++k)
            if (screen.groupButton(k) && screen.groupButton(k)->caption() == group) {
                QTest::mouseClick(screen.groupButton(k), Qt::LeftButton);
                return true;
            }
        return false;
    }

    static QStringList captions(ColourTouchScreen& screen)
    {
        QStringList out;
        for (int slot = 0; slot < screen.itemButtonCount(); ++slot)
            out << screen.itemCaption(slot);
        return out;
    }

    static bool pressButtons(ColourTouchScreen& screen, const QString& group, const QString& item)
    {
        bool pressed = false;
        for (int k = 0; k < screen.groupButtonCount() && !pressed; ++k)
            if (screen.groupButton(k) && screen.groupButton(k)->caption() == group) {
                QTest::mouseClick(screen.groupButton(k), Qt::LeftButton);
                pressed = true;
            }
        for (int slot = 0; slot < screen.itemButtonCount() && pressed; ++slot)
            if (screen.itemCaption(slot) == item) {
                QTest::mouseClick(screen.itemButton(slot), Qt::LeftButton);
                return true;
            }
        return false;
    }
};

QV_TEST(DamageDuringTheDayTest)
QV_TEST_HELPER(readingKilledInItsCopy, readingKilledInItsCopy)
#include "DamageDuringTheDayTest.moc"
