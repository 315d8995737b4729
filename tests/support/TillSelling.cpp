/*
 * Sells on a till in a process of its own. startTillSelling has startTestHelper run the helper
 * registered under the name tillSelling, which reads its arguments back by position, so the two
 * lists must keep the same order. The helper opens an App on the folder, begins the day, and then
 * scans and pays sale after sale, printing two numbers for each. It stops at the first failure,
 * and its exit code tells the step: 2 too few arguments, 3 the day, 4 a scan, 5 the payment.
 */
#include "support/TillSelling.h"

#include "day/DayPlan.h"
#include "support/StoredSale.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellWiring.h"

#include <cstdio>

using namespace qv;

namespace qvtest {

namespace {

int tillSelling(const QStringList& arguments)
{
    if (arguments.size() < 5)
        return 2;
    const QString folder = arguments.at(0);
    const int sales = arguments.at(1).toInt();
    const int lines = arguments.at(2).toInt();
    const QString code = arguments.at(3);
    const QString item = arguments.at(4);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Taken before the pointer moves into the App, because the till needs the dialogs too and the
    // local pointer is given up by then.
    ScriptedDialogs& scripted = *dialogs;
    App app(folder, std::move(dialogs));
    provideShellPorts(app);
    day::Till till(app, scripted, arguments.value(5, QStringLiteral(".")));
    if (!day::beginDay(till)) {
        std::fprintf(stderr, "the day did not begin: %s\n", qPrintable(till.error));
        return 3;
    }
    for (int i = 0; i < sales; ++i) {
        day::Sale sale;
        sale.what = QStringLiteral("sale %1").arg(i + 1);
        for (int k = 0; k < lines; ++k)
            if (!till.sellByScan(sale, code, item)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(sale.what), qPrintable(till.error));
                return 4;
            }
        day::Till::Payment cash;
        cash.cash = -1;
        if (!till.doneAndPay(sale, cash)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sale.what), qPrintable(till.error));
            return 5;
        }
        std::printf("%d %d\n", int(sale.firstNumber), int(sale.number));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

std::unique_ptr<QProcess> startTillSelling(const QString& folder, int sales, int lines, const QString& code,
                                           const QString& item, const QString& symbol)
{
    return startTestHelper(QStringLiteral("tillSelling"),
                           {folder, QString::number(sales), QString::number(lines), code, item, symbol});
}

} // namespace qvtest

QV_TEST_HELPER(tillSelling, qvtest::tillSelling)
