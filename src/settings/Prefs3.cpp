/*
 * Builds and runs a three-tab printing preferences page: a layout editor for screen and A4/Letter
 * column positions, roll print columns, and transaction printing switches. Most controls are bound
 * to fields of PrintSettings or Global3 through the page's binder; the layout position boxes are
 * not, and travel by another path. Choosing a layout goes through OptionClick to ReportLayouts,
 * whose layoutSelected signal makes showSelection fill the boxes. Save copies them into the
 * settings records with UpdateSetts before storeLayoutRows stores the rows. The Euro box links the
 * tabs: it picks the default positions, enables the converted roll columns and governs a box on
 * Prefs4.
 */
#include "settings/Prefs3.h"

#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/PrintPreviewWindow.h"
#include "platform/Database.h"
#include "platform/Printers.h"
#include "settings/PageControls.h"
#include "settings/Prefs4.h"
#include "platform/ReadableColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace qv {

using namespace pagecontrols;
using Layout = ReportLayouts::Layout;

namespace {

// A column's title as its narrow label shows it: a word wider than the label (a
// language's long words) may break between any two letters, a hyphen showing where it
// does, instead of running out of the label.
QString breakableTitle(const QString& title, const QLabel* label)
{
    // Words are measured one by one in the label's own font, so the font has to be set before a
    // title is shown. The split keeps empty parts and the join puts the spaces back, so an empty
    // title stays empty, which EnableRelevantTextboxes relies on.
    const QFontMetrics fm(label->font());
    const int room = label->contentsRect().width() - 2 * label->margin();
    QStringList words = title.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (fm.horizontalAdvance(word) <= room)
            continue;
        // The soft hyphen U+00AD stays invisible unless the line breaks there. It goes between two
        // letters only, so "Qty1" could break inside "Qty" but not before the digit.
        QString breakable;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (i > 0 && word[i - 1].isLetter() && word[i].isLetter())
                breakable += QChar(0x00AD);
            breakable += word[i];
        }
        word = breakable;
    }
    return words.join(QLatin1Char(' '));
}

constexpr int EditText = 10;  // "&Edit": the editor shows the stored layout
constexpr int SaveText = 115; // "&Save": the editor edits the layout
constexpr int TotalColumnWarningText = 2488;

// The object name matters beyond lookup here: ApplyLanguageTexts lists the same names to replace
// these English titles. The title is read as Latin-1, so other characters would come out wrong.
QGroupBox* group(QWidget* parent, const char* name, const char* title, double l, double t, double w, double h)
{
    auto* g = named<QGroupBox>(parent, name, l, t, w, h);
    g->setTitle(QString::fromLatin1(title));
    return g;
}

// A layout position emptied by hand becomes "0" when it is clicked (position 7 answers
// the click, not the change).
class ZeroWhenClickedEmpty : public QObject
{
public:
    using QObject::QObject;

protected:
    // The press is passed on after the text is set, since the base filter returns false, so the
    // box still takes the focus and places its cursor as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            if (auto* e = qobject_cast<QLineEdit*>(watched); e && e->text().isEmpty())
                e->setText(QStringLiteral("0"));
        }
        return QObject::eventFilter(watched, event);
    }
};

QString mmText(double mm)
{
    // Twelve significant digits without trailing zeros: 140.0 shows as "140", the whole-number
    // form that toInt in UpdateSetts can read back.
    return QString::number(mm, 'g', 12);
}

} // namespace

// Fills two runtime values that the page later keeps current itself, TaxMarkerText from Text20 and
// DualTaxLayout from Check3. DualTaxLayout is the inverse of the Euro flag: flag set gives 0, flag
// clear gives 1.
void TakePrintingCopies(App& app)
{
    step([&] { app.state().TaxMarkerText = app.settings().text(QStringLiteral("TaxedItemMarker")); });
    step([&] { app.state().DualTaxLayout = app.settings().flag(QStringLiteral("EuroPrinting")) ? 0 : 1; });
}

// The tooltips object has to exist before the three build methods, which add to it. They in turn
// create the frames that addTabs hands to the tab strip.
Prefs3::Prefs3(App& app)
    : PreferencePage(app, Page::Prefs3, QStringLiteral("Preferences - Printing 1"))
{
    setObjectName(QStringLiteral("Prefs3"));
    m_tooltips = new HelpTooltips(app, this);
    buildLayoutEditor();
    buildRollPrints();
    buildTransactionPrinting();

    addWizardPanel();

    // Every selection, the editor's or a printing routine's, shows in the boxes.
    connect(&reportLayouts(app), &ReportLayouts::layoutSelected, this, [this] { showSelection(); });
}

