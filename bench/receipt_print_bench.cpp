// The wait after Transaction Details' OK with a receipt printer: from the click on OK to the
// "Transaction Complete" confirmation, on a shop that prints every sale on its roll printer
// and kicks its drawer through it, printer A being a queue of a CUPS daemon of the bench's
// own (a cups-pdf queue: the receipt spooled and turned into a PDF as a real queue does).
// Each sale is three scanned lines paid with a note, sold through the real windows. Beside
// it, the steps the wait is made of, each timed on its own: the list of printers asked of
// the print system, a printer's page set up, the receipt drawn and spooled (the stored
// sale printed), and the drawer kicked. The goal is a median under 300 ms.
//
// Arguments: the number of sales (default 40). Without CUPS and cups-pdf, or when not run
// as root (the cups-pdf backend needs it), the bench says so and ends.

#include "BenchSupport.h"

#include "core/Passwords.h"
#include "day/DayPlan.h"
#include "platform/Printers.h"
#include "printing/CashDrawer.h"
#include "printing/TransactionPrinting.h"
#include "shell/ShellWiring.h"
#include "support/CupsDaemon.h"

#include <QApplication>

using namespace qv;
using namespace day;

namespace {

const QString Symbol = QStringLiteral(".");
const QString Queue = QStringLiteral("Receipts");
constexpr double GoalMs = 300;

void setSetting(App& a, const char* name, const QVariant& value)
{
    const auto [table, field] = a.settings().location(QLatin1String(name));
    a.settings().storeField(table, field, value);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qv::Passwords::setHashCost(qv::Passwords::minimumHashCost());
    const int sales = qvbench::itemCount(argc, argv, 40);

    qvtest::CupsDaemon cups;
    const QString notStarted = cups.start({Queue});
    if (!notStarted.isEmpty()) {
        QTextStream(stdout) << QStringLiteral("receipt printing: not measured, %1\n").arg(notStarted);
        return 0;
    }
    const int index = int(Printers::names().indexOf(Queue));
    if (index < 0) {
        QTextStream(stdout) << QStringLiteral("receipt printing: not measured, the queue is not listed\n");
        return 1;
    }

    qvtest::TestApp t;
    prepareShop(t, Symbol);
    App& a = t.app();
    for (const char* name : {"RollPrinterIndexA", "RollPrinterIndexB", "A4PrinterIndexA", "A4PrinterIndexB"})
        setSetting(a, name, index);
    // The drawer opened by the receipt printer.
    setSetting(a, "DrawerDriverOrSerial", 0);
    setSetting(a, "DrawerOnPrinter", 1);
    // Stock for the whole run.
    t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 100000"));
    qv::provideShellPorts(a);
    Till till(a, t.dialogs(), Symbol);
    if (!till.startDay(OpeningFloat)) {
        QTextStream(stdout) << QStringLiteral("receipt printing: the day did not start: %1\n").arg(till.error);
        return 1;
    }

    qvbench::Samples waits;
    for (int i = 0; i < sales; ++i) {
        Sale sale;
        sale.what = QStringLiteral("sale %1").arg(i);
        for (int k = 0; k < 3; ++k) {
            const Product& p = products[(i * 5 + k * 7) % productCount];
            if (!till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item))) {
                QTextStream(stdout) << QStringLiteral("receipt printing: %1\n").arg(till.error);
                return 1;
            }
        }
        Form17* details = till.done();
        if (!details) {
            QTextStream(stdout) << QStringLiteral("receipt printing: no Transaction Details\n");
            return 1;
        }
        typeOver(details->CashTendered, written(100, Symbol));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(details->Command3, Qt::LeftButton);
        const bool confirmed = till.shown<TransComplete>() != nullptr;
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!confirmed || !t.dialogs().messageNumbers().isEmpty()) {
            QTextStream(stdout) << QStringLiteral("receipt printing: %1 was not confirmed (%2)\n")
                                       .arg(sale.what, till.lastMessage());
            return 1;
        }
        waits.add(ms);
        if (!till.transactionComplete(sale)) {
            QTextStream(stdout) << QStringLiteral("receipt printing: %1\n").arg(till.error);
            return 1;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const bool spooled = cups.jobsDone();

    // The steps, each on its own.
    const qint32 last = till.sales.last().number;
    qvbench::Samples listed, pageSetUp, printed, drawer;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        (void)Printers::names();
        listed.add(clock.nsecsElapsed() / 1e6);
        clock.restart();
        (void)PrintCanvas::printer(index, a.dataFolder());
        pageSetUp.add(clock.nsecsElapsed() / 1e6);
        clock.restart();
        (void)PrintTransaction(a, last, {});
        printed.add(clock.nsecsElapsed() / 1e6);
        clock.restart();
        CashDrawer::Options options;
        options.askPassword = false;
        (void)CashDrawer::open(a, options);
        drawer.add(clock.nsecsElapsed() / 1e6);
    }
    cups.jobsDone();

    const auto line = [](const QString& what, const qvbench::Samples& s) {
        QTextStream(stdout) << QStringLiteral("  %1: median %2 ms, p95 %3 ms\n")
                                   .arg(what, -42)
                                   .arg(s.median(), 0, 'f', 1)
                                   .arg(qvbench::Samples::percentileOf(s.ms, 0.95), 0, 'f', 1);
    };
    const auto p95Of = [](const std::vector<double>& v) { return qvbench::Samples::percentileOf(v, 0.95); };
    QTextStream(stdout) << QStringLiteral("OK to Transaction Complete, receipt printer and drawer: %1 sales, median %2 ms%3, "
                                          "p95 %4 ms, max %5 ms, all spooled %6 (load %7)\n")
                               .arg(waits.ms.size())
                               .arg(waits.median(), 0, 'f', 0)
                               .arg(qvbench::checkLimit(waits.median(), GoalMs, waits.noise(qvbench::Samples::medianOf)))
                               .arg(p95Of(waits.ms), 0, 'f', 0)
                               .arg(qvbench::Samples::maxOf(waits.ms), 0, 'f', 0)
                               .arg(spooled ? QStringLiteral("yes") : QStringLiteral("no"))
                               .arg(qvbench::loadAverage());
    line(QStringLiteral("the printers listed"), listed);
    line(QStringLiteral("a printer's page set up"), pageSetUp);
    line(QStringLiteral("the stored sale drawn and spooled"), printed);
    line(QStringLiteral("the drawer kicked, its command waited for"), drawer);
    return spooled ? qvbench::exitStatus() : 1;
}
