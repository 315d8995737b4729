#include "core/data/Schema.h"

// The two one-row tables of Prefs.db that all stations of a server share when the global
// preferences are remote: the counters and flags of `Global`, and the `Users`.

namespace qv {

namespace {

TableDef global()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("Global");
    t.singleRow = true;
    t.fields
        // Counters: the last number issued; the next one is the counter plus 1.
        << integer(QStringLiteral("RefNumber"), 0)
        << integer(QStringLiteral("N4"), 0)
        << integer(QStringLiteral("N5"), 0)
        // 1 while the maintenance program, started from the sale program, runs.
        << integer(QStringLiteral("N6"), 0)
        << yesNo(QStringLiteral("YN8"), 0, QStringLiteral("SimultaneousTransactionsOn"))
        << yesNo(QStringLiteral("EnableSage"), 0, QStringLiteral("SageInterfaceOn"))
        << yesNo(QStringLiteral("YN2"), 0, QStringLiteral("AllowTooltips"))
        << yesNo(QStringLiteral("YN3"), 0, QStringLiteral("NisPriceInclTax"))
        << text(QStringLiteral("Group01"), QStringLiteral("1"), QStringLiteral("DefaultQuantity"))
        << yesNo(QStringLiteral("AutoReturn"), 0, QStringLiteral("AutoReturnToTouch"))
        // Kept by the Price Computer.
        << text(QStringLiteral("T1")) << real(QStringLiteral("N1")) << real(QStringLiteral("N2"))
        << text(QStringLiteral("T2"))
        // Which shop the record is, and the server a shop that left this folder went to.
        << text(QStringLiteral("ShopIdentity")) << text(QStringLiteral("MovedTo"));
    return t;
}

TableDef users()
{
    TableDef t;
    t.file = DataFile::Prefs;
    t.name = QStringLiteral("Users");
    t.singleRow = true;
    // Name n pairs with password n; an empty name is no user. A password is stored as a
    // salted hash, never as typed.
    for (int i = 1; i <= 20; ++i)
        t.fields << text(QStringLiteral("Name%1").arg(i), {}, QStringLiteral("UserNames%1").arg(i));
    for (int i = 1; i <= 20; ++i)
        t.fields << text(QStringLiteral("PW%1").arg(i), {}, QStringLiteral("UserPasswords%1").arg(i));
    return t;
}

} // namespace

void declareCoreTables(Schema& schema)
{
    schema.add(global());
    schema.add(users());
}

} // namespace qv
