/*
 * Decides which question or refusal stands next between the operator and a completed sale. A fixed
 * table gives the checks their order, and `applies` tests one of them against the figures.
 * `completionCheck` returns the first that holds after the one named by `after`, so a caller walks
 * the list by passing back the kind just dealt with. Nothing is kept between calls, so changed
 * figures count at the next one.
 */
#include "checkout/CompletionChecks.h"

namespace qv {

namespace {

using Kind = CompletionCheck::Kind;
using Box = CompletionCheck::Box;

CompletionCheck check(Kind kind, int text, bool question, Box clears, Box focus)
{
    CompletionCheck c;
    c.kind = kind;
    c.text = text;
    c.question = question;
    c.clears = clears;
    c.focus = focus;
    return c;
}

bool applies(Kind kind, const CompletionFigures& f)
{
    switch (kind) {
    case Kind::FloorLimit:
        // A limit of 0 is none set: no card tender is asked about until the shop enters one
        // (a new folder's 0 would otherwise ask at every card sale).
        return f.cardFloorLimit > 0 && f.cardTendered > f.cardFloorLimit;
    case Kind::StandardDiscount:
        return f.discountOpen && f.customerStandardDiscount > 0;
    case Kind::AskToContinue:
        return f.eftposTendered == 0 && f.askBeforeCompleting;
    case Kind::EftposOff:
        return f.eftposTendered > 0 && !f.eftposSent && !f.sendToEftpos;
    case Kind::EftposToSend:
        return f.eftposTendered > 0 && !f.eftposSent && f.sendToEftpos;
    case Kind::Underpaid:
        return (f.type == SaleStore::Type::CashSale || f.type == SaleStore::Type::Charge) && f.amountDue > 0
            && f.received < f.amountDue;
    case Kind::None:
        break;
    }
    return false;
}

} // namespace

CompletionCheck completionCheck(const CompletionFigures& figures, CompletionCheck::Kind after)
{
    static const CompletionCheck order[] = {
        check(Kind::FloorLimit, FloorLimitText, true, Box::CardTendered, Box::CashTendered),
        check(Kind::StandardDiscount, 1303, true, Box::None, Box::None),
        check(Kind::AskToContinue, 1304, true, Box::None, Box::CashTendered),
        check(Kind::EftposOff, 1217, false, Box::EftposTendered, Box::CashTendered),
        check(Kind::EftposToSend, 1305, true, Box::EftposTendered, Box::CashTendered),
        check(Kind::Underpaid, 1219, false, Box::None, Box::CashTendered),
    };
    bool past = after == Kind::None;
    for (const CompletionCheck& c : order) {
        // Tested before `past` is set, so the check named by `after` is not returned again: after
        // FloorLimit the search resumes at StandardDiscount, and after Underpaid it ends with kind
        // None.
        if (past && applies(c.kind, figures))
            return c;
        if (c.kind == after)
            past = true;
    }
    return {};
}

} // namespace qv
