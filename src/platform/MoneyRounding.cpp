/*
 * Rounds amounts on their decimal digits instead of by binary arithmetic, and builds the SQL that
 * rounds the same way. A double is written out to 15 significant digits, split at the point,
 * rounded as text with a carry, and read back as a double where a number is wanted.
 */
#include "platform/MoneyRounding.h"

#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QStringList>

#include <cmath>

namespace qv {

namespace {

using Digits = MoneyRounding::Digits;

// Brings the digits to their one normal form, on which isZero() relies: zero has both parts empty,
// so "000" and "00" count as zero.
void trim(Digits& d)
{
    int lead = 0;
    while (lead < d.whole.size() && d.whole[lead] == '0')
        ++lead;
    d.whole.remove(0, lead);
    int end = d.fraction.size();
    while (end > 0 && d.fraction[end - 1] == '0')
        --end;
    d.fraction.truncate(end);
}

// |value| read to 15 significant digits.
Digits digitsOf(double value)
{
    Digits d;
    if (value == 0)
        return d;
    // One digit before the point and 14 after it make 15: the double nearest 2.675 reads
    // "2.67500000000000e+00", so the 5 that decides the rounding is there again.
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14); // "d.dddddddddddddde+XX"
    const int ePos = e.indexOf('e');
    QByteArray mantissa = e.left(ePos);
    mantissa.remove(1, 1); // the point
    const int exponent = e.mid(ePos + 1).toInt();
    if (exponent >= 0) {
        // 123.45 has exponent 2, so three digits go to the whole part and the rest to the
        // fraction. 1e20 needs 21 whole digits and gets six zeros appended to its 15.
        if (mantissa.size() <= exponent + 1) {
            d.whole = mantissa + QByteArray(exponent + 1 - mantissa.size(), '0');
        } else {
            d.whole = mantissa.left(exponent + 1);
            d.fraction = mantissa.mid(exponent + 1);
        }
    } else {
        // 0.05 has exponent -2: one zero goes before the mantissa, giving the fraction "05".
        d.fraction = QByteArray(-exponent - 1, '0') + mantissa;
    }
    trim(d);
    return d;
}

// Half away from zero at `places` decimals (the digits are a magnitude, so "up" is away
// from zero whatever the sign).
void roundDigits(Digits& d, int places)
{
    if (places < 0 || d.fraction.size() <= places)
        return;
    const bool up = d.fraction[places] >= '5';
    d.fraction.truncate(places);
    if (up) {
        // Both parts are joined so that a carry can cross the point: 9.995 to two places is cut to
        // "999", becomes "000", gets a "1" in front and splits into "10" and "00".
        QByteArray all = d.whole + d.fraction;
        int i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                all[i] = char(all[i] + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend('1');
        d.whole = all.left(all.size() - places);
        d.fraction = all.right(places);
    }
    trim(d);
}

} // namespace

MoneyRounding::Digits MoneyRounding::digits(double value, int places)
{
    Digits d = digitsOf(value);
    roundDigits(d, places);
    return d;
}

double MoneyRounding::toPlaces(double value, int places)
{
    if (places < 0 || !std::isfinite(value))
        return value;
    const Digits d = digits(value, places);
    // Catches a small negative such as -0.00001 at four places, which would otherwise be read back
    // as "-0".
    if (d.isZero())
        return 0.0;
    QByteArray text = value < 0 ? QByteArray("-") : QByteArray();
    text += d.whole.isEmpty() ? QByteArray("0") : d.whole;
    if (!d.fraction.isEmpty())
        text += '.' + d.fraction;
    return text.toDouble();
}

double MoneyRounding::toFormat(double value, const QString& pattern)
{
    return toPlaces(value, NumberText::decimals(pattern));
}

QString MoneyRounding::asStoredSql(const QString& expression)
{
    return QStringLiteral("ROUND(%1, %2)").arg(expression).arg(StoredPlaces);
}

// Each column brings one placeholder, so the amounts must be bound in the order of `columns`.
QString MoneyRounding::addedSql(const QStringList& columns)
{
    QStringList sets;
    for (const QString& column : columns) {
        const QString c = quoteIdentifier(column);
        sets << QStringLiteral("%1 = %2").arg(c, asStoredSql(QStringLiteral("COALESCE(%1, 0) + ?").arg(c)));
    }
    return sets.join(QStringLiteral(", "));
}

QString MoneyRounding::serverFunction()
{
    // The server rounds a double only as a decimal number; its cast of a double to one
    // reads it to 15 significant digits, and its round() of a decimal number goes half
    // away from zero.
    return QStringLiteral("CREATE OR REPLACE FUNCTION public.round(double precision, integer) RETURNS double precision "
                          "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT round($1::numeric, $2)::double precision $$");
}

} // namespace qv
