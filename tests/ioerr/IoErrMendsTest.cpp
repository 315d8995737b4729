// What the I/O-error loops found, each shown on its own.

#include "CompletionLoop.h"
#include "core/NumericGuards.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "sale/touch/ScannedItem.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace qv;
using namespace ioerr;

namespace {

// An item of the sale grid's model that counts the items living, made from it as the
// model's prototype.
class CountedItem : public QStandardItem
{
public:
    CountedItem() = default;
    CountedItem(const CountedItem& other)
        : QStandardItem(other)
    {
        ++living;
        ++made;
    }
    ~CountedItem() override { living -= copy ? 1 : 0; }
    QStandardItem* clone() const override
    {
        auto* item = new CountedItem(*this);
        item->copy = true;
        return item;
    }
    static inline int living = 0;
    static inline int made = 0;

private:
    bool copy = false;
};

// The items a model holds: its cells and its header items.
int itemsHeld(const QStandardItemModel& model)
{
    int held = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            held += model.item(r, c) ? 1 : 0;
    for (int c = 0; c < model.columnCount(); ++c)
        held += model.horizontalHeaderItem(c) ? 1 : 0;
    for (int r = 0; r < model.rowCount(); ++r)
        held += model.verticalHeaderItem(r) ? 1 : 0;
    return held;
}

// The messages shown since call `from`, whole, by number.
QList<std::pair<int, QString>> shownSince(const ScriptedDialogs& d, qsizetype from)
{
    QList<std::pair<int, QString>> out;
    for (qsizetype i = from; i < d.calls.size(); ++i)
        if (d.calls[i].kind == ScriptedDialogs::Call::Show)
            out << std::make_pair(d.calls[i].message.number, d.calls[i].message.text);
    return out;
}

// The total of the summary stored under `number` and the sum of the lines stored with it,
// both taxes included.
std::pair<double, double> storedTotals(day::Till& till, int number)
{
    Database& sales = till.db(DataFile::Sales);
    return { sumOf(sales, QStringLiteral("SELECT \"TotalPriceTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"),
                   { number }),
             sumOf(sales,
                   QStringLiteral("SELECT TOTAL(\"TotalPriceTaxed\") FROM \"Transactions\" WHERE \"RefNumber\" = ?"),
                   { number }) };
}

// The sale in hand paid with the next note up and stored: its number, 0 when it was not.
int payInCash(day::Till& till, const QString& what)
{
    day::Sale sale;
    sale.what = what;
    day::Till::Payment cash;
    cash.cash = -1;
    return till.doneAndPay(sale, cash) ? sale.number : 0;
}

// `stn` chosen in the manager's number box as the operator chooses it: the box takes the
// keyboard (and refills its list), then the entry is picked from the list.
bool chooseInNumberBox(Form7& m, int stn)
{
    m.Combo1->setFocus();
    QCoreApplication::processEvents();
    const int listed = m.Combo1->findText(QString::number(stn));
    if (listed < 0)
        return false;
    m.Combo1->setCurrentIndex(listed);
    emit m.Combo1->activated(listed);
    return m.Combo1->currentText() == QString::number(stn);
}

} // namespace

class IoErrMendsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    // A commit whose sync or journal delete fails, and a write that fails inside the
    // transaction, can make SQLite roll the whole transaction back itself: the rollback
    // that follows finds nothing to do and logs no failure, nothing is stored, and the
    // next transaction on the connection stores.
    // A row that cannot be read ends a walk with the statement's failure, never as the
    // last row would: each read of a walk over many pages fails in turn, and the walk
    // either reads every row or throws, naming the file.
    void walkCutShortByAFailedReadFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        const int rows = 500;
        {
            Database db(path);
            db.open();
            db.exec(QStringLiteral("CREATE TABLE t (v, padding)"));
            Transaction tx(db);
            for (int i = 0; i < rows; ++i)
                db.exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, QString(100, QLatin1Char('x'))});
            tx.commit();
        }
        int cutShort = 0;
        for (int n = 1;; ++n) {
            // A connection of its own each time: the rows come from the disk.
            Database db(path);
            db.open();
            int read = 0;
            bool threw = false;
            FaultyVfs::arm(FaultyVfs::Kind::Read, n);
            try {
                QSqlQuery q = db.exec(QStringLiteral("SELECT v FROM t ORDER BY rowid"));
                while (nextRow(q))
                    ++read;
            } catch (const DbError& e) {
                threw = true;
                QCOMPARE(QFileInfo(e.file()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
                QCOMPARE(e.code(), SQLITE_IOERR);
                if (read > 0)
                    ++cutShort;
            }
            FaultyVfs::disarm();
            if (!FaultyVfs::fired()) {
                QVERIFY(!threw);
                QCOMPARE(read, rows);
                break;
            }
            QVERIFY2(threw || read == rows, qPrintable(QStringLiteral("read %1: %2 rows of %3").arg(n).arg(read).arg(rows)));
            QVERIFY(n < 1000);
        }
        // Some faults fell inside the walk, after rows had been read.
        QVERIFY(cutShort > 0);
    }

    void rollbackAfterSqliteEndedTheTransaction_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("n");
        for (int n = 1; n <= 3; ++n) {
            QTest::addRow("sync %d", n) << int(FaultyVfs::Kind::Sync) << n;
            QTest::addRow("write %d", n) << int(FaultyVfs::Kind::Write) << n;
            QTest::addRow("full disk %d", n) << int(FaultyVfs::Kind::Full) << n;
        }
        QTest::addRow("delete 1") << int(FaultyVfs::Kind::Delete) << 1;
    }
    void rollbackAfterSqliteEndedTheTransaction()
    {
        QFETCH(int, kind);
        QFETCH(int, n);
        QTemporaryDir dir;
        Database db(dir.filePath(QStringLiteral("t.db")));
        db.open();
        db.exec(QStringLiteral("CREATE TABLE t (v)"));
        bool failed = false;
        {
            Transaction tx(db);
            try {
                FaultyVfs::arm(FaultyVfs::Kind(kind), n);
                db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
                tx.commit();
            } catch (const DbError&) {
                failed = true;
            }
            FaultyVfs::disarm();
        }
        QVERIFY(FaultyVfs::fired());
        QVERIFY(failed);
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
        {
            Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
            tx.commit();
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
    }

    // A record whose read fails (the file cannot be read just now) is read again at its
    // next use: its fields are never taken for empty ones, which a window would show and
    // an edit would store.
    void recordReadAgainAfterAFailedRead()
    {
        QTemporaryDir dir;
        Database db(dir.filePath(QStringLiteral("t.db")));
        db.open();
        db.exec(QStringLiteral("CREATE TABLE \"Inventory\" (\"Item\" TEXT)"));
        db.exec(QStringLiteral("INSERT INTO \"Inventory\" VALUES ('Apple')"));
        auto rs = Recordset::table(db, QStringLiteral("Inventory"));
        rs.MoveFirst();
        FaultyVfs::arm(FaultyVfs::Kind::Lock, 1);
        bool failed = false;
        try {
            rs.field(QStringLiteral("Item"));
        } catch (const DbError&) {
            failed = true;
        }
        FaultyVfs::disarm();
        QVERIFY(FaultyVfs::fired());
        QVERIFY(failed);
        QCOMPARE(rs.field(QStringLiteral("Item")).toString(), QStringLiteral("Apple"));
    }

    // A scan whose item cannot be read from the inventory says so, takes no line and
    // leaves the code selected in the entry box for the next scan, which is taken.
    void scanThatCannotReadTheItemSaysSo()
    {
        qvtest::TestApp t;
        day::prepareShop(t, QStringLiteral("."));
        printingSession(t.app()).recordOnly = true;
        day::Till till(t.app(), t.dialogs(), QStringLiteral("."));
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        const qsizetype from = t.dialogs().calls.size();
        QWidget* k = day::keyboard();
        QTest::keyClicks(k, QStringLiteral("4000000000013"));
        FaultyVfs::arm(FaultyVfs::Kind::Lock, 1);
        QTest::keyClick(k, Qt::Key_Return);
        FaultyVfs::disarm();
        QVERIFY(FaultyVfs::fired());
        QCOMPARE(t.dialogs().messageNumbers().mid(int(from)), QList<int> { UnreadItemText });
        QVERIFY(!till.shown<Form55>());
        QCOMPARE(till.touch()->Text18->text(), QStringLiteral("4000000000013"));
        QCOMPARE(till.touch()->Text18->selectedText(), QStringLiteral("4000000000013"));
        QVERIFY(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).isEmpty());
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QString(), QStringLiteral("Espresso")), qPrintable(till.error));
        QCOMPARE(t.rows(DataFile::LocalTmp, QStringLiteral("Temporary")).size(), 1);
    }

    // The sale grid shows the sale's lines as the touch screen's Grid button brings it up.
    // A read failing part-way through the lines leaves the grid as it was (the failure is
    // passed over) and frees the items made for the lines read so far: every item living
    // is one the grid's model holds. Lines keep coming through another connection to the
    // open sales' file, so that the lines are read from the disk.
    void saleGridKeepsNoItemsOfAFailedFill()
    {
        qvtest::TestApp t;
        day::prepareShop(t, QStringLiteral("."));
        printingSession(t.app()).recordOnly = true;
        day::Till till(t.app(), t.dialogs(), QStringLiteral("."));
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                     && till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2),
                 qPrintable(till.error));

        // More lines of the sale, written through a connection of its own.
        Database other(till.db(DataFile::LocalTmp).path());
        other.open();
        const int inHand = till.s().CurrentStn;
        int otherLines = 0;
        const auto otherSells = [&] {
            other.exec(QStringLiteral("INSERT INTO \"Temporary\" (\"STN\", \"RefNumber\", \"Description\", "
                                      "\"Quantity\", \"Price\", \"TotalPrice\") VALUES (?, 9000, ?, 1, 2.5, 2.5)"),
                       { inHand, QStringLiteral("Line written elsewhere %1").arg(++otherLines) });
        };
        {
            Transaction tx(other);
            for (int i = 0; i < 150; ++i)
                otherSells();
            tx.commit();
        }

        ColourTouchScreen* screen = till.touch();
        auto* model = qobject_cast<QStandardItemModel*>(screen->DBGrid1->model());
        QVERIFY(model);
        model->setItemPrototype(new CountedItem);
        const auto lines = [&] {
            return till.db(DataFile::LocalTmp)
                .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"), {inHand})
                .toInt();
        };
        QTest::mouseClick(screen->Command85, Qt::LeftButton);
        QVERIFY(screen->DBGrid1->isVisible());
        QCOMPARE(model->rowCount(), lines());
        QCOMPARE(CountedItem::living, itemsHeld(*model));

        int cutShort = 0;
        for (int n = 1;; ++n) {
            otherSells();
            QTest::mouseClick(screen->Command85, Qt::LeftButton);
            QVERIFY(!screen->DBGrid1->isVisible());
            const int shown = model->rowCount();
            const int madeBefore = CountedItem::made;
            {
                // The grid's fill passes a failed read over by design.
                const qvtest::ExpectedDrops drops { "TouchScreenWindow::ToggleSaleGrid",
                                                    "TouchScreenWindow::Form1DBGrid1ColumnsStuff" };
                FaultyVfs::arm(FaultyVfs::Kind::Read, n);
                QTest::mouseClick(screen->Command85, Qt::LeftButton);
                FaultyVfs::disarm();
            }
            QVERIFY(screen->DBGrid1->isVisible());
            const QString at = QStringLiteral("read %1 failing").arg(n);
            QVERIFY2(CountedItem::living == itemsHeld(*model),
                     qPrintable(QStringLiteral("%1: %2 items living, the grid holds %3")
                                    .arg(at)
                                    .arg(CountedItem::living)
                                    .arg(itemsHeld(*model))));
            if (!FaultyVfs::fired()) {
                QCOMPARE(model->rowCount(), lines());
                break;
            }
            // Nothing of a short list is shown.
            QVERIFY2(
                model->rowCount() == shown || model->rowCount() == lines(),
                qPrintable(
                    QStringLiteral("%1: the grid shows %2 lines of %3").arg(at).arg(model->rowCount()).arg(lines())));
            if (model->rowCount() == shown && CountedItem::made > madeBefore)
                ++cutShort;
            QVERIFY(n < 500);
        }
        // Some reads failed after lines had been read.
        QVERIFY(cutShort > 0);
        QVERIFY2(till.toTouchScreen(), qPrintable(till.error));
    }

    // A resume whose parked lines cannot be read (a read or a lock failing as the
    // manager's OK reads them) keeps the parked transaction in hand on the manager and
    // says so, naming the file: the next OK takes it up with its own total, which the
    // completion stores, and the sale parked beside it keeps its own.
    void resumeThatCannotReadTheLinesStaysOnTheManager_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::addRow("reads") << int(FaultyVfs::Kind::Read) << QStringLiteral(".");
        QTest::addRow("locks") << int(FaultyVfs::Kind::Lock) << QStringLiteral(",");
    }
    void resumeThatCannotReadTheLinesStaysOnTheManager()
    {
        QFETCH(int, kind);
        QFETCH(QString, symbol);
        // The 2nd and the 3rd of the kind after the manager's OK: one of them falls on the
        // read of the parked lines.
        int told = 0;
        for (int n = 2; n <= 3 && !QTest::currentTestFailed(); ++n)
            resumeUnderFault(FaultyVfs::Kind(kind), n, symbol, told);
        QVERIFY2(QTest::currentTestFailed() || told > 0, "no point fell on the read of the parked lines");
    }

