#include "shell/Form14.h"
#include "printing/ReportDates.h"
#include "checkout/Form17.h"
#include "checkout/SaleCancellation.h"
#include "checkout/SimultaneousTransactions.h"

#include "core/ExitProgram.h"
#include "core/Form10.h"
#include "core/Form20.h"
#include "core/Form6.h"
#include "core/IPBox.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DatabaseFailure.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/LanguageTexts.h"
#include "sale/items/Regenerate.h"
#include "core/SerialNumber.h"
#include "core/NumericGuards.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "core/frmAbout.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/ProgramLauncher.h"
#include "sale/selector/Form4.h"
#include "sale/touch/TouchScreen.h"
#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/Prefs2.h"
#include "settings/Prefs3.h"
#include "settings/Prefs4.h"
#include "settings/Prefs5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

namespace qv {

namespace {

// The price-group texts in the order the box offers them: prices A, B, C and special.
constexpr int kPriceGroupTexts[] = {869, 870, 871, 740};

// "The transaction could not be regenerated: nothing of it has been posted."
constexpr int RegenerationRefusedText = 2722;

} // namespace

MainMenuAreas& mainMenuAreas()
{
    static MainMenuAreas areas = [] {
        MainMenuAreas a;
        connectMainMenuAreas(a);
        return a;
    }();
    return areas;
}

void areaNotAvailable(App& app, const QString& area)
{
    // One notice for every function whose window is not part of the system yet.
    Q_UNUSED(area);
    app.notAvailableYet();
}

bool openArea(App& app, const MainMenuAreas::Open& entry, const QString& area)
{
    if (!entry) {
        areaNotAvailable(app, area);
        return false;
    }
    entry(app);
    return true;
}

Form14::Form14(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Main Menu"));
    setTwipGeometry(0, 0, 9600, 7200);

    Frame1 = named<QFrame>(this, "Frame1", 0, 0, 9600, 7200);

    // Two columns of areas, each a picture button carrying its caption.
    const auto area = [this](const char* name, const char* caption, int column, int row) {
        auto* b = makeImage(Frame1, name, QString::fromLatin1(caption), 240 + column * 4620, 840 + row * 600, 4440, 540);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(false);
        return b;
    };
    Image14 = area("Image14", "Preferences [F4]", 0, 0);
    Image9 = area("Image9", "Reports [F9]", 0, 1);
    Image4 = area("Image4", "Cus&tomer  and Debtors Registers [F10]", 0, 2);
    Image5 = area("Image5", "Inventory Database  [F11]", 0, 3);
    Image7 = area("Image7", "Suppliers Register [F12]", 0, 4);
    Image12 = area("Image12", "Inventory Groups", 0, 5);
    Image1 = area("Image1", "Trash Inventory Database", 0, 6);
    Image6 = area("Image6", "User Names and Passwords", 1, 0);
    Image2 = area("Image2", "Float and Till Balance", 1, 1);
    Image3 = area("Image3", "Reset Serial No", 1, 2);
    Image11 = area("Image11", "Currency Convertor", 1, 3);
    Image10 = area("Image10", "About this Program", 1, 4);
    // One "Information" area: the tooltips-on picture lies over the tooltips-off one and
    // is hidden while tooltips are on, so the area switches them on and then off again.
    Image107 = area("Image107", "Information", 1, 5);
    Image101 = area("Image101", "Information", 1, 5);
    Image101->setToolTip(QStringLiteral("Help tooltips on"));
    Image107->setToolTip(QStringLiteral("Help tooltips off"));
    Check1 = named<QCheckBox>(Frame1, "Check1", 4860, 840 + 6 * 600, 4440, 360);
    Check1->setText(QStringLiteral("Allow Tooltips"));

    Combo1 = named<QComboBox>(Frame1, "Combo1", 240, 240, 2400, 360);
    Label11 = makeLabel(Frame1, "Label11",
                        QStringLiteral("Change Price Group here or by pressing F6 when on item-selection screens."), 2760,
                        200, 6600, 480);
    Label11->setWordWrap(true);

    Command4 = makeButton(Frame1, "Command4", QStringLiteral("&Regenerate Transaction"), 240, 5160, 2940, 480);
    Command2 = makeButton(Frame1, "Command2", QStringLiteral("&Database Editor"), 3300, 5160, 2940, 480);
    Command5 = makeButton(Frame1, "Command5", QStringLiteral("Launch &QV Barcode"), 6360, 5160, 3000, 480);
    Command24 = makeButton(Frame1, "Command24", QStringLiteral("&Update Inventory Database"), 240, 5760, 2940, 480);
    Command3 = makeButton(Frame1, "Command3", QStringLiteral("&Sage Interface"), 3300, 5760, 2940, 480);
    Command3->hide();
    Command1 = makeButton(Frame1, "Command1", QStringLiteral("&Close"), 7680, 6480, 1680, 480);

    // The selection of a stored transaction to regenerate, over the menu.
    Frame8 = named<QFrame>(this, "Frame8", 1200, 600, 7200, 5400);
    Frame8->setFrameShape(QFrame::Box);
    Frame8->setAutoFillBackground(true);
    makeLabel(Frame8, "Frame8Caption", QStringLiteral("Select Transaction"), 120, 60, 4000, 300);
    makeLabel(Frame8, "Label29", QStringLiteral("Select the Serial No:"), 120, 420, 2400, 300);
    List1 = named<QListWidget>(Frame8, "List1", 120, 720, 2400, 3600);
    Command20 = makeButton(Frame8, "Command20", QStringLiteral("Fill"), 120, 4440, 1140, 420);
    Image8 = makeImage(Frame8, "Image8", QStringLiteral("i"), 1380, 4440, 420, 420);
    Label13 = makeLabel(Frame8, "Label13", {}, 2760, 720, 4200, 300);
    Label15 = makeLabel(Frame8, "Label15", {}, 2760, 1080, 360, 300);
    Label14 = makeLabel(Frame8, "Label14", {}, 3120, 1080, 3840, 300);
    makeLabel(Frame8, "Label17", QStringLiteral("Customer Number:"), 2760, 1440, 1900, 300);
    Label16 = makeLabel(Frame8, "Label16", {}, 4680, 1440, 2280, 300);
    Label18 = makeLabel(Frame8, "Label18", {}, 2760, 1800, 4200, 300);
    Text2 = named<QLineEdit>(Frame8, "Text2", 2760, 2160, 4200, 360);
    Text2->setReadOnly(true);
    makeLabel(Frame8, "Label19", QStringLiteral("Current data path:"), 2760, 2640, 4200, 300);
    Label20 = makeLabel(Frame8, "Label20", {}, 2760, 2940, 4200, 300);
    Command22 = makeButton(Frame8, "Command22", QStringLiteral("&OK"), 4080, 4440, 1380, 420);
    Command21 = makeButton(Frame8, "Command21", QStringLiteral("&Cancel"), 5580, 4440, 1380, 420);
    Frame8->hide();
    connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
    connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
    connect(Command22, &QPushButton::clicked, this, [this] { Command22_Click(); });
    connect(Image8, &QToolButton::clicked, this, [this] { Image8_Click(); });
    // The entry chosen, by the mouse or the keys, shows its details once.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });

    Frame1000 = new WizardPanel(app, this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(6600, 1200);
    Frame1000->hide();

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command24, &QPushButton::clicked, this, [this] { Command24_Click(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    const std::pair<QToolButton*, void (Form14::*)()> images[] = {
        {Image14, &Form14::Image14_Click}, {Image9, &Form14::Image9_Click},   {Image4, &Form14::Image4_Click},
        {Image5, &Form14::Image5_Click},   {Image7, &Form14::Image7_Click},   {Image12, &Form14::Image12_Click},
        {Image6, &Form14::Image6_Click},   {Image2, &Form14::Image2_Click},   {Image3, &Form14::Image3_Click},
        {Image1, &Form14::Image1_Click},   {Image11, &Form14::Image11_Click}, {Image10, &Form14::Image10_Click},
        {Image101, &Form14::Image101_Click}, {Image107, &Form14::Image107_Click}};
    for (const auto& [image, click] : images)
        connect(image, &QToolButton::clicked, this, click);
    // The close box is Close: the touch screen below comes back.
    setCloseBoxAction([this] { Command1_Click(); });
    setProperty("fillsScreen", true);
    // The window sees its function keys before its controls (the price-group box would
    // take F4 for its list).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void Form14::Form_Load()
{
    App& a = app();
    RuntimeState& s = a.state();
    ScaleFormToScreen(a, *this);
    if (!s.LanguageIsDefault)
        applyLanguageTexts();
    for (int n : kPriceGroupTexts)
        Combo1->addItem(a.text(n));
    step([&] { m_storedPriceGroup = a.settings().text(QStringLiteral("StationPriceGroup")); });
    const int stored = Combo1->findText(m_storedPriceGroup);
    Combo1->setCurrentIndex(stored >= 0 ? stored : 0);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { m_priceGroupChosen = true; });
    connect(Combo1, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            Combo1->setEditText(app().text(869));
    });

    // The stored tooltip switch: a ticked box turns the help tooltips on as it shows.
    step([&] {
        const QVariant allow = databaseFor(a, QStringLiteral("Global"))
                                   .scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1")
                                               .arg(quoteIdentifier(QStringLiteral("YN2")),
                                                    quoteIdentifier(QStringLiteral("Global"))));
        Check1->setChecked(variantFlag(allow));
        if (Check1->isChecked())
            s.TooltipsAllowed = 1;
    });
    // The preference pages read their rows afresh when next opened.
    step([&] { a.unload<Prefs2>(); });
    step([&] { a.unload<Prefs3>(); });
    step([&] { a.unload<Prefs4>(); });
    step([&] { a.unload<Prefs5>(); });
    step([&] { a.unload<MorePrefs>(); });
}

void Form14::applyLanguageTexts()
{
    App& a = app();
    setWindowTitle(a.text(238));
    const std::pair<QWidget*, int> texts[] = {
        {Image11, 1030}, {Image2, 724},   {Image6, 725},    {Image3, 726},   {Image9, 727},  {Image4, 728},
        {Image101, 729}, {Image107, 729}, {Label11, 423},   {Image5, 730},   {Image12, 702}, {Image7, 732},
        {Image1, 733},   {Image10, 734},  {Image14, 735},   {Command3, 37},  {Command4, 38}, {Command5, 1023},
        {Command2, 39},  {Command1, 7},   {Command24, 96},  {Check1, 950}};
    for (const auto& [control, n] : texts) {
        const QString t = a.text(n);
        if (t.isEmpty())
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(control))
            l->setText(t);
    }
    // The selection of a stored transaction to regenerate.
    const std::pair<const char*, int> regenerate[] = {{"Frame8Caption", 239}, {"Label29", 736}, {"Label19", 737}, {"Label17", 738}};
    for (const auto& [name, n] : regenerate)
        if (auto* l = Frame8->findChild<QLabel*>(QLatin1String(name)))
            l->setText(a.text(n));
    Command21->setText(a.text(8));
    Command22->setText(a.text(1));
    Frame1000->Command1001->setText(a.text(119));
    Frame1000->Command1000->setText(a.text(120));
    Command24->setToolTip(a.text(1432) + QLatin1Char(' ') + a.state().AppTitle);
    Image101->setToolTip(a.text(2509));
    Image107->setToolTip(a.text(2510));
}

void Form14::Form_Activate()
{
    RuntimeState& s = app().state();
    ShowWizardPanel();
    Command3->setVisible(s.SageOptionShown == 1);
    Image101->setVisible(s.TooltipsAllowed != 1);
    activateWindow();
    Command1->setFocus();
}

void Form14::ShowWizardPanel()
{
    App& a = app();
    qv::ShowWizardPanel(a, *Frame1000, {1601, 1602, 1603, 1604, 1605, 1606, 1607},
                        [&a](const QString& topic, int) -> std::optional<QString> {
                            static const std::pair<QList<int>, QList<int>> steps[] = {
                                {{1608}, {1609}}, {{1610}, {1611}}, {{1612}, {1613, 1897}}, {{1614}, {1615}},
                                {{1616}, {1617}}, {{1618}, {1619}}, {{1620}, {1621}},       {{1622}, {1623}},
                                {{1624}, {1615}}, {{1625, 1626, 1627}, {1623}}, {{1628}, {1629}}, {{1630}, {1631}}};
                            for (const auto& [topics, texts] : steps) {
                                if (wizardTopicIs(a, topic, topics)) {
                                    QStringList paragraphs;
                                    for (int n : texts)
                                        paragraphs << a.text(n);
                                    return wizardParagraphs(paragraphs);
                                }
                            }
                            return std::nullopt;
                        });
}

void Form14::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    // The box is bound to the station's record: a price group chosen in it is stored as
    // the menu goes. Without a choice the record keeps what it held.
    const QString chosen = Combo1->currentText();
    if (!m_priceGroupChosen || chosen.isEmpty() || chosen == m_storedPriceGroup)
        return;
    step([&] {
        Settings& settings = app().settings();
        const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
        settings.storeField(table, field, chosen);
    });
}

