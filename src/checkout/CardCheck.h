#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The card number typed for a card tender: checked locally with its Luhn (mod 10) check
// digit, and kept and printed masked to its last four digits.
class CardCheck
{
public:
    enum class Result { Invalid = 0, Valid = 1, Unreadable = 2 };

    // From the right, every second digit doubled and the digits of each product added;
    // valid when the sum ends in 0. Anything that is not a digit cannot be checked.
    static Result check(const QString& number);

    // Every digit but the last four replaced by an asterisk.
    static QString masked(const QString& number);

    // The card types offered, in their list order.
    static const QStringList& cardTypes();
};

} // namespace qv
