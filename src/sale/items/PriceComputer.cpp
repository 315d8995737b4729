#include "sale/items/PriceComputer.h"
#include "sale/items/FirstLineNumber.h"

#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Database.h"
#include "platform/Statement.h"
#include "platform/NumberText.h"
#include "core/data/DatabaseFailure.h"
#include "platform/MoneyRounding.h"

#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace qv {

namespace {

// A line total as its box shows it: written with the money format, read back.
double throughFormat(double value, const QString& format, QChar decimalSymbol, QString* text)
{
    *text = NumberText::format(value, format, decimalSymbol);
    return MoneyRounding::toFormat(value, format);
}

} // namespace

std::optional<double> PriceComputer::numberOf(const QVariant& value, QChar decimalSymbol)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return NumberText::read(value.toString(), decimalSymbol);
    }
}

std::optional<double> PriceComputer::asShown(double value, const QString& format, QChar decimalSymbol)
{
    // Written and read as the box does, so that no rule of the format is copied here.
    return NumberText::read(NumberText::format(value, format, decimalSymbol), decimalSymbol);
}

PriceComputer::LineValues PriceComputer::lineValues(const LineInput& in, const QString& normalFormat, QChar decimalSymbol)
{
    LineValues v;
    const double q = in.quantity;
    v.totalExclTax = throughFormat(q * in.unitExclTax, normalFormat, decimalSymbol, &v.totalExclTaxText);
    v.totalInclTax = throughFormat(q * in.unitInclTax, normalFormat, decimalSymbol, &v.totalInclTaxText);
    v.totalInclTax1 = throughFormat(q * in.unitInclTax1, normalFormat, decimalSymbol, &v.totalInclTax1Text);
    v.profit = (in.unitExclTax - in.unitCost) * q;

    // The taxes are differences of totals that already sit on the format's decimals, so
    // taking them to those decimals only drops the binary noise (3.30 - 3.00 is 0.30,
    // not 0.29999999999999982); no value moves.
    v.tax = MoneyRounding::toFormat(v.totalInclTax - v.totalExclTax, normalFormat);
    v.tax1 = MoneyRounding::toFormat(v.totalInclTax1 - v.totalExclTax, normalFormat);
    v.tax2 = MoneyRounding::toFormat(v.tax - v.tax1, normalFormat);

    const double r1 = in.tax1Factor - 1;
    const double r2 = in.tax2Factor - 1;
    const double divisor = 1 + r1 + r2;
    const double p = divisor != 0 ? in.unitInclTax / divisor : 0;
    v.tax1Diff = v.tax1 - q * r1 * p;
    v.tax2Diff = v.tax2 - q * r2 * p;

    if (in.unitExclTax != 0)
        v.taxRate = (in.unitInclTax / in.unitExclTax - 1) * 100;
    return v;
}

double PriceComputer::tax1Factor(double priceInclTax1, double priceExclTax)
{
    if (priceExclTax == 0)
        return 1;
    const double f = priceInclTax1 / priceExclTax;
    return std::isfinite(f) ? f : 1;
}

double PriceComputer::tax2Factor(const QVariant& tax2Rate)
{
    const auto rate = numberOf(tax2Rate, QLatin1Char('.'));
    return 1 + rate.value_or(0) / 100;
}

double PriceComputer::tax2Factor(double tax2Rate)
{
    // A rate that is no number counts 0.
    return 1 + (std::isfinite(tax2Rate) ? tax2Rate : 0) / 100;
}

void PriceComputer::addToRunningTotals(RuntimeState& s, const LineValues& line, bool lineWritten)
{
    s.RunningExclTax += line.totalExclTax;
    s.RunningInclTax1 += line.totalInclTax1;
    s.RunningTotal += line.totalInclTax;
    s.RunningTax1 = s.RunningInclTax1 - s.RunningExclTax;
    s.RunningTax2 = s.RunningTotal - s.RunningInclTax1;
    s.RunningTaxTotal = s.RunningTotal - s.RunningExclTax;
    s.RunningInclTax2 = s.RunningExclTax + s.RunningTax2;
    s.ConvertedExclTax = s.ConversionRate * s.RunningExclTax;
    s.ConvertedTaxTotal = s.ConversionRate * s.RunningTaxTotal;
    s.ConvertedTotal = s.ConversionRate * s.RunningTotal;
    // The profit is kept as the general form writes it, each line added to what it read
    // before; a profit that is no number starts the sum again from 0.
    s.RunningProfit = NumberText::read(NumberText::general(s.RunningProfit + line.profit), QLatin1Char('.')).value_or(0);
    if (lineWritten) {
        s.Tax1DiffTotal += line.tax1Diff;
        s.Tax2DiffTotal += line.tax2Diff;
    }
}

void PriceComputer::clearRunningTotals(RuntimeState& s)
{
    s.RunningTotal = s.RunningExclTax = s.RunningInclTax1 = 0;
    s.RunningTax1 = s.RunningTax2 = s.RunningTaxTotal = s.RunningInclTax2 = 0;
    s.ConvertedExclTax = s.ConvertedTaxTotal = s.ConvertedTotal = 0;
    s.Tax1DiffTotal = s.Tax2DiffTotal = 0;
    s.RunningProfit = 0;
}

