/*
 * Builds and runs the "Preferences - General" page, with four tabs for security, invoices and
 * till, speed and touch screen, and inventory defaults. The constructor creates the controls in
 * code and binds most of them to fields of Global3, so loading goes through the binder. A few
 * handlers also write to the shared runtime state at once, so those choices take effect without
 * waiting for the binder. OpenGeneralPreferences is the way in: it refreshes the bound controls,
 * derives the access mode from them and then shows the page. On the way out, beforeLeaving carries
 * the chosen speed level into the runtime state.
 */
#include "settings/Form5.h"

#include "core/HelpTooltips.h"
#include "core/Passwords.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "settings/PageControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace qv {

using namespace pagecontrols;

Form5::Form5(App& app)
    : PreferencePage(app, Page::Form5, QStringLiteral("Preferences - General"))
{
    setObjectName(QStringLiteral("Form5"));
    // This has to come before the build methods, because the security, speed and inventory tabs
    // register their help on m_tooltips as they create their controls.
    m_tooltips = new HelpTooltips(app, this);
    buildSecurity();
    buildTill();
    buildSpeed();
    buildInventory();

    addWizardPanel();

    // Printing 3 is left without copying the speed level.
    disconnect(SSCommand5, &QPushButton::clicked, nullptr, nullptr);
    // All earlier listeners on the button were just removed, so this lambda is the only thing a
    // click runs. Connecting before the disconnect would remove this one too.
    connect(SSCommand5, &QPushButton::clicked, this, [this] {
        // The flag is up only while switchToPage runs. beforeLeaving reads it during that call to
        // tell this route from the others, and it is lowered straight after so that a later
        // departure copies the speed level again.
        m_leavingToPrinting3 = true;
        switchToPage(Page::Prefs5);
        m_leavingToPrinting3 = false;
    });
}

