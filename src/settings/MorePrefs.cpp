#include "settings/MorePrefs.h"

#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/Interlock.h"
#include "core/data/ShopIdentity.h"
#include "core/data/RuntimeState.h"
#include "platform/Controls.h"
#include "platform/BusyCursor.h"
#include "platform/Database.h"
#include "platform/DatabaseServer.h"
#include "platform/DroppedFailure.h"
#include "settings/PageControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <utility>

namespace qv {

using namespace pagecontrols;

namespace {

// How each table is reached on this system: an SQLite data file (in this folder or the
// remote one), or the shop's database server. Each entry stores the connection words the
// settings have always held for it, so that a stored setting keeps its meaning: the data
// file's own kind ("Access 2000;", every shop's default) or a server's ("ODBC;").
const std::pair<const char*, const char*> kConnectKinds[] = {{"SQLite", "Access 2000;"}, {"PostgreSQL", "ODBC;"}};

// A folder named by a drive letter ("A:\\", the stored default) is no folder of this system:
// the box shows none, and an example of one in grey.
bool namesNoFolderHere(const QString& folder)
{
    return folder.size() >= 2 && folder.at(0).isLetter() && folder.at(1) == QLatin1Char(':');
}

} // namespace

MorePrefs::MorePrefs(App& app)
    : PreferencePage(app, Page::MorePrefs, QStringLiteral("Preferences - Networking"))
{
    setObjectName(QStringLiteral("MorePrefs"));
    m_tooltips = new HelpTooltips(app, this);
    Binder& b = binder();
    const QString local = QStringLiteral("Local");

    Frame4 = tabFrame(this, "Frame4");
    Frame5 = tabFrame(this, "Frame5");

    Check6 = check(Frame4, "Check6", "Allow MultiUser Interlock", 120, 60, 3600);
    Image7 = makeImage(Frame4, "Image7", QStringLiteral("Defeat MultiUser Interlock"), 4200, 60, 3600, 330);
    Image7->setAutoRaise(false);
    b.bind(Check6, QStringLiteral("Global3"), QStringLiteral("YN9"));
    connect(Image7, &QToolButton::clicked, this, &MorePrefs::Image7_Click);

    Frame11 = named<QFrame>(Frame4, "Frame11", 0, 420, 9360, 3900);
    note(Frame11, "Label21",
         QStringLiteral("Specify paths to remote server data: the folder where the server's data is mounted on this "
                        "computer (for example /mnt/shop). Do not include a trailing slash."),
         120, 0, 9120, 480);
    makeLabel(Frame11, "Label1", QStringLiteral("Also specify your database file Names and Tables if required ..."),
              120, 480, 8160, 300);
    // Column heads, clear of "Select Remote" at the right.
    const double xLoc = 1500, xConn = 4200, xName = 5700, xTable = 7200, xCheck = 8700;
    makeLabel(Frame11, "Label6", QStringLiteral("Location"), xLoc, 800, 2600, 300);
    makeLabel(Frame11, "Label5", QStringLiteral("Connect to"), xConn, 800, 1400, 300);
    // Over the first character of its boxes rather than their edge: room for "Datenbankname".
    makeLabel(Frame11, "Label4", QStringLiteral("Database Name"), xName - 40, 800, 1520, 300);
    makeLabel(Frame11, "Label11", QStringLiteral("Table Name"), xTable, 800, 1260, 300);
    QLabel* selectRemote = note(Frame11, "Label7", QStringLiteral("Select Remote"), xCheck - 240, 680, 900, 440);
    m_tooltips->add(selectRemote, 1526);
    m_tooltips->add(Check6, 1525);

    int row = 0;
    const auto rowTop = [&row] { return 1120.0 + row * 380; };
    const auto rowLabel = [&](const char* name, const char* text) {
        makeLabel(Frame11, name, QString::fromLatin1(text), 120, rowTop(), 1350, 330);
    };
    const auto edit = [&](const char* name, double x, double w, const char* field) {
        auto* e = named<QLineEdit>(Frame11, name, x, rowTop(), w, 330);
        b.bind(e, local, QLatin1String(field));
        return e;
    };
    const auto connectBox = [&](const char* name, const char* field) {
        QComboBox* c = combo(Frame11, name, xConn, rowTop(), 1440);
        for (const auto& [shown, stored] : kConnectKinds)
            c->addItem(QLatin1String(shown), QLatin1String(stored));
        b.bind(c, local, QLatin1String(field));
        return c;
    };
    const auto tick = [&](const char* name, const char* field) {
        auto* c = named<QCheckBox>(Frame11, name, xCheck, rowTop(), 400, 330);
        b.bind(c, local, QLatin1String(field));
        return c;
    };

    // A remote table's row: where it is, how to connect, the database and table names, and
    // the tick that puts it in use. Each box is named as its control and bound to its field.
    struct Box
    {
        const char* name;
        const char* field;
    };
    const auto tableRow = [&](const char* label, const char* caption, Box location, Box kind, Box database, Box table,
                              Box remote, QLineEdit*& locationBox, QComboBox*& kindBox, QLineEdit*& databaseBox,
                              QLineEdit*& tableBox, QCheckBox*& remoteBox) {
        rowLabel(label, caption);
        locationBox = edit(location.name, xLoc, 2640, location.field);
        kindBox = connectBox(kind.name, kind.field);
        databaseBox = edit(database.name, xName, 1440, database.field);
        tableBox = edit(table.name, xTable, 1440, table.field);
        remoteBox = tick(remote.name, remote.field);
        ++row;
    };

    tableRow("Label2", "Inventory", {"T04", "InventoryLocation"}, {"C01", "InventoryConnect"},
             {"T01", "InventoryName"}, {"T13", "InventoryTable"}, {"Chk18", "InventoryNetwork"}, T04, C01, T01, T13,
             Chk18);
    tableRow("Label3", "Customers", {"T02", "CustomerLocation"}, {"C02", "CustomerConnect"}, {"T05", "CustomerName"},
             {"T12", "CustomerTable"}, {"Chk01", "CustomerNetwork"}, T02, C02, T05, T12, Chk01);
    tableRow("Label13", "Suppliers", {"Text2", "T1"}, {"Combo1", "T2"}, {"Text4", "T3"}, {"Text1", "T4"},
             {"Check2", "YN3"}, Text2, Combo1, Text4, Text1, Check2);
    rowLabel("Label9", "Sales Records");
    T07 = edit("T07", xLoc, 2640, "SalesRecordsLocation");
    Chk02 = tick("Chk02", "YN6");
    ++row;
    rowLabel("Label8", "Global Prefs");
    T03 = edit("T03", xLoc, 2640, "GlobalLocation");
    Chk03 = tick("Chk03", "GlobalNetwork");
    ++row;
    // Stored only: nothing acts on the languages row, and the accounting link is not part
    // of the system.
    rowLabel("Label16", "Languages");
    findChild<QLabel*>(QStringLiteral("Label16"))->hide();
    Text6 = named<QLineEdit>(Frame11, "Text6", xLoc, rowTop(), 2640, 330);
    Text6->hide();
    Check5 = tick("Check5", "LanguagesOn");
    Check5->hide();
    Label14 = makeLabel(Frame11, "Label14", QStringLiteral("Sage Line 50"), 120, rowTop(), 1350, 330);
    Text5 = edit("Text5", xLoc, 2640, "RemoteSagePath");
    Check4 = tick("Check4", "RemoteSageOn");
    for (QWidget* w : {static_cast<QWidget*>(Label14), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Check4)})
        w->hide();
    connect(T03, &QLineEdit::textChanged, Text6, &QLineEdit::setText);