bool Form14::guard()
{
    return AdminGuard(app(), this);
}

void Form14::leave()
{
    Frame1000->hide();
    if (app().loadedForm<Form14>() == this)
        app().unload(*this);
}

QString Form14::areaName(const QToolButton* image) const
{
    return image->text();
}

// ---- The areas ----------------------------------------------------------------------------

void Form14::Image14_Click()
{
    if (!guard()) {
        show();
        return;
    }
    OpenGeneralPreferences(app());
    leave();
}

void Form14::Image9_Click()
{
    if (!guard()) {
        show();
        return;
    }
    if (openArea(app(), mainMenuAreas().reports, areaName(Image9)))
        leave();
}

void Form14::Image4_Click()
{
    if (!mainMenuAreas().customerRegister) {
        areaNotAvailable(app(), areaName(Image4));
        return;
    }
    app().state().CustomerRegisterFromMenu = 1;
    mainMenuAreas().customerRegister(app());
    leave();
}

void Form14::Image5_Click()
{
    App& a = app();
    if (a.settings().flag(QStringLiteral("RestrictInventory")) && !guard()) {
        show();
        return;
    }
    if (a.state().GroupTitles[0].isEmpty()) {
        a.message(1268, Icon::Exclamation);
        // The groups editor instead, without asking the password again.
        UnloadPreferenceForms(a);
        if (openArea(a, mainMenuAreas().groupEditor, areaName(Image12)))
            hide();
        return;
    }
    if (!mainMenuAreas().inventory) {
        areaNotAvailable(a, areaName(Image5));
        return;
    }
    a.show(a.form<Form10>());
    a.unload<MorePrefs>();
    a.state().InventoryFormActivated = 0;
    mainMenuAreas().inventory(a);
    leave();
}