// The radio buttons are what the user sees of the access mode, but they are not bound to any
// field. The stored mode lives in three hidden ticks, which the Option click handlers write and
// chooseAccessModeFromFlags reads back.
void Form5::buildSecurity()
{
    Frame13 = tabFrame(this, "Frame13");
    Binder& b = binder();
    Option4 = named<QRadioButton>(Frame13, "Option4", 240, 240, 4200, 330);
    Option4->setText(QStringLiteral("User Password access"));
    Option5 = named<QRadioButton>(Frame13, "Option5", 240, 600, 4200, 330);
    Option5->setText(QStringLiteral("User Name access"));
    Option6 = named<QRadioButton>(Frame13, "Option6", 240, 960, 4200, 330);
    Option6->setText(QStringLiteral("Free access (no security)"));
    Check7 = check(Frame13, "Check7", "", 0, 0, 100);
    Check8 = check(Frame13, "Check8", "", 0, 0, 100);
    Check9 = check(Frame13, "Check9", "", 0, 0, 100);
    // Hidden but still live: the binder works through these ticks, so removing one would cut its
    // access mode off from the settings.
    for (QCheckBox* c : {Check7, Check8, Check9})
        c->hide();
    b.bind(Check7, QStringLiteral("Global3"), QStringLiteral("Sec4"));
    b.bind(Check8, QStringLiteral("Global3"), QStringLiteral("Sec5"));
    b.bind(Check9, QStringLiteral("Global3"), QStringLiteral("Sec6"));
    // clicked is emitted for the user's action and not for setChecked, so when
    // chooseAccessModeFromFlags selects a button while the page opens, these handlers do not run
    // and SecurityLevel is left alone.
    connect(Option4, &QRadioButton::clicked, this, &Form5::Option4_Click);
    connect(Option5, &QRadioButton::clicked, this, &Form5::Option5_Click);
    connect(Option6, &QRadioButton::clicked, this, &Form5::Option6_Click);

    Check2 = check(Frame13, "Check2", "Force LogIn after each transaction", 240, 1380, 4400);
    Label11 = makeLabel(Frame13, "Label11", QStringLiteral("Tick the areas that ask for the Administrator password:"),
                        4800, 240, 4400, 480);
    Label11->setWordWrap(true);
    Check6 = check(Frame13, "Check6", "Cash drawer/Till access", 4800, 780, 4400);
    Check10 = check(Frame13, "Check10", "User Names and Passwords", 4800, 1140, 4400);
    Check11 = check(Frame13, "Check11", "Inventory and Groups", 4800, 1500, 4400);
    Check13 = check(Frame13, "Check13", "Stock database", 4800, 1500, 4400);
    Check13->hide();
    Check12 = check(Frame13, "Check12", "Trash Sales records; Inwards Goods", 4800, 1860, 4400);
    Check15 = check(Frame13, "Check15", "Trash Sales Summary", 4800, 2220, 4400);
    Check16 = check(Frame13, "Check16", "Price Changing", 4800, 2580, 4400);
    Check3 = check(Frame13, "Check3", "Database Editor", 4800, 2940, 4400);
    Check20 = check(Frame13, "Check20", "Require Quorvanta Access Password", 4800, 3300, 4400);
    Command2 = makeButton(Frame13, "Command2", QStringLiteral("Set Admin &Password"), 4800, 3840, 2400, 420);
    Label12 = makeLabel(Frame13, "Label12",
                        QStringLiteral("The Administrator password guards the ticked areas and the preferences."), 240,
                        4440, 8800, 480);
    Label12->setWordWrap(true);
    // Go by these pairs and not by the field names when tracing a setting: the forced log-in tick,
    // for example, is kept in DelTotals, and Price Changing in YN3.
    b.bind(Check2, QStringLiteral("Global3"), QStringLiteral("DelTotals"));
    b.bind(Check6, QStringLiteral("Global3"), QStringLiteral("TillAccess"));
    b.bind(Check10, QStringLiteral("Global3"), QStringLiteral("UserSetup"));
    b.bind(Check11, QStringLiteral("Global3"), QStringLiteral("StockDB"));
    b.bind(Check13, QStringLiteral("Global3"), QStringLiteral("StockDB"));
    b.bind(Check12, QStringLiteral("Global3"), QStringLiteral("DelSales"));
    b.bind(Check15, QStringLiteral("Global3"), QStringLiteral("DelSummary"));
    b.bind(Check16, QStringLiteral("Global3"), QStringLiteral("YN3"));
    b.bind(Check3, QStringLiteral("Global3"), QStringLiteral("YN17"));
    b.bind(Check20, QStringLiteral("Global3"), QStringLiteral("YN16"));
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);

    m_tooltips->addWithTitle(Check20, 1529);
    m_tooltips->add(Command2, 1530);
}

void Form5::buildTill()
{
    Frame14 = tabFrame(this, "Frame14");
    Check19 = check(Frame14, "Check19", "Require customer to be assigned", 240, 480, 8800);
    Check104 = check(Frame14, "Check104",
                     "Check to have Till balance and Turnover to be restored automatically upon booting program "
                     "(recommended).",
                     240, 1200, 8800);
    binder().bind(Check19, QStringLiteral("Global3"), QStringLiteral("YN15"));
    binder().bind(Check104, QStringLiteral("Global3"), QStringLiteral("RestBal"));
    // These headings have no member pointing to them. ApplyLanguageTexts finds them by object
    // name, so a name changed here must be changed in its table as well, or the heading keeps its
    // English text.
    makeLabel(Frame14, "Frame15", QStringLiteral("Invoices"), 240, 120, 4000, 330);
    makeLabel(Frame14, "Frame16", QStringLiteral("Restore Balances"), 240, 840, 4000, 330);
}