    Chk04 = check(Frame4, "Chk04", "Remote data paths in use", 120, 4380, 4000);
    Chk04->setEnabled(false);
    b.bind(Chk04, local, QStringLiteral("LocalNetwork"));

    makeLabel(Frame4, "Frame1", QStringLiteral("Regenerate Invoices from Remote Data"), 120, 4800, 9000, 255);
    note(Frame4, "Label12",
         QStringLiteral("Complete if data is located somewhere other than your local program folder (eg: /media/usb/ "
                        "or /mnt/server/shop/). Include trailing slash; omit file names."),
         120, 5060, 5660, 680);
    Check1 = check(Frame4, "Check1", "Use Remote Data Path?", 5820, 5060, 3400);
    Text3 = named<QLineEdit>(Frame4, "Text3", 5820, 5400, 3400, 330);
    Text3->setPlaceholderText(QStringLiteral("/media/usb/"));
    b.bind(Check1, local, QStringLiteral("YN2"));
    // The stored folder is held as it is stored; the box shows it unless it names no folder
    // of this system, and what is typed there is stored.
    RegenerateFolder = named<QLineEdit>(Frame4, "RegenerateFolder", 5820, 5400, 3400, 330);
    RegenerateFolder->hide();
    b.bind(RegenerateFolder, local, QStringLiteral("T6"));
    connect(RegenerateFolder, &QLineEdit::textChanged, this, [this](const QString& stored) {
        // What was typed in the box is in it already.
        if (stored != Text3->text())
            Text3->setText(namesNoFolderHere(stored) ? QString() : stored);
    });
    connect(Text3, &QLineEdit::textEdited, RegenerateFolder, &QLineEdit::setText);