void Form14::Image7_Click()
{
    if (openArea(app(), mainMenuAreas().supplierRegister, areaName(Image7)))
        leave();
}

void Form14::Image12_Click()
{
    App& a = app();
    UnloadPreferenceForms(a);
    if (a.settings().flag(QStringLiteral("RestrictInventory")) && !guard()) {
        show();
        return;
    }
    if (openArea(a, mainMenuAreas().groupEditor, areaName(Image12)))
        hide();
}

void Form14::Image6_Click()
{
    App& a = app();
    if (a.settings().flag(QStringLiteral("RestrictUserSetup")) && !guard()) {
        show();
        return;
    }
    Form6& users = a.form<Form6>();
    users.loadUsers();
    a.show(users);
    users.activateWindow();
    hide();
}

void Form14::Image2_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    // The till balance counts the drawer; a sale with a running total is not in it yet.
    if (s.RunningExclTax != 0) {
        a.message(1246, Icon::Exclamation);
        return;
    }
    s.SaleScreenStarted = 1;
    s.TillOpenedFromMenu = 1;
    if (a.settings().flag(QStringLiteral("RestrictTillAccess")) && !guard()) {
        show();
        return;
    }
    if (openArea(a, mainMenuAreas().till, areaName(Image2)))
        hide();
}