// Creates the editor in its locked state: position boxes, margins and font sizes stay disabled
// until Command201_Click starts an edit. The position boxes get no binding because the same boxes
// serve eight layout choices; showSelection and UpdateSetts move their values instead.
void Prefs3::buildLayoutEditor()
{
    Binder& b = binder();
    const QString print = QStringLiteral("PrintSettings");
    Frame4 = tabFrame(this, "Frame4");
    Frame20 = group(Frame4, "Frame20", "Screen and A4/Letter Prints", 60, 60, 9240, 5640);

    makeLabel(Frame20, "Label64", QStringLiteral("Screen:"), 120, 300, 940, 300);
    makeLabel(Frame20, "Label63", QStringLiteral("Printer:"), 120, 660, 940, 300);
    const char* captions[] = {"Sales", "Reports - Sales", "Reports - Summary", "Stock"};
    // The first four buttons are the screen layouts and the last four the printer ones, in the
    // same order. For i = 5 the button is Option206, "Reports - Sales", at x 3080 in the lower
    // row. This order must match the table in selectedLayout.
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Option" + QByteArray::number(201 + i);
        auto* o = named<QRadioButton>(Frame20, name.constData(), 1080 + (i % 4) * 2000, i < 4 ? 300 : 660, 1960, 300);
        o->setText(QString::fromLatin1(captions[i % 4]));
        Options[size_t(i)] = o;
        // The clicked signal comes from the user only. Code that ticks an option with setChecked
        // must call OptionClick itself, as activatePage does.
        connect(o, &QRadioButton::clicked, this, [this, i] { OptionClick(201 + i); });
    }
    Option201 = Options[0];
    Option204 = Options[3];
    Option205 = Options[4];
    Option208 = Options[7];
    makeLabel(Frame20, "Label61",
              QStringLiteral("Dimensions (mm) from left of page; 999 mm max. Set 0 (zero) for no print."), 120, 1020,
              9000, 300);

    // Two rows of twelve positions, each box under its title.
    for (int k = 1; k <= Columns; ++k) {
        // Position 15, for example, gives col 2 and the second row: Label225 and Text225 at x
        // 1620, the title at 2420 and the box 580 below it.
        const int col = (k - 1) % 12;
        const double top = k <= 12 ? 1340 : 2420;
        const QByteArray label = "Label" + QByteArray::number(210 + k);
        const QByteArray text = "Text" + QByteArray::number(210 + k);
        QLabel* title = makeLabel(Frame20, label.constData(), QString::number(k), 120 + col * 750, top, 730, 560);
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QFont small = title->font();
        small.setPointSizeF(7);
        title->setFont(small);
        QLineEdit* box = pagecontrols::box(Frame20, text.constData(), 120 + col * 750, top + 580, 730);
        box->setEnabled(false);
        // Position 7 gets only the key filter, so it can stand empty until it is clicked. If it is
        // still empty on Save, UpdateSetts keeps the stored position. The click filter is a child
        // of the box and is deleted with it.
        if (k == 7) {
            NumericKeyFilter::install(app(), box, NumericKeys::Digits);
            box->installEventFilter(new ZeroWhenClickedEmpty(box));
        } else {
            guardNumberBox(box, NumericKeys::Digits);
        }
        LayoutColumnTitles[size_t(k - 1)] = title;
        LayoutColumnMm[size_t(k - 1)] = box;
    }

    Command201 = makeButton(Frame20, "Command201", QStringLiteral("&Edit"), 120, 3420, 1300, 420);
    Command3 = makeButton(Frame20, "Command3", QStringLiteral("&Reset"), 1520, 3420, 1300, 420);
    Command3->setEnabled(false);
    Check6 = check(Frame20, "Check6", "Inwards Goods", 3000, 3465, 2300);
    // OptionClick enables this box for the two Stock layouts, the only ones with an Inwards Goods
    // variant in selectedLayout.
    Check6->setEnabled(false);
    Check3 = check(Frame20, "Check3", "Euro", 5400, 3465, 1200);
    Check3->setEnabled(false);
    Label11 = makeLabel(Frame20, "Label11", QStringLiteral("Dual Tax"), 6700, 3465, 2400, 300);
    connect(Command201, &QPushButton::clicked, this, &Prefs3::Command201_Click);
    connect(Command3, &QPushButton::clicked, this, &Prefs3::Command3_Click);
    connect(Check6, &QCheckBox::clicked, this, [this](bool on) {
        // The selection reads the switch from the settings record.
        reportLayouts(app()).setInwardsGoodsLayout(on);
        Check6_Click();
    });
    // The EURO field is written before Check3_Click runs, so the layout selected there meets the
    // new value. Loading a stored value emits no clicked signal; activatePage brings the dependent
    // controls into line in that case.
    connect(Check3, &QCheckBox::clicked, this, [this](bool on) {
        app().settings().setField(QStringLiteral("PrintSettings"), QStringLiteral("EURO"), on ? 1 : 0);
        Check3_Click();
    });

    makeLabel(Frame20, "Label62", QStringLiteral("Font sizes"), 120, 4020, 1500, 300);
    makeLabel(Frame20, "Label66", QStringLiteral("Screen"), 1700, 4020, 900, 300);
    Text208 = box(Frame20, "Text208", 2640, 4000, 600);
    makeLabel(Frame20, "Label65", QStringLiteral("Printer"), 3400, 4020, 900, 300);
    Text209 = box(Frame20, "Text209", 4340, 4000, 600);
    makeLabel(Frame20, "Label2", QStringLiteral("A4/Letter print Left Margin"), 120, 4500, 4600, 300);
    Text2 = box(Frame20, "Text2", 4800, 4480, 800);
    makeLabel(Frame20, "Label12", QStringLiteral("A4/Letter print Right Header positioning"), 120, 4940, 4600, 300);
    Text1 = box(Frame20, "Text1", 4800, 4920, 800);
    // A hidden box that is bound like the others, so PrintMult takes part in loading and storing
    // although the user cannot edit it here.
    Text210 = box(Frame20, "Text210", 8000, 4920, 600);
    Text210->hide();
    for (QLineEdit* e : {Text208, Text209, Text1, Text2})
        e->setEnabled(false);
    guardNumberBox(Text208, NumericKeys::Digits, QStringLiteral("9"));
    guardNumberBox(Text209, NumericKeys::Digits, QStringLiteral("9"));
    guardNumberBox(Text1, NumericKeys::Digits);
    // The left margin may be emptied; the page then refuses to store it.
    NumericKeyFilter::install(app(), Text2, NumericKeys::Digits);

    b.bind(Text2, print, QStringLiteral("LHHeader"));
    b.bind(Text1, print, QStringLiteral("RHHeader"));
    b.bind(Text208, print, QStringLiteral("SPrintSize"));
    b.bind(Text209, print, QStringLiteral("PPrintSize"));
    b.bind(Text210, print, QStringLiteral("PrintMult"));
    b.bind(Check3, print, QStringLiteral("EURO"));
    b.bind(Check6, QStringLiteral("Global3"), QStringLiteral("InwardsGoodsOn"));

    m_tooltips->add(Frame20, 1511);
    m_tooltips->add(Command201, 1505);
    m_tooltips->add(Command3, 1506);
    m_tooltips->add(Check6, 1503);
    m_tooltips->add(Label11, 1513);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label2")), 1514);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label63")), 1518);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label64")), 1519);
}