void Form5::buildSpeed()
{
    Frame11 = tabFrame(this, "Frame11");
    Binder& b = binder();
    makeLabel(Frame11, "Label28", QStringLiteral("Speed Control: set High for maximum speed; set Low for maximum resources."),
              240, 120, 4300, 480)
        ->setWordWrap(true);
    Combo3 = combo(Frame11, "Combo3", 240, 660, 2400);
    // With typing turned off, the combo can show only an entry of its list or nothing. That is why
    // activatePage adds the entry it wants before selecting it.
    Combo3->setEditable(false);
    makeLabel(Frame11, "Label5", QStringLiteral("Time to display Price Computer (set Auto). Set 0 for no display."), 240,
              1140, 4300, 480)
        ->setWordWrap(true);
    makeLabel(Frame11, "Label23", QStringLiteral("Delay (ms)"), 240, 1680, 1200, 330);
    Combo4 = combo(Frame11, "Combo4", 1500, 1680);
    makeLabel(Frame11, "Label8", QStringLiteral("Inactive period before backup (minutes)"), 240, 2220, 4300, 330);
    Combo5 = combo(Frame11, "Combo5", 240, 2580);
    Check18 = check(Frame11, "Check18", "Auto-show Grid", 240, 3120, 4400);

    makeLabel(Frame11, "Frame5", QStringLiteral("TouchScreen"), 4800, 120, 4300, 330);
    Combo6 = combo(Frame11, "Combo6", 4800, 480, 3000);
    Command7 = makeButton(Frame11, "Command7", QStringLiteral("Fill &Fonts"), 7920, 480, 1260, 360);
    Text33 = box(Frame11, "Text33", 4800, 960, 4380);
    Text33->setText(QStringLiteral("Sample"));
    Text33->setMinimumHeight(Form::twipsToPixels(330));
    // The sample box is made taller than an ordinary row, 900 against 330, to give larger font
    // sizes room.
    Text33->resize(Text33->width(), Form::twipsToPixels(900));
    makeLabel(Frame11, "Label22", QStringLiteral("Groups Font size"), 4800, 2040, 2000, 330);
    Combo2 = combo(Frame11, "Combo2", 6960, 2040, 1200);
    makeLabel(Frame11, "Label21", QStringLiteral("Items Font Size"), 4800, 2460, 2000, 330);
    Combo1 = combo(Frame11, "Combo1", 6960, 2460, 1200);

    b.bind(Combo3, QStringLiteral("Global3"), QStringLiteral("SpeedControl"));
    b.bind(Combo4, QStringLiteral("Global3"), QStringLiteral("Group03"));
    b.bind(Combo5, QStringLiteral("Global3"), QStringLiteral("N14"));
    b.bind(Combo6, QStringLiteral("Global3"), QStringLiteral("Group18"));
    b.bind(Check18, QStringLiteral("Global3"), QStringLiteral("AutoGrid"));
    b.bind(Combo2, QStringLiteral("Global3"), QStringLiteral("Group02"));
    b.bind(Combo1, QStringLiteral("Global3"), QStringLiteral("Group01"));

    guardNumberBox(Combo4->lineEdit(), NumericKeys::Digits);
    guardNumberBox(Combo5->lineEdit(), NumericKeys::DigitsDecimal);
    guardNumberBox(Combo2->lineEdit(), NumericKeys::DigitsDecimal, QStringLiteral("10"));
    guardNumberBox(Combo1->lineEdit(), NumericKeys::DigitsDecimal, QStringLiteral("10"));

    // Runs for typed text as well as for picks from the list, at each change. Text that does not
    // parse as a number leaves the last good delay in place.
    connect(Combo4, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const double ms = app().settings().parseNumber(text, &ok);
        if (ok)
            app().state().PriceComputerDelay = ms;
    });
    // A new font is always previewed at the Items size from Combo1, even if the Groups size was
    // the last one changed. The font name then goes to the runtime state as it stands in the box.
    connect(Combo6, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        showFontSample(Combo1);
        app().state().TouchScreenFont = text;
    });
    connect(Combo1, &QComboBox::currentTextChanged, this, [this] { showFontSample(Combo1); });
    connect(Combo2, &QComboBox::currentTextChanged, this, [this] { showFontSample(Combo2); });
    connect(Command7, &QPushButton::clicked, this, &Form5::Command7_Click);

    m_tooltips->add(Check18, 1528);
    m_tooltips->add(Command7, 1504);
}