void Form14::Image3_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (!guard()) {
        show();
        return;
    }
    const std::optional<QString> entry = a.dialogs().input(a.text(1266), s.AppTitle, QStringLiteral("1001"), false);
    bool whole = false;
    const qlonglong n = entry ? entry->trimmed().toLongLong(&whole) : 0;
    if (!whole || n < 1 || n > std::numeric_limits<qint32>::max()) {
        a.message(1324, Icon::Exclamation);
    } else {
        const SerialNumberReset reset = ResetSerialNumber(a, qint32(n));
        if (reset.outcome == SerialNumberReset::Outcome::NumberUsed)
            a.messageText(a.text(1323) + QLatin1Char(' ') + QString::number(reset.highestUsed) + QLatin1Char('.'),
                          Icon::Exclamation, Buttons::Ok, {}, 1323);
        else if (!reset.stored())
            a.message(1324, Icon::Exclamation);
    }
    show();
    setEnabled(true);
    s.AdminPasswordEntered = 0;
}

void Form14::Image1_Click()
{
    openArea(app(), mainMenuAreas().trashInventory, areaName(Image1));
}

void Form14::Command24_Click()
{
    openArea(app(), mainMenuAreas().updateInventory, areaName(Image5) + QStringLiteral(" - ") + Command24->text());
}