    Frame2 = named<QFrame>(Frame5, "Frame2", 240, 240, 8800, 1800);
    makeLabel(Frame2, "Frame2Caption", QStringLiteral("Simultaneous Transactions Access"), 0, 0, 8000, 300);
    Label15 = note(Frame2, "Label15",
                   QStringLiteral("If set up for multi-user Simultaneous Transactions, records can be made to be "
                                  "accessible to any computer. Note that local access only may be faster."),
                   0, 360, 8600, 600);
    Check3 = check(Frame2, "Check3", "Allow multiple user access?", 0, 1080, 6000);
    b.bind(Check3, local, QStringLiteral("YN7"));

    buildServerTab();
}

void MorePrefs::buildServerTab()
{
    Binder& b = binder();
    const QString local = QStringLiteral("Local");
    ServerTab = tabFrame(this, "ServerTab");
    makeLabel(ServerTab, "ServerCaption", QStringLiteral("Shared Tables on the Shop's Database Server"), 240, 240,
              8800, 300);
    ServerOn = check(ServerTab, "ServerOn", "Keep the shared tables on the database server", 240, 660, 8800);
    b.bind(ServerOn, local, QStringLiteral("ServerNetwork"));

    int row = 0;
    const auto box = [&](const char* labelName, const char* caption, const char* name, double width,
                         const char* field) {
        const double top = 1140 + row++ * 420;
        QLabel* label = makeLabel(ServerTab, labelName, QString::fromLatin1(caption), 600, top, 2600, 330);
        auto* e = named<QLineEdit>(ServerTab, name, 3300, top, width, 330);
        label->setBuddy(e);
        b.bind(e, local, QLatin1String(field));
        return e;
    };
    ServerHost = box("ServerHostLabel", "Server", "ServerHost", 5400, "ServerHost");
    ServerPort = box("ServerPortLabel", "Port", "ServerPort", 1200, "ServerPort");
    ServerPort->setMaxLength(5);
    guardNumberBox(ServerPort, NumericKeys::Digits, QStringLiteral("5432"));
    ServerDatabase = box("ServerDatabaseLabel", "Database", "ServerDatabase", 3600, "ServerDatabase");
    ServerUser = box("ServerUserLabel", "User", "ServerUser", 3600, "ServerUser");
    ServerTest = makeButton(ServerTab, "ServerTest", QStringLiteral("&Test the Connection"), 3300, 1140 + row * 420, 3600, 420);
    connect(ServerTest, &QPushButton::clicked, this, &MorePrefs::testServerConnection);
    note(ServerTab, "ServerNote",
         QStringLiteral("When Remote is chosen at start, the tables the tills share (stock, sales, customers, "
                        "suppliers, transaction numbers, till totals) are kept in this database instead of the "
                        "remote folders; this station's own settings stay on this computer. Server: a host name, "
                        "an address or the folder of the server's socket; empty for this computer. No password is "
                        "kept here: the server lets the station in by its own means (the password file of the "
                        "station's user, a peer login or a certificate)."),
         240, 3300, 8800, 2100);

    // The keyboard goes from the tab strip through the tick and the boxes in order (the
    // other tabs' controls are hidden meanwhile and passed over).
    QWidget::setTabOrder(TabStrip1, ServerOn);
    QWidget::setTabOrder(ServerOn, ServerHost);
    QWidget::setTabOrder(ServerHost, ServerPort);
    QWidget::setTabOrder(ServerPort, ServerDatabase);
    QWidget::setTabOrder(ServerDatabase, ServerUser);
    QWidget::setTabOrder(ServerUser, ServerTest);
    connect(ServerOn, &QCheckBox::toggled, this, &MorePrefs::enableServerBoxes);
}