private:
    // The parked sale resumed with the `n`th operation of `kind` failing from the
    // manager's OK on (`told` counts the points that kept the manager up), then both open
    // sales completed in cash.
    void resumeUnderFault(FaultyVfs::Kind kind, int n, const QString& symbol, int& told)
    {
        Shop shop(symbol);
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        const Ledger start = ledgerOf(shop.t.app());
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2)
                     && till.sellByScan(sale, QStringLiteral("4000000000341"), QStringLiteral("Granola Bar")),
                 qPrintable(till.error));
        const int parked = till.s().CurrentStn;
        const double parkedTotal = openTotal(till);
        // Parked by New and OK; the next sale in its own slot.
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Command4, Qt::LeftButton); };
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000068"), QStringLiteral("Americano")),
                 qPrintable(till.error));
        const int other = till.s().CurrentStn;
        QVERIFY(other != parked);
        const double otherTotal = openTotal(till);
        QVERIFY(!day::same(otherTotal, parkedTotal));

        // F5 offers the parked transaction; its OK meets the fault.
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        Form7* m = till.shown<Form7>();
        QVERIFY(m);
        m->noticePauses = false;
        QCOMPARE(m->Combo1->currentText(), QString::number(parked));
        const qsizetype from = shop.t.dialogs().calls.size();
        FaultyVfs::arm(kind, n);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        FaultyVfs::disarm();
        QVERIFY(FaultyVfs::fired());
        if (till.shown<Form7>()) {
            // The parked lines were not read: said, with the file, and the parked number
            // stays chosen for the next OK; the sale in hand is still the other one.
            const QList<std::pair<int, QString>> said = shownSince(shop.t.dialogs(), from);
            QCOMPARE(said.size(), 1);
            QCOMPARE(said.first().first, 2791);
            QVERIFY2(said.first().second.contains(QString::number(parked))
                         && said.first().second.contains(
                             QDir::toNativeSeparators(till.db(DataFile::LocalTmp).path())),
                     qPrintable(said.first().second));
            QCOMPARE(m->Combo1->currentText(), QString::number(parked));
            QCOMPARE(int(till.s().CurrentStn), other);
            QCOMPARE(day::keyboard(), m->Command1);
            ++told;
            QVERIFY2(till.managerOk(), qPrintable(till.error));
        }

        // The parked sale is in hand, counted from its lines.
        QCOMPARE(int(till.s().CurrentStn), parked);
        QVERIFY(day::same(till.s().RunningTotal, parkedTotal));
        QStringList faults = openSaleFaults(till);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const int first = payInCash(till, QStringLiteral("the parked sale"));
        QVERIFY2(first > 0, qPrintable(till.error));
        QVERIFY(day::same(storedTotals(till, first).first, parkedTotal));

        // The sale parked beside it is stored at its own price too.
        QVERIFY2(till.toTouchScreen(), qPrintable(till.error));
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        m = till.shown<Form7>();
        QVERIFY(m);
        QCOMPARE(m->Combo1->currentText(), QString::number(other));
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        QVERIFY(day::same(till.s().RunningTotal, otherTotal));
        const int second = payInCash(till, QStringLiteral("the other sale"));
        QVERIFY2(second > first, qPrintable(till.error));
        QVERIFY(day::same(storedTotals(till, second).first, otherTotal));
        faults = totalsFaults(till) + ledgerFaults(shop.t.app(), start);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private slots:
    // A resume refused because the parked lines cannot be read leaves the sale in hand as
    // it was: its number, its running total and the lines under that number agree while
    // the manager stays up. Whichever way the manager is then left (OK again on the parked
    // sale, the sale in hand chosen again, New, the number box visited and OK), the sale
    // in hand agrees with its lines, is stored at its lines' total, and the other open
    // sale, taken up after it, is stored at its own.
    void aRefusedResumeLeavesTheSaleInHand_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("symbol");
        for (const char* road : {"OK again", "the sale in hand chosen", "New", "number box visited"})
            for (const QString& symbol : {QStringLiteral("."), QStringLiteral(",")})
                QTest::addRow("%s, \"%s\"", road, qPrintable(symbol)) << QString::fromLatin1(road) << symbol;
    }
    void aRefusedResumeLeavesTheSaleInHand()
    {
        QFETCH(QString, road);
        QFETCH(QString, symbol);
        // The read of the parked lines is met by the 2nd or a later read after the OK.
        bool refused = false;
        for (int n = 2; n <= 5 && !refused && !QTest::currentTestFailed(); ++n)
            leaveARefusedResume(road, symbol, n, refused);
        QVERIFY2(QTest::currentTestFailed() || refused, "no read failed on the parked lines");
    }

