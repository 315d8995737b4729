/*
 * Builds and runs a preferences page with three tabs: EFTPOS and cash drawer, rounding and
 * discounts, screens and currency. The constructor creates the controls and binds the stored ones
 * to Global3 fields. Some stored values sit in hidden check boxes or a hidden text box, and
 * visible radio buttons and lists act as their face: activatePage and showSortField bring the face
 * in line with the stored value, and the click handlers write back. Several handlers also change
 * the shared RuntimeState at once, without waiting for OK. A language change has its own path,
 * which announces each new choice with one message.
 */
#include "settings/Prefs2.h"

#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/data/App.h"
#include "core/data/Binder.h"
#include "core/data/LanguageLocale.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "settings/PageControls.h"
#include "platform/Sound.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QFocusEvent>
#include <QTimer>

#include <functional>

namespace qv {

using namespace pagecontrols;

namespace {

// These names are the values kept and compared as the language in use. The list on the page shows
// languageOwnName of each instead and carries the name here as its data, so changing a string here
// changes what a stored choice matches.
const QStringList& languageNames()
{
    static const QStringList names{QStringLiteral("English Default"), QStringLiteral("English"),
                                   QStringLiteral("French"),          QStringLiteral("German"),
                                   QStringLiteral("Italian"),         QStringLiteral("Portuguese"),
                                   QStringLiteral("Spanish"),         QStringLiteral("Custom")};
    return names;
}

} // namespace

// Pairs a text number, used for the caption in Combo1, with the field name that is kept in Text18.
// The order here is the order of the list. Filling, showing and choosing the sort field all read
// this one table, so a new field needs an entry here and nothing else on this page.
const QList<std::pair<int, QString>>& Prefs2::sortFields()
{
    static const QList<std::pair<int, QString>> fields{
        {645, QStringLiteral("Item")},         {644, QStringLiteral("Barcodeno")}, {643, QStringLiteral("StockNo")},
        {646, QStringLiteral("LongDescript")}, {638, QStringLiteral("Supplier")},  {850, QStringLiteral("Category")}};
    return fields;
}

Prefs2::Prefs2(App& app)
    : PreferencePage(app, Page::Prefs2, QStringLiteral("Preferences - POS Settings"))
{
    setObjectName(QStringLiteral("Prefs2"));
    // The build methods below add their help texts to this object, so it has to exist before they
    // run.
    m_tooltips = new HelpTooltips(app, this);
    buildDrawer();
    // Must run before buildScreens: it assigns CurrencySymbolCaptions as a whole, while
    // buildScreens appends one more label. The other way round, that label would be dropped and
    // never get its symbol.
    buildRounding();
    buildScreens();
}

void Prefs2::buildDrawer()
{
    Frame14 = tabFrame(this, "Frame14");
    Binder& b = binder();
    makeLabel(Frame14, "Frame17", QStringLiteral("EFTPOS"), 240, 120, 3000, 300);
    makeLabel(Frame14, "Label52", QStringLiteral("Program allows 1-way data to your EFTPOS."), 240, 420, 4300, 300);
    Check103 = check(Frame14, "Check103", "Send EFTPOS?", 240, 780);
    makeLabel(Frame14, "Label50", QStringLiteral("Port"), 240, 1140, 900, 300);
    Text109 = box(Frame14, "Text109", 1200, 1140, 600);
    makeLabel(Frame14, "Label51", QStringLiteral("Settings"), 2000, 1140, 900, 300);
    Text110 = box(Frame14, "Text110", 2940, 1140, 1500);
    b.bind(Check103, QStringLiteral("Global3"), QStringLiteral("EFTPOS"));
    b.bind(Text109, QStringLiteral("Global3"), QStringLiteral("CommPort"));
    b.bind(Text110, QStringLiteral("Global3"), QStringLiteral("CommSet"));
    guardNumberBox(Text109, NumericKeys::Digits, QStringLiteral("1"));
    // Deleting the last character puts the default back at once. The setText fires textChanged a
    // second time, now with a text that is not empty, so the nesting ends there.
    connect(Text110, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            Text110->setText(QStringLiteral("9600,N,8,1"));
    });
    // Qt sends clicked for a user's action but not for setChecked, so loading the stored row into
    // the box does not bring up the message. The other click handlers of this page rely on the
    // same difference.
    connect(Check103, &QCheckBox::clicked, this, &Prefs2::Check103_Click);

    const double dl = 4800;
    makeLabel(Frame14, "Frame9", QStringLiteral("Cash Drawer Opening"), dl, 120, 4300, 300);
    auto* note = makeLabel(Frame14, "Label13",
                           QStringLiteral("Cash drawers may be auto-opened on sale completion. Check your drawer manual "
                                          "and adjust if needed."),
                           dl, 420, 4300, 650);
    note->setWordWrap(true);
    Check106 = check(Frame14, "Check106", "Windows driver or Serial", dl, 1080, 4300);
    Check1 = check(Frame14, "Check1", "Connect drawer to printer", dl, 1440, 4300);
    Check3 = check(Frame14, "Check3", "Kick without printing", dl, 1800, 4300);
    // Starts empty; CashDrawerSettingsStatus writes the line that describes the present
    // combination of Check106 and Check1.
    Label20 = makeLabel(Frame14, "Label20", {}, dl, 2160, 4300, 300);
    makeLabel(Frame14, "Label8", QStringLiteral("Control Font"), dl, 2520, 1500, 300);
    Text16 = box(Frame14, "Text16", dl + 1560, 2520, 2000);
    makeLabel(Frame14, "Label48", QStringLiteral("Port"), dl, 2880, 1500, 300);
    Text113 = box(Frame14, "Text113", dl + 1560, 2880, 600);
    makeLabel(Frame14, "Label49", QStringLiteral("Settings"), dl, 3240, 1500, 300);
    Text112 = box(Frame14, "Text112", dl + 1560, 3240, 2000);
    makeLabel(Frame14, "Label10", QStringLiteral("Char"), dl, 3600, 1500, 300);
    Text122 = box(Frame14, "Text122", dl + 1560, 3600, 600);
    makeLabel(Frame14, "Label11", QStringLiteral("Pulses"), dl, 3960, 1500, 300);
    Text13 = box(Frame14, "Text13", dl + 1560, 3960, 600);
    makeLabel(Frame14, "Label12", QStringLiteral("Char type"), dl, 4320, 1500, 300);
    List101 = named<QListWidget>(Frame14, "List101", dl + 1560, 4320, 1500, 1300);
    List101->addItems({QStringLiteral("Alpha"), QStringLiteral("Chr"), QStringLiteral("Chr$"), QStringLiteral("Dec"),
                       QStringLiteral("Hex"), QStringLiteral("Oct")});

