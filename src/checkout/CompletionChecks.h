#pragma once

#include "checkout/SaleStore.h"

namespace qv {

// "The card amount is above the card floor limit." (the customer's credit limit has its own
// warning, text 1286).
constexpr int FloorLimitText = 2476;

// What Transaction Details holds when OK is pressed, as the checks before completing read it.
struct CompletionFigures
{
    SaleStore::Type type = SaleStore::Type::CashSale;
    double amountDue = 0;
    double received = 0;
    double cardTendered = 0;
    double eftposTendered = 0;
    double cardFloorLimit = 0; // `CardFloorLimit`; 0 is none set
    double customerStandardDiscount = 0; // the sale's customer's, not yet given
    bool discountOpen = false; // no discount given yet and the discount button enabled
    bool askBeforeCompleting = false; // `AskBeforeCompleting`
    bool sendToEftpos = false; // `SendToEftpos`
    bool eftposSent = false; // the EFTPOS amount went to the terminal already
};

// One check that stands between the sale and its completion, in the order they are made.
// A question refuses only when the operator answers it so; a refusal always does.
struct CompletionCheck
{
    enum class Kind {
        None,
        FloorLimit, // the card tender is above the floor limit: asked (text, then 1304); No clears it
        StandardDiscount, // the customer's standard discount is offered (1303); Yes opens the calculator
        AskToContinue, // asked before completing (1304); No refuses
        EftposOff, // an EFTPOS amount with sending off (1217): the amount is cleared
        EftposToSend, // the EFTPOS amount goes to the terminal (1305); a second OK completes
        Underpaid, // less received than due on a cash sale or charge (1219)
    };
    // The boxes a check names: the one it clears and the one the operator is sent back to.
    enum class Box { None, CashTendered, CardTendered, EftposTendered };

    Kind kind = Kind::None;
    int text = 0;
    bool question = false;
    Box clears = Box::None;
    Box focus = Box::None;

    explicit operator bool() const { return kind != Kind::None; }
};

// The first check that applies to `figures` after the check `after` (from the first when
// None); a check of kind None when the sale may be completed.
CompletionCheck completionCheck(const CompletionFigures& figures,
                                CompletionCheck::Kind after = CompletionCheck::Kind::None);

} // namespace qv
