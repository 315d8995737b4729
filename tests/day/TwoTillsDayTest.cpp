// The day of a shop with two tills: two programs selling at the same time on one data
// folder, each this test program started again as a till (DayTillChild) that sells its
// half of the day and writes down what it sold and printed. The checks of a day then
// read both and the folder: every sale its own number, each till's in order and each
// keeping its own lines, receipts, till figures, reports and accounts that agree.

#include "DayPlan.h"

#include "shell/ShellWiring.h"
#include "support/FolderRecord.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QProcessEnvironment>

#include <memory>

using namespace qv;
using namespace day;

namespace {

// The checks that still fail, each with why.
QMap<QString, QString> knownFaults()
{
    return {};
}

} // namespace

class TwoTillsDayTest : public QObject
{
    Q_OBJECT

private slots:
    void twoTillsSellADayAtOnce_data() { bothDecimalSymbols(); }

    // The day split over two programs selling at the same time on one data folder: each
    // is this test program started again as a till (DayTillChild), and writes down what
    // it sold and printed; the checks then read both and the folder.
    void twoTillsSellADayAtOnce()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        prepareShop(t, symbol);
        const std::map<QString, double> stockBefore = stockCounts(t.app());
        QList<QProcess*> tills;
        for (int half = 0; half < 2; ++half) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QV_TEST_CLASS"), QStringLiteral("DayTillChild"));
            env.insert(QStringLiteral("QV_DAY_FOLDER"), t.folder());
            env.insert(QStringLiteral("QV_DAY_HALF"), QString::number(half));
            env.insert(QStringLiteral("QV_DAY_SYMBOL"), symbol);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(), {});
            tills << p;
        }
        for (QProcess* p : tills) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        }
        QList<Sale> sales;
        QList<int> tillOf;
        QList<Receipt> printed;
        QList<std::pair<QString, double>> payments;
        QStringList roadFaults;
        QStringList unfinished;
        for (int half = 0; half < 2; ++half) {
            QFile file(t.path(QStringLiteral("day-%1.json").arg(half)));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const TillDay d = fromJson(QJsonDocument::fromJson(file.readAll()).object());
            if (!d.error.isEmpty())
                unfinished << QStringLiteral("till %1: ").arg(half + 1) + d.error;
            for (const Sale& s : d.sales) {
                sales << s;
                tillOf << half;
            }
            printed << d.receipts;
            payments << d.payments;
            roadFaults << d.roadFaults;
        }

        // The checks, and the reports drawn on a till started afterwards.
        Findings f;
        QStringList reports;
        // Both tills ended their day with every sale completed: no open line is left.
        {
            QSqlQuery left = t.db(qv::DataFile::LocalTmp).exec(
                QStringLiteral("SELECT \"STN\", \"RefNumber\", \"Description\", \"Quantity\", \"StockTaken\" FROM \"Temporary\""));
            while (left.next())
                unfinished << QStringLiteral("an open line left after the day: station %1, number %2, %3 x %4 (stock taken %5)")
                                  .arg(left.value(0).toInt())
                                  .arg(left.value(1).toInt())
                                  .arg(left.value(3).toDouble())
                                  .arg(left.value(2).toString())
                                  .arg(left.value(4).toDouble());
        }
        if (unfinished.isEmpty()) {
            if (storedCount(sales) < 40)
                unfinished << QStringLiteral("%1 sales stored").arg(storedCount(sales));
            Till checker(t.app(), t.dialogs(), symbol);
            if (checker.startDay(OpeningFloat)) {
                f = checkDay(t.app(), sales, tillOf, printed, payments, symbol, checker.tillWindow(), stockBefore);
                reports = reportFaults(checker, symbol);
            } else
                unfinished << QStringLiteral("the till started to read the reports: ") + checker.error;
        }
        const QString dayFault = knownFaults().value(QStringLiteral("Day"));
        if (!dayFault.isEmpty()) {
            // Until the two tills keep apart, what goes wrong first depends on the timing of
            // the two programs: the day is judged as a whole.
            QStringList all = unfinished;
            for (const QStringList* l : {&f.numbers, &f.lines, &f.receipts, &f.till, &f.accounts, &f.discount, &f.stock, &reports,
                                         &roadFaults})
                all << *l;
            tell(QStringLiteral("Two tills"), all);
            expectFailWhileKnown(dayFault, all.isEmpty());
            QVERIFY2(all.isEmpty(), qPrintable(firstOf(all)));
            return;
        }
        QVERIFY2(unfinished.isEmpty(), qPrintable(unfinished.join(QLatin1Char('\n'))));
        verify(f, reports, roadFaults, {}, knownFaults());
    }
};

// One till of the two-program day, run by TwoTillsDayTest as a program of its own: it sells its
// half of the day on the folder it is given and writes down what it did.
class DayTillChild : public QObject
{
    Q_OBJECT

private slots:
    void sellHalfADay()
    {
        const QString folder = qEnvironmentVariable("QV_DAY_FOLDER");
        if (folder.isEmpty())
            QSKIP("run by TwoTillsDayTest as one of two tills");
        const int half = qEnvironmentVariableIntValue("QV_DAY_HALF");
        const QString symbol = qEnvironmentVariable("QV_DAY_SYMBOL");
        auto dialogs = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs& scripted = *dialogs;
        qvtest::FolderRecordWatch record(folder);
        App app(folder, std::move(dialogs));
        record.watch(app);
        provideShellPorts(app);
        Till till(app, scripted, symbol);
        // The halves differ in their roads and in the events among their sales: between
        // them a parked sale resumed by the manager's OK (its lines re-posted) and one
        // resumed by Enter on the number box, scans pressed again over a code no item
        // has, and QuickSell ticked on the POS Settings page for two sales and unticked
        // again, each while the other till sells the same items.
        const unsigned events = half == 0 ? (Refund | ChargeWithDiscount | Cancel | ParkAndNewSlot | Reprint)
                                          : (Charge | JobCosting | AccountPayment | QuickSell | ScansAfterSideButtons
                                             | ResumeWithEnter);
        if (beginDay(till))
            sellDay(till, half == 0 ? 21 : 26, events, half);
        till.roadFaults << till.quickSellFaults;
        // On the shop's server the till keeps the shared tables there, never in the folder.
        for (const QString& use : record.uses())
            till.roadFaults << QStringLiteral("the data folder's own record of the shared tables, on the server: ") + use;
        QFile file(QDir(folder).filePath(QStringLiteral("day-%1.json").arg(half)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(toJson(till, receipts(app, itemNames()))).toJson());
    }
};

QV_TEST(TwoTillsDayTest)
QV_TEST(DayTillChild)
#include "TwoTillsDayTest.moc"
