#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdlib>
#include <cstdio>
#include <stdexcept>

#include <algorithm>
#include <functional>
#include <vector>

namespace qvbench {

inline void report(const QString& name, double ms)
{
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms\n").arg(name, -60).arg(ms, 0, 'f', 4);
}

// The number of items: the first argument that is a number, else 100,000.
inline int itemCount(int argc, char** argv, int fallback = 100000)
{
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end && *end == '\0' && n > 0)
            return int(n);
    }
    return fallback;
}

// The project's figure beside SQLite's own doing the same work in the same run.
inline void reportPair(const QString& name, double project, double raw)
{
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms, raw SQLite %3 ms, ratio %4\n")
                               .arg(name, -60)
                               .arg(project, 0, 'f', 4)
                               .arg(raw, 0, 'f', 4)
                               .arg(raw > 0 ? project / raw : 0.0, 0, 'f', 2);
}

// Timings of one subject over many runs.
struct Samples
{
    std::vector<double> ms;

    void add(double v) { ms.push_back(v); }
    static double medianOf(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double median() const { return medianOf(ms); }
    // The timing that `p` of all (0.95: 95 %) do not pass, the nearest one there is.
    static double percentileOf(std::vector<double> v, double p)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
    }
    static double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    // The noise of three runs: the runs cut into three parts in the order they ran, the
    // spread of the parts' figures against the figure of all (0 with fewer than three runs).
    // The figure is the median unless another is given (a percentile, the longest).
    double noise(const std::function<double(const std::vector<double>&)>& figure = medianOf) const
    {
        if (ms.size() < 3)
            return 0;
        std::vector<double> parts;
        const size_t n = ms.size() / 3;
        for (size_t p = 0; p < 3; ++p)
            parts.push_back(figure(
                std::vector<double>(ms.begin() + long(p * n), p == 2 ? ms.end() : ms.begin() + long((p + 1) * n))));
        const double all = figure(ms);
        return all > 0 ? (*std::max_element(parts.begin(), parts.end()) - *std::min_element(parts.begin(), parts.end())) / all
                       : 0;
    }
};

// The exit status of a benchmark: 1 once a ratio has passed its goal.
inline int& exitStatus()
{
    static int status = 0;
    return status;
}

// The one-minute load average, printed with every set of figures.
inline QString loadAverage()
{
    double load[3] = {};
    if (getloadavg(load, 3) < 1)
        return QStringLiteral("unknown");
    return QStringLiteral("%1 %2 %3").arg(load[0], 0, 'f', 2).arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2);
}

// Prints the subject's median, the reference's, their ratio and its goal. A ratio past the
// goal by more than the noise of three runs (of the subject and of the reference) is
// marked and makes the benchmark end with status 1, so that a slower commit shows here.
inline bool checkRatio(const QString& name, const Samples& subject, const Samples& reference, double goal)
{
    const double ref = reference.median();
    const double ratio = ref > 0 ? subject.median() / ref : 0.0;
    const double noise = subject.noise() + reference.noise();
    const bool passed = ratio > goal * (1.0 + noise);
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms, reference %3 ms, ratio %4 (goal %5, noise %6%)%7\n")
                               .arg(name, -52)
                               .arg(subject.median(), 0, 'f', 2)
                               .arg(ref, 0, 'f', 2)
                               .arg(ratio, 0, 'f', 2)
                               .arg(goal, 0, 'f', 2)
                               .arg(noise * 100, 0, 'f', 0)
                               .arg(passed ? QStringLiteral("  PAST THE GOAL") : QString());
    if (passed)
        exitStatus() = 1;
    return !passed;
}

// A figure that has a most it may be (a time's 95th percentile, the longest time), with the
// noise of that figure: " (goal G ms, noise N%)", marked when the figure passes the goal by
// more than the noise, which makes the benchmark end with status 1.
inline QString checkLimit(double figure, double goalMs, double noise)
{
    const bool passed = figure > goalMs * (1.0 + noise);
    if (passed)
        exitStatus() = 1;
    return QStringLiteral(" (goal %1 ms, noise %2%)%3")
        .arg(goalMs, 0, 'f', 0)
        .arg(noise * 100, 0, 'f', 0)
        .arg(passed ? QStringLiteral(" PAST THE GOAL") : QString());
}

// The same against a fixed reference (a time the goal names), without noise of its own.
inline bool checkAgainst(const QString& name, const Samples& subject, double referenceMs, double goal = 1.0)
{
    Samples reference;
    reference.add(referenceMs);
    return checkRatio(name, subject, reference, goal);
}

// Runs `body` `runs` times and gives every timing.
inline Samples samplesMs(int runs, const std::function<void()>& body, const std::function<void()>& between = {})
{
    Samples out;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        out.add(t.nsecsElapsed() / 1e6);
        if (between)
            between();
    }
    return out;
}

// Runs `body` `runs` times and returns the median in milliseconds. `between`, when given,
// runs after each run outside the timing (tidying what the run left, such as a window).
inline double medianMs(int runs, const std::function<void()>& body, const std::function<void()>& between = {})
{
    return samplesMs(runs, body, between).median();
}

// The raw reference: its own connection to the same file through the C API, with the
// project's settings (rollback journal, synchronous=FULL) and statements prepared once.
class RawDb
{
public:
    explicit RawDb(const QString& path, const char* journalMode = "DELETE")
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open");
        sqlite3_busy_timeout(m_db, 5000);
        exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(journalMode)));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    ~RawDb()
    {
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    sqlite3* handle() const { return m_db; }
    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "failed";
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.push_back(s);
        return s;
    }
    // Reads every column of the current row the way a caller would use them.
    static int readRow(sqlite3_stmt* s)
    {
        int bytes = 0;
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                bytes += int(sqlite3_column_int64(s, i) & 1);
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(s, i) > 0;
                break;
            case SQLITE_NULL:
                break;
            default:
                bytes += sqlite3_column_bytes16(s, i);
                sqlite3_column_text16(s, i);
            }
        }
        return bytes;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

} // namespace qvbench
