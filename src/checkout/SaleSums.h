#pragma once

#include "checkout/SaleStore.h"

#include <QChar>
#include <QString>

#include <array>

namespace qv {

// The sums of Transaction Details, apart from its boxes. The window holds every amount as
// the text of a box, written with the money format and the decimal symbol and read back
// from that text; so an amount a box holds is rounded where the box writes it. The sums
// round at the same points: each amount a box of the chain shows is given as that box
// reads it back (`shown`). The total excluding tax, the tax and the owing are not read
// back by the chain: they are given unrounded, and their boxes show them formatted.
class SaleSums
{
public:
    SaleSums(QString moneyFormat, QChar decimalSymbol);

    // An amount as a box writes it, and what that box then reads (0 when the text does
    // not read as a number, as a box the operator emptied).
    QString text(double amount) const;
    double shown(double amount) const;
    // A box's text as a number: 0 when it is not one.
    double read(const QString& text) const;

    // The charges: the sale total in the view shown (including tax or excluding it) and
    // the fees give the gross; the discount (negative) gives the net; the cash out, never
    // scaled by the tax, gives the total before cash rounding. The totals' ratio is the
    // tax factor (1 when either total is 0).
    struct Charges
    {
        double gross = 0;
        double net = 0;
        double unrounded = 0;
        double exclTax = 0; // the total excluding tax, unrounded
    };
    Charges charges(double saleInclTax, double saleExclTax, double fees, double discount, double cashOut,
                    bool taxInclusiveView) const;

    // The amount due and what counts as received, for a sale of `type`: a cash sale paid
    // only in cash is rounded to the coin (`roundingMode` 1 to 3 with `roundingUnit`, as
    // the settings hold them); a sale that is not a cash sale takes no tenders and
    // counts the amount due as received.
    struct Payment
    {
        double due = 0;
        double received = 0;
    };
    Payment payment(double unrounded, const std::array<double, 5>& tenders, SaleStore::Type type, int roundingMode,
                    double roundingUnit) const;

    // The type a sale of the transaction kind (1 cash, 2 charge, 4 job costing) has with
    // this amount due: below 0 it is a refund, except a job costing.
    static SaleStore::Type typeFor(int transactionKind, double due);

    // What is left once the amounts due and received are shown: the owing (negative) or
    // the change, and the tax within the amount due.
    struct Balance
    {
        double owingOrChange = 0;
        double tax = 0;
    };
    Balance balance(double due, double received, double exclTax) const;

private:
    QString m_format;
    QChar m_symbol;
};

} // namespace qv
