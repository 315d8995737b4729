#pragma once

// The one record of a failure that a routine skips on purpose: a statement that cannot
// run is passed over and the routine goes on, but the failure is not lost without a
// trace. Each one is a warning of the category "qv.dropped" naming the routine, its
// place in the source and the error, for example
//     qv.dropped: Form3::Form_Load (Form3.cpp:201): no such table: Global

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <source_location>

namespace qv {

Q_DECLARE_LOGGING_CATEGORY(droppedFailures)

// The routine a source location stands in, without return type, parameters or the
// program's namespace: "Form3::Form_Load" for a statement in a lambda inside it too.
QString routineName(const std::source_location& where);

// Records that the routine at `where` dropped a failure with this text.
void logDroppedFailure(const QString& error, const std::source_location& where = std::source_location::current());

inline void logDroppedFailure(const std::exception& error,
                              const std::source_location& where = std::source_location::current())
{
    logDroppedFailure(QString::fromUtf8(error.what()), where);
}

// Runs one statement of a window routine whose failure is skipped: a database that cannot
// be read or a window that is not there stops that statement only, and the next one runs.
// Only the failures a routine names change its flow; those it catches itself. A skipped
// failure is logged with the routine it happened in.
template<class F>
void step(F&& f, const std::source_location& where = std::source_location::current())
{
    try {
        f();
    } catch (const std::exception& e) {
        logDroppedFailure(e, where);
    }
}

} // namespace qv