void MorePrefs::testServerConnection()
{
    App& a = app();
    // The values as typed, not yet stored: what the next Remote would meet with them.
    ServerAddress server = serverAddress(a.state());
    server.host = ServerHost->text().trimmed();
    server.port = ServerAddress::portOf(ServerPort->text().trimmed().toLongLong());
    server.database = ServerDatabase->text().trimmed();
    server.user = ServerUser->text().trimmed();
    if (!server.isSet()) {
        QApplication::beep();
        a.message(2968, Icon::Exclamation);
        ServerDatabase->setFocus();
        return;
    }
    ServerProbe probe;
    {
        BusyCursor busy;
        probe = probeServer(server, true);
    }
    if (probe.connected) {
        // Whose database it is, as Remote will check it: another shop's is asked about there.
        QString expected;
        try {
            expected = ShopIdentity::expected(a);
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
        const bool otherShop = !probe.identity.isEmpty() && !expected.isEmpty() && probe.identity != expected;
        const int said = otherShop ? 2955 : probe.shopTables ? 2953 : 2954;
        a.messageText(a.text(said).arg(server.display()), otherShop ? Icon::Exclamation : Icon::Information, Buttons::Ok,
                      {}, said);
    } else {
        const DbError refused = probe.refusal != int(DbError::Refusal::None)
            ? DbError::refusedByServer(server.display(), DbError::Refusal(probe.refusal), serverUserOf(server),
                                       QStringLiteral(" (%1)").arg(probe.detail))
            : DbError::fromServer(server.display(), 0, probe.detail, {}, true);
        a.messageText(describeConnectFailure(a, refused), Icon::Exclamation, Buttons::Ok, {}, 2900);
    }
    // The keyboard comes back to the button pressed.
    ServerTest->setFocus();
}

void MorePrefs::enableServerBoxes()
{
    for (QWidget* w : {static_cast<QWidget*>(ServerHost), static_cast<QWidget*>(ServerPort),
                       static_cast<QWidget*>(ServerDatabase), static_cast<QWidget*>(ServerUser)})
        w->setEnabled(ServerOn->isChecked() && !Chk04->isChecked());
    // Trying the server changes nothing: it may be tried while the settings are fixed.
    ServerTest->setEnabled(ServerOn->isChecked());
}

void MorePrefs::Form_Load()
{
    PreferencePage::Form_Load();
    setWindowTitle(textOr(282, QStringLiteral("Preferences - Networking")));
}

void MorePrefs::addTabs()
{
    addTab(2013, QStringLiteral("Remote Data"), Frame4);
    addTab(1607, QStringLiteral("Simultaneous Transactions"), Frame5);
    addTab(2960, QStringLiteral("Database Server"), ServerTab);
}

void MorePrefs::TabStrip1_Click()
{
    PreferencePage::TabStrip1_Click();
}

void MorePrefs::activatePage()
{
    RuntimeState& s = app().state();
    // While remote data paths are marked in use the remote settings cannot change.
    Frame11->setEnabled(!Chk04->isChecked());
    ServerOn->setEnabled(!Chk04->isChecked());
    enableServerBoxes();
    const bool shared = s.SimulTransEnabled != 0 && s.RemoteDataInUse != 0;
    for (QWidget* w : {static_cast<QWidget*>(Frame2), static_cast<QWidget*>(Label15), static_cast<QWidget*>(Check3)})
        w->setEnabled(shared);
    if (s.SageOptionShown == 1) {
        for (QWidget* w : {static_cast<QWidget*>(Label14), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Check4)})
            w->show();
    }
}

