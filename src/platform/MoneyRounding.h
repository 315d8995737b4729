#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// Money's rounding, one rule for the program, the texts it writes and the statements of
// both engines. A value is read to 15 significant digits (the precision a double carries
// reliably) and rounded half away from zero at its last place kept: 2.675 to two places
// gives 2.68 although the double lies just below it, and -0.00005 to four gives -0.0001.
// A result that rounds to zero is 0, without a sign. Amounts are stored to `StoredPlaces`
// decimals: the program rounds them with asStored(), a statement that adds to a stored
// amount with asStoredSql(), and the shop's server is given the round() that makes that
// statement round there as here (serverFunction(); SQLite's ROUND already does).
class MoneyRounding
{
public:
    static constexpr int StoredPlaces = 4;

    // The decimal digits of |value| rounded to `places` decimals (not rounded for a
    // negative `places`): whole digits without leading zeros (empty for zero), fraction
    // digits without trailing zeros.
    struct Digits
    {
        QByteArray whole;
        QByteArray fraction;
        bool isZero() const { return whole.isEmpty() && fraction.isEmpty(); }
    };
    static Digits digits(double value, int places);

    // `value` rounded to `places` decimals; the value itself for a negative `places` or a
    // value that is not a finite number.
    static double toPlaces(double value, int places);
    // The number that NumberText::format(value, pattern) reads as: what a field receives
    // when an amount is stored through a format. The general form keeps the value.
    static double toFormat(double value, const QString& pattern);
    // What a money field receives: `value` rounded to the stored places.
    static double asStored(double value) { return toPlaces(value, StoredPlaces); }

    // `expression` rounded to the stored places where a statement computes it, as
    // asStored() rounds it: "ROUND(<expression>, 4)".
    static QString asStoredSql(const QString& expression);
    // The assignments of an update that adds a bound amount to each of `columns` (an
    // empty one counting as 0), each sum as stored: "<column> = ROUND(COALESCE(<column>,
    // 0) + ?, 4)", joined by ", ".
    static QString addedSql(const QStringList& columns);
    // The statement that gives the shop's server its round(double precision, integer): the
    // double read as a decimal number (to 15 significant digits) and rounded half away
    // from zero, as here.
    static QString serverFunction();
};

} // namespace qv