// Lays out the roll columns from two tables and couples the discount and tax boxes. Unlike the
// layout editor, these boxes need no edit mode: they are bound directly and are stored with the
// page's other bound values.
void Prefs3::buildRollPrints()
{
    Binder& b = binder();
    const QString print = QStringLiteral("PrintSettings");
    const QString global = QStringLiteral("Global3");
    Frame5 = tabFrame(this, "Frame5");
    Frame19 = group(Frame5, "Frame19", "Roll Prints", 60, 60, 9240, 5640);
    makeLabel(Frame19, "Label4",
              QStringLiteral("Dimensions (mm) from left of page; 999 mm max. Set 0 (zero) for no print."), 120, 300,
              9000, 300);

    // One row of the tables below. The double pointers are addresses of the page's own members,
    // which place fills in; a null label or currency means that no member keeps that label or that
    // no symbol is made.
    struct Column
    {
        QLineEdit** box;
        const char* name;
        const char* field;
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLabel** currency; // the symbol beside the box, or none
        const char* currencyName;
    };
    // The Twips numbers do not follow the order on screen: Left Margin is Twips8 and Number is
    // Twips7, while Item is Twips1. Moving a row is harmless, but changing its field name would
    // attach the box to another stored position.
    const Column left[] = {
        {&Text4, "Text4", "Twips8", nullptr, "Label60", "Left Margin", nullptr, ""},
        {&Text3, "Text3", "Twips7", nullptr, "Label13", "Number", nullptr, ""},
        {&Text203, "Text203", "Twips1", nullptr, "Label56", "Item", nullptr, ""},
        {&Text204, "Text204", "Twips2", nullptr, "Label57", "Qty", nullptr, ""},
        {&Text5, "Text5", "Twips9", &Label15, "Label15", "Unit", nullptr, ""},
    };
    const Column right[] = {
        {&Text205, "Text205", "Twips3", nullptr, "Label58", "@", &Label7, "Label7"},
        {&Text206, "Text206", "Twips4", nullptr, "Label59", "Total", &Label8, "Label8"},
        {&Text305, "Text305", "Twips5", &Label5, "Label5", "@", &Label9, "Label9"},
        {&Text306, "Text306", "Twips6", &Label6, "Label6", "Total", &Label10, "Label10"},
        {&Text6, "Text6", "Twips10", &Label16, "Label16", "Discount", &Label17, "Label17"},
    };
    // Builds one labelled box, binds it to its PrintSettings field and stores the pointers in the
    // members. With x 4200 and top 1560 (third row), Text305 stands at x 5760 and its symbol label
    // at 6620. The symbol starts empty and gets its text in activatePage.
    const auto place = [&](const Column& c, double x, double top) {
        QLabel* l = makeLabel(Frame19, c.labelName, QString::fromLatin1(c.caption), x, top + 20, 1500, 300);
        if (c.label)
            *c.label = l;
        *c.box = box(Frame19, c.name, x + 1560, top, 800);
        guardNumberBox(*c.box, NumericKeys::Digits);
        b.bind(*c.box, print, QLatin1String(c.field));
        if (c.currency)
            *c.currency = makeLabel(Frame19, c.currencyName, QString(), x + 2420, top + 20, 900, 300);
    };
    // The loop bound has to equal the length of both tables, as each pass places one row from the
    // left and one from the right.
    for (int i = 0; i < 5; ++i) {
        place(left[i], 120, 720 + i * 420);
        place(right[i], 4200, 720 + i * 420);
    }

    // A total column at 0 puts every amount of a receipt off the left edge of the roll.
    Label67 = makeLabel(Frame19, "Label67", QString(), 120, 2720, 9000, 220);
    Label67->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    Label67->hide();
    // textChanged also fires when code sets the text, so the warning follows loaded values as well
    // as typing.
    for (QLineEdit* total : {Text206, Text306})
        connect(total, &QLineEdit::textChanged, this, &Prefs3::showTotalColumnWarning);

    Check4 = check(Frame19, "Check4", "Use Discount Format?", 120, 2940, 6000);
    Check204 = check(Frame19, "Check204", "Include tax in Total column for each item?", 120, 3330, 6000);
    makeLabel(Frame19, "Label22", QStringLiteral("Taxed item prefix (eg: %)"), 120, 3780, 3900, 300);
    Text20 = box(Frame19, "Text20", 4100, 3760, 800);
    makeLabel(Frame19, "Label54", QStringLiteral("Font size"), 120, 4200, 3900, 300);
    Text207 = box(Frame19, "Text207", 4100, 4180, 800);
    makeLabel(Frame19, "Label3", QStringLiteral("Number of rows to advance after print"), 120, 4620, 3900, 300);
    // The list offers 1 to 20, but the box must be an editable one: the number guard below is put
    // on its line edit, which is null for a combo box that cannot be edited.
    Combo4 = combo(Frame19, "Combo4", 4100, 4600, 900);
    for (int i = 1; i <= 20; ++i)
        Combo4->addItem(QString::number(i));
    makeLabel(Frame19, "Label14", QStringLiteral("Print Font Name"), 120, 5060, 1900, 300);
    Combo1 = combo(Frame19, "Combo1", 2100, 5040, 3000);
    Command7 = makeButton(Frame19, "Command7", QStringLiteral("Fill &Fonts"), 5200, 5020, 1500, 360);

    guardNumberBox(Text207, NumericKeys::DigitsDecimal);
    guardNumberBox(Combo4->lineEdit(), NumericKeys::Digits);
    // The field names do not tell what they hold. AutoAdvance stores the choice to include tax in
    // the Total column, Group14 the number of rows to advance, and T2 the roll font name.
    b.bind(Check4, global, QStringLiteral("YN10"));
    b.bind(Check204, global, QStringLiteral("AutoAdvance"));
    b.bind(Text20, global, QStringLiteral("TaxIndicator"));
    b.bind(Text207, global, QStringLiteral("RollSize"));
    b.bind(Combo4, global, QStringLiteral("Group14"));
    b.bind(Combo1, global, QStringLiteral("T2"));
    // Code and the stored values tick them too, so the coupling follows every change.
    connect(Check4, &QCheckBox::toggled, this, &Prefs3::Check4_Click);
    connect(Check204, &QCheckBox::toggled, this, &Prefs3::Check204_Click);
    connect(Command7, &QPushButton::clicked, this, &Prefs3::Command7_Click);
    // The runtime copy changes as soon as editing of the box ends, without waiting for the page to
    // be stored.
    connect(Text20, &QLineEdit::editingFinished, this, [this] { app().state().TaxMarkerText = Text20->text(); });

    m_tooltips->add(Frame19, 1509);
    m_tooltips->add(Check4, 1502);
    m_tooltips->add(Check204, 1501);
    m_tooltips->add(Command7, 1504);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label22")), 1515);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label54")), 1516);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label60")), 1517);
}

