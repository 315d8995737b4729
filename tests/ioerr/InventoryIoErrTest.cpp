// The inventory window's Save and an Inwards Goods booking while the writes of the stock
// file fail one after another: the edit or the delivery is stored whole or not at all,
// the window says so and still holds what the operator typed, and Save or Add Stock again
// with the fault gone stores it.

#include "IoErrFixture.h"
#include "inventory/EnterStock.h"
#include "inventory/InventoryFixture.h"
#include "support/TestRegistry.h"

#include <QLabel>

using namespace qv;
using namespace ioerr;

namespace {

// Reads the row afresh from the stock file on each call, so the checks compare the windows with
// what is stored and not with a copy taken earlier.
QVariantMap item(qvtest::TestApp& t, qint64 id)
{
    return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), { id });
}

} // namespace

// Each test opens one window, describes its operation to runLoop as prepare, attempt and check,
// and keeps that window for the whole loop. The lambdas share the test's local variables by
// reference: prepare records the state before an attempt, and check compares the files and the
// window with it.
class InventoryIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test functions, so the faulty VFS is in place before
    // either test builds its TestApp.
    void initTestCase() { FaultyVfs::install(); }

    void inventorySaveUnderFaults()
    {
        qvtest::TestApp t;
        invtest::prepareShop(t);
        qvtest::switchInterlockOn(t.app());
        // Edits are numbered from 1, so the starting category "Fruit 0" differs from the first one
        // typed.
        const qint64 id = t.addItem({ { QStringLiteral("Item"), QStringLiteral("Apple") },
                                      { QStringLiteral("Cost"), 2.0 },
                                      { QStringLiteral("PriceExclTax"), 3.0 },
                                      { QStringLiteral("PriceInclTax"), 3.36 },
                                      { QStringLiteral("TaxRate"), 12.0 },
                                      { QStringLiteral("StockCount"), 5.0 },
                                      { QStringLiteral("Category"), QStringLiteral("Fruit 0") } });
        Form60& f = invtest::openInventory(t);
        int edits = 0;
        QString typed;
        QString storedBefore;

        Operation op;
        op.name = QStringLiteral("an inventory Save");
        op.prepare = [&](QString& error) {
            // F2 begins an edit while browsing and saves one while editing. After a failed save
            // the window is still editing, so prepare must leave it alone: another F2 here would
            // save before the fault is armed, and typing again would hide a lost entry.
            if (f.state() == Form60::State::Browsing) {
                QTest::keyClick(&f, Qt::Key_F2);
                if (f.state() != Form60::State::Editing) {
                    error = QStringLiteral("F2 did not begin an edit");
                    return false;
                }
                // A new category for each edit lets the check tell a real save from one that wrote
                // nothing. If "Fruit 2" is stored and saving "Fruit 3" fails, the file must still
                // say "Fruit 2", and the repeated attempt must store "Fruit 3".
                typed = QStringLiteral("Fruit %1").arg(++edits);
                invtest::typeInto(f.Text28, typed);
            }
            storedBefore = item(t, id).value(QStringLiteral("Category")).toString();
            return true;
        };
        op.attempt = [&] {
            QTest::keyClick(&f, Qt::Key_F2);
            // The window's return to browsing counts as its claim that the edit was saved; whether
            // the file agrees is left to check.
            return f.state() == Form60::State::Browsing;
        };
        op.check = [&](bool claimed, const QStringList& messages) {
            QStringList out;
            // runLoop disarms the fault before it calls check, so this read cannot meet it.
            const QVariantMap r = item(t, id);
            if (claimed) {
                if (r.value(QStringLiteral("Category")).toString() != typed)
                    out << QStringLiteral("saved, but the file holds category %1, not %2")
                               .arg(r.value(QStringLiteral("Category")).toString(), typed);
            } else {
                if (messages.isEmpty())
                    out << QStringLiteral("the edit was not saved and no message said so");
                if (r.value(QStringLiteral("Category")).toString() != storedBefore)
                    out << QStringLiteral("not saved, but the file holds category %1")
                               .arg(r.value(QStringLiteral("Category")).toString());
                if (f.Text28->text() != typed)
                    out << QStringLiteral("the window lost the category typed: %1").arg(f.Text28->text());
            }
            if (f.state() == Form60::State::Browsing
                && f.Text28->text() != r.value(QStringLiteral("Category")).toString())
                out << QStringLiteral("the window shows category %1, the file %2")
                           .arg(f.Text28->text(), r.value(QStringLiteral("Category")).toString());
            // The edits change only the category, so the stock must stay at the 5 the item was
            // added with, whether or not the save succeeded.
            if (!day::same(r.value(QStringLiteral("StockCount")).toDouble(), 5))
                out << QStringLiteral("the stock moved to %1").arg(r.value(QStringLiteral("StockCount")).toDouble());
            // Flag 1 is held while the window edits; after a save it is free.
            if (f.state() == Form60::State::Browsing && invtest::holdsFlag1(t))
                out << QStringLiteral("flag 1 is held after the save");
            return out;
        };
        // An edit not saved holds flag 1 until it is.
        op.mayHold = [&](int flag) { return flag == 1 && f.state() == Form60::State::Editing; };
        // With no kinds given, runLoop uses its default six: write, full disk, sync, truncate,
        // lock and delete. Reads are not made to fail here.
        const QStringList findings = runLoop(t, op);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }

    // Qt Test runs the function below once for each row added here, and QFETCH picks up that row's
    // symbol.
    void inwardsGoodsUnderFaults_data() { day::bothDecimalSymbols(); }
    void inwardsGoodsUnderFaults()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        invtest::prepareShop(t, symbol);
        qvtest::switchInterlockOn(t.app());
        const qint64 id = t.addItem({ { QStringLiteral("Item"), QStringLiteral("Bolt") },
                                      { QStringLiteral("BarcodeNo"), QStringLiteral("222") },
                                      { QStringLiteral("Cost"), 10.0 },
                                      { QStringLiteral("StockCount"), 5.0 },
                                      { QStringLiteral("PriceExclTax"), 15.0 },
                                      { QStringLiteral("TaxRate"), 12.0 } });
        Form60& f = invtest::openInventory(t);
        QTest::mouseClick(f.Command23, Qt::LeftButton);
        EnterStock& g = *t.app().loadedForm<EnterStock>();
        // A widget has the keyboard focus only in the active window, and attempt relies on
        // hasFocus to recognise a finished booking.
        QApplication::setActiveWindow(&g);
        int rowsBefore = 0;
        double stockBefore = 0;

        // TOTAL gives 0 for a table with no rows, where SUM would give NULL, so the stock check
        // also holds before the first delivery.
        const auto received = [&] {
            return t.db(DataFile::Stock)
                .scalar(QStringLiteral("SELECT TOTAL(\"StockCount\") FROM \"InwardsGoods\""))
                .toDouble();
        };
        const auto rows = [&] {
            return t.db(DataFile::Stock).scalar(QStringLiteral("SELECT COUNT(*) FROM \"InwardsGoods\"")).toInt();
        };

        Operation op;
        op.name = QStringLiteral("an Inwards Goods booking (%1)").arg(symbol);
        op.prepare = [&](QString&) {
            // An enabled button means the window still holds a delivery that was not booked. It is
            // then booked again exactly as kept, without retyping; otherwise a new one is entered.
            if (!g.Command2->isEnabled()) {
                g.Combo1->setFocus();
                g.Combo1->lineEdit()->selectAll();
                QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_Backspace);
                QTest::keyClicks(g.Combo1->lineEdit(), QStringLiteral("222"));
                QTest::keyClick(g.Combo1->lineEdit(), Qt::Key_Return);
                // The amount is typed with the decimal symbol under test, for example "12,50" when
                // the symbol is a comma.
                invtest::typeInto(g.Text5, QStringLiteral("12") + symbol + QStringLiteral("50"));
                invtest::typeInto(g.Text2, QStringLiteral("3"));
            }
            rowsBefore = rows();
            stockBefore = item(t, id).value(QStringLiteral("StockCount")).toDouble();
            return true;
        };
        op.attempt = [&] {
            if (!g.Command2->isEnabled())
                return false;
            QTest::mouseClick(g.Command2, Qt::LeftButton);
            // A booking counts as claimed only when the button has gone disabled and the focus is
            // back in the item box, ready for the next delivery.
            return !g.Command2->isEnabled() && g.Combo1->lineEdit()->hasFocus();
        };
        op.check = [&](bool claimed, const QStringList& messages) {
            QStringList out;
            const double stock = item(t, id).value(QStringLiteral("StockCount")).toDouble();
            // This must hold after every attempt, claimed or not: after two deliveries of 3, 6 are
            // received and the stock is 11. A delivery row stored without its stock change, or the
            // reverse, breaks the sum.
            if (!day::same(stock, 5 + received()))
                out << QStringLiteral("%1 in stock, 5 before the deliveries and %2 received")
                           .arg(stock)
                           .arg(received());
            if (claimed) {
                // The sum above would also agree if nothing had been stored or the delivery had
                // been booked twice, so a claimed booking must add exactly one row and 3 to the
                // stock, such as 2 rows and 11 becoming 3 rows and 14.
                if (rows() != rowsBefore + 1 || !day::same(stock, stockBefore + 3))
                    out << QStringLiteral("booked, but %1 rows after %2 and %3 in stock after %4")
                               .arg(rows())
                               .arg(rowsBefore)
                               .arg(stock)
                               .arg(stockBefore);
            } else {
                if (messages.isEmpty())
                    out << QStringLiteral("the delivery was not booked and no message said so");
                if (rows() != rowsBefore || !day::same(stock, stockBefore))
                    out << QStringLiteral("not booked, but %1 rows after %2 and %3 in stock after %4")
                               .arg(rows())
                               .arg(rowsBefore)
                               .arg(stock)
                               .arg(stockBefore);
                // The repeated attempt depends on this, since prepare types nothing while the
                // button is enabled.
                if (!g.Command2->isEnabled() || g.Text2->text() != QLatin1String("3"))
                    out << QStringLiteral("the window no longer holds the delivery to book again");
            }
            return out;
        };
        // No mayHold is set for this operation, so an interlock flag still held after any attempt
        // is reported as a finding.
        const QStringList findings = runLoop(t, op);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

QV_TEST(InventoryIoErrTest)
#include "InventoryIoErrTest.moc"