private:
    // Two open sales, the croissants parked and the americano in hand; F5 and OK on the
    // parked one with the `n`th read after the OK failing. `refused` stays false when that
    // read was not one of the parked lines' (the resume went through); else the manager
    // is left by `road` and both sales are completed.
    void leaveARefusedResume(const QString& road, const QString& symbol, int n, bool& refused)
    {
        Shop shop(symbol);
        day::Till& till = shop.till;
        RuntimeState& s = till.s();
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        const Ledger start = ledgerOf(shop.t.app());
        day::Sale croissants;
        day::Sale americano;
        QVERIFY2(till.sellByScan(croissants, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2),
                 qPrintable(till.error));
        const int parked = s.CurrentStn;
        const double parkedTotal = openTotal(till);
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Command4, Qt::LeftButton); };
        QVERIFY2(till.managerOk()
                     && till.sellByScan(americano, QStringLiteral("4000000000068"), QStringLiteral("Americano")),
                 qPrintable(till.error));
        const int inHand = s.CurrentStn;
        const double inHandTotal = openTotal(till);

        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        Form7* m = till.shown<Form7>();
        QVERIFY(m);
        QCOMPARE(m->Combo1->currentText(), QString::number(parked));
        m->noticePauses = false;
        FaultyVfs::arm(FaultyVfs::Kind::Read, n);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        FaultyVfs::disarm();
        if (!till.shown<Form7>())
            return;
        refused = true;

        // Refused: the sale in hand is the americano, counted from its lines.
        QCOMPARE(shop.t.dialogs().messageNumbers(), QList<int>{2791});
        QCOMPARE(m->Combo1->currentText(), QString::number(parked));
        QCOMPARE(int(s.CurrentStn), inHand);
        QVERIFY2(day::same(s.RunningTotal, inHandTotal) && day::same(openTotal(till), inHandTotal),
                 qPrintable(QStringLiteral("running total %1, the lines of the sale in hand (%2) %3")
                                .arg(s.RunningTotal)
                                .arg(s.CurrentStn)
                                .arg(openTotal(till))));

        // Left by the road; the sale in hand then is the one the road leads to.
        int expected = parked;
        if (road == QLatin1String("the sale in hand chosen")) {
            QVERIFY2(chooseInNumberBox(*m, inHand), "the sale in hand is not in the number list");
            expected = inHand;
        } else if (road == QLatin1String("New")) {
            QTest::mouseClick(m->Command4, Qt::LeftButton);
            expected = 0;
        } else if (road == QLatin1String("number box visited")) {
            // The box refills its list as it takes the keyboard, and shows the sale in hand.
            m->Combo1->setFocus();
            QCOMPARE(day::keyboard(), m->Combo1);
            expected = m->Combo1->currentText().toInt();
        }
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        if (expected != 0)
            QCOMPARE(int(s.CurrentStn), expected);
        QStringList faults = openSaleFaults(till);
        QVERIFY2(faults.isEmpty(), qPrintable(road + QStringLiteral(": ") + faults.join(QLatin1Char('\n'))));

        // Each open sale completed in cash, stored at its lines' total.
        const auto payFor = [&](int stn, double total, const QString& what) {
            if (int(s.CurrentStn) != stn) {
                QVERIFY2(till.toTouchScreen(), qPrintable(till.error));
                QTest::keyClick(day::keyboard(), Qt::Key_F5);
                Form7* again = till.shown<Form7>();
                QVERIFY(again);
                QVERIFY(chooseInNumberBox(*again, stn));
                QVERIFY2(till.managerOk(), qPrintable(till.error));
            }
            QVERIFY2(day::same(s.RunningTotal, total), qPrintable(what));
            const int number = payInCash(till, what);
            QVERIFY2(number > 0, qPrintable(till.error));
            QVERIFY2(day::same(storedTotals(till, number).first, total), qPrintable(what));
        };
        payFor(parked, parkedTotal, QStringLiteral("the parked sale"));
        if (QTest::currentTestFailed())
            return;
        payFor(inHand, inHandTotal, QStringLiteral("the sale that was in hand"));
        if (QTest::currentTestFailed())
            return;
        faults = totalsFaults(till) + ledgerFaults(shop.t.app(), start);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private slots:
    // The completion stores no summary whose total is not the sum of the lines it stores:
    // a line of the open sale changed in its file behind the till's back (another program
    // wrote it) leaves the running total apart from the lines. The sale is refused with a
    // message that says so and what to do, and stays open with its lines; taken up again
    // in the transaction manager as the message says, it is stored at its lines' total.
    void completionRefusesATotalThatIsNotItsLines_data() { day::bothDecimalSymbols(); }
    void completionRefusesATotalThatIsNotItsLines()
    {
        QFETCH(QString, symbol);
        Shop shop(symbol);
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        const Ledger start = ledgerOf(shop.t.app());
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                     && till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2),
                 qPrintable(till.error));
        {
            Database other(till.db(DataFile::LocalTmp).path());
            other.open();
            other.exec(QStringLiteral("UPDATE \"Temporary\" SET \"Tax\" = \"Tax\" + 1 "
                                      "WHERE \"STN\" = ? AND \"Description\" = 'Croissant'"),
                       { till.s().CurrentStn });
        }
        const double linesTotal = openTotal(till);
        const double runningTotal = till.s().RunningTotal;
        QVERIFY(!day::same(runningTotal, linesTotal));

        Form17* details = till.done();
        QVERIFY(details);
        day::typeOver(details->CashTendered, day::written(50, symbol));
        const qsizetype from = shop.t.dialogs().calls.size();
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        QVERIFY2(!till.shown<TransComplete>(), "the sale was stored");
        QCOMPARE(till.shown<Form17>(), details);
        const QList<std::pair<int, QString>> told = shownSince(shop.t.dialogs(), from);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first, 2792);
        QVERIFY2(told.first().second.contains(formatMoney(shop.t.app(), runningTotal))
                     && told.first().second.contains(formatMoney(shop.t.app(), linesTotal)),
                 qPrintable(told.first().second));
        QCOMPARE(completion::summaries(till), 0);
        QCOMPARE(completion::openLines(till), 2);
        QCOMPARE(ledgerOf(shop.t.app()).turnover, start.turnover);
        QVERIFY(day::keyboard() == details->CashTendered);

        // Back to the sale, F5 and OK on it: its total is its lines' and it is stored.
        QTest::keyClick(day::keyboard(), Qt::Key_F11);
        QVERIFY2(till.atTouchScreen(), qPrintable(till.error));
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        QVERIFY(day::same(till.s().RunningTotal, linesTotal));
        const int number = payInCash(till, QStringLiteral("the sale taken up again"));
        QVERIFY2(number > 0, qPrintable(till.error));
        QVERIFY(day::same(storedTotals(till, number).first, linesTotal));
        const QStringList faults = totalsFaults(till) + ledgerFaults(shop.t.app(), start);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A number typed into the manager's number box after F5 whose transaction cannot be
    // looked up (a read or a lock failing as Enter chooses it) is never passed over in
    // silence: the operator is told, naming the number, the transaction in hand and the
    // file; the manager stays with the sale in hand, and the number typed again takes its
    // sale up.
    void aTypedNumberThatCannotBeLookedUpIsTold_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::addRow("reads") << int(FaultyVfs::Kind::Read) << QStringLiteral(".");
        QTest::addRow("locks") << int(FaultyVfs::Kind::Lock) << QStringLiteral(",");
    }
    void aTypedNumberThatCannotBeLookedUpIsTold()
    {
        QFETCH(int, kind);
        QFETCH(QString, symbol);
        int told = 0;
        for (int n = 1; n <= 4 && !QTest::currentTestFailed(); ++n)
            chooseUnderFault(FaultyVfs::Kind(kind), n, symbol, told);
        QVERIFY2(QTest::currentTestFailed() || told > 0, "no point fell on the look-up of the typed number");
    }

