// A scanned line accepted on the Price Computer while the writes of the open-sale and
// stock files fail one after another: the line is in the open sale with its stock moved,
// or neither, with a message; the grid and the running totals show what the files hold
// (a grid whose refresh failed after the line was stored keeps what it showed, and shows
// the line on its next refresh).

#include "IoErrFixture.h"
#include "support/TestRegistry.h"

using namespace qv;
using namespace ioerr;

class ScanLineIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    void scannedLineUnderFaults_data() { day::bothDecimalSymbols(); }

    void scannedLineUnderFaults()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        day::prepareShop(t, symbol);
        qvtest::switchInterlockOn(t.app());
        printingSession(t.app()).recordOnly = true;
        day::Till till(t.app(), t.dialogs(), symbol);
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        const Ledger start = ledgerOf(t.app());
        int linesBefore = 0;
        // Whether the grid's refresh after the line failed (the line is stored all the same).
        bool gridNotRefreshed = false;

        Operation op;
        op.name = QStringLiteral("a scanned line (%1)").arg(symbol);
        op.prepare = [&](QString& error) {
            if (!till.toTouchScreen()) {
                error = till.error;
                return false;
            }
            linesBefore = int(till.a.data()
                                  .local(DataFile::LocalTmp)
                                  .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"),
                                          { till.s().CurrentStn })
                                  .toInt());
            return true;
        };
        op.attempt = [&] {
            const int shownBefore = till.touch()->DBGrid1->model()->rowCount();
            const qvtest::ExpectedDrops refresh { "SaleLine::acceptIntoSale" };
            QWidget* k = day::keyboard();
            QTest::keyClicks(k, QStringLiteral("4000000000013"));
            QTest::keyClick(k, Qt::Key_Return);
            if (till.shown<Form55>())
                QTest::keyClick(day::keyboard(), Qt::Key_Return);
            gridNotRefreshed = refresh.seen() > 0;
            if (gridNotRefreshed && till.touch()->DBGrid1->model()->rowCount() != shownBefore)
                return false;
            return !till.shown<Form55>()
                && (gridNotRefreshed || till.touch()->DBGrid1->model()->rowCount() == linesBefore + 1);
        };
        op.check = [&](bool claimed, const QStringList& messages) {
            QStringList out = openSaleFaults(till, gridNotRefreshed ? 1 : 0) + ledgerFaults(t.app(), start);
            const int lines = till.a.data()
                                  .local(DataFile::LocalTmp)
                                  .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"),
                                          { till.s().CurrentStn })
                                  .toInt();
            if (lines != linesBefore + (claimed ? 1 : 0))
                out << QStringLiteral("%1 open lines after %2 (%3)")
                           .arg(lines)
                           .arg(linesBefore)
                           .arg(claimed ? "accepted" : "refused");
            if (!claimed && messages.isEmpty())
                out << QStringLiteral("the line was not taken and no message said so");
            if (!till.toTouchScreen())
                out << till.error;
            return out;
        };
        const QStringList findings = runLoop(t, op);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

QV_TEST(ScanLineIoErrTest)
#include "ScanLineIoErrTest.moc"
