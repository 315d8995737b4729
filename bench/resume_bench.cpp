// A resume on the transaction manager: from the click on its OK, on a parked sale of three
// lines, to the sale screen that takes keys (the sales schedule in front, its scan box
// holding the keyboard, its window shown on the screen), with the notice the manager gives
// and the whoosh it plays. Each resume is checked: the running total is the sum of the
// parked lines, to the cent. Between two resumes the sale is parked again (New and OK) and
// the till goes back to the touch screen, outside the timing. The goal is a median under
// 300 ms. Run under an X server (scripts/bench.sh starts a virtual one when there is no
// display) it measures what a shop's screen shows; without one it runs offscreen and says so.
//
// Arguments: the number of resumes (default 9, at least 5).

#include "BenchSupport.h"

#include "core/Passwords.h"
#include "day/DayPlan.h"
#include "shell/ShellWiring.h"

#include <QApplication>
#include <QWindow>

using namespace qv;
using namespace day;

namespace {

const QString Symbol = QStringLiteral(".");
constexpr double GoalMs = 300;

int fail(const QString& why)
{
    QTextStream(stdout) << QStringLiteral("resume: %1\n").arg(why);
    return 1;
}

// The sum of the open lines of transaction `stn`, both taxes included.
double openTotal(Till& till, int stn)
{
    return till.db(DataFile::LocalTmp)
        .scalar(QStringLiteral("SELECT TOTAL(\"TotalPrice\" + \"Tax\") FROM \"Temporary\" WHERE \"STN\" = ?"), {stn})
        .toDouble();
}

// The schedule in front with the keyboard in its scan box, and its window on the screen.
bool takesKeys(Till& till)
{
    Form56* schedule = till.shown<Form56>();
    if (!schedule || QApplication::focusWidget() != schedule->ScheduleScanBox || !schedule->isEnabled())
        return false;
    const QWindow* window = schedule->windowHandle();
    return window && window->isExposed() && QGuiApplication::focusWindow() == window;
}

} // namespace

int main(int argc, char** argv)
{
    const bool display = qEnvironmentVariableIsSet("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    QApplication application(argc, argv);
    qv::Passwords::setHashCost(qv::Passwords::minimumHashCost());
    const int runs = std::max(5, qvbench::itemCount(argc, argv, 9));

    qvtest::TestApp t;
    prepareShop(t, Symbol);
    App& a = t.app();
    t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 100000"));
    qv::provideShellPorts(a);
    Till till(a, t.dialogs(), Symbol);
    if (!till.startDay(OpeningFloat))
        return fail(till.error);
    Sale sale;
    sale.what = QStringLiteral("the parked sale");
    if (!till.sellByScan(sale, QStringLiteral("4000000000211"), QStringLiteral("Croissant"), 2)
        || !till.sellByScan(sale, QStringLiteral("4000000000341"), QStringLiteral("Granola Bar"))
        || !till.sellByScan(sale, QStringLiteral("4000000000068"), QStringLiteral("Americano")))
        return fail(till.error);
    const int parked = till.s().CurrentStn;
    const double total = openTotal(till, parked);

    qvbench::Samples resumes;
    for (int i = 0; i < runs; ++i) {
        // Parked: F5, New and OK on the touch screen; a new, empty sale is in hand.
        if (!till.toTouchScreen())
            return fail(till.error);
        QTest::keyClick(keyboard(), Qt::Key_F5);
        till.atNextManager = [](Form7& m) { QTest::mouseClick(m.Command4, Qt::LeftButton); };
        if (!till.managerOk() || till.s().CurrentStn == parked)
            return fail(QStringLiteral("the sale was not parked (%1)").arg(till.error));
        if (!till.toTouchScreen())
            return fail(till.error);
        // F5 offers the parked number; its OK is timed.
        QTest::keyClick(keyboard(), Qt::Key_F5);
        Form7* m = till.shown<Form7>();
        if (!m || m->Combo1->currentText() != QString::number(parked))
            return fail(QStringLiteral("the manager did not offer the parked sale"));
        // The notice as a shop sees it (the steps before turned its pauses off).
        m->noticePauses = true;
        QTest::qWait(50);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(m->Command1, Qt::LeftButton);
        while (!takesKeys(till) && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!takesKeys(till))
            return fail(QStringLiteral("the schedule did not take keys after the resume"));
        if (till.s().CurrentStn != parked || !same(till.s().RunningTotal, total))
            return fail(QStringLiteral("the resumed sale totals %1, its lines %2").arg(till.s().RunningTotal).arg(total));
        if (!t.dialogs().messageNumbers().isEmpty())
            return fail(till.lastMessage());
        resumes.add(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The notice goes before the next run.
        QTest::qWait(1200);
    }
    QTextStream(stdout) << QStringLiteral("manager's OK to the resumed sale taking keys (%1, three lines): %2 resumes, "
                                          "median %3 ms%4, max %5 ms (load %6)\n")
                               .arg(display ? QStringLiteral("X server") : QStringLiteral("offscreen, no X server"))
                               .arg(resumes.ms.size())
                               .arg(resumes.median(), 0, 'f', 0)
                               .arg(qvbench::checkLimit(resumes.median(), GoalMs, resumes.noise()))
                               .arg(qvbench::Samples::maxOf(resumes.ms), 0, 'f', 0)
                               .arg(qvbench::loadAverage());
    return qvbench::exitStatus();
}
