#include "settings/MorePrefs.h"

#include "core/HelpTooltips.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "platform/Controls.h"
#include "platform/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qv {

namespace {

const QStringList& connectKinds()
{
    static const QStringList kinds{
        QStringLiteral("Access"),      QStringLiteral("dBase III"),   QStringLiteral("dBase IV"),
        QStringLiteral("Paradox 3.x"), QStringLiteral("Paradox 4.x"), QStringLiteral("Btrieve"),
        QStringLiteral("FoxPro 2.0"),  QStringLiteral("FoxPro 2.5"),  QStringLiteral("FoxPro 2.6"),
        QStringLiteral("Excel 3.0"),   QStringLiteral("Excel 4.0"),   QStringLiteral("Excel 5.0"),
        QStringLiteral("Excel 7.0"),   QStringLiteral("Excel 8.0"),   QStringLiteral("Text"),
        QStringLiteral("ODBC")};
    return kinds;
}

} // namespace

MorePrefs::MorePrefs(App& app)
    : PreferencePage(app, Page::MorePrefs, QStringLiteral("Preferences - Networking"))
{
    setObjectName(QStringLiteral("MorePrefs"));
    m_tooltips = new HelpTooltips(app, this);
    Binder& b = binder();
    const QString local = QStringLiteral("Local");

    Frame4 = named<QFrame>(this, "Frame4", 120, 600, 9360, 5760);
    Frame5 = named<QFrame>(this, "Frame5", 120, 600, 9360, 5760);
    for (QFrame* f : {Frame4, Frame5})
        f->setFrameShape(QFrame::StyledPanel);

    Check6 = named<QCheckBox>(Frame4, "Check6", 120, 60, 3600, 330);
    Check6->setText(QStringLiteral("Allow MultiUser Interlock"));
    Image7 = makeImage(Frame4, "Image7", QStringLiteral("Defeat MultiUser Interlock"), 4200, 60, 3600, 330);
    Image7->setAutoRaise(false);
    b.bind(Check6, QStringLiteral("Global3"), QStringLiteral("YN9"));
    connect(Image7, &QToolButton::clicked, this, &MorePrefs::Image7_Click);

    Frame11 = named<QFrame>(Frame4, "Frame11", 0, 420, 9360, 3900);
    auto* hint = makeLabel(Frame11, "Label21",
                           QStringLiteral("Specify paths to remote server data: the folder where the server's data is "
                                          "mounted on this computer (for example /mnt/shop). Do not include a "
                                          "trailing slash."),
                           120, 0, 9120, 480);
    hint->setWordWrap(true);
    makeLabel(Frame11, "Label1", QStringLiteral("Also specify your database file Names and Tables if required ..."),
              120, 480, 9120, 300);
    // Column heads.
    const double xLoc = 1500, xConn = 4200, xName = 5700, xTable = 7200, xCheck = 8700;
    makeLabel(Frame11, "Label6", QStringLiteral("Location"), xLoc, 800, 2600, 300);
    makeLabel(Frame11, "Label5", QStringLiteral("Connect to"), xConn, 800, 1400, 300);
    makeLabel(Frame11, "Label4", QStringLiteral("Database Name"), xName, 800, 1480, 300);
    makeLabel(Frame11, "Label11", QStringLiteral("Table Name"), xTable, 800, 1400, 300);
    auto* selectRemote = makeLabel(Frame11, "Label7", QStringLiteral("Select Remote"), xCheck - 300, 680, 900, 440);
    selectRemote->setWordWrap(true);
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
        auto* c = named<QComboBox>(Frame11, name, xConn, rowTop(), 1440, 330);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(connectKinds());
        b.bind(c, local, QLatin1String(field));
        return c;
    };
    const auto tick = [&](const char* name, const char* field) {
        auto* c = named<QCheckBox>(Frame11, name, xCheck, rowTop(), 400, 330);
        b.bind(c, local, QLatin1String(field));
        return c;
    };

    rowLabel("Label2", "Inventory");
    T04 = edit("T04", xLoc, 2640, "InventoryLocation");
    C01 = connectBox("C01", "InventoryConnect");
    T01 = edit("T01", xName, 1440, "InventoryName");
    T13 = edit("T13", xTable, 1440, "InventoryTable");
    Chk18 = tick("Chk18", "InventoryNetwork");
    ++row;
    rowLabel("Label3", "Customers");
    T02 = edit("T02", xLoc, 2640, "CustomerLocation");
    C02 = connectBox("C02", "CustomerConnect");
    T05 = edit("T05", xName, 1440, "CustomerName");
    T12 = edit("T12", xTable, 1440, "CustomerTable");
    Chk01 = tick("Chk01", "CustomerNetwork");
    ++row;
    rowLabel("Label13", "Suppliers");
    Text2 = edit("Text2", xLoc, 2640, "T1");
    Combo1 = connectBox("Combo1", "T2");
    Text4 = edit("Text4", xName, 1440, "T3");
    Text1 = edit("Text1", xTable, 1440, "T4");
    Check2 = tick("Check2", "YN3");
    ++row;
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

    Chk04 = named<QCheckBox>(Frame4, "Chk04", 120, 4380, 4000, 330);
    Chk04->setText(QStringLiteral("Remote data paths in use"));
    Chk04->setEnabled(false);
    b.bind(Chk04, local, QStringLiteral("LocalNetwork"));

    makeLabel(Frame4, "Frame1", QStringLiteral("Regenerate Invoices from Remote Data"), 120, 4800, 9000, 300);
    auto* regen = makeLabel(Frame4, "Label12",
                            QStringLiteral("Complete if data is located somewhere other than your local program "
                                           "folder (eg: /media/usb/ or /mnt/server/shop/). Include trailing slash; "
                                           "omit file names."),
                            120, 5060, 5660, 680);
    regen->setWordWrap(true);
    Check1 = named<QCheckBox>(Frame4, "Check1", 5820, 5100, 3400, 330);
    Check1->setText(QStringLiteral("Use Remote Data Path?"));
    Text3 = named<QLineEdit>(Frame4, "Text3", 5820, 5400, 3400, 330);
    b.bind(Check1, local, QStringLiteral("YN2"));
    b.bind(Text3, local, QStringLiteral("T6"));

    Frame2 = named<QFrame>(Frame5, "Frame2", 240, 240, 8800, 1800);
    makeLabel(Frame2, "Frame2Caption", QStringLiteral("Simultaneous Transactions Access"), 0, 0, 8000, 300);
    Label15 = makeLabel(Frame2, "Label15",
                        QStringLiteral("If set up for multi-user Simultaneous Transactions, records can be made to be "
                                       "accessible to any computer. Note that local access only may be faster."),
                        0, 360, 8600, 600);
    Label15->setWordWrap(true);
    Check3 = named<QCheckBox>(Frame2, "Check3", 0, 1080, 6000, 330);
    Check3->setText(QStringLiteral("Allow multiple user access?"));
    b.bind(Check3, local, QStringLiteral("YN7"));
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
        {"Label8", 919},  {"Label16", 920}, {"Label14", 921}, {"Label12", 449}, {"Label15", 450}, {"Frame2Caption", 285}};
    for (const auto& [name, n] : labels) {
        if (auto* l = findChild<QLabel*>(QLatin1String(name)); l && !a.text(n).isEmpty())
            l->setText(a.text(n));
    }
    const std::pair<QCheckBox*, int> boxes[] = {{Chk04, 922}, {Check1, 923}, {Check6, 1112}, {Check3, 924}};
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
    return true;
}

void MorePrefs::OkButton_Click()
{
    if (!ReturnFromPreferences())
        return;
    RuntimeState& s = app().state();
    if (Check1->isChecked()) {
        s.SalesArchiveFolder = Text3->text();
        s.SalesArchiveInUse = 1;
    }
}

QList<PreferencePage::Page> MorePrefs::pagesUnloadedAtLowestSpeed() const
{
    return {Page::Form5, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::MorePrefs};
}

} // namespace qv
