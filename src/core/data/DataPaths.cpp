#include "core/data/DataPaths.h"

#include "core/data/App.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace qv {

QString joinDataPath(const QString& folder, const QString& fileName)
{
    QString name = fileName;
    if (name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QStringLiteral(".db");
    QString dir = QDir::fromNativeSeparators(folder);
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        return QLatin1Char('/') + name;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

namespace {

bool is(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TableLocation locateTable(const RuntimeState& s, const QString& table)
{
    const bool remote = s.RemotePathsInUse == 1;
    TableLocation loc;
    loc.table = table;
    if (is(table, "Global") || is(table, "Users")) {
        loc.kind = DataFile::Prefs;
        if (remote && s.GlobalPrefsRemote == 1)
            loc.path = joinDataPath(s.PrefsFolder, QStringLiteral("Prefs.db"));
    } else if (is(table, "conversion")) {
        loc.kind = DataFile::Prefs;
        if (remote)
            loc.path = joinDataPath(s.SalesFolder, QStringLiteral("Prefs.db"));
    } else if (is(table, "Inventory") || is(table, "InwardsGoods")) {
        loc.kind = DataFile::Stock;
        if (remote && s.InventoryRemote == 1)
            loc.path = joinDataPath(s.StockFolder, s.StockDatabaseFile);
        if (is(table, "Inventory") && !s.InventoryTableInUse.isEmpty())
            loc.table = s.InventoryTableInUse;
    } else if (is(table, "Groups")) {
        loc.kind = DataFile::Stock;
        if (remote && s.GlobalPrefsRemote == 1)
            loc.path = joinDataPath(s.PrefsFolder, QStringLiteral("Stock.db"));
    } else if (is(table, "Transactions") || is(table, "Summary")) {
        loc.kind = DataFile::Sales;
        if (remote && s.SalesRemote == 1)
            loc.path = joinDataPath(s.SalesFolder, QStringLiteral("Sales.db"));
    } else if (is(table, "Customers") || is(table, "InvoiceRecord")) {
        loc.kind = DataFile::Customer;
        if (remote && s.CustomersRemote == 1)
            loc.path = joinDataPath(s.CustomerFolder, s.CustomerDatabaseFile);
        if (is(table, "Customers") && !s.CustomerTableInUse.isEmpty())
            loc.table = s.CustomerTableInUse;
    } else if (is(table, "Suppliers")) {
        loc.kind = DataFile::Customer;
        if (remote && s.SuppliersRemote == 1)
            loc.path = joinDataPath(s.SuppliersFolder, s.SuppliersDatabaseFile);
        if (!s.SuppliersTableInUse.isEmpty())
            loc.table = s.SuppliersTableInUse;
    } else if (is(table, "OrdersRecord")) {
        loc.kind = DataFile::Customer;
    } else if (is(table, "Temporary")) {
        loc.kind = DataFile::LocalTmp;
        if (remote && s.MultiUserAccess == 1)
            loc.path = joinDataPath(s.CustomerFolder, QStringLiteral("localtmp.db"));
    } else if (is(table, "TicketSettings")) {
        loc.kind = DataFile::QVBarcode;
    } else {
        // Settings tables and anything else: the data folder's own file that declares it.
        if (const TableDef* def = Schema::instance().table(table))
            loc.kind = def->file;
    }
    return loc;
}

QString salesArchivePath(const RuntimeState& state)
{
    QString folder = state.SalesArchiveFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + QStringLiteral("Sales.db");
}

Database& databaseFor(App& app, const QString& table)
{
    const TableLocation loc = locateTable(app.state(), table);
    if (loc.path.isEmpty())
        return app.data().local(loc.kind);
    return app.data().at(app.data().resolve(loc.path), loc.kind);
}

QString tableNameFor(App& app, const QString& table)
{
    const TableLocation loc = locateTable(app.state(), table);
    if (loc.table.compare(table, Qt::CaseInsensitive) == 0)
        return table;
    // A configured table name is used only when that table exists in the file: it comes
    // from a setting, and a name must never reach SQL unchecked.
    Database& db = databaseFor(app, table);
    for (const QString& t : db.tables()) {
        if (t.compare(loc.table, Qt::CaseInsensitive) == 0)
            return t;
    }
    return table;
}

void CopyNetworkSettingsToState(App& app)
{
    Settings& set = app.settings();
    RuntimeState& s = app.state();
    try {
        set.setField(QStringLiteral("Local"), QStringLiteral("LocalNetwork"), 0);
        set.store(QStringLiteral("Local"));
    } catch (const DbError&) {
        // A settings row that cannot be written leaves the switch as stored; Local or
        // Remote settles the connection anyway.
    }
    auto flag = [&](const char* field) { return qint16(variantFlag(set.field(QStringLiteral("Local"), QLatin1String(field))) ? 1 : 0); };
    auto txt = [&](const char* field) { return set.field(QStringLiteral("Local"), QLatin1String(field)).toString(); };
    s.GlobalPrefsRemote = flag("GlobalNetwork");
    s.RemotePathsInUse = flag("LocalNetwork");
    s.PrefsFolder = txt("GlobalLocation");
    s.CustomersRemote = flag("CustomerNetwork");
    s.InventoryRemote = flag("InventoryNetwork");
    s.CustomerFolder = txt("CustomerLocation");
    s.StockFolder = txt("InventoryLocation");
    s.StockDatabaseFile = txt("InventoryName");
    s.CustomerDatabaseFile = txt("CustomerName");
    s.RegeneratePathAtStart = txt("T6");
    s.SalesRemote = flag("YN6");
    s.SalesFolder = txt("SalesRecordsLocation");
    s.MultiUserAccess = flag("YN7");
    s.LanguagesRemote = flag("LanguagesOn");
    s.SuppliersRemote = flag("YN3");
    s.SuppliersTableInUse = txt("T4");
    s.SuppliersDatabaseFile = txt("T3");
    s.SuppliersFolder = txt("T1");
    s.CustomerTableInUse = txt("CustomerTable");
    s.InterlockSwitch = qint16(set.flag(QStringLiteral("MultiUserInterlockOn")) ? 1 : 0);
    s.InventoryTableInUse = txt("InventoryTable");

    // The first currency of the conversion table.
    try {
        Database& db = databaseFor(app, QStringLiteral("conversion"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Curr1\", \"Conv1\" FROM \"conversion\" ORDER BY rowid LIMIT 1"));
        if (q.next()) {
            s.ConversionCurrency = q.value(0).toString();
            s.ConversionRate = q.value(1).toDouble();
        }
    } catch (const DbError&) {
        s.ConversionCurrency.clear();
        s.ConversionRate = 0;
    }

    const bool remoteFlags = s.RemotePathsInUse == 1 && s.GlobalPrefsRemote == 1;
    const QString flagFolder = remoteFlags ? s.PrefsFolder : s.StartFolder;
    s.FlagFilePath1 = joinDataPath(flagFolder, QStringLiteral("FlagN1.txt"));
    s.FlagFilePath2 = joinDataPath(flagFolder, QStringLiteral("FlagN2.txt"));
    s.FlagFilePath3 = joinDataPath(flagFolder, QStringLiteral("FlagN3.txt"));

    if (variantFlag(set.field(QStringLiteral("Local"), QStringLiteral("YN2")))) {
        s.SalesArchiveFolder = s.RegeneratePathAtStart;
        s.SalesArchiveInUse = 1;
    }
}

void ClearReadOnlyDataFiles(const QString& dataFolder)
{
    static const char* const names[] = {
        "Stock.db", "Prefs.db", "Customer.db", "Sales.db", "localtmp.db", "FlagN1.txt", "FlagN2.txt", "FlagN3.txt",
        "BUPath", "language/English Default.txt", "language/English.txt", "language/French.txt",
        "language/German.txt", "language/Italian.txt", "language/Spanish.txt", "language/Portuguese.txt",
        "language/Custom.txt", "ImportExport/QVSales.txt", "ImportExport/QVSumm.txt", "ImportExport/QVGoods.txt"};
    for (const char* name : names) {
        const QString path = findCaseInsensitive(dataFolder, QLatin1String(name));
        QFile f(path);
        if (!f.exists())
            continue;
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    }
}

} // namespace qv
