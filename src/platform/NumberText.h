#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// Numbers as text: amounts written with a number format, and numbers typed by the user
// read under the installation's decimal symbol ("." or ","). Nothing here looks at the
// machine's locale, so a station set to German still reads "12.50" when the decimal
// symbol is ".".
//
// Number formats are built from digit placeholders:
//   "0"  a digit that is always shown (leading or trailing zeros are kept),
//   "#"  a digit shown only when it is significant,
//   ","  between placeholders before the decimal point: thousands are grouped,
//   "."  the decimal point.
// Text before the first and after the last placeholder is written as it stands. The
// value is rounded at the last decimal the format shows by money's rounding
// (MoneyRounding: half away from zero on the number as it reads to 15 significant
// digits), so 2.675 with "0.00" gives "2.68" although the double lies just below it. A
// result that rounds to zero has no minus sign. An empty format, or one without placeholders, gives the general form: up to 15
// significant digits and no trailing zeros ("12.5", "0.1", "-3"). A value that is not
// a finite number gives an empty text.
//
// The decimal point of the output is the decimal symbol passed in; the group separator
// is the other of "." and ",".
class NumberText
{
public:
    // The money formats offered for the normal and the alternative currency, in list order.
    static const QStringList& moneyFormats();

    static QString format(double value, const QString& pattern, QChar decimalSymbol = QLatin1Char('.'));
    static QString general(double value, QChar decimalSymbol = QLatin1Char('.'));

    // How many decimals a format shows at most ("###,##0.00" -> 2, "0" -> 0); -1 for the
    // general form (empty format), which does not round.
    static int decimals(const QString& pattern);


    // Reads a typed number: optional blanks around it, an optional sign ("-" or "+") at
    // the front, digits with at most one decimal symbol, and group separators (the other
    // of "." and ",") only between whole groups of three digits before the decimal symbol
    // ("1,234.5" but not "1,5" when the symbol is "."). Anything else, an empty text or a
    // text without digits gives nullopt, so that "1.5" typed under the symbol "," is
    // refused instead of read as 15.
    static std::optional<double> read(const QString& text, QChar decimalSymbol);

    // "," for ".", "." for anything else.
    static QChar groupSeparatorFor(QChar decimalSymbol);
    // The decimal symbol a setting text stands for: "," when it begins with a comma,
    // otherwise ".".
    static QChar decimalSymbolFrom(const QString& setting);
};

} // namespace qv
