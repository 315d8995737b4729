#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class QLineEdit;

namespace qv::ReportDates {

// A date as the report and history boxes show it: "05 Mar 2006".
QString format(const QDate& date);
// A date and time as the receipts panel shows it: "05 Mar 2006 14:30:00".
QString formatMoment(const QDateTime& when);
// Reads a date typed in any common form: "05 Mar 2006", "5 March 2006", "05/03/2006"
// (day first), "2006-03-05", "05.03.2006", or the system's short form.
std::optional<QDate> parse(const QString& text);
// The same with an optional time after the date; a date alone is at 00:00.
std::optional<QDateTime> parseMoment(const QString& text);
// The stored-text bounds of a date range that includes the whole end day: from the start
// date at 00:00 up to (not including) the day after the end date.
QString lowerBound(const QDate& start);
QString upperBound(const QDate& end);

// The start and end boxes of a date range: on leaving one, what was typed is shown in the
// boxes' form, or, when it is no date, 01/01/1960 in a start box and today in an end box.
void keepRangeBoxes(QLineEdit* start, QLineEdit* end);

} // namespace qv::ReportDates