    b.bind(Check106, QStringLiteral("Global3"), QStringLiteral("Drawer"));
    b.bind(Check1, QStringLiteral("Global3"), QStringLiteral("YN8"));
    b.bind(Check3, QStringLiteral("Global3"), QStringLiteral("KickWithoutPrint"));
    b.bind(Text16, QStringLiteral("Global3"), QStringLiteral("Group08"));
    b.bind(Text112, QStringLiteral("Global3"), QStringLiteral("DCommSet"));
    b.bind(Text113, QStringLiteral("Global3"), QStringLiteral("DCommPort"));
    b.bind(Text122, QStringLiteral("Global3"), QStringLiteral("DOpening"));
    b.bind(List101, QStringLiteral("Global3"), QStringLiteral("DrawerASCII"));
    b.bind(Text13, QStringLiteral("Global3"), QStringLiteral("Group10"));
    guardNumberBox(Text113, NumericKeys::Digits, QStringLiteral("2"));
    guardNumberBox(Text13, NumericKeys::Digits, QStringLiteral("1"));
    // Gives a box a value to fall back on whenever its text becomes empty, however that came
    // about. The value must not be empty itself, or the box would stay blank.
    const auto emptied = [this](QLineEdit* e, const QString& value) {
        connect(e, &QLineEdit::textChanged, this, [e, value](const QString& t) {
            if (t.isEmpty())
                e->setText(value);
        });
    };
    emptied(Text16, QStringLiteral("0"));
    emptied(Text112, QStringLiteral("9600,N,8,1"));
    emptied(Text122, QStringLiteral("0"));
    // Both boxes share one slot, because what is enabled depends on the two together; the slot
    // reads both again at each click.
    connect(Check106, &QCheckBox::clicked, this, &Prefs2::CashDrawerSettingsStatus);
    connect(Check1, &QCheckBox::clicked, this, &Prefs2::CashDrawerSettingsStatus);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Frame9")), 1486);
}

