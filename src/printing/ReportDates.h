#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

class QLineEdit;

namespace qv::ReportDates {

// Dates are shown and printed with the month names of the shop's language: `locale` is
// the language table's (LanguageTexts::locale).

// A date as the report and history boxes and the prints show it: "05 Mar 2006".
QString format(const QDate& date, const QLocale& locale);
// A date and time as the receipts panel shows it: "05 Mar 2006 14:30:00".
QString formatMoment(const QDateTime& when, const QLocale& locale);
// The time and date a report or list is printed at: "14:30, 05 Mar 2006".
QString stamp(const QDateTime& when, const QLocale& locale);
// Reads a date typed in any common form: "05 Mar 2006" (with the month names of the
// language or English), "5 March 2006", "05/03/2006" (day first), "2006-03-05",
// "05.03.2006", or the system's short form.
std::optional<QDate> parse(const QString& text, const QLocale& locale);
// The same with an optional time after the date; a date alone is at 00:00.
std::optional<QDateTime> parseMoment(const QString& text, const QLocale& locale);
// The stored-text bounds of a date range that includes the whole end day: from the start
// date at 00:00 up to (not including) the day after the end date.
QString lowerBound(const QDate& start);
QString upperBound(const QDate& end);

// The start and end boxes of a date range: on leaving one, what was typed is shown in the
// boxes' form, or, when it is no date, 01/01/1960 in a start box and today in an end box.
void keepRangeBoxes(QLineEdit* start, QLineEdit* end, const QLocale& locale);

} // namespace qv::ReportDates
