#include "core/data/DataPaths.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/ServerStart.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/DatabaseFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include <sys/stat.h>

namespace qv {

QString joinDataPath(const QString& folder, const QString& fileName)
{
    QString name = fileName;
    if (name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QStringLiteral(".db");
    QString dir = QDir::fromNativeSeparators(folder.trimmed());
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        return name; // no folder set: the bare name, relative to the start folder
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

ServerAddress serverAddress(const RuntimeState& s)
{
    ServerAddress a;
    a.host = s.ServerHost.trimmed();
    a.port = ServerAddress::portOf(s.ServerPort);
    a.database = s.ServerDatabase.trimmed();
    a.user = s.ServerUser.trimmed();
    a.applicationName = QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName());
    return a;
}

TableLocation locateTable(const RuntimeState& s, const QString& table)
{
    const bool remote = s.RemotePathsInUse == 1;
    TableLocation loc;
    loc.table = table;
    if (s.ServerInUse == 1 && sharedByTills(table)) {
        if (const TableDef* def = Schema::instance().table(table))
            loc.kind = def->file;
        loc.server = true;
        return loc;
    }
    // A remote file in use: its switch on and a folder set. An empty folder setting
    // means the data folder itself, never the root of the file system.
    auto remoteFile = [&](qint16 on, const QString& folder, const QString& file, const char* standard) {
        if (!remote || on != 1 || folder.trimmed().isEmpty())
            return QString();
        return joinDataPath(folder, file.trimmed().isEmpty() ? QString::fromLatin1(standard) : file);
    };
    if (is(table, "Global") || is(table, "Users")) {
        loc.kind = DataFile::Prefs;
        loc.path = remoteFile(s.GlobalPrefsRemote, s.PrefsFolder, {}, "Prefs.db");
    } else if (is(table, "conversion")) {
        loc.kind = DataFile::Prefs;
        loc.path = remoteFile(1, s.SalesFolder, {}, "Prefs.db");
    } else if (is(table, "Inventory") || is(table, "InwardsGoods")) {
        loc.kind = DataFile::Stock;
        loc.path = remoteFile(s.InventoryRemote, s.StockFolder, s.StockDatabaseFile, "Stock.db");
    } else if (is(table, "Groups")) {
        loc.kind = DataFile::Stock;
        loc.path = remoteFile(s.GlobalPrefsRemote, s.PrefsFolder, {}, "Stock.db");
    } else if (is(table, "Transactions") || is(table, "Summary")) {
        loc.kind = DataFile::Sales;
        loc.path = remoteFile(s.SalesRemote, s.SalesFolder, {}, "Sales.db");
    } else if (is(table, "Customers") || is(table, "InvoiceRecord")) {
        loc.kind = DataFile::Customer;
        loc.path = remoteFile(s.CustomersRemote, s.CustomerFolder, s.CustomerDatabaseFile, "Customer.db");
    } else if (is(table, "Suppliers")) {
        loc.kind = DataFile::Customer;
        loc.path = remoteFile(s.SuppliersRemote, s.SuppliersFolder, s.SuppliersDatabaseFile, "Customer.db");
    } else if (is(table, "OrdersRecord")) {
        loc.kind = DataFile::Customer;
    } else if (is(table, "Temporary") || is(table, "OpenSales")) {
        loc.kind = DataFile::LocalTmp;
        loc.path = remoteFile(s.MultiUserAccess, s.CustomerFolder, {}, "localtmp.db");
    } else if (is(table, "TicketSettings")) {
        loc.kind = DataFile::QVBarcode;
    } else {
        // Settings tables and anything else: the data folder's own file that declares it.
        if (const TableDef* def = Schema::instance().table(table))
            loc.kind = def->file;
    }
    return loc;
}

QString configuredTableName(const RuntimeState& s, const QString& table)
{
    const bool remote = s.RemotePathsInUse == 1;
    QString configured;
    if (is(table, "Inventory") && remote && s.InventoryRemote == 1)
        configured = s.InventoryTableInUse;
    else if (is(table, "Customers") && remote && s.CustomersRemote == 1)
        configured = s.CustomerTableInUse;
    else if (is(table, "Suppliers") && remote && s.SuppliersRemote == 1)
        configured = s.SuppliersTableInUse;
    configured = configured.trimmed();
    return configured.isEmpty() ? table : configured;
}

namespace {

// The files a Remote connection would use, by the path rule with `RemotePathsInUse`
// taken as 1: absolute, in table order, a file shared by several tables more than once.
QStringList remoteTablePaths(App& app)
{
    RuntimeState s = app.state();
    s.RemotePathsInUse = 1;
    QStringList paths;
    for (const char* table : {"Global", "Groups", "conversion", "Inventory", "Transactions", "Customers", "Suppliers",
                              "Temporary"}) {
        const TableLocation loc = locateTable(s, QLatin1String(table));
        if (!loc.path.isEmpty())
            paths << QFileInfo(app.data().resolve(loc.path)).absoluteFilePath();
    }
    return paths;
}

} // namespace

QStringList missingRemoteDataFiles(App& app)
{
    QStringList missing;
    for (const QString& path : remoteTablePaths(app)) {
        if (!QFileInfo(path).isFile() && !missing.contains(path))
            missing << path;
    }
    return missing;
}

QStringList remoteDataFolders(App& app)
{
    QStringList folders;
    for (const QString& path : remoteTablePaths(app)) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    // The flag files lie in the settings folder, whatever its table's switch says.
    const QString flagFile = joinDataPath(app.state().PrefsFolder, QStringLiteral("FlagN1.txt"));
    const QString flags = QFileInfo(app.data().resolve(flagFile)).absolutePath();
    if (!folders.contains(flags))
        folders << flags;
    return folders;
}

QString salesArchivePath(const RuntimeState& state)
{
    QString folder = state.SalesArchiveFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + QStringLiteral("Sales.db");
}

BackupSources backupSources(App& app, bool full)
{
    const RuntimeState& s = app.state();
    const DataFiles& files = app.data();
    BackupSources sources;
    sources.sharedLeftOut = s.ServerInUse == 1;
    if (!sources.sharedLeftOut) {
        const QString localSales = files.localPath(DataFile::Sales);
        QString sales = localSales;
        if (s.RemotePathsInUse == 1 && s.SalesRemote == 1 && !s.SalesFolder.isEmpty())
            sales = joinDataPath(s.SalesFolder, canonicalFileName(DataFile::Sales));
        sources.files.append({sales, QFileInfo(localSales).fileName()});
    }
    if (full) {
        for (DataFile f : {DataFile::Customer, DataFile::LocalTmp, DataFile::Prefs, DataFile::QVBarcode, DataFile::Stock}) {
            if (sources.sharedLeftOut && f != DataFile::Prefs && f != DataFile::QVBarcode)
                continue;
            const QString path = files.localPath(f);
            sources.files.append({path, QFileInfo(path).fileName()});
        }
    }
    return sources;
}

Database& databaseFor(App& app, const QString& table)
{
    const TableLocation loc = locateTable(app.state(), table);
    if (loc.server)
        return app.data().server(serverAddress(app.state()));
    if (loc.path.isEmpty())
        return app.data().local(loc.kind);
    return app.data().at(app.data().resolve(loc.path), loc.kind);
}

Database& serverOrOwnDatabaseFor(App& app, const QString& table)
{
    const TableLocation loc = locateTable(app.state(), table);
    if (loc.server)
        return app.data().server(serverAddress(app.state()));
    return app.data().local(loc.kind);
}

QString configuredTableNameFor(App& app, const QString& table)
{
    const QString configured = configuredTableName(app.state(), table);
    if (configured.compare(table, Qt::CaseInsensitive) == 0)
        return table;
    // A configured table name is used only when that table exists in the file: it comes
    // from a setting, and a name must never reach SQL unchecked.
    Database& db = databaseFor(app, table);
    for (const QString& t : db.tables()) {
        if (t.compare(configured, Qt::CaseInsensitive) == 0)
            return t;
    }
    return table;
}

namespace {

// The first currency of the conversion table and its rate, from where the table is
// reached now: the shop's server once Remote has connected to it.
void readFirstCurrency(App& app)
{
    RuntimeState& s = app.state();
    s.ConversionCurrency.clear();
    s.ConversionRate = 0;
    try {
        Database& db = databaseFor(app, QStringLiteral("conversion"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Curr1\", \"Conv1\" FROM \"conversion\" ORDER BY rowid LIMIT 1"));
        if (q.next()) {
            s.ConversionCurrency = q.value(0).toString();
            s.ConversionRate = q.value(1).toDouble();
        }
    } catch (const DbError& e) {
        // A shop without a readable conversion table shows no second currency; a station
        // whose server does not answer is told so by what it does next.
        qCWarning(databaseFailures).noquote() << "the first conversion currency was not read:" << e.message();
    }
}

} // namespace

void CopyNetworkSettingsToState(App& app)
{
    Settings& set = app.settings();
    RuntimeState& s = app.state();
    try {
        set.setField(QStringLiteral("Local"), QStringLiteral("LocalNetwork"), 0);
        set.store(QStringLiteral("Local"));
    } catch (const DbError& e) {
        // A settings row that cannot be written leaves the switch as stored; Local or
        // Remote settles the connection anyway.
        logDroppedFailure(e);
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
    s.ServerOn = flag("ServerNetwork");
    s.ServerHost = txt("ServerHost");
    s.ServerPort = set.field(QStringLiteral("Local"), QStringLiteral("ServerPort")).toInt();
    s.ServerDatabase = txt("ServerDatabase");
    s.ServerUser = txt("ServerUser");
    s.ServerInUse = 0; // until Remote connects to it
    // The shop's currency as this folder holds it, for the windows before Local or Remote.
    // A station whose settings name the shop's server reads it once Remote or Local has
    // settled where the shared tables are: this folder's copy of them is not kept up while
    // the shop is on its server.
    if (s.ServerOn == 1 && !s.ServerDatabase.trimmed().isEmpty()) {
        s.ConversionCurrency.clear();
        s.ConversionRate = 0;
    } else {
        readFirstCurrency(app);
    }

    const bool remoteFlags = s.RemotePathsInUse == 1 && s.GlobalPrefsRemote == 1 && !s.PrefsFolder.trimmed().isEmpty();
    const QString flagFolder = remoteFlags ? s.PrefsFolder : s.StartFolder;
    s.FlagFilePath1 = joinDataPath(flagFolder, QStringLiteral("FlagN1.txt"));
    s.FlagFilePath2 = joinDataPath(flagFolder, QStringLiteral("FlagN2.txt"));
    s.FlagFilePath3 = joinDataPath(flagFolder, QStringLiteral("FlagN3.txt"));

    if (variantFlag(set.field(QStringLiteral("Local"), QStringLiteral("YN2")))) {
        s.SalesArchiveFolder = s.RegeneratePathAtStart;
        s.SalesArchiveInUse = 1;
    }
}

void UseRemotePaths(App& app, bool remote)
{
    RuntimeState& s = app.state();
    s.RemotePathsInUse = remote ? 1 : 0;
    s.ServerInUse = remote && s.ServerOn == 1 && !s.ServerDatabase.trimmed().isEmpty() ? 1 : 0;
    // The shop's server is connected here, its tables made complete and the program's
    // lock taken, so that naming a table later is only a look-up: a rule never meets a
    // connection half-way. A server that does not answer now is told by the start's next
    // question of it (and is not asked for the currency meanwhile).
    bool reached = true;
    if (s.ServerInUse == 1) {
        try {
            connectServer(app.data(), serverAddress(s));
        } catch (const DbError& e) {
            reached = false;
            qCWarning(databaseFailures).noquote() << "the shop's server was not connected at the start:" << e.message();
        }
    }
    // The shop's currency is the one where its shared tables live.
    if (reached)
        readFirstCurrency(app);
    else {
        s.ConversionCurrency.clear();
        s.ConversionRate = 0;
    }
    // An empty folder setting means the data folder itself, as it does for the tables.
    const QString flagFolder = remote && !s.PrefsFolder.trimmed().isEmpty() ? s.PrefsFolder : s.StartFolder;
    s.FlagFilePath1 = joinDataPath(flagFolder, QStringLiteral("FlagN1.txt"));
    s.FlagFilePath2 = joinDataPath(flagFolder, QStringLiteral("FlagN2.txt"));
    s.FlagFilePath3 = joinDataPath(flagFolder, QStringLiteral("FlagN3.txt"));
}

void ClearReadOnlyDataFiles(const QString& dataFolder)
{
    static const char* const names[] = {
        "Stock.db", "Prefs.db", "Customer.db", "Sales.db", "localtmp.db", "FlagN1.txt", "FlagN2.txt", "FlagN3.txt",
        "BUPath", "language/English Default.txt", "language/English.txt", "language/French.txt",
        "language/German.txt", "language/Italian.txt", "language/Spanish.txt", "language/Portuguese.txt",
        "language/Custom.txt", "ImportExport/QVSales.txt", "ImportExport/QVSumm.txt", "ImportExport/QVGoods.txt"};
    // Most of the names are not there: each folder is listed once and the names are
    // matched against its entries, rather than the folder read again for each one.
    QHash<QString, QStringList> listings;
    const auto entry = [&listings](const QString& folder, const QString& name) {
        auto it = listings.find(folder);
        if (it == listings.end())
            it = listings.insert(folder, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot));
        if (it->contains(name))
            return QDir(folder).filePath(name);
        for (const QString& e : std::as_const(*it)) {
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return QDir(folder).filePath(e);
        }
        return QString();
    };
    for (const char* name : names) {
        QString path = dataFolder;
        for (const QString& part : QString::fromLatin1(name).split(QLatin1Char('/'))) {
            path = entry(path, part);
            if (path.isEmpty())
                break;
        }
        if (path.isEmpty())
            continue;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::stat(native.constData(), &st) != 0 || (st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR))
            continue;
        ::chmod(native.constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    }
}

} // namespace qv