private:
    // Two open sales, the croissants parked and the americano in hand; F5, which stands on
    // the parked one, then the americano's number typed and Enter with the `n`th operation
    // of `kind` failing. `told` counts the points that kept the manager up with the message.
    void chooseUnderFault(FaultyVfs::Kind kind, int n, const QString& symbol, int& told)
    {
        Shop shop(symbol);
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2),
                 qPrintable(till.error));
        const int parked = till.s().CurrentStn;
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Command4, Qt::LeftButton); };
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000068"), QStringLiteral("Americano")),
                 qPrintable(till.error));
        const int americano = till.s().CurrentStn;
        const double americanoTotal = openTotal(till);

        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        Form7* m = till.shown<Form7>();
        QVERIFY(m);
        m->noticePauses = false;
        QCOMPARE(m->Combo1->currentText(), QString::number(parked));
        const auto typeTheNumber = [&] {
            m->Combo1->setFocus();
            m->Combo1->lineEdit()->selectAll();
            QTest::keyClicks(m->Combo1, QString::number(americano));
        };
        typeTheNumber();
        const qsizetype from = shop.t.dialogs().calls.size();
        {
            // Whether the sale in hand has lines, asked as the number is chosen: one that
            // cannot be asked keeps it held, which loses nothing.
            const qvtest::ExpectedDrops drops { "OpenTransactionLocks::hasLines" };
            FaultyVfs::arm(kind, n);
            QTest::keyClick(m->Combo1, Qt::Key_Return);
            FaultyVfs::disarm();
        }
        const QList<std::pair<int, QString>> said = shownSince(shop.t.dialogs(), from);
        if (till.shown<Form7>() && !said.isEmpty() && said.first().first == 2865) {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().second.startsWith(shop.t.app().text(2865).arg(americano).arg(parked))
                         && said.first().second.contains(QDir::toNativeSeparators(till.db(DataFile::LocalTmp).path())),
                     qPrintable(said.first().second));
            QCOMPARE(int(till.s().CurrentStn), parked);
            QCOMPARE(m->Combo1->currentText(), QString::number(parked));
            ++told;
            typeTheNumber();
            QTest::keyClick(m->Combo1, Qt::Key_Return);
        } else if (till.shown<Form7>()) {
            // The OK that followed could not read the chosen sale's lines: said so, and
            // its next OK takes it up.
            QVERIFY2(!said.isEmpty() && said.first().first == 2791, qPrintable(till.lastMessage()));
            QVERIFY2(till.managerOk(), qPrintable(till.error));
        }
        // The typed number's sale is in hand, counted from its lines, whatever failed, and
        // it is stored at its own total.
        QVERIFY2(!till.shown<Form7>(), qPrintable(till.lastMessage()));
        QCOMPARE(int(till.s().CurrentStn), americano);
        QVERIFY(day::same(till.s().RunningTotal, americanoTotal));
        const int number = payInCash(till, QStringLiteral("the sale typed on the manager"));
        QVERIFY2(number > 0, qPrintable(till.error));
        QVERIFY(day::same(storedTotals(till, number).first, americanoTotal));
        qvtest::flushDeletes();
    }

private slots:
    // The transaction manager's New and OK park the sale in hand: the touch screen then
    // shows the new, empty sale's totals, not the parked sale's.
    void newTransactionShowsAnEmptySale()
    {
        qvtest::TestApp t;
        day::prepareShop(t, QStringLiteral(","));
        printingSession(t.app()).recordOnly = true;
        day::Till till(t.app(), t.dialogs(), QStringLiteral(","));
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso")),
                 qPrintable(till.error));
        QVERIFY(!day::same(shownNumber(till.touch()->Text16->text(), QStringLiteral(",")), 0));
        QTest::keyClick(day::keyboard(), Qt::Key_F5);
        till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Command4, Qt::LeftButton); };
        QVERIFY2(till.managerOk(), qPrintable(till.error));
        QVERIFY(till.atTouchScreen());
        QCOMPARE(till.touch()->Text16->text(), formatMoney(t.app(), 0));
        QCOMPARE(till.touch()->Text17->text(), formatMoney(t.app(), 0));
        QVERIFY(openSaleFaults(till).isEmpty());
    }
};

QV_TEST(IoErrMendsTest)
#include "IoErrMendsTest.moc"
