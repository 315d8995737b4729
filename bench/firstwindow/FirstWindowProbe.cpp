// Loaded into a program by the start benchmark (LD_PRELOAD): when the program's first
// window is exposed it writes the moment (CLOCK_MONOTONIC, nanoseconds) and the processor
// time the process has used so far (nanoseconds, all its threads) to its standard output
// as "first-window <ns> <cpu ns>" and asks the event loop to end, so that the program goes
// through its normal end. The program itself is not changed for the measurement.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace {

class FirstWindowProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose && watched->isWindowType()) {
            m_seen = true;
            timespec now {};
            timespec cpu {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            std::printf("first-window %lld %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                        static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
            std::fflush(stdout);
            // Asked again and again: a loop of the start still running (a sound played to
            // its end, a message) ends first, then the program's own loop.
            auto* again = new QTimer(QCoreApplication::instance());
            QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::exit(0); });
            again->start(20);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

void installProbe()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstWindowProbe(app));
}

__attribute__((constructor)) void registerProbe()
{
    qAddPreRoutine(installProbe);
}

} // namespace