void Form5::buildInventory()
{
    Frame12 = tabFrame(this, "Frame12");
    Binder& b = binder();
    makeLabel(Frame12, "Label17",
              QStringLiteral("New Stock Database items will include the following. Overtype for other values on "
                             "database form."),
              240, 60, 9000, 330);
    // Rows: Profit, Min Stock, Reorder Level; tax rows by price level.
    const double col0 = 240, colW = 1000;
    // Each column starts 1060 after the one before, 1000 of width plus a gap of 60, which gives
    // 240, 1300 and 2360. The third caption is 1400 wide and so ends at 3760, short of the tax
    // block at 4200.
    makeLabel(Frame12, "Label10", QStringLiteral("Profit"), col0, 420, colW, 300);
    makeLabel(Frame12, "Label6", QStringLiteral("Min Stock"), col0 + colW + 60, 420, colW, 300);
    makeLabel(Frame12, "Label7", QStringLiteral("Reorder Level"), col0 + 2 * (colW + 60), 420, colW + 400, 300);
    Text16 = box(Frame12, "Text16", col0, 720);
    Text4 = box(Frame12, "Text4", col0 + colW + 60, 720);
    Text5 = box(Frame12, "Text5", col0 + 2 * (colW + 60), 720);

    const double taxLeft = 4200;
    // The four price columns are 960 apart, starting at 5400, 6360, 7320 and 8280. The tax boxes
    // below repeat the same offsets, so a caption and its two boxes must be moved together.
    makeLabel(Frame12, "Label14", QStringLiteral("Price A"), taxLeft + 1200, 420, 900, 300);
    makeLabel(Frame12, "Label15", QStringLiteral("Price B"), taxLeft + 2160, 420, 900, 300);
    makeLabel(Frame12, "Label16", QStringLiteral("Price C"), taxLeft + 3120, 420, 900, 300);
    makeLabel(Frame12, "Label20", QStringLiteral("Special"), taxLeft + 4080, 420, 900, 300);
    Label13 = makeLabel(Frame12, "Label13", QStringLiteral("Tax 1"), taxLeft, 720, 1150, 330);
    Label67 = makeLabel(Frame12, "Label67", QStringLiteral("Tax 2"), taxLeft, 1080, 1150, 330);
    Text17 = box(Frame12, "Text17", taxLeft + 1200, 720);
    Text6 = box(Frame12, "Text6", taxLeft + 2160, 720);
    Text8 = box(Frame12, "Text8", taxLeft + 3120, 720);
    Text10 = box(Frame12, "Text10", taxLeft + 4080, 720);
    Text19 = box(Frame12, "Text19", taxLeft + 1200, 1080);
    Text7 = box(Frame12, "Text7", taxLeft + 2160, 1080);
    Text9 = box(Frame12, "Text9", taxLeft + 3120, 1080);
    Text11 = box(Frame12, "Text11", taxLeft + 4080, 1080);
    makeLabel(Frame12, "Label9", QStringLiteral("Note: Tax field names defined in Prefs - Printing 2."), taxLeft, 1440,
              5000, 300);

    makeLabel(Frame12, "Frame2", QStringLiteral("Inventory AutoPrice"), col0, 1860, 4000, 300);
    makeLabel(Frame12, "Label4",
              QStringLiteral("Tick AutoPrice on Inventory form to adjust sell prices by these margins."), col0, 2160,
              8800, 300);
    makeLabel(Frame12, "Label3", QStringLiteral("Price Cat"), col0, 2460, 900, 300);
    makeLabel(Frame12, "Label1", QStringLiteral("B %"), col0, 2800, 900, 300);
    makeLabel(Frame12, "Label2", QStringLiteral("C %"), col0, 3160, 900, 300);
    makeLabel(Frame12, "Label27", QStringLiteral("Spec %"), col0, 3520, 900, 300);
    // The position in each array is what counts, not the number in the name: entry i belongs to
    // price category i + 1. In the Spec row the names run out of sequence, so sorting them would
    // attach boxes to other categories.
    const char* rowNumbers[] = {"Text1", "Text2", "Text18", "Text3", "Text20"};
    const char* namesB[] = {"Text21", "Text22", "Text23", "Text24", "Text25"};
    const char* namesC[] = {"Text26", "Text27", "Text28", "Text29", "Text30"};
    const char* namesS[] = {"Text32", "Text31", "Text15", "Text14", "Text12"};
    for (int i = 0; i < 5; ++i) {
        // Gives 1240 for the first category and 5080 for the fifth, leaving the space from 240 for
        // the row captions.
        const double left = col0 + 1000 + i * 960;
        auto* n = box(Frame12, rowNumbers[i], left, 2460);
        n->setText(QString::number(i + 1));
        // The top row only numbers the categories 1 to 5. It is read-only and is not bound to a
        // setting.
        n->setReadOnly(true);
        // Appending in loop order makes the list index match the category, which the binding loop
        // further down relies on.
        MarginsB << box(Frame12, namesB[i], left, 2800);
        MarginsC << box(Frame12, namesC[i], left, 3160);
        MarginsS << box(Frame12, namesS[i], left, 3520);
    }

    Check14 = check(Frame12, "Check14", "Allow AutoPrice by default", col0, 3960, 4400);
    Check4 = check(Frame12, "Check4", "Selling Price entry by Price", col0, 4320, 4400);
    Check5 = check(Frame12, "Check5", "Include Tax by default", 4800, 3960, 4400);
    Check1 = check(Frame12, "Check1", "Maintain inventory levels and activate the low stock alarm", col0, 4800, 8800);

    // The tax fields without a suffix belong to Price A; B, C and S stand for Price B, Price C and
    // Special. Text17, under Price A in the first tax row, is therefore TaxDef, and Text11, under
    // Special in the second, is Tax2DefS.
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {Text4, "MinStockDef"}, {Text5, "ReorderDef"}, {Text16, "ProfitDef"}, {Text17, "TaxDef"},
        {Text6, "TaxDefB"},     {Text8, "TaxDefC"},    {Text10, "TaxDefS"},   {Text19, "Tax2Def"},
        {Text7, "Tax2DefB"},    {Text9, "Tax2DefC"},   {Text11, "Tax2DefS"}};
    for (const auto& [edit, field] : numbers)
        b.bind(edit, QStringLiteral("Global3"), QLatin1String(field));
    for (int i = 0; i < 5; ++i) {
        // Index 2, for example, binds Text23 to PriceB3, Text28 to PriceC3 and Text15 to PriceS3,
        // the three boxes under category number 3.
        b.bind(MarginsB[i], QStringLiteral("Global3"), QStringLiteral("PriceB%1").arg(i + 1));
        b.bind(MarginsC[i], QStringLiteral("Global3"), QStringLiteral("PriceC%1").arg(i + 1));
        b.bind(MarginsS[i], QStringLiteral("Global3"), QStringLiteral("PriceS%1").arg(i + 1));
        for (QLineEdit* e : {MarginsB[i], MarginsC[i], MarginsS[i]})
            guardNumberBox(e, NumericKeys::DigitsMinusDecimal);
    }
    // The two stock levels are guarded like the margins, with the minus sign among the allowed
    // keys. Profit and the tax rates below are guarded without it.
    guardNumberBox(Text4, NumericKeys::DigitsMinusDecimal);
    guardNumberBox(Text5, NumericKeys::DigitsMinusDecimal);
    for (QLineEdit* e : {Text16, Text17, Text6, Text8, Text10, Text19, Text7, Text9, Text11})
        guardNumberBox(e, NumericKeys::DigitsDecimal);
    b.bind(Check14, QStringLiteral("Global3"), QStringLiteral("DefaultAutoFill"));
    b.bind(Check4, QStringLiteral("Global3"), QStringLiteral("StockPriceEntry"));
    b.bind(Check5, QStringLiteral("Global3"), QStringLiteral("InclTaxInPrice"));
    b.bind(Check1, QStringLiteral("Global3"), QStringLiteral("StockCon1"));
    // The tax captions are bound like values, so the shop's own tax names replace "Tax 1" and "Tax
    // 2". For that reason ApplyLanguageTexts leaves both labels out; adding them there would
    // overwrite those names.
    b.bind(Label13, QStringLiteral("Global3"), QStringLiteral("Group05"));
    b.bind(Label67, QStringLiteral("Global3"), QStringLiteral("Group06"));
    connect(Check1, &QCheckBox::clicked, this, &Form5::Check1_Click);

    m_tooltips->add(Label13, 1538);
    m_tooltips->add(Label67, 1541);
}