void Prefs2::buildRounding()
{
    Frame13 = tabFrame(this, "Frame13");
    Binder& b = binder();
    // Besides grouping the rounding controls, this frame serves as a sign: while it is hidden,
    // activatePage does not apply the rounding flags.
    Frame2 = named<QFrame>(Frame13, "Frame2", 120, 120, 4500, 4200);
    makeLabel(Frame2, "Label2_", QStringLiteral("Price Rounding"), 120, 0, 3000, 300);
    auto* explain = makeLabel(Frame2, "Label6",
                              QStringLiteral("Select the unit to allow transaction total prices to be rounded (eg: a "
                                             "setting of 0.05 will round $ totals to 5 cents). Applies to CASH "
                                             "purchases with 2 decimal points (#.00) only."),
                              120, 300, 4260, 1100);
    explain->setWordWrap(true);
    Option1 = named<QRadioButton>(Frame2, "Option1", 120, 1440, 1900, 330);
    Option1->setText(QStringLiteral("Up"));
    Option2 = named<QRadioButton>(Frame2, "Option2", 120, 1800, 1900, 330);
    Option2->setText(QStringLiteral("Down"));
    Option7 = named<QRadioButton>(Frame2, "Option7", 120, 2160, 1900, 330);
    Option7->setText(QStringLiteral("Nearest"));
    Option3 = named<QRadioButton>(Frame2, "Option3", 120, 2520, 1900, 330);
    Option3->setText(QStringLiteral("No rounding"));
    // The row keeps the rounding mode as four flags, held in these hidden boxes; the radio buttons
    // are their visible face. The numbers do not run in step: Option1 goes with Check2 (Round1),
    // Option2 with Check5 (Round2), Option3 with Check6 (Round3) and Option7 with Check14
    // (Round4).
    Check2 = check(Frame2, "Check2", "", 0, 0, 100);
    Check5 = check(Frame2, "Check5", "", 0, 0, 100);
    Check6 = check(Frame2, "Check6", "", 0, 0, 100);
    Check14 = check(Frame2, "Check14", "", 0, 0, 100);
    for (QCheckBox* c : {Check2, Check5, Check6, Check14})
        c->hide();
    // Left empty here and in fillLists; chooseRounding fills it, since its entries depend on the
    // number format in use.
    List1 = named<QListWidget>(Frame2, "List1", 2200, 1440, 1200, 900);
    makeLabel(Frame2, "Label17", QStringLiteral("Current"), 2200, 2460, 900, 300);
    auto* label5 = makeLabel(Frame2, "Label5", {}, 3120, 2460, 240, 300);
    Text17 = box(Frame2, "Text17", 3360, 2460, 900);
    Check7 = check(Frame2, "Check7", "Always display Owing rounded", 120, 3000, 4200);

    b.bind(Check2, QStringLiteral("Global3"), QStringLiteral("Round1"));
    b.bind(Check5, QStringLiteral("Global3"), QStringLiteral("Round2"));
    b.bind(Check6, QStringLiteral("Global3"), QStringLiteral("Round3"));
    b.bind(Check14, QStringLiteral("Global3"), QStringLiteral("Round4"));
    b.bind(Text17, QStringLiteral("Global3"), QStringLiteral("RoundDoll"));
    b.bind(Check7, QStringLiteral("Global3"), QStringLiteral("ShowOwingRounded"));
    guardNumberBox(Text17, NumericKeys::DigitsDecimal);
    connect(Option1, &QRadioButton::clicked, this, &Prefs2::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &Prefs2::Option2_Click);
    connect(Option7, &QRadioButton::clicked, this, &Prefs2::Option7_Click);
    connect(Option3, &QRadioButton::clicked, this, &Prefs2::Option3_Click);
    connect(Check7, &QCheckBox::clicked, this, &Prefs2::Check7_Click);
    // The unit chosen in the list is the one the row stores.
    connect(List1, &QListWidget::currentTextChanged, this, [this](const QString& unit) {
        // The text is empty when the list has no current entry, and that must not wipe the stored
        // unit.
        if (!unit.isEmpty())
            Text17->setText(unit);
    });
    // Lets eventFilter see the pointer come over the list.
    List1->installEventFilter(this);

    const double fl = 4800;
    makeLabel(Frame13, "Frame7", QStringLiteral("Default Fee"), fl, 120, 4300, 300);
    makeLabel(Frame13, "Label7",
              QStringLiteral("Used if a default fee is to be added to cheque sales. Fee can be altered later."), fl,
              420, 4300, 600)
        ->setWordWrap(true);
    auto* label14 = makeLabel(Frame13, "Label14", {}, fl, 1080, 240, 300);
    Text11 = box(Frame13, "Text11", fl + 300, 1080);
    b.bind(Text11, QStringLiteral("Global3"), QStringLiteral("Fee"));
    guardNumberBox(Text11, NumericKeys::DigitsMinusDecimal);

    makeLabel(Frame13, "Frame1", QStringLiteral("Auto-Discounts"), fl, 1560, 4300, 300);
    makeLabel(Frame13, "Label2",
              QStringLiteral("Automatic % discounts can be applied to transactions once the total price reaches "
                             "scheduled amounts."),
              fl, 1860, 4300, 650)
        ->setWordWrap(true);
    Check4 = check(Frame13, "Check4", "Allow Auto discounts?", fl, 2520);
    b.bind(Check4, QStringLiteral("Global3"), QStringLiteral("DCYN"));
    auto* label3 = makeLabel(Frame13, "Label3", {}, fl, 2880, 1100, 300);
    makeLabel(Frame13, "Label4", QStringLiteral("%"), fl + 1500, 2880, 900, 300);
    // Five discount steps, each an amount with its percentage. For i = 0 the boxes are Text1 and
    // Text6, bound to DCDoll1 and DCPerc1; for i = 4 they are Text5 and Text10, bound to DCDoll5
    // and DCPerc5. The two lists keep the boxes for the check in numbersConvert.
    for (int i = 0; i < 5; ++i) {
        auto* threshold = box(Frame13, qPrintable(QStringLiteral("Text%1").arg(i + 1)), fl, 3180 + i * 400, 1300);
        auto* percent = box(Frame13, qPrintable(QStringLiteral("Text%1").arg(i + 6)), fl + 1500, 3180 + i * 400, 900);
        b.bind(threshold, QStringLiteral("Global3"), QStringLiteral("DCDoll%1").arg(i + 1));
        b.bind(percent, QStringLiteral("Global3"), QStringLiteral("DCPerc%1").arg(i + 1));
        guardNumberBox(threshold, NumericKeys::DigitsDecimal);
        guardNumberBox(percent, NumericKeys::DigitsDecimal);
        Thresholds << threshold;
        Percents << percent;
    }
    // These labels hold nothing but the currency symbol, so they get it from the state in
    // fillLists and activatePage rather than from the language texts.
    CurrencySymbolCaptions = {label14, label5, label3};
    m_tooltips->add(Check7, 1475);
}

