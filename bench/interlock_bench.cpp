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
        const qv::InterlockHold flag3(t.app(), 3);
        ok = bool(flag3) && ok;
    });
    qvbench::report(QStringLiteral("interlock take + release, uncontended (data folder: %1)").arg(t.folder()), pair);

    const double nested = qvbench::medianMs(2000, [&] {
        const qv::InterlockHold outer(t.app(), 1);
        const qv::InterlockHold inner(t.app(), 1); // counted, no file access
        ok = outer && inner && ok;
    });
    qvbench::report(QStringLiteral("interlock nested take + two releases"), nested);

    const double reset = qvbench::medianMs(500, [&] { lock.reset(); });
    qvbench::report(QStringLiteral("interlock reset of three flags"), reset);
    return ok ? 0 : 1;
}
