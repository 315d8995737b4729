/*
 * Plays the shop's other stations for a test. AnotherStationHolds keeps an interlock flag from
 * inside this process, while interlockStation and fileWriter run as child processes that report
 * each step as a line on their output and, where they hold something, wait for a line on their
 * input. The parent starts them with the two start functions and follows them with waitForLine.
 * NoticePaints counts, in this process, how often the waiting notice is painted.
 */
#include "support/OtherStation.h"

#include "support/ServerStore.h"
#include "support/StoredSale.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellWiring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qvtest {

// Success is told by operator bool and not by an exception, so a test must check it before relying
// on the flag being held.
AnotherStationHolds::AnotherStationHolds(TestApp& t, int flag)
{
    if (!onServerStore()) {
        const QString path = flag == 1 ? t.app().state().FlagFilePath1
            : flag == 2                ? t.app().state().FlagFilePath2
                                       : t.app().state().FlagFilePath3;
        m_fd = ::open(QFile::encodeName(t.app().data().resolve(path)).constData(), O_RDWR | O_CREAT, 0644);
        // The mark is written before the lock is taken, and the flag counts as held only when
        // opening, writing and locking all succeeded. The lock belongs to this open descriptor, so
        // it also shuts out other descriptors in the same process.
        m_held = m_fd >= 0 && ::write(m_fd, " 1\r\n", 4) == 4 && ::flock(m_fd, LOCK_EX) == 0;
        return;
    }
    // A second program on the folder, started as the shop's tills start: on the server.
    m_other = std::make_unique<qv::App>(t.folder(), std::make_unique<qv::ScriptedDialogs>());
    qv::provideShellPorts(*m_other);
    startWithTheShopsChoice(*m_other);
    m_hold = std::make_unique<qv::InterlockHold>(*m_other, flag);
    m_held = bool(*m_hold);
}

AnotherStationHolds::~AnotherStationHolds()
{
    // The hold was made on the second App, so it goes before that App does. On a folder, closing
    // the descriptor gives up the file's lock.
    m_hold.reset();
    m_other.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

// Arguments are the mode, the folder and the flag. Exit code 2 means that the flag was not got, 3
// that the input ended before a line came.
int interlockStation(const QStringList& arguments)
{
    const QString mode = arguments.value(0);
    qv::App app(arguments.value(1), std::make_unique<qv::ScriptedDialogs>());
    qv::CopyNetworkSettingsToState(app);
    qv::Interlock& lock = qv::Interlock::of(app);
    lock.setTiming({20, 21, 40, 600000});
    lock.setBeep({});
    qv::InterlockHold held(app, arguments.value(2).toInt());
    if (!held)
        return 2;
    std::fputs(mode == QLatin1String("hold") ? "held\n" : "took\n", stdout);
    std::fflush(stdout);
    if (mode == QLatin1String("hold")) {
        char line[64];
        // Blocks here with the flag held until the parent writes a line or closes the input.
        if (!std::fgets(line, sizeof line, stdin))
            return 3;
    }
    // Released before it is said, so a parent that reads "released" can count on the flag having
    // been given back.
    held.release();
    std::fputs("released\n", stdout);
    std::fflush(stdout);
    return 0;
}

int fileWriter(const QStringList& arguments)
{
    sqlite3* db = nullptr;
    // Opened without the create flag, so a wrong path fails instead of leaving a new, empty
    // database behind.
    if (sqlite3_open_v2(QFile::encodeName(arguments.value(0)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    // As a station's connection waits: the station it keeps waiting looks at the file's
    // lock now and then (a read lock for an instant), which must not fail this COMMIT.
    sqlite3_busy_timeout(db, 30000);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first
    // statement, and "writing" would be said too early.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 3;
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 4;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 5;
    sqlite3_close(db);
    std::fputs("written\n", stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

std::unique_ptr<QProcess> startFileWriter(const QString& folder, const QString& file)
{
    QProcessEnvironment env;
    // Selects the helper registered under this name at the end of the file.
    env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("fileWriter"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return startThisProgram(env, {folder + QLatin1Char('/') + file});
}

std::unique_ptr<QProcess> startInterlockStation(const QString& mode, const QString& folder, int flag)
{
    // A station without windows: it needs no display, whatever this program runs on.
    QProcessEnvironment env;
    env.insert(QStringLiteral("QV_TEST_HELPER"), QStringLiteral("interlockStation"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return startThisProgram(env, {mode, folder, QString::number(flag)});
}

NoticePaints::NoticePaints()
{
    // A filter on the application sees the events of the objects in its thread, so the notice need
    // not exist yet.
    QCoreApplication::instance()->installEventFilter(this);
}

NoticePaints::~NoticePaints()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool NoticePaints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("InterlockWaitNotice"))
        ++paints;
    // The event is only counted and goes on to its widget.
    return false;
}

bool waitForLine(QProcess& process, const QByteArray& line)
{
    // Woken by what the process writes; given up on only after 30 s, since a process started
    // beside a full test run may take a while to get there.
    QByteArray seen;
    QDeadlineTimer deadline(30000);
    while (!seen.contains(line) && !deadline.hasExpired()) {
        // Each wait lasts 1 to 1000 ms: with 250 ms left it is 250. The lower bound matters
        // because a negative time would make Qt wait without limit.
        process.waitForReadyRead(int(std::min<qint64>(1000, std::max<qint64>(1, deadline.remainingTime()))));
        seen += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning) {
            // Picks up what the process wrote just before it ended.
            seen += process.readAllStandardOutput();
            break;
        }
    }
    return seen.contains(line);
}

} // namespace qvtest

QV_TEST_HELPER(interlockStation, qvtest::interlockStation)
QV_TEST_HELPER(fileWriter, qvtest::fileWriter)
