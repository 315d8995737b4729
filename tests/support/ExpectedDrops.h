#pragma once

#include <QString>
#include <QStringList>

namespace qvtest {

// A test that drives a routine into a failure the routine skips on purpose says so with
// one of these, in the scope where the failure happens, with a one-line reason:
//     // The data folder has no Utility file: the busy flag cannot be cleared.
//     const qvtest::ExpectedDrops drops{"UtilityBusy::clearFlag"};
// A dropped failure that no living ExpectedDrops names fails the test function that runs.
// The names are the routines as the "qv.dropped" log gives them ("Form3::Form_Load").
class ExpectedDrops
{
public:
    ExpectedDrops(std::initializer_list<const char*> routines);
    ~ExpectedDrops();
    ExpectedDrops(const ExpectedDrops&) = delete;
    ExpectedDrops& operator=(const ExpectedDrops&) = delete;

    // How many dropped failures of these routines were logged so far.
    int seen() const;

    // For the test main: whether a living ExpectedDrops names this routine (counted
    // there when it does).
    static bool expect(const QString& routine);

private:
    QStringList m_routines;
    int m_seen = 0;
};

} // namespace qvtest
