// What the I/O-error loops found, each shown on its own.

#include "IoErrFixture.h"
#include "core/NumericGuards.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "sale/touch/ScannedItem.h"
#include "support/TestRegistry.h"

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

    // The sale grid shows the open sales' file as the touch screen's Grid button brings it
    // up. A read failing part-way through the lines leaves the grid as it was (the
    // failure is passed over) and frees the items made for the lines read so far: every
    // item living is one the grid's model holds. The open sales' file is shared with
    // another till that keeps selling, so that the lines are read from the disk.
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

        // The other till's open sale, written through a connection of its own.
        Database other(till.db(DataFile::LocalTmp).path());
        other.open();
        int otherLines = 0;
        const auto otherSells = [&] {
            other.exec(QStringLiteral("INSERT INTO \"Temporary\" (\"STN\", \"RefNumber\", \"Description\", "
                                      "\"Quantity\", \"Price\", \"TotalPrice\") VALUES (7, 9000, ?, 1, 2.5, 2.5)"),
                       { QStringLiteral("Other till's line %1").arg(++otherLines) });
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
            return till.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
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