void Form14::Image11_Click()
{
    if (openArea(app(), mainMenuAreas().currencyConvertor, areaName(Image11)))
        setEnabled(false);
}

void Form14::Image10_Click()
{
    App& a = app();
    setEnabled(false);
    frmAbout& about = a.form<frmAbout>();
    a.show(about);
    about.activateWindow();
    about.cmdOK->setFocus();
}

void Form14::Image101_Click()
{
    app().state().TooltipsAllowed = 1;
    Image101->hide();
    app().message(1251, Icon::Information);
}

void Form14::Image107_Click()
{
    app().state().TooltipsAllowed = 0;
    Image101->show();
    app().message(1251, Icon::Information);
}

void Form14::Check1_Click()
{
    App& a = app();
    a.state().TooltipsAllowed = Check1->isChecked() ? 1 : 0;
    step([&] {
        databaseFor(a, QStringLiteral("Global"))
            .exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                      .arg(quoteIdentifier(QStringLiteral("Global")),
                           quoteIdentifier(QStringLiteral("YN2"))),
                  {Check1->isChecked() ? 1 : 0});
    });
}

void Form14::Command2_Click()
{
    App& a = app();
    if (a.settings().flag(QStringLiteral("RestrictDatabaseEditor")) && !guard()) {
        show();
        return;
    }
    if (a.state().RemotePathsInUse == 1)
        a.message(1241, Icon::Information);
    Form20& editor = a.form<Form20>();
    a.show(editor);
    editor.activateWindow();
    setEnabled(false);
}

void Form14::Command3_Click()
{
    // The outside accounting interface is not part of this system.
}

void Form14::Command4_Click()
{
    App& a = app();
    step([&] { enterAutoEntryForRegeneration(a); });
    a.unload<Form4>();
    // Simultaneous open transactions first have to be finished: this till's own. Another
    // running till's open sale is its own business and never mixes with what is
    // regenerated here.
    bool simultaneous = false;
    try {
        const QList<OpenSaleLines::OpenLine> open = OpenSaleLines(a).read();
        simultaneous = !open.isEmpty() && open.first().stn > 0;
    } catch (const DbError& e) {
        // Whether a sale is open here cannot be told: a regeneration could mix its lines
        // with it.
        a.messageText(describeFailure(a, a.text(RegenerationRefusedText), e), Icon::Exclamation, Buttons::Ok, {},
                      RegenerationRefusedText);
        step([&] { restoreEntryModeAfterRegeneration(a); });
        return;
    }
    if (simultaneous) {
        a.message(1246, Icon::Information);
        step([&] { restoreEntryModeAfterRegeneration(a); });
        return;
    }
    Cmd4ClickNext();
}

void Form14::Cmd4ClickNext()
{
    App& a = app();
    RuntimeState& s = a.state();
    const QString folder = regenerationFolder(a);
    Label20->setText(folder.isEmpty() ? a.text(1065) : folder);
    Label15->setText(s.CurrencySymbol);
    Frame8->show();
    Frame8->raise();
    s.RegenSelectOpen = 1;
    Frame1->setEnabled(false);
    Command20_Click();
    List1->setFocus();
    Command22->setDefault(true);
}

namespace {

// The stored sale a list entry stands for: its Summary row and its number.
StoredSaleEntry listedSale(const QListWidgetItem* item)
{
    return StoredSaleEntry{item->data(Qt::UserRole).toLongLong(), item->text().toLongLong()};
}

} // namespace

void Form14::Command20_Click()
{
    App& a = app();
    List1->clear();
    QList<StoredSaleEntry> sales;
    try {
        sales = regenerationSales(regenerationDatabase(a));
    } catch (const std::exception&) {
        a.message(1244, Icon::Exclamation);
        Command21_Click();
        return;
    }
    // Each stored sale is an entry of its own, also where two share a number.
    for (const StoredSaleEntry& sale : sales) {
        auto* entry = new QListWidgetItem(QString::number(sale.refNumber), List1);
        entry->setData(Qt::UserRole, sale.summaryRow);
    }
    // The first entry chosen shows its details.
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    List1->setFocus();
}

