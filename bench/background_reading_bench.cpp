// The reading of every page of a data file that a running program makes in the background
// once a day (DataFileReading::copyAndCheck: a copy made a slice of pages at a time, then
// SQLite's quick check of the copy), on the stock file of a shop folder (usage:
// background_reading_bench FOLDER [seconds]; the folders program_start_bench makes serve).
// Beside it another connection commits a stock movement every 20 ms, as a till selling
// does: the commits' median, 95th percentile and longest time are printed with the reading
// under way and without it, and the reading's own time (it starts over when a commit
// lands in the middle of its copy, as SQLite's online backup does). Nothing is asserted.

#include "BenchSupport.h"

#include "core/data/DataFileReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {

// Commits a stock movement every 20 ms on `path` until `stop`; each commit's time.
qvbench::Samples commitsUntil(const QString& path, const std::atomic<bool>& stop, int atLeast)
{
    qvbench::Samples commits;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    sqlite3_busy_timeout(h, 10000);
    for (int n = 0; !stop || n < atLeast; ++n) {
        QElapsedTimer clock;
        clock.start();
        if (sqlite3_exec(h,
                         "BEGIN IMMEDIATE; UPDATE \"Inventory\" SET \"StockCount\" = \"StockCount\" - 1 "
                         "WHERE rowid = 1 + abs(random() % 1000); COMMIT",
                         nullptr, nullptr, nullptr)
            != SQLITE_OK)
            qFatal("a commit failed: %s", sqlite3_errmsg(h));
        commits.add(clock.nsecsElapsed() / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_close(h);
    return commits;
}

void print(const QString& what, const qvbench::Samples& s)
{
    QTextStream(stdout) << QStringLiteral("  commits %1: %2 commits, median %3 ms, p95 %4 ms, longest %5 ms\n")
                               .arg(what, -28)
                               .arg(s.ms.size())
                               .arg(s.median(), 0, 'f', 2)
                               .arg(qvbench::Samples::percentileOf(s.ms, 0.95), 0, 'f', 2)
                               .arg(qvbench::Samples::maxOf(s.ms), 0, 'f', 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        qFatal("usage: background_reading_bench FOLDER [seconds]");
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString stock = QDir(folder).filePath(QStringLiteral("Stock.db"));
    const QString copy = QDir(folder).filePath(QStringLiteral(".reading-bench.db"));
    QTextStream(stdout) << QStringLiteral("%1: Stock.db %2 MB, load %3\n")
                               .arg(folder)
                               .arg(QFileInfo(stock).size() / (1024 * 1024))
                               .arg(qvbench::loadAverage());

    // The reading alone.
    QElapsedTimer clock;
    clock.start();
    if (!qv::DataFileReading::copyAndCheck(stock, copy).sound)
        qFatal("the stock file did not read whole");
    QFile::remove(copy);
    QTextStream(stdout) << QStringLiteral("  reading alone: %1 ms\n").arg(clock.nsecsElapsed() / 1e6, 0, 'f', 0);

    // Commits without the reading, then with it under way.
    std::atomic<bool> stop{false};
    std::thread quiet([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        stop = true;
    });
    print(QStringLiteral("without the reading"), commitsUntil(stock, stop, 50));
    quiet.join();
    stop = false;
    double readingMs = 0;
    bool sound = false;
    std::thread reading([&] {
        QElapsedTimer c;
        c.start();
        // As the background reading does: a copy that starts over three times gives up.
        sound = qv::DataFileReading::copyAndCheck(stock, copy, nullptr, 3).sound;
        readingMs = c.nsecsElapsed() / 1e6;
        stop = true;
    });
    print(QStringLiteral("with the reading under way"), commitsUntil(stock, stop, 0));
    reading.join();
    QFile::remove(copy);
    QTextStream(stdout) << QStringLiteral("  reading beside the commits: %1 ms, %2\n")
                               .arg(readingMs, 0, 'f', 0)
                               .arg(sound ? QStringLiteral("read whole") : QStringLiteral("given up: the file written again and again"));
    return 0;
}
