/*
 * Walks a card number from its right end, once to test its check digit and once to hide its
 * leading digits, leaving the caller's text unchanged.
 */
#include "checkout/CardCheck.h"

namespace qv {

CardCheck::Result CardCheck::check(const QString& number)
{
    if (number.isEmpty())
        return Result::Unreadable;
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        const QChar c = number.at(i);
        // Spaces and dashes end the check here too, so a number typed in groups is Unreadable, not
        // Invalid.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Result::Unreadable;
        int digit = c.unicode() - '0';
        if (doubled) {
            digit *= 2;
            // 7 doubled is 14, and 14 - 9 = 5 = 1 + 4.
            if (digit > 9)
                digit -= 9; // the digits of the product added
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0 ? Result::Valid : Result::Invalid;
}

QString CardCheck::masked(const QString& number)
{
    QString out = number;
    int digitsLeft = 0;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (!out.at(i).isDigit())
            continue;
        // Separators are kept and not counted: "1234-5678" becomes "****-5678". Four digits or
        // fewer stay as they are.
        if (++digitsLeft > 4)
            out[i] = QLatin1Char('*');
    }
    return out;
}

const QStringList& CardCheck::cardTypes()
{
    static const QStringList types{QStringLiteral("American Express"), QStringLiteral("BankCard"),
                                   QStringLiteral("Diners Club"),      QStringLiteral("Discover"),
                                   QStringLiteral("Electron"),         QStringLiteral("MasterCard"),
                                   QStringLiteral("Novus"),            QStringLiteral("Visa"),
                                   QStringLiteral("Other")};
    return types;
}

} // namespace qv
