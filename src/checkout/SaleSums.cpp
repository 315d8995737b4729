/*
 * Turns a sale's totals, fees, discount, cash out and tenders into the amount due, the change or
 * owing, and the tax. The caller carries the figures along: the unrounded total from `charges`
 * goes into `payment`, and the resulting due and received go into `balance` with the total
 * excluding tax. The object itself keeps only the money format and decimal symbol.
 */
#include "checkout/SaleSums.h"

#include "checkout/CashRounding.h"
#include "platform/NumberText.h"

#include <utility>

namespace qv {

SaleSums::SaleSums(QString moneyFormat, QChar decimalSymbol)
    : m_format(std::move(moneyFormat))
    , m_symbol(decimalSymbol)
{
}

QString SaleSums::text(double amount) const
{
    return NumberText::format(amount, m_format, m_symbol);
}

double SaleSums::shown(double amount) const
{
    return read(text(amount));
}

double SaleSums::read(const QString& text) const
{
    return NumberText::read(text, m_symbol).value_or(0);
}

SaleSums::Charges SaleSums::charges(double saleInclTax, double saleExclTax, double fees, double discount,
                                    double cashOut, bool taxInclusiveView) const
{
    // Totals of 110 and 100 give 1.1. The fallback to 1 also keeps the division by `f` below from
    // dividing by zero.
    const double f = (saleInclTax == 0 || saleExclTax == 0) ? 1.0 : saleInclTax / saleExclTax;
    // Fees and discount are in the view shown: excluding tax, or including it.
    Charges c;
    c.gross = shown((taxInclusiveView ? saleInclTax : saleExclTax) + fees);
    c.net = shown(c.gross + discount);
    c.unrounded = shown(cashOut + (taxInclusiveView ? c.net : c.net * f));
    // Cash out is in both totals, so it cancels out of the tax: net 100 excluding tax, factor 1.1
    // and cash out 20 give 130 and 120.
    c.exclTax = (taxInclusiveView ? c.net / f : c.net) + cashOut;
    return c;
}

SaleSums::Payment SaleSums::payment(double unrounded, const std::array<double, 5>& tenders, SaleStore::Type type,
                                    int roundingMode, double roundingUnit) const
{
    double received = 0;
    for (double tender : tenders)
        received += tender;
    double due = unrounded;
    // Rounded to the coin only when everything received is cash.
    const bool pureCash = type == SaleStore::Type::CashSale && received != 0 && text(tenders[0]) == text(received);
    // Any other mode leaves the total unrounded and never reaches the enum cast.
    if (pureCash && roundingMode >= 1 && roundingMode <= 3)
        due = CashRounding::round(unrounded, CashRounding::Mode(roundingMode), CashRounding::unitOf(roundingUnit),
                                  m_format);
    Payment p;
    p.due = shown(due);
    // A charge, refund or job costing takes no tenders: the amount due counts as received.
    p.received = type == SaleStore::Type::CashSale ? shown(received) : p.due;
    return p;
}

SaleStore::Type SaleSums::typeFor(int transactionKind, double due)
{
    // Tested before the sign, so a negative job costing does not become a refund.
    if (transactionKind == 4)
        return SaleStore::Type::JobCosting;
    if (due < 0)
        return SaleStore::Type::Refund;
    return transactionKind == 2 ? SaleStore::Type::Charge : SaleStore::Type::CashSale;
}

SaleSums::Balance SaleSums::balance(double due, double received, double exclTax) const
{
    return Balance{received - due, due - exclTax};
}

} // namespace qv
