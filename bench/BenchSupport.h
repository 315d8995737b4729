#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace qvbench {

// Runs `body` `runs` times and returns the median in milliseconds.
inline double medianMs(int runs, const std::function<void()>& body)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void report(const QString& name, double ms)
{
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms\n").arg(name, -60).arg(ms, 0, 'f', 4);
}

} // namespace qvbench