void Form5::Form_Load()
{
    PreferencePage::Form_Load();
    // Set after the base class has loaded, so this title replaces whatever that step put there.
    setWindowTitle(textOr(274, QStringLiteral("Preferences - General")));
    // The Networking page reads its rows afresh.
    step([&] { preferencePages(app()).unload({Page::MorePrefs}); });
}

void Form5::addTabs()
{
    addTab(275, QStringLiteral("Security"), Frame13);
    addTab(2018, QStringLiteral("Invoices and Till"), Frame14);
    addTab(2019, QStringLiteral("Speed and TouchScreen"), Frame11);
    // ShowWizardPanel recognises this tab by its caption, comparing it with text 917 and the
    // fallback "Inventory". Both must stay the same in the two places, or the tab loses its own
    // help.
    addTab(917, QStringLiteral("Inventory"), Frame12);
}

void Form5::TabStrip1_Click()
{
    PreferencePage::TabStrip1_Click();
    // The help text depends on the tab.
    ShowWizardPanel();
}

// Gives the speed box a value when it shows none, choosing text 415. The entry is added first if
// the list lacks it, because setCurrentText on a box without typing ignores text that is not in
// its list.
void Form5::activatePage()
{
    if (Combo3->currentText().isEmpty()) {
        const QString lowest = app().text(415);
        if (Combo3->findText(lowest) < 0)
            Combo3->addItem(lowest);
        Combo3->setCurrentText(lowest);
    }
}

