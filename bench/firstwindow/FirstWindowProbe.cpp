// Loaded into a program by the start benchmark (LD_PRELOAD): when the program's first
// window is exposed it writes the moment (CLOCK_MONOTONIC, nanoseconds) and the processor
// time the process has used so far (nanoseconds, all its threads) to its standard output
// as "first-window <ns> <cpu ns>"; when a window first takes keys (the active window
// enabled, no longer inert) it writes "usable <ns> <cpu ns>"
// and asks the event loop to end, so that the program goes through its normal end. With
// QV_PROBE_KILL set it kills its program outright at that moment instead, as a power cut
// would: the program's end is not clean. The program itself is not changed for the
// measurement.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void printMoment(const char* what)
{
    timespec now {};
    timespec cpu {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::printf("%s %lld %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec);
    std::fflush(stdout);
}

// Whether a window of the program takes keys now: the active window (or, where the
// platform activates none, a window shown) is enabled, not inert while the program checks
// its files, and no other window holds the keyboard modally. The probe looks only while
// the event loop runs: a start that blocks it takes no keys meanwhile either.
bool takesKeys()
{
    const auto ready = [](QWidget* w) {
        QWidget* modal = QApplication::activeModalWidget();
        return w && w->isVisible() && w->isEnabled() && (!modal || modal == w);
    };
    if (QWidget* window = QApplication::activeWindow())
        return ready(window);
    const auto tops = QApplication::topLevelWidgets();
    return std::any_of(tops.cbegin(), tops.cend(), ready);
}

class FirstWindowProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose && watched->isWindowType()) {
            m_seen = true;
            printMoment("first-window");
            // Looked at again and again until a window takes keys: a start that checks its
            // files with the window inert is usable only then.
            auto* poll = new QTimer(QCoreApplication::instance());
            QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                if (!takesKeys())
                    return;
                poll->stop();
                printMoment("usable");
                if (qEnvironmentVariableIsSet("QV_PROBE_KILL"))
                    std::raise(SIGKILL);
                // Asked again and again: a loop of the start still running (a sound played
                // to its end, a message) ends first, then the program's own loop.
                auto* again = new QTimer(QCoreApplication::instance());
                QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::exit(0); });
                again->start(20);
            });
            poll->start(2);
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