void Form14::List1_Click()
{
    App& a = app();
    QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    RegenerationDetails d;
    try {
        d = regenerationDetails(a, regenerationDatabase(a), listedSale(item));
    } catch (const DbError& e) {
        // No details rather than another transaction's: the operator is told what could
        // not be read.
        for (QLabel* label : {Label13, Label14, Label16, Label18})
            label->clear();
        Text2->clear();
        a.messageText(describeFailure(a, e), Icon::Exclamation);
        return;
    }
    if (d.summaryFound) {
        Label13->setText(ReportDates::format(d.date, a.language().locale()));
        Label14->setText(formatMoney(a, d.total));
        Label18->setText(d.type);
    }
    if (d.customerFound) {
        Label16->setText(d.customerNo.toString());
        Text2->setText(d.customerText);
    } else {
        Label16->clear();
        Text2->setText(a.text(1066));
    }
}

void Form14::Command21_Click()
{
    app().state().RegenSelectOpen = 0;
    step([&] { restoreEntryModeAfterRegeneration(app()); });
    Frame8->hide();
    Frame1->setEnabled(true);
    Command1->setDefault(true);
    Command1->setFocus();
}

void Form14::Image8_Click()
{
    app().message(1269, Icon::Information);
}

void Form14::Command22_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    const StoredSaleEntry sale = listedSale(item);
    // The type decides, as it is stored: a type the details could not show is read again
    // here, and a type that cannot be read is told as such, not as one that cannot be
    // regenerated. A summary gone since the list showed it goes by the type shown.
    QString type = Label18->text();
    try {
        const std::optional<StoredPayments> stored
            = storedPayments(regenerationDatabase(a), sale.refNumber, sale.summaryRow);
        if (stored)
            type = stored->type;
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, a.text(1244), e), Icon::Exclamation, Buttons::Ok, {}, 1244);
        a.handOver(*this, List1);
        return;
    }
    a.unload<Form17>();
    // The sale in hand and the sale screens as they were: a regeneration refused gives
    // them back.
    const qint32 numberBefore = s.CurrentRefNumber;
    const auto allocatedBefore = s.RefNumberAllocated;
    const auto screenModeBefore = s.SaleScreenMode;
    const auto returnModeBefore = s.ScheduleReturnMode;
    const auto detailsFromScheduleBefore = s.DetailsFromScheduleDone;
    s.ScheduleReturnMode = 56;
    if (!regenerableType(a, type)) {
        a.message(1245, Icon::Information);
        return;
    }
    const Form56* scheduleBefore = a.loadedForm<Form56>();
    const bool scheduleShown = scheduleBefore && scheduleBefore->isVisible();
    hide();
    Form56& schedule = a.form<Form56>();
    a.show(schedule);
    QString refusal;
    try {
        const Reposted reposted = repostStoredTransaction(a, regenerationDatabase(a), sale);
        if (reposted.posted < reposted.stored)
            refusal = a.text(RegenerationRefusedText);
    } catch (const std::exception& e) {
        // The stored lines could not be read whole, and none was posted: the operator is
        // told why and stays at the list, the sale screens as they were.
        const auto* failure = dynamic_cast<const DbError*>(&e);
        refusal = failure ? describeFailure(a, a.text(1244), *failure)
                          : a.text(1244) + QLatin1Char('\n') + QString::fromStdString(e.what());
        if (!scheduleShown)
            schedule.hide();
        a.show(*this);
        a.messageText(refusal, Icon::Exclamation, Buttons::Ok, {}, 1244);
        a.handOver(*this, List1);
        return;
    }
    // Transaction Details takes the sale over in its regenerated mode.
    if (refusal.isEmpty()) {
        try {
            schedule.PreCommand83();
        } catch (const DbError& e) {
            refusal = describeFailure(a, a.text(RegenerationRefusedText), e);
        } catch (const std::exception& e) {
            logDroppedFailure(e);
        }
        const Form17* details = a.loadedForm<Form17>();
        if (refusal.isEmpty() && !(details && details->isVisible()))
            refusal = a.text(RegenerationRefusedText);
        // A stored sale whose tenders could not be read back would be reprinted without them.
        if (refusal.isEmpty() && details->recallFailure())
            refusal = describeFailure(a, a.text(RegenerationRefusedText), *details->recallFailure());
    }
    if (!refusal.isEmpty()) {
        // Part of the sale, or all of it without Transaction Details to take it over: a
        // reprint is of the whole sale or of nothing. What was posted goes (it took no
        // stock), the sale in hand is the one before, and the keyboard comes back to the
        // list, which the operator leaves by Esc.
        a.unload<Form17>();
        const SaleCancellation::Result undone = SaleCancellation::cancel(a, s.CurrentStn, false);
        if (!undone.ok)
            refusal += QStringLiteral("\n\n") + undone.error;
        s.RegeneratingTransaction = 0;
        s.RegenRefNumber = 0;
        s.RegenSummaryRow = 0;
        s.RegenCustomerNo = QVariant();
        s.CurrentRefNumber = numberBefore;
        s.RefNumberAllocated = allocatedBefore;
        s.SaleScreenMode = screenModeBefore;
        s.ScheduleReturnMode = returnModeBefore;
        s.DetailsFromScheduleDone = detailsFromScheduleBefore;
        SaleLine::ClearRunningTotals(a);
        if (scheduleShown) {
            schedule.ScheduleScanBox->show();
            step([&] { schedule.Form_Activate(); });
        } else {
            a.unload(schedule);
        }
        a.show(*this);
        a.messageText(refusal, Icon::Exclamation, Buttons::Ok, {}, RegenerationRefusedText);
        a.handOver(*this, List1);
        return;
    }
    s.RegenSelectOpen = 0;
    if (a.loadedForm<Form14>() == this)
        a.unload(*this);
}