void PriceComputer::clearCurrentItem(RuntimeState& s)
{
    // The rates, group and category go too: a non-inventory line keeps the rates and the
    // category it finds, and must not find those of the last sale's last item.
    const QString zero = QStringLiteral("0");
    s.CurrentItem = SaleItem{};
    s.CurrentItem.name = zero;
    s.CurrentItem.unit = zero;
    s.CurrentItem.number = zero;
    s.CurrentItem.group = zero;
    s.CurrentItem.category = zero;
}

namespace {

// The last stored transaction, which the sales schedule's summary cursor shows. When it
// cannot be read the counter simply goes on.
std::optional<qint64> lastStoredNumber(App& app)
{
    try {
        const QVariant last =
            databaseFor(app, QStringLiteral("Summary")).scalar(QStringLiteral("SELECT MAX(\"RefNumber\") FROM \"Summary\""));
        if (last.isValid() && !last.isNull())
            return last.toLongLong();
    } catch (const DbError& e) {
        if (e.unreachable())
            throw;
        logDroppedFailure(e);
    }
    return std::nullopt;
}

} // namespace

PriceComputer::Numbering PriceComputer::TakeTransactionNumber(App& app)
{
    RuntimeState& s = app.state();
    Numbering result;
    // Flag 3 is held to the end of the numbering, whichever way it ends.
    const InterlockHold flag3(app, 3);
    if (!flag3) {
        result.outcome = Numbering::Outcome::GaveUp;
        return result;
    }

    try {
        Database& prefs = databaseFor(app, QStringLiteral("Global"));
        const bool resumed = s.RefNumberOnResume == 1;
        if (prefs.onServer() && !resumed && s.TransactionKind != 4 && s.RegeneratingTransaction != 1) {
            // On the server the counter row is taken in one statement, its own transaction:
            // the row is locked only while it is written, and each till waiting for it
            // counts on from the number the one before took.
            const FirstLineNumber::Taken taken = FirstLineNumber::take(prefs);
            FirstLineNumber::settle(app, taken);
            result.outcome = Numbering::Outcome::Taken;
            result.number = s.CurrentRefNumber;
            return result;
        }
        Transaction tx(prefs);
        // On the server the counter row stays locked to the end of the transaction, so that
        // no other till reads the number this one is about to take.
        QSqlQuery counters = prefs.exec(QStringLiteral("SELECT rowid, \"RefNumber\", \"N4\" FROM \"Global\" ORDER BY rowid LIMIT 1%1")
                                            .arg(prefs.dialect().forUpdate()));
        if (!counters.next())
            throw DbError(QStringLiteral("the Global record is missing"));
        const qint64 rowId = counters.value(0).toLongLong();
        qint64 refNumber = counters.value(1).toLongLong();
        qint64 jobNumber = counters.value(2).toLongLong();
        counters.finish();

        // A resumed transaction keeps the number its stored lines carry: taking the
        // counter's value instead would give it the number of whatever transaction another
        // slot or station opened since.
        std::optional<qint64> own;
        if (resumed) {
            const QVariant stored = databaseFor(app, QStringLiteral("Temporary"))
                                        .scalar(QStringLiteral("SELECT \"RefNumber\" FROM \"Temporary\" WHERE \"STN\" = ? "
                                                               "AND \"RefNumber\" > 0 ORDER BY rowid LIMIT 1"),
                                                {int(s.CurrentStn)});
            if (stored.isValid() && !stored.isNull())
                own = stored.toLongLong();
        }

        qint64 number = 0;
        if (own) {
            number = *own;
        } else if (s.TransactionKind == 4) {
            number = ++jobNumber;
        } else {
            const std::optional<qint64> lastSummary = lastStoredNumber(app);
            if (lastSummary)
                s.LastSummaryRefNumber = qint32(*lastSummary);
            if (!(lastSummary && *lastSummary == refNumber && s.RegeneratingTransaction == 1)) {
                // A counter behind the stored sales (a settings file older than the sales
                // file) goes on from the last stored number, never giving one out twice.
                if (lastSummary && *lastSummary > refNumber)
                    refNumber = *lastSummary;
                ++refNumber;
            }
            number = refNumber;
        }
        if (!own)
            prefs.exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = ?, \"N4\" = ? WHERE rowid = ?"),
                       {refNumber, jobNumber, rowId});
        tx.commit();

        if (resumed)
            s.RefNumberOnResume = 0;
        s.CurrentRefNumber = qint32(number);
        s.RefNumberAllocated = 1;
        result.outcome = Numbering::Outcome::Taken;
        result.number = qint32(number);
    } catch (const DbError& e) {
        result.outcome = Numbering::Outcome::Failed;
        result.error = describeFailure(app, e);
    }
    return result;
}

QPointF PriceComputer::placement(float s)
{
    // x = Left, y = Top.
    if (s == 1.0f)
        return {1937, 1562};
    if (s > 1.0f && s < 1.3f)
        return {2421, 1953};
    if (s > 1.3f && s < 1.7f)
        return {3100, 2500};
    if (s > 1.7f && s < 1.9f)
        return {3486.6, 2811.6};
    return {4132.27, 3124};
}

} // namespace qv