void MorePrefs::ScaleFormToScreen()
{
    qv::ScaleFormToScreen(app(), *this);
}

void MorePrefs::ApplyLanguageTexts()
{
    App& a = app();
    const std::pair<const char*, int> labels[] = {
        {"Label21", 447}, {"Label10", 912}, {"Label1", 448},  {"Label6", 913},  {"Label5", 914}, {"Label4", 669},
        {"Label11", 670}, {"Label7", 916},  {"Label2", 917},  {"Label3", 703},  {"Label13", 704}, {"Label9", 918},
        {"Label8", 919},  {"Label16", 920}, {"Label14", 921}, {"Label12", 449}, {"Label15", 450}, {"Frame2Caption", 285},
        {"Frame1", 2566}, {"ServerCaption", 2967}, {"ServerHostLabel", 2962}, {"ServerPortLabel", 2963},
        {"ServerDatabaseLabel", 2964}, {"ServerUserLabel", 2965}, {"ServerNote", 2966}};
    for (const auto& [name, n] : labels) {
        if (auto* l = findChild<QLabel*>(QLatin1String(name)); l && !a.text(n).isEmpty())
            l->setText(a.text(n));
    }
    if (!a.text(2567).isEmpty())
        Image7->setText(a.text(2567));
    if (!a.text(2952).isEmpty())
        ServerTest->setText(a.text(2952));
    const std::pair<QCheckBox*, int> boxes[] = {
        {Chk04, 922}, {Check1, 923}, {Check6, 1112}, {Check3, 924}, {ServerOn, 2961}};
    for (const auto& [c, n] : boxes) {
        if (!a.text(n).isEmpty())
            c->setText(a.text(n));
    }
}

void MorePrefs::Image7_Click()
{
    ResetInterlockFlags(app());
}

bool MorePrefs::beforeLeaving(Leaving how)
{
    Q_UNUSED(how);
    app().state().WizardActive = 0;
    // A server ticked without its database would leave Remote on the remote folders
    // without a word: the page stays open on the empty box instead.
    if (ServerOn->isChecked() && ServerDatabase->text().trimmed().isEmpty()) {
        QApplication::beep();
        app().message(2968, Icon::Exclamation);
        if (ServerTab->isHidden())
            TabStrip1->setCurrentIndex(2);
        ServerDatabase->setFocus();
        return false;
    }
    return true;
}

void MorePrefs::editFromStartUp(std::function<void()> back)
{
    m_backToStartUp = std::move(back);
    binder().refresh();
    preferencePages(app()).editAlone(*this);
    setEnabled(true);
    TabStrip1->setCurrentIndex(2);
    TabStrip1_Click();
    app().show(*this);
    app().handOver(*this, ServerOn);
}

void MorePrefs::OkButton_Click()
{
    if (m_backToStartUp) {
        // Nothing of the shop is open yet: the page only stores what was typed.
        if (!beforeLeaving(Leaving::Return) || !storeRow())
            return;
        const std::function<void()> back = std::exchange(m_backToStartUp, {});
        hide();
        back();
        app().unload(*this);
        return;
    }
    if (!ReturnFromPreferences())
        return;
    RuntimeState& s = app().state();
    if (Check1->isChecked()) {
        s.SalesArchiveFolder = RegenerateFolder->text();
        s.SalesArchiveInUse = 1;
    }
}

QList<PreferencePage::Page> MorePrefs::pagesUnloadedAtLowestSpeed() const
{
    return {Page::Form5, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::MorePrefs};
}

} // namespace qv