void Form5::ScaleFormToScreen()
{
    // The qv:: prefix is required: without it the name would resolve to this member, which takes
    // no arguments, and not to the free function.
    qv::ScaleFormToScreen(app(), *this);
}

// Replaces the English captions given at build time with the texts of the current language. A text
// that comes back empty changes nothing, so the English caption remains as the fallback.
void Form5::ApplyLanguageTexts()
{
    App& a = app();
    const auto set = [&](QWidget* w, int n) {
        const QString t = a.text(n);
        if (t.isEmpty())
            return;
        // Ticks, radio buttons and push buttons all pass as QAbstractButton. A null widget fails
        // both casts and is skipped, so a label name that findChild does not find does no harm.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
    };
    set(Option4, 883);
    set(Option5, 884);
    set(Option6, 885);
    set(Check2, 894);
    set(Check6, 892);
    set(Check10, 889);
    set(Check11, 888);
    set(Check13, 882);
    set(Check12, 890);
    set(Check15, 891);
    set(Check16, 887);
    set(Check3, 893);
    set(Check20, 886);
    set(Command2, 107);
    set(Label11, 435);
    set(Label12, 441);
    set(Check19, 977);
    set(Check104, 442);
    set(Check18, 1091);
    set(Command7, 113);
    set(Check14, 904);
    set(Check4, 443);
    set(Check5, 900);
    set(Check1, 895);
    // Labels without a member of their own, addressed by the object names given in the build
    // methods.
    const std::pair<const char*, int> labels[] = {
        {"Frame15", 705}, {"Frame16", 276}, {"Label28", 1101}, {"Label5", 1092}, {"Label23", 1093},
        {"Label8", 687},  {"Frame5", 278},  {"Label22", 899},  {"Label21", 898}, {"Label17", 444},
        {"Label14", 869}, {"Label15", 870}, {"Label16", 871},  {"Label20", 740}, {"Label10", 627},
        {"Label6", 855},  {"Label7", 856},  {"Label9", 445},   {"Frame2", 281},  {"Label4", 446},
        {"Label3", 905},  {"Label1", 906},  {"Label2", 907},   {"Label27", 908}};
    for (const auto& [name, n] : labels)
        set(findChild<QLabel*>(QLatin1String(name)), n);
    // The font sample's word, until the shop types its own.
    if (Text33->text() == QLatin1String("Sample"))
        Text33->setText(a.text(2568));
    Frame1000->Command1001->setText(a.text(119));
    Frame1000->Command1000->setText(a.text(120));
}

