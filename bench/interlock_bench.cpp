// Median time of an uncontended take and release of an interlock flag (the bracket
// around every shared update). Target: under 1 ms.
#include "BenchSupport.h"

#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "support/TestApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    qvtest::TestApp t(false);
    t.app().state().InterlockSwitch = 1;
    qv::Interlock& lock = qv::Interlock::of(t.app());

    bool ok = true;
    const double pair = qvbench::medianMs(2000, [&] {
        ok = lock.acquire(3) && ok;
        lock.release(3);
    });
    qvbench::report(QStringLiteral("interlock take + release, uncontended (data folder: %1)").arg(t.folder()), pair);

    const double nested = qvbench::medianMs(2000, [&] {
        ok = lock.acquire(1) && ok;
        ok = lock.acquire(1) && ok; // counted, no file access
        lock.release(1);
        lock.release(1);
    });
    qvbench::report(QStringLiteral("interlock nested take + two releases"), nested);

    const double reset = qvbench::medianMs(500, [&] { lock.reset(); });
    qvbench::report(QStringLiteral("interlock reset of three flags"), reset);
    return ok ? 0 : 1;
}