// These switches are independent of one another: they are bound to Global3 fields and have no
// click handlers here. Only the font button acts at once.
void Prefs3::buildTransactionPrinting()
{
    Binder& b = binder();
    const QString global = QStringLiteral("Global3");
    Frame6 = tabFrame(this, "Frame6");
    Frame2 = group(Frame6, "Frame2", "Transaction Print Destination", 60, 60, 9240, 1800);
    Check201 = check(Frame2, "Check201", "For Cash Sale receipts and Refunds, set roll printer as default?", 120, 300, 9000);
    Check203 = check(Frame2, "Check203", "For Invoices and Job Costing, set roll printer as default?", 120, 660, 9000);
    Check5 = check(Frame2, "Check5", "For Orders in progress set roll printer?", 120, 1020, 9000);
    Check7 = check(Frame2, "Check7", "Orders printing to include prices?", 120, 1380, 9000);

    Frame14 = group(Frame6, "Frame14", "Sales Printing", 60, 1920, 9240, 1000);
    Check102 = check(Frame14, "Check102", "Print by default?", 120, 300, 4400);
    Check101 = check(Frame14, "Check101", "Print control", 4700, 300, 4400);

    Frame1 = group(Frame6, "Frame1", "Other", 60, 2980, 9240, 1240);
    Check1 = check(Frame1, "Check1", "Print Currency Conversion?", 120, 300, 4400);
    Check2 = check(Frame1, "Check2", "Add Currency Conversion formulae?", 4700, 300, 4400);
    makeLabel(Frame1, "Label1", QStringLiteral("General Print Font Name"), 120, 800, 2800, 300);
    Combo3 = combo(Frame1, "Combo3", 3000, 780, 3000);
    Command2 = makeButton(Frame1, "Command2", QStringLiteral("Fill &Fonts"), 6100, 760, 1500, 360);

    Frame12 = group(Frame6, "Frame12", "Print Positioning", 60, 4280, 9240, 1420);
    makeLabel(Frame12, "Label30", QStringLiteral("Start print details (mm from page top)"), 120, 320, 3600, 300);
    Text107 = box(Frame12, "Text107", 3800, 300, 700);
    makeLabel(Frame12, "Label32", QStringLiteral("mm"), 4560, 320, 500, 300);
    auto* hint = makeLabel(Frame12, "Label31",
                           QStringLiteral("Select how far from the page top to start print details; allowing "
                                          "sufficient space for your letterhead. A setting of 50 mm is typical. The "
                                          "setting will automatically adjust if you choose to have this program print "
                                          "your company details."),
                           120, 640, 9000, 740);
    hint->setWordWrap(true);
    guardNumberBox(Text107, NumericKeys::Digits);

    b.bind(Check7, global, QStringLiteral("YN12"));
    b.bind(Check5, global, QStringLiteral("YN14"));
    b.bind(Check201, global, QStringLiteral("RollDefault"));
    b.bind(Check203, global, QStringLiteral("InvToRoll"));
    // This is the general print font; the roll print font has its own field, T2, bound to Combo1.
    b.bind(Combo3, global, QStringLiteral("Group09"));
    b.bind(Check102, global, QStringLiteral("DefPrint"));
    b.bind(Check101, global, QStringLiteral("YN20"));
    b.bind(Check1, global, QStringLiteral("YN5"));
    b.bind(Check2, global, QStringLiteral("YN6"));
    // The user enters millimetres, as the labels say, although the field is named CustTwips. No
    // conversion is made in this method.
    b.bind(Text107, global, QStringLiteral("CustTwips"));
    connect(Command2, &QPushButton::clicked, this, &Prefs3::Command2_Click);

    m_tooltips->add(Check1, 1498);
    m_tooltips->add(Check102, 1499);
    m_tooltips->add(Check2, 1500);
    m_tooltips->add(Command2, 1504);
    m_tooltips->add(Frame1, 1508);
    m_tooltips->add(Frame2, 1510);
    m_tooltips->add(findChild<QLabel*>(QStringLiteral("Label1")), 1512, HelpTooltips::Trigger::Click);
}