void Prefs2::buildScreens()
{
    Frame15 = tabFrame(this, "Frame15");
    Binder& b = binder();
    makeLabel(Frame15, "Frame16", QStringLiteral("TouchScreen Buttons"), 240, 120, 2800, 300);
    Check10 = check(Frame15, "Check10", "Large buttons", 240, 420, 2800);
    Check9 = check(Frame15, "Check9", "Allow colored buttons option", 240, 780, 2800);
    makeLabel(Frame15, "Frame10", QStringLiteral("Startup Mode"), 240, 1200, 2800, 300);
    List2 = named<QListWidget>(Frame15, "List2", 240, 1500, 2800, 800);
    makeLabel(Frame15, "Frame11", QStringLiteral("Language"), 240, 2400, 2800, 300);
    Combo5 = combo(Frame15, "Combo5", 240, 2700, 2800, true);
    makeLabel(Frame15, "Frame24", QStringLiteral("Barcode or Inventory No"), 240, 3180, 2800, 300);
    Option8 = named<QRadioButton>(Frame15, "Option8", 240, 3480, 1400, 330);
    Option8->setText(QStringLiteral("Inventory No"));
    Option9 = named<QRadioButton>(Frame15, "Option9", 1680, 3480, 1400, 330);
    Option9->setText(QStringLiteral("Barcode"));
    // Hidden holders of the stored choice between inventory number and barcode. Option8 sets
    // Check18 and clears Check19; Option9 does the reverse.
    Check18 = check(Frame15, "Check18", "", 0, 0, 100);
    Check19 = check(Frame15, "Check19", "", 0, 0, 100);
    Check18->hide();
    Check19->hide();
    makeLabel(Frame15, "Label74", QStringLiteral("Inventory No or Barcode No to be printed on Receipts; Reports etc."),
              240, 3840, 2940, 680)
        ->setWordWrap(true);

    const double ml = 3240;
    makeLabel(Frame15, "Frame4", QStringLiteral("Touchscreen SortOrder"), ml, 120, 2800, 300);
    Combo1 = combo(Frame15, "Combo1", ml, 420, 1800, false);
    // Holds the stored field name, while Combo1 shows a translated caption for it. Only Text18 is
    // bound, so a choice in Combo1 counts once Combo1_Click has copied it here.
    Text18 = box(Frame15, "Text18", ml, 420, 100);
    Text18->hide();
    Combo2 = combo(Frame15, "Combo2", ml + 1860, 420, 900, false);
    Combo2->addItems({QStringLiteral("ASC"), QStringLiteral("DESC")});
    makeLabel(Frame15, "Frame5", QStringLiteral("Inventory Load"), ml, 900, 2800, 300);
    Combo4 = combo(Frame15, "Combo4", ml, 1200, 2760, false);
    makeLabel(Frame15, "Frame8", QStringLiteral("Floor Limit"), ml, 1680, 2800, 270);
    makeLabel(Frame15, "Label15", QStringLiteral("Credit Card sales above this limit will alarm."), ml, 1950, 3000, 440)
        ->setWordWrap(true);
    auto* label1 = makeLabel(Frame15, "Label1", {}, ml, 2420, 240, 300);
    Text14 = box(Frame15, "Text14", ml + 300, 2420, 1200);
    makeLabel(Frame15, "Frame12", QStringLiteral("QuickSell"), ml, 2820, 2800, 300);
    Check8 = check(Frame15, "Check8", "Bypass Transaction Details screen", ml, 3120, 2900);

    const double cl = 6300;
    makeLabel(Frame15, "Frame6", QStringLiteral("Currency"), cl, 120, 2900, 300);
    makeLabel(Frame15, "Label16", QStringLiteral("Cheque spelling"), cl, 420, 1700, 300);
    Text15 = box(Frame15, "Text15", cl + 1740, 420, 1140);
    makeLabel(Frame15, "Label9", QStringLiteral("Currency prefix (eg: Fr)."), cl, 780, 1700, 460)->setWordWrap(true);
    Text12 = box(Frame15, "Text12", cl + 1740, 840, 1140);
    makeLabel(Frame15, "Label18", QStringLiteral("Normal Format"), cl, 1260, 2900, 300);
    Combo3 = combo(Frame15, "Combo3", cl, 1560, 2880, true);
    makeLabel(Frame15, "Label19", QStringLiteral("Alternative Format"), cl, 1980, 2900, 300);
    Combo6 = combo(Frame15, "Combo6", cl, 2280, 2880, true);
    // Stays off until activatePage finds the EURO flag set in PrintSettings.
    Combo6->setEnabled(false);
    makeLabel(Frame15, "Label21", QStringLiteral("Decimal point symbol (, or .)"), cl, 2640, 2100, 460)->setWordWrap(true);
    Text19 = box(Frame15, "Text19", cl + 2160, 2700, 720);
    CurrencySymbolCaptions << label1;

    b.bind(Check10, QStringLiteral("Global3"), QStringLiteral("YN19"));
    b.bind(Check9, QStringLiteral("Global3"), QStringLiteral("YN18"));
    b.bind(List2, QStringLiteral("Global3"), QStringLiteral("Group12"));
    b.bind(Combo5, QStringLiteral("Global3"), QStringLiteral("Group07"));
    b.bind(Check18, QStringLiteral("Global3"), QStringLiteral("YN1"));
    b.bind(Check19, QStringLiteral("Global3"), QStringLiteral("YN2"));
    b.bind(Text18, QStringLiteral("Global3"), QStringLiteral("TSSortOrder"));
    b.bind(Combo2, QStringLiteral("Global3"), QStringLiteral("TSSortOrient"));
    b.bind(Combo4, QStringLiteral("Global3"), QStringLiteral("StockLoad"));
    b.bind(Text14, QStringLiteral("Global3"), QStringLiteral("FloorLimit"));
    b.bind(Check8, QStringLiteral("Global3"), QStringLiteral("YN11"));
    b.bind(Text15, QStringLiteral("Global3"), QStringLiteral("Cheque"));
    b.bind(Text12, QStringLiteral("Global3"), QStringLiteral("Currency"));
    b.bind(Combo3, QStringLiteral("Global3"), QStringLiteral("Group04"));
    b.bind(Combo6, QStringLiteral("Global3"), QStringLiteral("Group15"));
    b.bind(Text19, QStringLiteral("Global3"), QStringLiteral("DecimalType"));

    const auto emptied = [this](QLineEdit* e, const QString& value) {
        connect(e, &QLineEdit::textChanged, this, [e, value](const QString& t) {
            if (t.isEmpty())
                e->setText(value);
        });
    };
    emptied(Text14, QStringLiteral("0"));
    emptied(Text15, QStringLiteral("0"));
    emptied(Text12, QStringLiteral("$"));
    connect(Check10, &QCheckBox::clicked, this, &Prefs2::Check10_Click);
    connect(Check8, &QCheckBox::clicked, this, &Prefs2::Check8_Click);
    connect(Option8, &QRadioButton::clicked, this, &Prefs2::Option8_Click);
    connect(Option9, &QRadioButton::clicked, this, &Prefs2::Option9_Click);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // list or showing the stored field never writes to Text18.
    connect(Combo1, &QComboBox::activated, this, &Prefs2::Combo1_Click);
    // Each change of the text, typed, chosen or loaded, goes into the state. The rounding controls
    // are switched separately, when an entry is chosen and whenever the page is activated.
    connect(Combo3, &QComboBox::currentTextChanged, this, &Prefs2::Combo3_Changed);
    connect(Combo3, &QComboBox::activated, this, &Prefs2::enableRounding);
    connect(Combo6, &QComboBox::currentTextChanged, this, &Prefs2::Combo6_Changed);
    connect(Combo5, &QComboBox::activated, this, &Prefs2::Combo5_Click);
    // A language typed and confirmed with Enter is a change made there and then.
    if (QLineEdit* typed = Combo5->lineEdit())
        connect(typed, &QLineEdit::returnPressed, this, &Prefs2::noticeLanguageChange);
    // The view's Show event tells eventFilter that the list was opened, which is how Combo5_Click
    // tells a pick from the list from a step with the arrow keys.
    Combo5->view()->installEventFilter(this);
    connect(Combo5, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // The list shows each language by its own name; the file's name is the choice.
        const QString name = comboValue(*Combo5);
        // While the page loads, texts put into the box are not a user's choice and must not
        // replace the language in use.
        if (m_loading || name == app().state().LanguageInUse)
            return;
        if (text.isEmpty()) {
            // This runs the handler again with the new text, and that inner call does the storing.
            Combo5->setEditText(QStringLiteral("English Default"));
            return;
        }
        // A single character is not taken as a language: typing "F" leaves the state alone, and
        // the value is taken from the second character on.
        if (text.size() != 1)
            app().state().LanguageInUse = name;
    });
    Combo5->installEventFilter(this);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label18")), 1488);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label19")), 1489);
}