void Form5::fillLists()
{
    App& a = app();
    {
        const QString shown = Combo3->currentText();
        // Until the end of this block listeners hear nothing of the box being emptied or of the
        // first added entry becoming current, only a passing state before the shown level is put
        // back.
        const QSignalBlocker block(Combo3);
        Combo3->clear();
        for (int n : {413, 414, 415})
            Combo3->addItem(a.text(n));
        // findText gives -1 when the level shown is not among the three texts, for instance a word
        // from another language or an empty box. The selection is then cleared and text 415 is
        // chosen.
        Combo3->setCurrentIndex(Combo3->findText(shown));
        if (Combo3->currentIndex() < 0)
            Combo3->setCurrentText(a.text(415));
    }
    // Adding the first entry to an empty combo makes it current and overwrites the edit text, so
    // the text is saved before and restored after. A typed delay of 250, which is not in the list,
    // stays 250 and does not turn into 0.
    const auto fill = [](QComboBox* c, const QList<int>& values) {
        const QString shown = c->currentText();
        for (int v : values)
            c->addItem(QString::number(v));
        c->setEditText(shown);
    };
    fill(Combo4, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000, 2500, 3000, 4000, 5000, 6000, 7000,
                  8000, 9000, 10000, 15000, 20000});
    fill(Combo5, {1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 45, 60, 90, 120, 240, 360, 480});
    fill(Combo2, {6, 8, 10, 12, 14, 16, 18, 20, 22, 24});
    fill(Combo1, {6, 8, 10, 12, 14, 16, 18, 20, 22, 24});
}

// Must run after the binder has refreshed the hidden ticks. If more than one is set, the first in
// this order wins; if none is, the radio buttons stay as they are.
void Form5::chooseAccessModeFromFlags()
{
    if (Check7->isChecked())
        Option4->setChecked(true);
    else if (Check8->isChecked())
        Option5->setChecked(true);
    else if (Check9->isChecked())
        Option6->setChecked(true);
    Check2->setEnabled(!Option6->isChecked());
}

void Form5::Option4_Click()
{
    Option4->setChecked(true);
    // Exactly one of the three ticks is left on, so reading the mode back gives the same button
    // whatever the order of the tests.
    Check7->setChecked(true);
    Check8->setChecked(false);
    Check9->setChecked(false);
    // The level takes effect in the running program at once: 2 for passwords, 1 for user names and
    // 0 for free access.
    app().state().SecurityLevel = 2;
    Check2->setEnabled(true);
}

void Form5::Option5_Click()
{
    Option5->setChecked(true);
    Check7->setChecked(false);
    Check8->setChecked(true);
    Check9->setChecked(false);
    app().state().SecurityLevel = 1;
    Check2->setEnabled(true);
}

void Form5::Option6_Click()
{
    Option6->setChecked(true);
    Check7->setChecked(false);
    Check8->setChecked(false);
    Check9->setChecked(true);
    app().state().SecurityLevel = 0;
    // The forced log-in keeps its tick for when a log-in mode is chosen again.
    Check2->setEnabled(false);
}

void Form5::Command2_Click()
{
    // The new password is stored at once, in its own update, before it is reported.
    changePassword(app(), StoredPassword::Admin);
}

