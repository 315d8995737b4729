/*
 * Turns stored print positions from twips into whole millimetres, once the user agrees. The offer
 * first asks a check that reads the converted mark and a few columns of the layout record; a Yes
 * then runs the conversion over three settings records and sets that mark. All steps work on the
 * application's shared settings, so the check has to come before the conversion: dividing a second
 * time would shrink the positions again.
 */
#include "settings/MmConversion.h"

#include "settings/Prefs3.h"

#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/DroppedFailure.h"

#include <cmath>

namespace qv {

namespace {

// The offer to convert and what a refusal leaves behind.
constexpr int kQuestionText = 2536;
constexpr int kRefusedText = 2537;

// Builds 24 field names numbered from 1: SStock with the suffix ig gives SStock1ig to SStock24ig.
QStringList series(const QString& prefix, const QString& suffix = {})
{
    QStringList out;
    for (int i = 1; i <= 24; ++i)
        out << prefix + QString::number(i) + suffix;
    return out;
}

} // namespace

bool positionsLookLikeTwips(App& app)
{
    Settings& s = app.settings();
    if (s.fieldFlag(QStringLiteral("PrintSettings"), QStringLiteral("PositionsInMm")))
        return false;
    // The Or is at least as large as its largest non-negative column, so a single 1134 passes the
    // limit, while twelve columns below 512 can reach 511 at most.
    qint64 bits = 0;
    for (int i = 1; i <= 12; ++i)
        bits |= qint64(std::llround(s.fieldNumber(QStringLiteral("PrintSettings"), QStringLiteral("SSales%1").arg(i))));
    return bits > 1000;
}

void ConvertTwipsToMillimetres(App& app)
{
    Settings& s = app.settings();
    // A missing or negative ratio falls back to 57, which also keeps the division below from
    // dividing by zero.
    const double perMm = app.state().TwipsPerMm > 0 ? app.state().TwipsPerMm : 57;
    const auto convert = [&](const QString& table, const QStringList& fields) {
        try {
            for (const QString& field : fields) {
                // Null and non-numeric values are skipped and stay as stored instead of becoming
                // 0.
                const QVariant v = s.field(table, field);
                if (v.isNull() || !v.isValid())
                    continue;
                bool ok = false;
                const double stored = v.toDouble(&ok);
                if (!ok)
                    continue;
                // With 57 twips per millimetre, 1134.5 rounds to 1134, and 1134 / 57 = 19.89 is
                // cut to 19.
                const double whole = std::nearbyint(stored); // half to even (the default rounding)
                s.setField(table, field, qint64(std::trunc(whole / perMm)));
            }
            s.store(table);
        } catch (const std::exception&) {
            // Reloading drops the fields already divided, so no half-converted record stays in
            // memory.
            s.load(table); // the record keeps all its values
        }
    };
    convert(QStringLiteral("Global3"), {QStringLiteral("CustTwips")});
    QStringList print{QStringLiteral("LHHeader"), QStringLiteral("RHHeader")};
    for (int i = 1; i <= 10; ++i)
        print << QStringLiteral("Twips%1").arg(i);
    for (const char* layout : {"SSales", "SDay", "SSum", "SStock", "PSales", "PDay", "PSum", "PStock"})
        print << series(QLatin1String(layout));
    convert(QStringLiteral("PrintSettings"), print);
    convert(QStringLiteral("PrintSettings2"), series(QStringLiteral("SStock"), QStringLiteral("ig")) +
                                                  series(QStringLiteral("PStock"), QStringLiteral("ig")));
    try {
        s.storeField(QStringLiteral("PrintSettings"), QStringLiteral("PositionsInMm"), 1);
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
}

void OfferTwipsConversion(App& app)
{
    // The start-up reads the layout row through the Printing 1 page, whose load takes the
    // printing copies: they are there before the first sale.
    TakePrintingCopies(app);
    bool offer = false;
    try {
        offer = positionsLookLikeTwips(app);
    } catch (const std::exception&) {
        // Settings that cannot be read count as no offer, and start-up goes on.
        offer = false;
    }
    if (!offer)
        return;
    // A refusal leaves the mark unset, so a later call asks again while the columns still look
    // like twips.
    if (app.message(kQuestionText, Icon::Exclamation, Buttons::YesNo) == Answer::Yes)
        ConvertTwipsToMillimetres(app);
    else
        app.message(kRefusedText, Icon::None);
}

} // namespace qv
