#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

class Database;

// The bulk recalculation of inventory prices: a scenario (its two-character code) is a
// fixed order of passes, each recomputing one field of every item from the values the
// passes before it left. All passes of a run are stored in one transaction.
namespace PriceRecalc {

enum class Levels { A, B, C, Special, All };

// The passes of a scenario, in order; empty for an unknown code.
QStringList passes(const QString& code);

struct Result
{
    bool ok = false;
    qint64 records = 0;
    // Fields a pass could not compute (an empty or non-numeric input, a zero divisor):
    // each keeps its value.
    qint64 fieldsLeft = 0;
    QString error;
};

// Runs the scenario on every row of `Inventory`. `multiplier` is already read; prices are
// stored through `moneyFormat` (an empty format keeps them unrounded).
// `progress` hears the items stored so far and their number while the run stores them.
Result run(Database& stock, const QString& code, Levels levels, double multiplier, const QString& moneyFormat,
           const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace PriceRecalc

} // namespace qv