void Form5::Command7_Click()
{
    // The installed font families are listed only when this button is pressed; fillLists does not
    // touch Combo6.
    fillFonts(Combo6, QFontDatabase::families());
}

// Draws the sample in the chosen font at the size in the given box. A size that does not parse, or
// is not above 0 and below 400, is ignored and the font keeps its default size: 12.5 is used,
// while 0 and 400 are not.
void Form5::showFontSample(QComboBox* sizeBox)
{
    QFont f(Combo6->currentText());
    f.setItalic(false);
    bool ok = false;
    const double size = app().settings().parseNumber(sizeBox->currentText(), &ok);
    if (ok && size > 0 && size < 400)
        f.setPointSizeF(size);
    Text33->setFont(f);
}

void Form5::Check1_Click()
{
    app().state().MaintainStockLevels = Check1->isChecked() ? 1 : 0;
}

// SpeedLevel holds the displayed word itself, not a number. It is copied only when it matches one
// of the three texts of the current language, so an empty or foreign word leaves the former level
// standing.
void Form5::copySpeedLevel()
{
    App& a = app();
    const QString shown = Combo3->currentText();
    for (int n : {413, 414, 415}) {
        if (a.text(n) == shown) {
            a.state().SpeedLevel = shown;
            return;
        }
    }
}

// The panel asks the callback for each topic's text. The page answers the topics it knows and
// returns nullopt for the rest.
void Form5::ShowWizardPanel()
{
    App& a = app();
    qv::ShowWizardPanel(a, *Frame1000, WizardTopicEnds([](const QString&) { return false; }),
                        [this, &a](const QString& topic, int) -> std::optional<QString> {
                            if (wizardTopicIs(a, topic, {1622})) {
                                // The same topic has two answers: the Inventory tab gets a series
                                // of paragraphs, shown in the order listed, and the other tabs
                                // share one text. The tab is read when the callback runs, hence
                                // the fresh call after each tab change.
                                if (tabCaption(TabStrip1->currentIndex()) == textOr(917, QStringLiteral("Inventory")))
                                    return wizardParagraphs(a, {1819, 1820, 1821, 1822, 1888, 1823, 1824, 1825, 1826,
                                                                1827, 1828, 1829, 1830, 1831});
                                return a.text(1895);
                            }
                            if (wizardTopicIs(a, topic, {1633}))
                                return a.text(1818);
                            if (wizardTopicIs(a, topic, {1625}))
                                return a.text(1889);
                            if (wizardTopicIs(a, topic, {1627}))
                                return a.text(1890);
                            return std::nullopt;
                        });
}

bool Form5::beforeLeaving(Leaving how)
{
    hideWizardPanel();
    // A return copies the speed level whatever the flag says. Any other departure copies it unless
    // the flag marks the route to Printing 3.
    if (how == Leaving::Return || !m_leavingToPrinting3)
        copySpeedLevel();
    if (how == Leaving::Return)
        step([&] { preferencePages(app()).unload({Page::MorePrefs}); });
    return true;
}

QList<PreferencePage::Page> Form5::pagesUnloadedAtLowestSpeed() const
{
    // The page is on its own list, after the other preference pages.
    return {Page::MorePrefs, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::Prefs5, Page::Form5};
}

void OpenGeneralPreferences(App& app)
{
    PreferencePages& pages = preferencePages(app);
    // The cast gives null both when no page came back and when it is of another type; in either
    // case nothing is shown and the opening window stays as it is.
    auto* general = qobject_cast<Form5*>(pages.open(PreferencePage::Page::Form5));
    if (!general)
        return;
    general->enterEdit();
    // The order matters here: refresh fills the hidden access ticks, and the next call turns them
    // into a selected radio button. Both happen before the page is shown, so the user does not see
    // the mode change.
    general->binder().refresh();
    general->chooseAccessModeFromFlags();
    app.show(*general);
    general->SetUpGeneralPrefsPage();
    // The page takes the keyboard before the window that opened it goes.
    app.handOver(*general);
}

} // namespace qv