void Form14::Command5_Click()
{
    App& a = app();
    const ProgramLauncher::Result started = ProgramLauncher::startQVBarcode(a.dataFolder());
    if (started.started)
        return;
    const QString title = a.state().AppTitle;
    a.messageText(a.text(1340) + QLatin1Char(' ') + title + QLatin1Char(' ') + a.text(1341) + title + QLatin1Char(' ') +
                      a.text(1342),
                  Icon::Exclamation, Buttons::Ok, {}, 1340);
}

// ---- Close ----------------------------------------------------------------------------------

void Form14::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 0;
    Frame1000->hide();
    s.ScheduleLoaded = 1;
    s.SaleGridVisible = 0;
    s.MenuClosedToSaleScreen = 1;

    if (Combo1->currentText().isEmpty())
        Combo1->setCurrentIndex(0);
    s.CurrentPriceGroup = Combo1->currentText();
    hide();

    // The touch screen binds its price boxes to the chosen group as the page loads again.
    s.CurrentItem.name = QString();
    s.GroupJustLoaded = 1;
    // Closed with a transaction still to choose: nothing was regenerated.
    step([&] { restoreEntryModeAfterRegeneration(a); });
    if (auto* touch = qobject_cast<TouchScreen*>(s.ActiveTouchScreen.data())) {
        step([&] { touch->LoadSelectedTable(); });
        touch->repaint();
        a.handOver(*touch, touch->Text18);
    }
    if (a.loadedForm<Form14>() == this)
        a.unload(*this);
}

bool Form14::KeyDown(int key)
{
    // While the transaction list is open the areas wait; Esc is its Cancel.
    if (!Frame8->isHidden()) {
        if (key != Qt::Key_Escape)
            return false;
        Command21_Click();
        return true;
    }
    switch (key) {
    // Esc leaves the menu as Close does, back to the sale screen.
    case Qt::Key_Escape: Command1_Click(); return true;
    case Qt::Key_F4: Image14_Click(); return true;
    case Qt::Key_F9: Image9_Click(); return true;
    case Qt::Key_F10: Image4_Click(); return true;
    case Qt::Key_F11: Image5_Click(); return true;
    case Qt::Key_F12: Image7_Click(); return true;
    case Qt::Key_F5: {
        // Close, then on to the transaction manager.
        QPointer<Form> touch = app().state().ActiveTouchScreen;
        Command1_Click();
        if (auto* screen = qobject_cast<TouchScreen*>(touch.data()))
            screen->ShowTransactionManager();
        return true;
    }
    default: return false;
    }
}

void Form14::keyPressEvent(QKeyEvent* event)
{
    if (isEnabled() && KeyDown(event->key())) {
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

bool Form14::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnabled()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (KeyDown(key->key()))
            return true;
    }
    return Form::eventFilter(watched, event);
}

QWidget* Form14::firstArea()
{
    return Command1;
}

} // namespace qv