// Wraps the base class's load with the two settings that keep it from being taken for user input:
// the hidden rounding frame and m_loading.
void Prefs2::Form_Load()
{
    Frame2->hide();
    // Read by the text handler of Combo5. It has to be lowered again after the load, or later
    // language changes would go unheeded.
    m_loading = true;
    PreferencePage::Form_Load();
    m_loading = false;
    setWindowTitle(textOr(291, QStringLiteral("Preferences - POS Settings")));
}

// The order fixes the tab indexes 0, 1 and 2, which numbersConvert turns back into Frame14,
// Frame13 and Frame15. Change both together.
void Prefs2::addTabs()
{
    addTab(2009, QStringLiteral("EFTPOS and Drawer"), Frame14);
    addTab(1604, QStringLiteral("Rounding and Discounts"), Frame13);
    addTab(2010, QStringLiteral("Screens and Currency"), Frame15);
}

void Prefs2::ScaleFormToScreen()
{
    // The qualifier is needed: without it the name would find this member, which takes no
    // arguments, instead of the free function.
    qv::ScaleFormToScreen(app(), *this);
}

// Replaces the built-in English captions with the texts of the language in use. A number without a
// text leaves the caption from the build methods standing, so a partly filled language shows a
// mixture and no blanks.
void Prefs2::ApplyLanguageTexts()
{
    App& a = app();
    const auto set = [&](QWidget* w, int n) {
        const QString t = a.text(n);
        if (!w || t.isEmpty())
            return;
        // Check boxes and radio buttons both derive from QAbstractButton, so this branch serves
        // the two kinds; the headings are labels.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
    };
    set(Check103, 939);
    set(Check106, 942);
    set(Check1, 951);
    set(Check3, 741);
    set(Option1, 958);
    set(Option2, 719);
    set(Option7, 960);
    set(Option3, 961);
    set(Check7, 1110);
    set(Check4, 935);
    set(Check10, 2021);
    set(Check9, 2020);
    set(Option8, 847);
    set(Option9, 684);
    set(Check8, 1116);
    // These labels have no member and are found by the object name given when they were built. A
    // name that no longer matches is passed over without notice, so rename in both places. The
    // rounding heading is "Label2_" because "Label2" is the auto-discount note, and a search by
    // name returns just one of them.
    const std::pair<const char*, int> labels[] = {
        {"Frame17", 299}, {"Label52", 462}, {"Label50", 940}, {"Label51", 941},  {"Frame9", 300},
        {"Label13", 463}, {"Label8", 955},  {"Label48", 940}, {"Label49", 941},  {"Label10", 953},
        {"Label11", 954}, {"Label12", 952}, {"Label2_", 298}, {"Label6", 461},   {"Label17", 962},
        {"Frame7", 295},  {"Label7", 455},  {"Frame1", 292},  {"Label2", 453},   {"Frame16", 288},
        {"Frame10", 302}, {"Frame11", 303}, {"Frame24", 301}, {"Label74", 464},  {"Frame4", 296},
        {"Frame5", 297},  {"Frame8", 293},  {"Label15", 454}, {"Frame12", 330},  {"Frame6", 294},
        {"Label16", 938}, {"Label9", 936},  {"Label18", 937}, {"Label19", 1102}, {"Label21", 1104}};
    for (const auto& [name, n] : labels)
        set(findChild<QLabel*>(QLatin1String(name)), n);
}