void Prefs3::Form_Load()
{
    // The base load has to come first, because the marker below is copied from Text20, a box bound
    // to a stored field.
    PreferencePage::Form_Load();
    setWindowTitle(textOr(304, QStringLiteral("Preferences - Printing 1")));
    app().state().TaxMarkerText = Text20->text();
}

// The order of these calls fixes the tab indexes. Index 0 must stay the layout editor:
// leftMarginStorable switches to it to show the left margin, and ShowWizardPanel tests for it.
void Prefs3::addTabs()
{
    addTab(2011, QStringLiteral("Screen and A4/Letter Prints"), Frame4);
    addTab(308, QStringLiteral("Roll Prints"), Frame5);
    addTab(2012, QStringLiteral("Transaction Printing"), Frame6);
}

// Brings everything that depends on loaded values or runtime state up to date when the page is
// shown: captions, Euro-dependent controls, the roll warning, currency symbols and the discount
// columns. It must not disturb a running edit, hence the test of m_editing.
void Prefs3::activatePage()
{
    App& a = app();
    if (a.state().LanguageIsDefault != 1)
        ApplyLanguageTexts();
    RearrangeRollPrintStuff();
    showTotalColumnWarning();
    // The local columns show the currency symbol, the two converted columns the conversion
    // currency.
    for (QLabel* l : {Label7, Label17, Label8})
        l->setText(a.state().CurrencySymbol);
    for (QLabel* l : {Label9, Label10})
        l->setText(a.state().ConversionCurrency);
    if (Combo4->currentText().isEmpty())
        Combo4->setEditText(QStringLiteral("10"));
    // The editor opens on the Screen/Sales layout; a layout being edited stays.
    if (!m_editing) {
        // Ticking the button in code does not select the layout, so it is selected explicitly.
        // Check3 ends up disabled whichever call comes first, because no edit is running here.
        OptionClick(201);
        Option201->setChecked(true);
    }
    setDiscountColumnsEnabled(Check4->isChecked());
}

// Applies the Euro choice outside the layout editor: the caption, the runtime layout value, the
// converted roll columns, a box on Prefs4 and the discount format box. It reads only Check3, so it
// can be repeated at any time with the same result.
void Prefs3::RearrangeRollPrintStuff()
{
    App& a = app();
    const bool euro = Check3->isChecked();
    Label11->setText(euro ? textOr(1079, QStringLiteral("Euro")) : textOr(1058, QStringLiteral("Dual Tax")));
    a.state().DualTaxLayout = euro ? 0 : 1;
    for (QWidget* w : std::initializer_list<QWidget*>{Text305, Text306, Label9, Label10, Label5, Label6})
        w->setEnabled(euro);
    // With Euro on, the Prefs4 box is cleared and locked. Turning Euro off unlocks it but does not
    // tick it again. The return leaves only the lambda, so Check4 below is still updated when that
    // page is not available.
    step([&] {
        auto* printing2 = qobject_cast<Prefs4*>(preferencePages(a).open(Page::Prefs4));
        if (!printing2)
            return;
        if (euro)
            printing2->Check103->setChecked(false);
        printing2->Check103->setEnabled(!euro);
    });
    // Euro prints have no discount format; the box keeps its value.
    Check4->setEnabled(!euro);
}

