/*
 * Turns dates into display text and typed text back into dates, with month names from the given
 * locale. parse() is the common reader: parseMoment() tries it on the whole text before splitting
 * off a time, and keepRangeBoxes() uses it to rewrite a box when editing ends. The range bounds
 * are written year first instead, so that comparing them as text gives date order.
 */
#include "printing/ReportDates.h"

#include <QLineEdit>
#include <QLocale>
#include <QStringList>

namespace qv::ReportDates {

QString format(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, QStringLiteral("dd MMM yyyy"));
}

QString formatMoment(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when, QStringLiteral("dd MMM yyyy HH:mm:ss"));
}

QString stamp(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when, QStringLiteral("hh:mm, dd MMM yyyy"));
}

std::optional<QDate> parse(const QString& text, const QLocale& locale)
{
    // Outer blanks go and inner runs become one space, so "05  Mar  2006" still fits a form.
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    static const QStringList forms{QStringLiteral("dd MMM yyyy"), QStringLiteral("d MMM yyyy"), QStringLiteral("d MMMM yyyy"),
                                   QStringLiteral("dd/MM/yyyy"),  QStringLiteral("d/M/yyyy"),   QStringLiteral("yyyy-MM-dd"),
                                   QStringLiteral("dd.MM.yyyy"),  QStringLiteral("d.M.yyyy"),   QStringLiteral("dd-MM-yyyy"),
                                   QStringLiteral("d/M/yy"),      QStringLiteral("MMM d, yyyy"), QStringLiteral("d-MMM-yyyy")};
    // The language's month names first (the boxes show them), then English ones.
    for (const QLocale& names : {locale, QLocale::c()}) {
        // The first form that fits wins, so the order matters: day-first forms settle "05/03/2006"
        // as 5 March before the system's short form is tried.
        for (const QString& f : forms) {
            QDate d = names.toDate(t, f);
            if (d.isValid()) {
                // Qt reads a two-digit year as 19yy. Years before 1950 move on a century: "5/3/06"
                // gives 1906, then 2006, while "5/3/75" stays 1975. The test on the form leaves a
                // fully typed 1906 alone.
                if (f == QLatin1String("d/M/yy") && d.year() < 1950)
                    d = d.addYears(100);
                return d;
            }
        }
    }
    const QDate local = QLocale::system().toDate(t, QLocale::ShortFormat);
    if (local.isValid())
        return local;
    const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

std::optional<QDateTime> parseMoment(const QString& text, const QLocale& locale)
{
    const QString t = text.simplified();
    if (const std::optional<QDate> d = parse(t, locale))
        return QDateTime(*d, QTime(0, 0));
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    // A date followed by a time.
    const int lastSpace = t.lastIndexOf(QLatin1Char(' '));
    // For "05 Mar 2006 14:30" the last space separates "14:30" from "05 Mar 2006"; the seconds are
    // optional.
    if (lastSpace > 0) {
        const QString timeText = t.mid(lastSpace + 1);
        QTime time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timeText, QStringLiteral("H:mm"));
        if (time.isValid()) {
            if (const std::optional<QDate> d = parse(t.left(lastSpace), locale))
                return QDateTime(*d, time);
        }
    }
    return std::nullopt;
}

QString lowerBound(const QDate& start)
{
    return start.toString(QStringLiteral("yyyy-MM-dd"));
}

QString upperBound(const QDate& end)
{
    // The bound is exclusive: an end of 31 Dec 2006 gives "2007-01-01", and a stored "2006-12-31
    // 23:59:59" sorts below it. Compare with less than, not with less than or equal.
    return end.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

void keepRangeBoxes(QLineEdit* start, QLineEdit* end, const QLocale& locale)
{
    for (QLineEdit* box : {start, end}) {
        // The box is the connection's context, so the handler goes with it. start is only
        // compared, never dereferenced, and the locale is held as a copy.
        QObject::connect(box, &QLineEdit::editingFinished, box, [box, start, locale] {
            const std::optional<QDate> d = parse(box->text(), locale);
            box->setText(d ? format(*d, locale)
                           : box == start ? QStringLiteral("01/01/1960") : format(QDate::currentDate(), locale));
        });
    }
}

} // namespace qv::ReportDates