// Fills the choices in the language in use and then puts the stored values back. Qt makes the
// first entry added to an empty combo box current, which overwrites the text of an editable one;
// that is why the texts are read before the entries go in.
void Prefs2::fillLists()
{
    App& a = app();
    RuntimeState& s = a.state();
    {
        const QString stored = comboValue(*Combo5);
        // Each language by the name it has in itself, standing for its file's name.
        for (const QString& name : languageNames())
            Combo5->addItem(languageOwnName(name), name);
        // Putting the value back is not a change of language, so the handlers of Combo5 stay out
        // of it.
        const QSignalBlocker block(Combo5);
        // The language in use goes before the stored one, which counts only when the state names
        // none.
        showComboValue(*Combo5, s.LanguageInUse.isEmpty() ? stored : s.LanguageInUse);
    }
    for (QLabel* l : CurrencySymbolCaptions)
        l->setText(s.CurrencySymbol);
    // Generic over the list type, because it serves both a QListWidget and a QComboBox.
    const auto fill = [&a](auto* list, const QList<int>& texts) {
        for (int n : texts)
            list->addItem(a.text(n));
    };
    fill(List2, {1068, 1069, 1070});
    {
        const QSignalBlocker block(Combo1);
        // Each entry carries its field: two captions may read alike in a language.
        for (const auto& [n, field] : sortFields())
            Combo1->addItem(a.text(n), field);
    }
    fill(Combo4, {645, 644, 643, 646, 638, 1071});
    // Both formats are read before filling and written back after it. In between, Combo3_Changed
    // may briefly put the first format into the state; the write-back corrects it. An empty stored
    // format ends as 0.00 through the same handler.
    const QString normal = Combo3->currentText();
    const QString alternative = Combo6->currentText();
    Combo3->addItems(NumberText::moneyFormats());
    Combo6->addItems(NumberText::moneyFormats());
    Combo3->setEditText(normal);
    Combo6->setEditText(alternative);
    // The sort field shows once the list is there.
    showSortField();
}

// Brings the visible controls in line with the stored ones each time the page comes up. The
// rounding frame is shown at the very end, so the first activation leaves the flags alone and
// later ones apply them.
void Prefs2::activatePage()
{
    App& a = app();
    RuntimeState& s = a.state();
    // The mark against which a change is judged: a notice is due only when the box holds another
    // language than this one.
    m_previousLanguage = comboValue(*Combo5);
    // Check6 stands for no rounding, and then there is no rounded owing to display. Turning the
    // box on again is left to chooseRounding.
    if (Check6->isChecked())
        Check7->setEnabled(false);
    showSortField();
    CashDrawerSettingsStatus();
    step([&] {
        if (a.settings().fieldFlag(QStringLiteral("PrintSettings"), QStringLiteral("EURO")))
            Combo6->setEnabled(true);
    });
    enableRounding();
    step([&] {
        bool ok = false;
        const double unit = a.settings().parseNumber(Text17->text(), &ok);
        if (ok) {
            // The same number gets the spelling used in List1, so 0.1 becomes 0.10 under the
            // format 0.00. Signals are held because the value has not changed. A text that is no
            // number stays as it is.
            const QSignalBlocker block(Text17);
            Text17->setText(formatUnit(unit));
        }
    });
    for (QLabel* l : CurrencySymbolCaptions)
        l->setText(s.CurrencySymbol);
    {
        // Check18 alone decides. With neither flag stored, Barcode is shown, and the flags stay as
        // they are until the user clicks.
        const QSignalBlocker b8(Option8);
        const QSignalBlocker b9(Option9);
        (Check18->isChecked() ? Option8 : Option9)->setChecked(true);
    }
    // The load hides the frame first, so the activation it runs changes no flag.
    if (!Frame2->isHidden()) {
        // Running the click handler refills List1 in the present format and sets the rounding mode
        // in the state. Should several flags be set, the first one tested here wins and the
        // handler clears the others; with none set, the choice becomes no rounding.
        if (Check2->isChecked())
            Option1_Click();
        else if (Check5->isChecked())
            Option2_Click();
        else if (Check14->isChecked())
            Option7_Click();
        else
            Option3_Click();
    }
    if (!TabStrip1->isHidden())
        Frame2->show();
}

void Prefs2::showSortField()
{
    // The display text of the stored sort field; another stored value leaves the choice
    // empty and the field as it is.
    const QSignalBlocker block(Combo1);
    // Without this reset, a stored value that matches no entry would leave the previous choice on
    // show.
    Combo1->setCurrentIndex(-1);
    const QString stored = Text18->text();
    for (int i = 0; i < sortFields().size(); ++i) {
        // The stored name may differ in case, but findData gets the spelling of the table: a
        // stored "barcodeno" still selects the entry that carries "Barcodeno".
        if (sortFields()[i].second.compare(stored, Qt::CaseInsensitive) == 0)
            Combo1->setCurrentIndex(Combo1->findData(sortFields()[i].second));
    }
}

// Gives the text for a rounding unit in the normal format, or in 0.00 while no format is set. With
// 0.00 the units 0.05, 0.1 and 1 read 0.05, 0.10 and 1.00 with a point as the symbol. A text
// chosen in List1 goes into Text17 unchanged.
QString Prefs2::formatUnit(double unit) const
{
    // The method is const but app() is not; nothing is changed through the reference.
    App& a = const_cast<Prefs2*>(this)->app();
    return NumberText::format(unit, a.state().NormalFormat.isEmpty() ? QStringLiteral("0.00") : a.state().NormalFormat,
                              decimalSymbol(a));
}

// Rounding can be set only with one of two formats, compared as exact texts, so another spelling
// with two decimals switches the controls off too. Only the controls are affected: the stored
// flags and the mode in the state keep their values. Check7 goes off with its frame, and when the
// frame returns it has the setting chooseRounding gave it.
void Prefs2::enableRounding()
{
    const QString format = Combo3->currentText();
    const bool twoDecimals = format == QLatin1String("###,##0.00") || format == QLatin1String("0.00");
    for (QWidget* w : {static_cast<QWidget*>(Frame2), static_cast<QWidget*>(List1), static_cast<QWidget*>(Text17),
                       static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2), static_cast<QWidget*>(Option7),
                       static_cast<QWidget*>(Option3)})
        w->setEnabled(twoDecimals);
}

// The common end of the four rounding handlers. It leaves exactly one of the hidden flags set, the
// one passed in, and puts the mode into the state: 1 up, 2 down, 3 nearest, 0 none.
void Prefs2::chooseRounding(QCheckBox* flag, qint16 mode, bool owingEnabled)
{
    {
        // Clearing the list would otherwise send signals on its current entry; Text17 has to keep
        // the stored unit while the choices are rebuilt.
        const QSignalBlocker block(List1);
        List1->clear();
        for (double unit : {0.05, 0.1, 1.0})
            List1->addItem(formatUnit(unit));
    }
    for (QCheckBox* c : {Check2, Check5, Check6, Check14})
        c->setChecked(c == flag);
    app().state().CashRoundingMode = mode;
    Check7->setEnabled(owingEnabled);
}