// The local total is always tested, the converted one only while Euro is ticked. With Text206 at
// 71 and Text306 at 0 there is no warning until Check3 is ticked.
void Prefs3::showTotalColumnWarning()
{
    // Empty text, text that is no whole number, 0 and negative numbers all count as unset;
    // surrounding spaces do not matter, so " 71 " is a valid position.
    const auto unset = [](const QLineEdit* box) {
        bool ok = false;
        const int mm = box->text().trimmed().toInt(&ok);
        return !ok || mm <= 0;
    };
    const bool localUnset = unset(Text206);
    const bool convertedUnset = Check3->isChecked() && unset(Text306);
    if (localUnset || convertedUnset)
        Label67->setText(textOr(TotalColumnWarningText,
                                QStringLiteral("The Total column is 0: receipts would print their amounts off the "
                                               "left edge of the roll. Set where the amounts end (71 on an 80 mm roll).")));
    Label67->setVisible(localUnset || convertedUnset);
}

void Prefs3::Check3_Click()
{
    // Selecting the layout again refreshes titles and positions and sets Check3's enabled state
    // afresh, which the test below uses. The reset has to come afterwards, or the selection would
    // overwrite the default positions it fills in.
    if (Option201->isChecked())
        OptionClick(201);
    else if (Option205->isChecked())
        OptionClick(205);
    // In edit mode with a Sales layout, the layout takes the positions of the new set.
    if (Check3->isEnabled())
        Command3_Click();
    if (isVisible())
        EnableRelevantTextboxes();
    RearrangeRollPrintStuff();
    showTotalColumnWarning();
}

// Covers the Unit and Discount columns of the roll tab. activatePage calls it as well as
// Check4_Click, because a loaded value equal to the box's present state emits no toggled signal.
void Prefs3::setDiscountColumnsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label16, Label17, Text6, Label15, Text5})
        w->setEnabled(on);
}

// Together with Check204_Click this keeps one rule: Check4 is never left ticked while Check204 is
// clear. The two handlers cannot loop, since setChecked emits toggled only on a real change.
void Prefs3::Check4_Click()
{
    setDiscountColumnsEnabled(Check4->isChecked());
    // Discounted lines show totals with tax.
    if (Check4->isChecked())
        Check204->setChecked(true);
}

// With both boxes ticked, clearing Check204 clears Check4, whose handler then disables the
// discount columns and leaves Check204 alone.
void Prefs3::Check204_Click()
{
    if (!Check204->isChecked())
        Check4->setChecked(false);
}

// The system's font names are fetched when the button is pressed, not while the page is being
// built.
void Prefs3::Command7_Click()
{
    fillFonts(Combo1, Printers::fontFamilies());
}

void Prefs3::Command2_Click()
{
    fillFonts(Combo3, Printers::fontFamilies());
}

// ---- Layout editor ------------------------------------------------------------------------

void Prefs3::OptionClick(int n)
{
    // n is the option's number, 201 to 208. The boxes are not filled here: the selection made by
    // the last line comes back through layoutSelected to showSelection.
    ReportLayouts& layouts = reportLayouts(app());
    Check6->setEnabled(n == 204 || n == 208);
    // Euro can be switched for the two Sales layouts only, and only during an edit. Other numbers
    // leave Check3 as it is.
    if (n == 201 || n == 205)
        Check3->setEnabled(option(n)->isChecked() && m_editing);
    layouts.PreOptionClick(n);
}

// Replaces whatever the position boxes hold with the selected layout's values. ReportLayouts
// counts positions from 1, the arrays from 0. The title labels set here also decide later which
// boxes EnableRelevantTextboxes unlocks.
void Prefs3::showSelection()
{
    const ReportLayouts& layouts = reportLayouts(app());
    for (int k = 1; k <= Columns; ++k) {
        LayoutColumnMm[size_t(k - 1)]->setText(mmText(layouts.mm(k)));
        LayoutColumnTitles[size_t(k - 1)]->setText(breakableTitle(layouts.title(k), LayoutColumnTitles[size_t(k - 1)]));
        // A position the layout has no column at shows no box: a box without a title
        // names nothing to place. It keeps its value, which the layout stores as it is.
        LayoutColumnMm[size_t(k - 1)]->setVisible(!layouts.title(k).isEmpty());
    }
}

// Translates the ticked option into a layout, with Check6 choosing between Stock and Inwards
// Goods. Option208 with Check6 ticked is index 7 and gives PrinterInwardsGoodsColumns. Without a
// ticked option the result is empty, and callers must test for that.
std::optional<Layout> Prefs3::selectedLayout() const
{
    const bool inwards = Check6->isChecked();
    const Layout order[] = {Layout::ScreenSalesColumns,
                            Layout::ScreenSalesReportColumns,
                            Layout::ScreenSummaryReportColumns,
                            inwards ? Layout::ScreenInwardsGoodsColumns : Layout::ScreenStockColumns,
                            Layout::PrinterSalesColumns,
                            Layout::PrinterSalesReportColumns,
                            Layout::PrinterSummaryReportColumns,
                            inwards ? Layout::PrinterInwardsGoodsColumns : Layout::PrinterStockColumns};
    for (int i = 0; i < 8; ++i) {
        if (Options[size_t(i)]->isChecked())
            return order[i];
    }
    return std::nullopt;
}

// Unlocks a position box only if its title has text, so the titles must belong to the current
// selection before this is called.
void Prefs3::EnableRelevantTextboxes()
{
    for (int k = 0; k < Columns; ++k)
        LayoutColumnMm[size_t(k)]->setEnabled(!LayoutColumnTitles[size_t(k)]->text().isEmpty());
}

