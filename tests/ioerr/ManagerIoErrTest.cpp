// The transaction manager's park (New, then OK) and resume (the parked number chosen, then
// OK) while the file operations they make fail one after another: the sale in hand is the
// one whose lines the run totals, the open sale is never lost or doubled, and no
// transaction stays held that the program does not work on or left lines in.

#include "IoErrFixture.h"
#include "support/TestRegistry.h"

#include <QComboBox>

using namespace qv;
using namespace ioerr;

namespace {

int linesOf(day::Till& till, int stn)
{
    return till.db(DataFile::LocalTmp)
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\" WHERE \"STN\" = ?"), { stn })
        .toInt();
}

Form7* managerByF5(day::Till& till)
{
    if (!till.toTouchScreen())
        return nullptr;
    QTest::keyClick(day::keyboard(), Qt::Key_F5);
    Form7* m = till.shown<Form7>();
    if (m)
        m->noticePauses = false;
    return m;
}

// F5, New and OK: the sale in hand is parked in its slot and the next sale begins in a
// new one. True when the manager went and the run stands in a slot other than `from`
// (read from the run alone, so that no read of the test's meets a fault still armed).
bool parkByOk(day::Till& till, int from)
{
    Form7* m = managerByF5(till);
    if (!m)
        return false;
    QTest::mouseClick(m->Command4, Qt::LeftButton);
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    return !till.shown<Form7>() && till.s().CurrentStn != from;
}

// The park, true when the run stands in an empty slot other than `from`.
bool park(day::Till& till, int from)
{
    return parkByOk(till, from) && linesOf(till, till.s().CurrentStn) == 0;
}

// F5, the parked number chosen in the manager's box and OK: the parked sale is in hand.
bool resume(day::Till& till, int stn)
{
    Form7* m = managerByF5(till);
    if (!m)
        return false;
    const int index = m->Combo1->findText(QString::number(stn));
    if (index >= 0)
        emit m->Combo1->activated(index);
    QTest::mouseClick(m->Command1, Qt::LeftButton);
    return !till.shown<Form7>() && till.s().CurrentStn == stn;
}

// Whatever a failed step left up goes: the manager by its OK, then back to the touch screen.
bool backToTheSale(day::Till& till, QString& error)
{
    if (Form7* m = till.shown<Form7>())
        QTest::mouseClick(m->Command1, Qt::LeftButton);
    if (!till.toTouchScreen()) {
        error = till.error;
        return false;
    }
    return true;
}

} // namespace

class ManagerIoErrTest : public QObject
{
    Q_OBJECT

    struct Shop
    {
        Shop()
            : till(t.app(), t.dialogs(), QStringLiteral("."))
        {
            day::prepareShop(t, QStringLiteral("."));
            qvtest::switchInterlockOn(t.app());
            printingSession(t.app()).recordOnly = true;
        }
        qvtest::TestApp t;
        day::Till till;
    };

    // What is wrong after a park or a resume: the sale in hand against the files, the
    // parked sale's lines, the lines of every slot together.
    static QStringList slotFaults(day::Till& till, int parkedLines, int totalLines)
    {
        QStringList out = openSaleFaults(till);
        const int all
            = till.db(DataFile::LocalTmp).scalar(QStringLiteral("SELECT COUNT(*) FROM \"Temporary\"")).toInt();
        if (all != totalLines)
            out << QStringLiteral("%1 open lines in all, %2 before").arg(all).arg(totalLines);
        Q_UNUSED(parkedLines);
        return out;
    }

private slots:
    void initTestCase() { FaultyVfs::install(); }

    void parkAndResumeUnderFaults()
    {
        Shop shop;
        day::Till& till = shop.till;
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Sale sale;
        QVERIFY2(till.sellByScan(sale, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                     && till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant")),
                 qPrintable(till.error));
        const int parked = till.s().CurrentStn;
        const int lines = linesOf(till, parked);
        int from = parked;

        // Park: from the slot with the sale to a new empty one.
        Operation parking;
        parking.name = QStringLiteral("a park (New)");
        parking.prepare = [&](QString& error) {
            if (till.s().CurrentStn != parked && !resume(till, parked)) {
                error = QStringLiteral("the parked sale was not resumed");
                return false;
            }
            from = till.s().CurrentStn;
            return backToTheSale(till, error);
        };
        parking.attempt = [&] { return parkByOk(till, from); };
        parking.check = [&](bool claimed, const QStringList& messages) {
            QStringList out = slotFaults(till, lines, lines);
            if (claimed && linesOf(till, till.s().CurrentStn) != 0)
                out << QStringLiteral("the new sale stands in slot %1, which holds %2 lines")
                           .arg(till.s().CurrentStn)
                           .arg(linesOf(till, till.s().CurrentStn));
            if (linesOf(till, parked) != lines)
                out << QStringLiteral("the parked sale holds %1 lines of %2").arg(linesOf(till, parked)).arg(lines);
            if (!claimed && messages.isEmpty() && till.s().CurrentStn != from)
                out << QStringLiteral("the park stopped half way and no message said so");
            return out;
        };
        parking.recover = [&](QString& error) { return backToTheSale(till, error); };
        QStringList findings = runLoop(shop.t, parking);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));

        // Resume: from an empty slot back to the parked sale.
        Operation resuming;
        resuming.name = QStringLiteral("a resume");
        resuming.prepare = [&](QString& error) {
            if (till.s().CurrentStn == parked && !park(till, parked)) {
                error = QStringLiteral("the sale was not parked");
                return false;
            }
            return backToTheSale(till, error);
        };
        resuming.attempt = [&] { return resume(till, parked); };
        resuming.check = [&](bool claimed, const QStringList& messages) {
            QStringList out = slotFaults(till, lines, lines);
            if (!claimed && messages.isEmpty())
                out << QStringLiteral("the parked sale was not resumed and no message said so");
            return out;
        };
        resuming.recover = [&](QString& error) { return backToTheSale(till, error); };
        // Each read and lock of a resume may leave the run in a state of its own (the
        // parked lines read or not, the sale in hand switched or not): every one is tried.
        resuming.everyPoint = { FaultyVfs::Kind::Read, FaultyVfs::Kind::Lock };
        findings = runLoop(shop.t, resuming,
                           { FaultyVfs::Kind::Write, FaultyVfs::Kind::Full, FaultyVfs::Kind::Sync,
                             FaultyVfs::Kind::Truncate, FaultyVfs::Kind::Lock, FaultyVfs::Kind::Delete,
                             FaultyVfs::Kind::Read });
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

QV_TEST(ManagerIoErrTest)
#include "ManagerIoErrTest.moc"