// Checks its own button first, because activatePage calls this without a click. The same holds for
// the other three rounding handlers.
void Prefs2::Option1_Click()
{
    Option1->setChecked(true);
    chooseRounding(Check2, 1, true);
}

void Prefs2::Option2_Click()
{
    Option2->setChecked(true);
    chooseRounding(Check5, 2, true);
}

void Prefs2::Option7_Click()
{
    Option7->setChecked(true);
    chooseRounding(Check14, 3, true);
}

// The one mode that turns Check7 off. Its tick is kept and shows again when a rounding mode is
// chosen.
void Prefs2::Option3_Click()
{
    Option3->setChecked(true);
    chooseRounding(Check6, 0, false);
}

// Keeps the two hidden flags opposite to each other. Check18 is the one read later, by
// activatePage and beforeLeaving.
void Prefs2::Option8_Click()
{
    Option8->setChecked(true);
    Check18->setChecked(true);
    Check19->setChecked(false);
}

void Prefs2::Option9_Click()
{
    Option9->setChecked(true);
    Check18->setChecked(false);
    Check19->setChecked(true);
}

// Copies the field name carried by the chosen entry, not its caption, so the stored value does not
// depend on the language. Without a current entry nothing matches and Text18 keeps its value.
void Prefs2::Combo1_Click()
{
    const QString chosen = Combo1->currentData().toString();
    for (const auto& [n, field] : sortFields()) {
        if (field == chosen) {
            Text18->setText(field);
            return;
        }
    }
}

// An emptied box gets 0.00. Setting it calls this handler again, and that inner call stores the
// format, so the state never receives an empty one from here.
void Prefs2::Combo3_Changed()
{
    if (Combo3->currentText().isEmpty()) {
        Combo3->setEditText(QStringLiteral("0.00"));
        return;
    }
    app().state().NormalFormat = Combo3->currentText();
}

void Prefs2::Combo6_Changed()
{
    if (Combo6->currentText().isEmpty()) {
        Combo6->setEditText(QStringLiteral("0.00"));
        return;
    }
    app().state().AlternativeFormat = Combo6->currentText();
}

void Prefs2::Check8_Click()
{
    // QuickSell is never on while the owing is not shown rounded.
    if (Check8->isChecked()) {
        // Check7_Click does not run for this, as setChecked sends no clicked signal, and it has
        // nothing to do when the box is being ticked.
        Check7->setChecked(true);
        app().message(1327, Icon::Exclamation);
    }
}

// The other half of the rule in Check8_Click: taking the tick from the rounded owing takes it from
// QuickSell as well.
void Prefs2::Check7_Click()
{
    if (!Check7->isChecked())
        Check8->setChecked(false);
}

// The chooser of the touch screen compares this value with 1, so a click here decides the size the
// next time a screen is chosen.
void Prefs2::Check10_Click()
{
    app().state().LargeButtons = Check10->isChecked() ? 1 : 0;
}

void Prefs2::Check103_Click()
{
    app().message(1325, Icon::Exclamation, Buttons::Ok, app().text(1326));
}

void Prefs2::Combo5_Click()
{
    const QString name = comboValue(*Combo5);
    if (name != app().state().LanguageInUse)
        app().state().LanguageInUse = name;
    // A pick from the list is the change made: its notice comes now, not when the box
    // later loses the keyboard to a click that the notice would take. Stepping through the
    // languages with the arrow keys is told once, when the box is left.
    if (m_languageListOpened) {
        m_languageListOpened = false;
        noticeLanguageChange();
    }
}

// Announces a new language at once, after a pick from the list or Enter. An empty box, or the
// language already announced, brings no message.
void Prefs2::noticeLanguageChange()
{
    // Calls off a notice still waiting from an earlier loss of focus, so that the user is not told
    // twice.
    if (m_languageNoticeDue)
        *m_languageNoticeDue = false;
    const QString name = comboValue(*Combo5);
    if (name == m_previousLanguage || name.isEmpty())
        return;
    // Set before the message: if the message takes the keyboard from the box, the focus handler
    // finds nothing new and does not queue a second notice.
    m_previousLanguage = name;
    app().message(1338, Icon::Information);
}

