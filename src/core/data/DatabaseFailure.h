#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qv {

class App;
class DbError;

// Where every database failure shown to an operator is logged whole: the data file,
// SQLite's words, the driver's text and the statement.
Q_DECLARE_LOGGING_CATEGORY(databaseFailures)

// The operator's words for a database failure, in the language table's words as the start
// names a file at fault: "The data file <path> is damaged." with the
// sentence that Utility restores it, or for any other failure of SQLite "The data file
// <path> could not be read or written: <SQLite's words>"; a file that could not be used
// at all says what is wrong with it ("The data file <path> is missing."). A failure that is
// not SQLite's gives its own text. The whole failure (the statement, the driver's text) goes to the log
// ("qv.database"), never into the message.
QString describeFailure(App& app, const DbError& error);

// A connection to the shop's server that failed before anything was open (the start, a
// test of the connection): as describeFailure, but a server that does not answer is only
// said to (nothing was being done there).
QString describeConnectFailure(App& app, const DbError& error);

// `lead` (the caller's own sentence from the language table), a blank line and the
// description of the failure.
QString describeFailure(App& app, const QString& lead, const DbError& error);

} // namespace qv