// One button serves two states, told apart by m_editing: the first press unlocks the editor, the
// next one saves and locks it again.
void Prefs3::Command201_Click()
{
    // These page buttons and OK are disabled during an edit, so the page is not left through them
    // with positions that have not been saved.
    const QList<QPushButton*> otherPages{SSCommand1, SSCommand2, SSCommand4, SSCommand5, SSCommand6};
    if (!m_editing) {
        m_editing = true;
        Command3->setEnabled(true);
        Check3->setEnabled(Option201->isChecked() || Option205->isChecked());
        for (QPushButton* b : otherPages)
            b->setEnabled(false);
        OkButton->setEnabled(false);
        Command201->setText(textOr(SaveText, QStringLiteral("&Save")));
        EnableRelevantTextboxes();
        for (QLineEdit* e : {Text208, Text209, Text1, Text2})
            e->setEnabled(true);
        // Only the ticked layout stays enabled. The boxes are shared between layouts, so switching
        // during an edit would replace the typed positions, and Save would go to a different
        // layout.
        if (selectedLayout()) {
            for (QRadioButton* o : Options)
                o->setEnabled(o->isChecked());
        }
        return;
    }

    // Leaving edit mode saves; a layout that cannot be saved keeps the editor open with
    // everything typed, so that the user corrects it or tries again.
    UpdateSetts();
    // UpdateSetts has already put the positions into the settings records, which this call stores.
    // On failure the return comes before m_editing changes, so the next press tries to save again.
    if (!storeLayoutRows())
        return;
    m_editing = false;
    Command3->setEnabled(false);
    Check3->setEnabled(false);
    // When the page was opened from the print preview, the other pages stay closed to the user; OK
    // is enabled again either way.
    if (app().state().PrefsFromPreview != 1) {
        for (QPushButton* b : otherPages)
            b->setEnabled(true);
    }
    OkButton->setEnabled(true);
    Command201->setText(textOr(EditText, QStringLiteral("&Edit")));
    for (QLineEdit* e : LayoutColumnMm)
        e->setEnabled(false);
    for (QLineEdit* e : {Text208, Text209, Text1, Text2})
        e->setEnabled(false);
    for (QRadioButton* o : Options)
        o->setEnabled(true);
}

// Copies the typed positions into the settings record of the layout's table. This alone does not
// store them; storeLayoutRows must follow. A box with "71" sets its field to 71, and "0" is
// written too, since it means no print.
void Prefs3::UpdateSetts()
{
    const auto layout = selectedLayout();
    if (!layout)
        return;
    Settings& settings = app().settings();
    const QString table = ReportLayouts::tableOf(*layout);
    for (int k = 1; k <= Columns; ++k) {
        // An empty field name marks a position that this layout does not store.
        const QString field = ReportLayouts::storedField(*layout, k);
        const QString text = LayoutColumnMm[size_t(k - 1)]->text();
        // An empty box keeps the stored position.
        if (field.isEmpty() || text.isEmpty())
            continue;
        step([&] { settings.setField(table, field, text.toInt()); });
    }
}

// Stores in a fixed order: the margin check, then the bound PrintSettings boxes, then the rows
// themselves. The binder call is limited to PrintSettings, so saving a layout does not ask it to
// store the Global3 boxes of the other tabs.
bool Prefs3::storeLayoutRows()
{
    if (!leftMarginStorable())
        return false;
    if (!binder().store({QStringLiteral("PrintSettings")}))
        return false;
    try {
        // UpdateSetts chooses the table by layout, so both rows are stored here whichever layout
        // was edited.
        app().settings().store(QStringLiteral("PrintSettings"));
        app().settings().store(QStringLiteral("PrintSettings2"));
    } catch (const DbError&) {
        QApplication::beep();
        app().message(storeFailureMessage(), Icon::Exclamation);
        return false;
    }
    return true;
}

// Refuses only a margin that was changed and is now empty. Changing "8" to "12" passes, and so
// does a box that was empty from the start and never touched. Both ways of storing,
// storeLayoutRows and storeRow, ask this first.
bool Prefs3::leftMarginStorable()
{
    // An emptied left margin does not convert: the page stays, as for any such box.
    if (!binder().isChanged(Text2) || !Text2->text().isEmpty())
        return true;
    QApplication::beep();
    app().message(storeFailureMessage(), Icon::Exclamation);
    // The margin box is on the first tab, which has to be in front before the box can usefully
    // take the focus.
    TabStrip1->setCurrentIndex(0);
    Text2->setFocus();
    return false;
}

// Only fills the boxes; nothing is stored until Save. The two margins and two font sizes are reset
// even when no layout is ticked, the positions only for a ticked one.
void Prefs3::Command3_Click()
{
    Text1->setText(QStringLiteral("140"));
    Text2->setText(QStringLiteral("8"));
    Text208->setText(QStringLiteral("9"));
    Text209->setText(QStringLiteral("9"));
    const auto layout = selectedLayout();
    if (!layout)
        return;
    // The Euro choice is passed along because it selects the set of default positions. This array
    // counts from 0, unlike mm(k) and title(k).
    const auto positions = ReportLayouts::defaultPositions(*layout, Check3->isChecked());
    for (int k = 0; k < Columns; ++k)
        LayoutColumnMm[size_t(k)]->setText(QString::number(positions[size_t(k)]));
}