namespace {

// Waits for the mouse button that took the keyboard to be let go, then runs `done` once
// the release has reached its widget (a click is complete only with its release).
class AfterRelease : public QObject
{
public:
    // Created with new and not kept by the caller. It listens to the whole application until the
    // first mouse release, then removes itself; qApp as parent deletes it if no release comes
    // before the end.
    explicit AfterRelease(std::function<void()> done)
        : QObject(qApp)
        , m_done(std::move(done))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter can see one release several times, as it passes from window
        // to widget; the flag makes the first one count.
        if (event->type() == QEvent::MouseButtonRelease && !m_released) {
            m_released = true;
            qApp->removeEventFilter(this);
            // The filter runs before the widget gets the event. A zero timer waits for the event
            // loop, so the release is delivered first. The timer has its own copy of the function
            // and does not need this object any more.
            QTimer::singleShot(0, qApp, m_done);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
    bool m_released = false;
};

} // namespace

// Announces a new language after the box has lost the keyboard, but not before the input that took
// it is finished. The language is marked as announced straight away, so leaving the box again
// queues nothing more.
void Prefs2::noticeLanguageChangeAfterInput(Qt::FocusReason reason)
{
    const QString name = comboValue(*Combo5);
    if (name == m_previousLanguage || name.isEmpty())
        return;
    m_previousLanguage = name;
    // The flag is shared by the page and the waiting function. Whoever shows the notice first
    // lowers it, and the other then does nothing. If a click on OK took the keyboard, OK shows the
    // notice and the waiting function finds the flag down.
    auto due = std::make_shared<bool>(true);
    m_languageNoticeDue = due;
    // The waiting function holds the App and the flag but not the page, so it does not depend on
    // the page still being there when it runs.
    App* a = &app();
    const auto show = [a, due] {
        if (!*due)
            return;
        *due = false;
        a->message(1338, Icon::Information);
    };
    // A message shown while the click is under way would take its release, and the
    // click would be lost.
    if (reason == Qt::MouseFocusReason)
        new AfterRelease(show);
    else
        QTimer::singleShot(0, qApp, show);
}

// Shows a waiting notice now. The flag goes down before the message, because the queued function
// may come to run while the message is up.
void Prefs2::showDueLanguageNotice()
{
    if (!m_languageNoticeDue || !*m_languageNoticeDue)
        return;
    *m_languageNoticeDue = false;
    app().message(1338, Icon::Information);
}

void Prefs2::Combo5_LostFocus(Qt::FocusReason reason)
{
    // The list of the box takes the keyboard while it is open; that is no leaving.
    if (reason != Qt::PopupFocusReason)
        noticeLanguageChangeAfterInput(reason);
    // A box left empty shows the language in use again, so the page does not stand there without a
    // language.
    if (Combo5->currentText().isEmpty())
        showComboValue(*Combo5, app().state().LanguageInUse);
}

void Prefs2::OkButton_Click()
{
    // The notice of a language left in the box comes with OK's own work.
    showDueLanguageNotice();
    PreferencePage::OkButton_Click();
}

// Derives the drawer controls from two boxes, giving four cases. With neither ticked everything is
// off; with the printer alone, the pulses and Check3 are on; with Check106 alone, everything but
// the control font; with both, everything. Label20 gets the text for the case.
void Prefs2::CashDrawerSettingsStatus()
{
    App& a = app();
    const bool serial = Check106->isChecked();
    const bool printer = Check1->isChecked();
    QList<QWidget*> enabled;
    QList<QWidget*> all{Text122, Text13, Text113, Text112, List101, Check3, Text16};
    int text = 1054;
    if (serial && !printer) {
        text = 1056;
        enabled = {Text122, Text13, Text113, Text112, List101, Check3};
    } else if (serial && printer) {
        text = 1057;
        enabled = all;
    } else if (!serial && printer) {
        text = 1055;
        enabled = {Text13, Check3};
    } else {
        // With no drawer set up, kicking it without printing makes no sense, so the tick is
        // removed as well as the box disabled.
        Check3->setChecked(false);
    }
    Label20->setText(a.text(text));
    // Goes through the full list each time, so a control left over from the previous case is
    // switched off.
    for (QWidget* w : all)
        w->setEnabled(enabled.contains(w));
}

// Tests that the amounts, percentages and ports listed here can be read as numbers. It stops at
// the first that cannot, beeps, shows the message and takes the user to that box; later boxes are
// not looked at until the next try.
bool Prefs2::numbersConvert()
{
    QList<QLineEdit*> boxes = Thresholds + Percents;
    boxes << Text14 << Text11 << Text109 << Text113;
    for (QLineEdit* e : boxes) {
        bool ok = false;
        app().settings().parseNumber(e->text(), &ok);
        if (!ok) {
            Sound::beep();
            app().message(1277, Icon::Exclamation);
            // The tab that holds the box comes forward with it.
            for (int i = 0; i < TabStrip1->count(); ++i) {
                // Must follow the order of addTabs.
                QWidget* frame = i == 0 ? Frame14 : i == 1 ? Frame13 : Frame15;
                if (frame->isAncestorOf(e))
                    TabStrip1->setCurrentIndex(i);
            }
            // Comes after the change of tab, so that the box is in view when it gets the keyboard.
            e->setFocus();
            return false;
        }
    }
    return true;
}

// Treats every way of leaving alike. When a number cannot be read it returns false before the
// choice of number is passed on, though WizardActive has been cleared by then. Otherwise
// UseStockNumbers becomes 1 for the inventory number and 0 for the barcode.
bool Prefs2::beforeLeaving(Leaving how)
{
    Q_UNUSED(how);
    app().state().WizardActive = 0;
    if (!numbersConvert())
        return false;
    app().state().UseStockNumbers = Check18->isChecked() ? 1 : 0;
    return true;
}

// Names the six pages that registerPreferencePages gives an opener, this one included.
QList<PreferencePage::Page> Prefs2::pagesUnloadedAtLowestSpeed() const
{
    return {Page::MorePrefs, Page::Form5, Page::Prefs3, Page::Prefs4, Page::Prefs2, Page::Prefs5};
}

// Watches three objects: List1, Combo5 and the drop-down view of Combo5. It only takes note and
// leaves the answer to the base class, so none of these events is swallowed here.
bool Prefs2::eventFilter(QObject* watched, QEvent* event)
{
    // QEvent::Enter is the mouse pointer coming over the widget, not the Enter key.
    if (watched == List1 && event->type() == QEvent::Enter) {
        // The unit shown is the one selected, or the stored one.
        if (QListWidgetItem* item = List1->currentItem())
            Text17->setText(item->text());
    } else if (watched == Combo5 && event->type() == QEvent::FocusOut) {
        // The reason travels with the event and decides whether the notice waits for a mouse
        // release.
        Combo5_LostFocus(static_cast<QFocusEvent*>(event)->reason());
    } else if (watched == Combo5->view() && event->type() == QEvent::Show) {
        m_languageListOpened = true;
    }
    return PreferencePage::eventFilter(watched, event);
}

} // namespace qv
