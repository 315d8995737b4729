/*
 * Writes numbers by a placeholder format and reads typed ones back, with the decimal symbol handed
 * in by the caller. A format is first parsed into counts of digits; the rounded digits then come
 * from MoneyRounding and are padded, grouped and framed as those counts say. Reading goes the
 * other way: the text is checked strictly, rewritten with a plain point and only then converted.
 */
#include "platform/NumberText.h"

#include "platform/MoneyRounding.h"

#include <QByteArray>

#include <cmath>

namespace qv {

namespace {

// A number format taken apart. While `general` is true the other members mean nothing.
struct Pattern
{
    bool general = true;
    QString prefix;
    QString suffix;
    bool point = false;   // the decimal point is written
    bool grouped = false; // thousands are grouped
    int minWhole = 0;     // integer digits always written
    int places = 0;       // decimals at most
    int minPlaces = 0;    // decimals always written
};

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Takes everything from the first placeholder to the last as the number and the rest as prefix and
// suffix. "###,##0.00" gives grouped, minWhole 1, places 2 and minPlaces 2; a text without
// placeholders stays general.
Pattern parse(const QString& text)
{
    Pattern p;
    int first = -1;
    int last = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (isPlaceholder(text[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return p;
    p.general = false;
    // A point right before the first or right after the last placeholder belongs to the
    // number (".00", "0.").
    if (first > 0 && text[first - 1] == QLatin1Char('.'))
        --first;
    if (last + 1 < text.size() && text[last + 1] == QLatin1Char('.'))
        ++last;
    p.prefix = text.left(first);
    p.suffix = text.mid(last + 1);
    const QString body = text.mid(first, last - first + 1);
    const int pointAt = body.indexOf(QLatin1Char('.'));
    const QString whole = pointAt < 0 ? body : body.left(pointAt);
    const QString fraction = pointAt < 0 ? QString() : body.mid(pointAt + 1);
    p.point = pointAt >= 0;
    p.grouped = whole.contains(QLatin1Char(','));
    p.minWhole = int(whole.count(QLatin1Char('0')));
    // A "0" makes all decimals up to its own place fixed, so minPlaces ends at the last "0":
    // "0.0#" gives 1 of 2 places, "0.#0" gives 2 of 2.
    for (QChar c : fraction) {
        if (isPlaceholder(c)) {
            ++p.places;
            if (c == QLatin1Char('0'))
                p.minPlaces = p.places;
        }
    }
    return p;
}

// Puts a separator wherever the digits still to come are a multiple of three: "1234567" gets one
// before the 2 and one before the 5.
QString grouped(const QByteArray& digits, QChar separator)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QLatin1Char(digits[i]);
    }
    return out;
}

} // namespace

const QStringList& NumberText::moneyFormats()
{
    static const QStringList formats{
        QStringLiteral("###,##0.0000"), QStringLiteral("###,##0.000"), QStringLiteral("###,##0.00"),
        QStringLiteral("###,##0.0"),    QStringLiteral("###,##0"),     QStringLiteral("0.000"),
        QStringLiteral("0.00"),         QStringLiteral("0.0"),         QStringLiteral("0")};
    return formats;
}

QChar NumberText::groupSeparatorFor(QChar decimalSymbol)
{
    return decimalSymbol == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
}

QChar NumberText::decimalSymbolFrom(const QString& setting)
{
    const QString s = setting.trimmed();
    return s.startsWith(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
}

QString NumberText::general(double value, QChar decimalSymbol)
{
    if (!std::isfinite(value))
        return {};
    // Negative places switch the rounding off; the digits are still limited to 15 and come without
    // trailing zeros.
    const MoneyRounding::Digits d = MoneyRounding::digits(value, -1);
    if (d.isZero())
        return QStringLiteral("0");
    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    out += d.whole.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(d.whole);
    if (!d.fraction.isEmpty())
        out += decimalSymbol + QString::fromLatin1(d.fraction);
    return out;
}

QString NumberText::format(double value, const QString& pattern, QChar decimalSymbol)
{
    if (!std::isfinite(value))
        return {};
    const Pattern p = parse(pattern);
    if (p.general)
        return general(value, decimalSymbol);

    const MoneyRounding::Digits d = MoneyRounding::digits(value, p.places);
    // The sign is decided after rounding, so -0.001 with "0.00" is written "0.00".
    const bool negative = value < 0 && !d.isZero();

    // The whole part is empty for amounts below 1: 0.5 with "0.00" is padded from "" to "0" and
    // from "5" to "50". With "#" nothing is padded and no whole digit is written.
    QByteArray whole = d.whole;
    if (whole.size() < p.minWhole)
        whole.prepend(QByteArray(p.minWhole - whole.size(), '0'));
    QByteArray fraction = d.fraction;
    if (fraction.size() < p.minPlaces)
        fraction.append(QByteArray(p.minPlaces - fraction.size(), '0'));

    QString out;
    if (negative)
        out += QLatin1Char('-');
    out += p.prefix;
    out += p.grouped ? grouped(whole, groupSeparatorFor(decimalSymbol)) : QString::fromLatin1(whole);
    // The point follows the format and not the value: 3 with "0.#" gives "3.".
    if (p.point)
        out += decimalSymbol + QString::fromLatin1(fraction);
    out += p.suffix;
    return out;
}

int NumberText::decimals(const QString& pattern)
{
    const Pattern p = parse(pattern);
    return p.general ? -1 : p.places;
}

// Works in three steps: sign, split at the first decimal symbol, digit checks on both parts. Under
// the symbol ",", "1.234,5" splits into "1.234" and "5", its groups join to "1234", and "1234.5"
// is converted.
std::optional<double> NumberText::read(const QString& text, QChar decimalSymbol)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar group = groupSeparatorFor(decimalSymbol);
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    const int pointAt = t.indexOf(decimalSymbol, i);
    const QString whole = t.mid(i, pointAt < 0 ? -1 : pointAt - i);
    const QString fraction = pointAt < 0 ? QString() : t.mid(pointAt + 1);

    // Only the ASCII digits pass, which keeps toLatin1() below from losing anything. An empty text
    // passes too, so ".5" and "5." can be read.
    auto allDigits = [](const QString& s) {
        for (QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    };

    QByteArray wholeDigits;
    if (whole.contains(group)) {
        const QStringList groups = whole.split(group);
        for (int g = 0; g < groups.size(); ++g) {
            const QString& part = groups[g];
            // The first group may have one to three digits, later ones exactly three: "1,5" fails
            // on its second group, and ",123" on its empty first one.
            const bool sizeOk = g == 0 ? (part.size() >= 1 && part.size() <= 3) : part.size() == 3;
            if (!sizeOk || !allDigits(part))
                return std::nullopt;
            wholeDigits += part.toLatin1();
        }
    } else {
        if (!allDigits(whole))
            return std::nullopt;
        wholeDigits = whole.toLatin1();
    }
    if (!allDigits(fraction)) // also refuses a second decimal symbol
        return std::nullopt;
    // Reached by a lone sign or a lone decimal symbol.
    if (wholeDigits.isEmpty() && fraction.isEmpty())
        return std::nullopt;

    QByteArray canonical = negative ? QByteArray("-") : QByteArray();
    canonical += wholeDigits.isEmpty() ? QByteArray("0") : wholeDigits;
    if (!fraction.isEmpty())
        canonical += '.' + fraction.toLatin1();
    bool ok = false;
    const double v = canonical.toDouble(&ok);
    // A number too large for a double is refused, not passed on as infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace qv