void Prefs3::Check6_Click()
{
    // The switch is already in the settings record, so selecting the Stock layout again brings up
    // the other variant. Its titles arrive during the call, before the boxes are unlocked by them.
    if (Option204->isChecked())
        OptionClick(204);
    if (Option208->isChecked())
        OptionClick(208);
    // The variant's own positions are the ones that can be edited.
    if (m_editing)
        EnableRelevantTextboxes();
}

// ---- Leaving -------------------------------------------------------------------------------

void Prefs3::TabStrip1_Click()
{
    // The panel is refreshed after the base has handled the tab change, because the help for topic
    // 1627 depends on the tab in front.
    PreferencePage::TabStrip1_Click();
    ShowWizardPanel();
}

void Prefs3::ShowWizardPanel()
{
    App& a = app();
    const QString topic = a.state().WizardTopic;
    // Stays empty when the topic is none of those below, and is handed to showTopicSteps in that
    // state. Topics 1601 and 1602 show the same steps on every tab; topic 1627 has its full list
    // on the first tab and text 1896 on the others.
    std::optional<QString> steps;
    if (wizardTopicIs(a, topic, {1601, 1602})) {
        steps = wizardParagraphs({a.text(1866), a.text(1868), a.text(1872), a.text(1873), a.text(1874) + a.text(1875),
                                  a.text(1870), a.text(1871), a.text(1869), a.text(1876), a.text(1877), a.text(1878),
                                  a.text(1879)});
    } else if (wizardTopicIs(a, topic, {1627})) {
        if (TabStrip1->currentIndex() == 0)
            steps = wizardParagraphs({a.text(1880), a.text(1872), a.text(1881) + a.text(1875), a.text(1870),
                                      a.text(1871), a.text(1882), a.text(1883)});
        else
            steps = a.text(1896);
    }
    showTopicSteps(*Frame1000, steps);
}

// Leaves topics 1601 and 1602 running when the page's guided help would end; any other topic goes
// to the base method.
void Prefs3::endGuidedHelp()
{
    // Making a sale goes on in the window shown next.
    if (wizardTopicIs(app(), app().state().WizardTopic, {1601, 1602}))
        return;
    PreferencePage::endGuidedHelp();
}

// The margin check comes first, and a refusal skips the base store altogether.
bool Prefs3::storeRow()
{
    return leftMarginStorable() && PreferencePage::storeRow();
}

// Returns true when the preview has been handled here and the page is unloaded, false when the
// caller should go on in the normal way. The flag is cleared first, so the return happens once for
// each opening from the preview.
bool Prefs3::returnToOpener()
{
    App& a = app();
    if (a.state().PrefsFromPreview != 1)
        return false;
    // Back to the print preview, which draws the transaction again with the new settings.
    a.state().PrefsFromPreview = 0;
    // If the preview is no longer loaded, the page is still unloaded and true is returned. The
    // window is enabled before it is shown, and unloading this page comes last because the steps
    // before it still need it.
    if (PrintPreviewWindow* preview = loadedPort<PrintPreviewWindow>(a)) {
        preview->previewWindow().setEnabled(true);
        a.show(preview->previewWindow());
        preview->redrawPage();
    }
    a.unload(*this);
    return true;
}

void Prefs3::ScaleFormToScreen()
{
    // The qv:: prefix is required: inside the class the plain name finds this member, which takes
    // no arguments, and not the free function.
    qv::ScaleFormToScreen(app(), *this);
}

// Pairs object names with text numbers, so a renamed control loses its translation unless its
// entry changes too. Controls with the same caption share a number, as Option201 and Option205 do
// with 980. Label11 is left out because RearrangeRollPrintStuff chooses its text.
void Prefs3::ApplyLanguageTexts()
{
    applyTexts({
        {"Frame2", 332},    {"Check201", 468},  {"Check203", 469},  {"Label22", 1123}, {"Label62", 1059},
        {"Label66", 1060},  {"Label65", 807},   {"Label13", 671},   {"Label4", 467},   {"Label6", 620},
        {"Check7", 1127},   {"Check6", 709},    {"Check3", 1079},   {"Label15", 630},  {"Label16", 695},
        {"Check4", 1115},   {"Frame12", 305},   {"Label31", 465},   {"Label30", 963},  {"Frame20", 306},
        {"Label61", 467},   {"Label64", 964},   {"Label63", 965},   {"Option201", 980}, {"Option205", 980},
        {"Option202", 966}, {"Option206", 966}, {"Option203", 967}, {"Option207", 967}, {"Option204", 854},
        {"Option208", 854}, {"Frame14", 307},   {"Check102", 969},  {"Check1", 970},   {"Check2", 971},
        {"Label2", 1082},   {"Label12", 1083},  {"Label58", 1097},  {"Label5", 1097},  {"Frame19", 308},
        {"Label60", 974},   {"Label54", 975},   {"Label56", 645},   {"Label57", 636},  {"Label59", 620},
        {"Label14", 1094},  {"Label1", 978},    {"Command7", 113},  {"Command2", 113}, {"Frame1", 309},
        {"Check204", 471},  {"Label3", 979},    {"Command3", 36},   {"Check5", 976},   {"Check101", 2565}});
    // During an edit the button reads Save and must not be turned back to Edit. An empty text
    // leaves the built-in caption in place.
    if (!m_editing && !app().text(EditText).isEmpty())
        Command201->setText(app().text(EditText));
}

} // namespace qv
