// Regenerate Transaction on the Main Menu while the file operations it makes fail one after
// another, every read and lock among them: the stored sale chosen is posted again whole as
// the sale in hand, its running total the sum of its lines, and handed to Transaction
// Details in its regenerated mode; or it is refused with a message, nothing of it posted,
// no stock or till figure moved, and the keyboard with a window the operator leaves by
// keys, back to the touch screen.

#include "CompletionLoop.h"
#include "support/TestRegistry.h"

#include <QListWidget>

using namespace qv;
using namespace ioerr;
using namespace completion;

namespace {

// Back to the touch screen by keys from where a refused regeneration left the keyboard:
// Esc closes the Main Menu's list of transactions, F5 closes the Main Menu to the
// transaction manager, whose OK goes back to the sale; F11 leaves the schedule. Fails
// naming the window that holds the keyboard where no key leads on.
bool backByKeys(day::Till& till, QString& error)
{
    for (int step = 0; step < 6; ++step) {
        QWidget* k = day::keyboard();
        if (till.touch() && k == till.touch()->Text18 && till.touch()->isEnabled())
            return true;
        Form14* menu = till.shown<Form14>();
        Form56* schedule = till.shown<Form56>();
        if (till.shown<Form7>()) {
            if (!till.managerOk())
                break;
        } else if (menu && k && k->window() == menu && menu->isEnabled()) {
            QTest::keyClick(k, menu->Frame8->isVisible() ? Qt::Key_Escape : Qt::Key_F5);
        } else if (schedule && k == schedule->ScheduleScanBox) {
            QTest::keyClick(k, Qt::Key_F11);
        } else {
            break;
        }
    }
    QWidget* k = day::keyboard();
    error = QStringLiteral("no way back to the touch screen by keys: %1 holds the keyboard")
                .arg(k ? k->objectName() + QLatin1Char('/') + k->window()->objectName() : QStringLiteral("nothing"));
    return false;
}

} // namespace

class RegenerationIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    void regenerationUnderFaults()
    {
        Shop shop(QStringLiteral("."));
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Sale stored;
        stored.what = QStringLiteral("the sale regenerated");
        day::Till::Payment cash;
        cash.cash = -1;
        QVERIFY2(till.sellByScan(stored, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                     && till.sellByScan(stored, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2)
                     && till.sellByScan(stored, QStringLiteral("4000000000129"), QStringLiteral("Earl Grey"))
                     && till.doneAndPay(stored, cash) && till.toTouchScreen(),
                 qPrintable(till.error));
        const int number = stored.number;
        Database& sales = till.db(DataFile::Sales);
        const int storedLines
            = sales.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Transactions\" WHERE \"RefNumber\" = ?"), { number })
                  .toInt();
        const double storedTotal
            = sumOf(sales, QStringLiteral("SELECT \"TotalPriceTaxed\" FROM \"Summary\" WHERE \"RefNumber\" = ?"),
                    { number });
        const Ledger start = ledgerOf(shop.t.app());
        const int summariesAtStart = summaries(till);
        int reprints = 0;

        Operation op;
        op.name = QStringLiteral("a regeneration from the Main Menu");
        op.prepare = [&](QString& error) {
            // A regeneration handed over is printed again and left, as the operator does.
            if (Form17* details = till.shown<Form17>()) {
                day::Sale reprint;
                reprint.what = QStringLiteral("the reprint of %1").arg(number);
                reprint.end = day::Sale::End::Reprint;
                if (!till.completeDetails(reprint, *details)) {
                    error = till.error;
                    return false;
                }
                ++reprints;
            }
            if (!till.toTouchScreen() || !till.mainMenu()) {
                error = till.error;
                return false;
            }
            return true;
        };
        op.attempt = [&] {
            // Passed over by design where they fail: the store of the automatic entry the
            // lines are posted in (a preference of the station) and the sale grid's refresh
            // after a line is posted.
            const qvtest::ExpectedDrops drops { "LineDefaults::setAutoEntryMode", "SaleLine::acceptIntoSale" };
            Form14* menu = till.shown<Form14>();
            if (!menu)
                return false;
            QTest::mouseClick(menu->Command4, Qt::LeftButton);
            menu = till.shown<Form14>();
            if (!menu || !menu->Frame8->isVisible())
                return false;
            const QList<QListWidgetItem*> listed = menu->List1->findItems(QString::number(number), Qt::MatchExactly);
            if (listed.size() != 1)
                return false;
            menu->List1->setCurrentItem(listed.first());
            QTest::mouseClick(menu->Command22, Qt::LeftButton);
            return till.shown<Form17>() != nullptr && till.s().RegeneratingTransaction == 1;
        };
        op.check = [&](bool claimed, const QStringList& messages) {
            QStringList out = totalsFaults(till);
            if (day::stockCounts(shop.t.app()) != start.stock)
                out << QStringLiteral("the stock moved");
            const Ledger now = ledgerOf(shop.t.app());
            if (!day::same(now.turnover, start.turnover) || !day::same(now.balance, start.balance))
                out << QStringLiteral("the till moved: turnover %1, balance %2").arg(now.turnover).arg(now.balance);
            if (summaries(till) != summariesAtStart)
                out << QStringLiteral("%1 summaries after %2").arg(summaries(till)).arg(summariesAtStart);
            if (claimed) {
                if (openLines(till) != storedLines)
                    out << QStringLiteral("%1 lines posted of the %2 stored").arg(openLines(till)).arg(storedLines);
                if (!day::same(openTotal(till), storedTotal))
                    out << QStringLiteral("the lines posted total %1, the sale stored %2")
                               .arg(openTotal(till))
                               .arg(storedTotal);
                QWidget* k = day::keyboard();
                if (!k || k->window() != till.shown<Form17>())
                    out << QStringLiteral("Transaction Details does not hold the keyboard");
            } else {
                if (messages.isEmpty())
                    out << QStringLiteral("the regeneration was refused and no message said so");
                if (openLines(till) != 0)
                    out << QStringLiteral("%1 lines posted though the regeneration was refused").arg(openLines(till));
                if (till.s().RegeneratingTransaction != 0)
                    out << QStringLiteral("the run still regenerates after the refusal");
                if (till.shown<Form17>())
                    out << QStringLiteral("Transaction Details is up though the regeneration was refused");
            }
            return out;
        };
        // Whatever the refusal left up is left by keys alone.
        op.recover = [&](QString& error) { return backByKeys(till, error); };
        op.everyPoint = { FaultyVfs::Kind::Read, FaultyVfs::Kind::Lock };
        const QStringList findings
            = runLoop(shop.t, op,
                      { FaultyVfs::Kind::Read, FaultyVfs::Kind::Lock, FaultyVfs::Kind::Write, FaultyVfs::Kind::Full,
                        FaultyVfs::Kind::Sync, FaultyVfs::Kind::Truncate, FaultyVfs::Kind::Delete });
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        QVERIFY(reprints > 0);
    }
};

QV_TEST(RegenerationIoErrTest)
#include "RegenerationIoErrTest.moc"
