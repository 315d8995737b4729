/*
 * Builds a page of order-form print positions from tables of rows, each naming a label, its boxes
 * and their fields in PrintSettings3. A helper lays the rows out in one or two columns, and
 * position creates, binds and records each box, so that boxOf and fieldOf can translate between
 * box and field afterwards. Language texts are applied by object name at activation. Leaving the
 * page has two ways: back to a waiting print preview, handled here, or the ordinary return,
 * signalled by false. The guided-help topic for order forms is kept alive when the page closes.
 */
#include "settings/Prefs5.h"

#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/PrintPreviewWindow.h"
#include "settings/PageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

using namespace pagecontrols;

namespace {

// Checked both when the panel is shown and when help ends; the two must agree, or the topic would
// be shown here and then dropped on leaving.
constexpr int TopicOrderForms = 1624;

// Entries typed for each order (required date, more notes, delivery) stand out.
void markOrderEntry(QWidget* w)
{
    // Without this a plain widget does not paint its own background. Base colours the inside of
    // the line edits, while Window is the role that serves the check box.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(255, 192, 128));
    p.setColor(QPalette::Window, QColor(255, 192, 128));
    w->setPalette(p);
}

QGroupBox* group(QWidget* parent, const char* name, const char* title, double l, double t, double w, double h)
{
    auto* g = named<QGroupBox>(parent, name, l, t, w, h);
    g->setTitle(QString::fromLatin1(title));
    return g;
}

// One row of a position table: its label, then the across and down boxes (either may
// be missing).
struct Row
{
    // Object name of the label, by which ApplyLanguageTexts finds it; the caption is the English
    // text it starts with.
    const char* label;
    const char* caption;
    // Null here or in down means that no such box is made; the field name beside it is then not
    // used.
    const char* across; // box name, field name follows
    const char* acrossField;
    const char* down;
    const char* downField;
};

} // namespace

// Each tab repeats the same steps: frame, group, headings, then a table whose first row is at
// 1020, below the headings at 660.
Prefs5::Prefs5(App& app)
    : PreferencePage(app, Page::Prefs5, QStringLiteral("Preferences - Printing 3"))
{
    setObjectName(QStringLiteral("Prefs5"));
    const double rowH = 390;
    // Fills the left column with the first perColumn rows and the right one with the rest. With 9
    // per column, row 8 (Fax) is at x 240, y 4140, and row 9 (Email) starts the right column at x
    // 4680, y 1020. There are only two columns, so count must not exceed twice perColumn, or rows
    // would land on top of earlier ones.
    const auto table = [this, rowH](QWidget* frame, const Row* rows, int count, double top, int perColumn) {
        for (int i = 0; i < count; ++i) {
            const Row& r = rows[i];
            const double x = i < perColumn ? 240 : 4680;
            const double y = top + (i % perColumn) * rowH;
            makeLabel(frame, r.label, QString::fromLatin1(r.caption), x, y + 20, 2500, 300);
            // The offsets match the headings: 240 + 2560 is 2800 and 4680 + 2560 is 7240 for
            // Across, and with 3380 the Down boxes start at 3620 and 8060.
            if (r.across)
                position(frame, r.across, r.acrossField, x + 2560, y);
            if (r.down)
                position(frame, r.down, r.downField, x + 3380, y);
        }
    };
    // Pass twoColumns as true when the table has more rows than perColumn; otherwise its right
    // column stands without headings.
    const auto headings = [](QWidget* frame, const char* hint, const char* across, const char* down, bool twoColumns) {
        makeLabel(frame, hint, QStringLiteral("Dimensions (mm) from top left of page. Set 0 (zero) for no print."), 240,
                  300, 8800, 300);
        makeLabel(frame, across, QStringLiteral("Across"), 2800, 660, 780, 300);
        makeLabel(frame, down, QStringLiteral("Down"), 3620, 660, 780, 300);
        if (twoColumns) {
            // The second column's headings are named after the first's, so that the
            // language gives them the same texts.
            makeLabel(frame, (QByteArray(across) + 'b').constData(), QStringLiteral("Across"), 7240, 660, 780, 300);
            // The joined name is a temporary that lives until the end of this call, which is why
            // it is built inside the argument. Its result, such as Label3b, has its own entry in
            // ApplyLanguageTexts.
            makeLabel(frame, (QByteArray(down) + 'b').constData(), QStringLiteral("Down"), 8060, 660, 780, 300);
        }
    };

    // ---- Supplier ----
    Frame7 = tabFrame(this, "Frame7");
    Frame1 = group(Frame7, "Frame1", "Supplier", 60, 60, 9240, 5640);
    headings(Frame1, "Label1", "Label2", "Label3", true);
    const Row supplier[] = {
        {"Label4", "Number", "Text1", "SNumberX", "Text16", "SNumberY"},
        {"Label5", "Company", "Text2", "SCompanyX", "Text17", "SCompanyY"},
        {"Label6", "Name", "Text3", "SNameX", "Text18", "SNameY"},
        {"Label7", "Address 1", "Text4", "SAddress1X", "Text19", "SAddress1Y"},
        {"Label8", "Address 2", "Text5", "SAddress2X", "Text20", "SAddress2Y"},
        {"Label9", "City", "Text6", "SCityX", "Text21", "SCityY"},
        {"Label14", "State/Zip", "Text7", "SStateZipX", "Text22", "SStateZipY"},
        {"Label10", "Phone", "Text8", "SPhoneX", "Text23", "SPhoneY"},
        {"Label11", "Fax", "Text9", "SFaxX", "Text24", "SFaxY"},
        {"Label12", "Email", "Text10", "SEmailX", "Text25", "SEmailY"},
        {"Label13", "User-defined 1", "Text11", "SUD1X", "Text26", "SUD1Y"},
        {"Label15", "User-defined 2", "Text12", "SUD2X", "Text27", "SUD2Y"},
        {"Label16", "User-defined 3", "Text13", "SUD3X", "Text28", "SUD3Y"},
        {"Label17", "User-defined 4", "Text14", "SUD4X", "Text29", "SUD4Y"},
        {"Label18", "User-defined 5", "Text15", "SUD5X", "Text30", "SUD5Y"},
        {"Label52", "Notes*", "Text55", "SNotesX", "Text54", "SNotesY"},
    };
    // Must come before the boxOf calls below: the table fills the lookup through position, and
    // boxOf returns null for a field not yet recorded, which those calls would dereference.
    table(Frame1, supplier, int(std::size(supplier)), 1020, 9);
    // The e-mail position is shown, not edited.
    boxOf(QStringLiteral("SEmailX"))->setEnabled(false);
    boxOf(QStringLiteral("SEmailY"))->setEnabled(false);

    // ---- Order detail ----
    Frame8 = tabFrame(this, "Frame8");
    Frame4 = group(Frame8, "Frame4", "Order Detail", 60, 60, 9240, 5640);
    headings(Frame4, "Label45", "Label19", "Label51", true);
    // The item columns have an across position only. Down positions appear just in the First item
    // and Last item rows, which in turn have no across box.
    const Row detail[] = {
        {"Label21", "Barcode Number", "Text31", "BarcodeNoX", nullptr, nullptr},
        {"Label22", "Stock Number", "Text32", "StockNoX", nullptr, nullptr},
        {"Label23", "Item Name", "Text33", "ItemNameX", nullptr, nullptr},
        {"Label24", "Script*", "Text34", "ScriptX", nullptr, nullptr},
        {"Label25", "Category", "Text35", "CategoryX", nullptr, nullptr},
        {"Label31", "Unit", "Text37", "UnitX", nullptr, nullptr},
        {"Label27", "Quantity Ordered", "Text38", "QuantityOrderedX", nullptr, nullptr},
        {"Label28", "Price/unit", "Text39", "PricePerUnitX", nullptr, nullptr},
        {"Label29", "Tax/unit", "Text40", "TaxPerUnitX", nullptr, nullptr},
        {"Label30", "User-defined 1", "Text41", "UD1X", nullptr, nullptr},
        {"Label32", "User-defined 2", "Text42", "UD2X", nullptr, nullptr},
        {"Label33", "User-defined 3", "Text43", "UD3X", nullptr, nullptr},
        {"Label34", "User-defined 4", "Text44", "UD4X", nullptr, nullptr},
        {"Label35", "User-defined 5", "Text45", "UD5X", nullptr, nullptr},
        {"Label50", "Price/unit incl tax", "Text50", "PPUInclTaxX", nullptr, nullptr},
        {"Label20", "Subtotal incl tax", "Text51", "SubTotInclTaxX", nullptr, nullptr},
        {"Label26", "Notes*", "Text36", "NotesX", nullptr, nullptr},
        {"Label48", "First item", nullptr, nullptr, "Text46", "FirstItemY"},
        {"Label49", "Last item", nullptr, nullptr, "Text49", "LastItemY"},
    };
    // Nineteen rows at 10 per column: User-defined 2 (index 10) opens the right column, and Last
    // item (index 18) is its ninth row.
    table(Frame4, detail, int(std::size(detail)), 1020, 10);

    // ---- Other ----
    Frame9 = tabFrame(this, "Frame9");
    Frame5 = group(Frame9, "Frame5", "Other", 60, 60, 9240, 4100);
    headings(Frame5, "Label55", "Label36", "Label37", false);
    // The delivery and total rows have a down position only, so their Across cell stays blank.
    const Row other[] = {
        {"Label42", "Date", "Text61", "DateX", "Text67", "DateY"},
        {"Label43", "Order Number", "Text62", "OrderNoX", "Text68", "OrderNoY"},
        {"Label38", "Ordered by", "Text73", "OrderedByX", "Text74", "OrderedByY"},
        {"Label54", "Required Date", "Text59", "ReqdDateX", "Text57", "ReqdDateY"},
        {"Label53", "More Notes*", "Text58", "MoreNotesX", "Text56", "MoreNotesY"},
        {"Label44", "Delivery/Handling incl tax", nullptr, nullptr, "Text63", "DeliveryHandlingY"},
        {"Label46", "Total incl tax", nullptr, nullptr, "Text65", "TotalPriceInclTaxY"},
        {"Label47", "Total Tax", nullptr, nullptr, "Text66", "TotalTaxY"},
    };
    table(Frame5, other, int(std::size(other)), 1020, 8);
    // All eight rows of the table fit in the left column, so the two check boxes use the free
    // right one, at the heights of its first two rows (1020 and 1410).
    Check1 = check(Frame5, "Check1", "Unselect items when printing", 4680, 1020, 4400);
    Check2 = check(Frame5, "Check2", "Retain entries", 4680, 1410, 4400);
    binder().bind(Check1, QStringLiteral("PrintSettings3"), QStringLiteral("YN1"));
    binder().bind(Check2, QStringLiteral("PrintSettings3"), QStringLiteral("YN2"));

    Frame6 = group(Frame9, "Frame6", "Character Wrap", 60, 4220, 9240, 1480);
    makeLabel(Frame6, "Label41", QStringLiteral("Char before wrap"), 2400, 300, 2400, 300);
    // These two hold character counts, not millimetres, but go through position as well and so get
    // the same digit filter, binding and lookup entry.
    const Row wrap[] = {
        {"Label39", "Script*", "Text47", "ScriptWrap", nullptr, nullptr},
        {"Label40", "Notes*", "Text48", "NotesWrap", nullptr, nullptr},
    };
    table(Frame6, wrap, int(std::size(wrap)), 640, 2);

    // Uses the lookup, so it has to follow the tables that create these boxes.
    for (const char* field : {"ReqdDateX", "ReqdDateY", "MoreNotesX", "MoreNotesY", "DeliveryHandlingY"})
        markOrderEntry(boxOf(QLatin1String(field)));
    markOrderEntry(Check2);

    addWizardPanel();
}

// The field name is the lookup key and must be unique on the page: a second box for the same field
// would replace the first in m_byField, while both stayed in m_boxes.
QLineEdit* Prefs5::position(QWidget* frame, const char* name, const char* field, double l, double t)
{
    QLineEdit* e = box(frame, name, l, t, 760);
    // Whole millimetres; an emptied box stays empty and stores no position.
    NumericKeyFilter::install(app(), e, NumericKeys::Digits);
    binder().bind(e, QStringLiteral("PrintSettings3"), QLatin1String(field));
    m_boxes << e;
    m_byField[QString::fromLatin1(field)] = e;
    return e;
}

// Gives null for a field without a box, so callers that use the result directly must name a field
// from the tables.
QLineEdit* Prefs5::boxOf(const QString& field) const
{
    auto it = m_byField.find(field);
    return it != m_byField.end() ? it->second : nullptr;
}

// The reverse of boxOf, done by walking the whole map since it is keyed by field. A box that
// position did not make gives an empty string.
QString Prefs5::fieldOf(const QLineEdit* box) const
{
    for (const auto& [field, b] : m_byField) {
        if (b == box)
            return field;
    }
    return {};
}

// Replaces the constructor's title by language text 338 once the base load is done, keeping the
// English title as the fallback.
void Prefs5::Form_Load()
{
    PreferencePage::Form_Load();
    setWindowTitle(textOr(338, QStringLiteral("Preferences - Printing 3")));
}

void Prefs5::addTabs()
{
    addTab(334, QStringLiteral("Supplier"), Frame7);
    addTab(335, QStringLiteral("Order Detail"), Frame8);
    addTab(2012, QStringLiteral("Other"), Frame9);
}

void Prefs5::activatePage()
{
    // The language texts are applied at every activation.
    if (app().state().LanguageIsDefault != 1)
        ApplyLanguageTexts();
}

// The seven steps are the same on every tab, so unlike the Printing 2 page this does not look at
// the current tab.
void Prefs5::ShowWizardPanel()
{
    App& a = app();
    const RuntimeState& st = a.state();
    // Both conditions are needed: the help must be running and on the order-form topic. Otherwise
    // the panel is hidden explicitly, as it may still be showing from earlier.
    if (st.WizardActive != 1 || !wizardTopicIs(a, st.WizardTopic, {TopicOrderForms})) {
        hideWizardPanel();
        return;
    }
    showTopicSteps(*Frame1000, wizardParagraphs(a, {1737, 1738, 1739, 1740, 1741, 1742, 1743}));
}

void Prefs5::endGuidedHelp()
{
    // The order-form topic goes on in the window returned to.
    if (wizardTopicIs(app(), app().state().WizardTopic, {TopicOrderForms}))
        return;
    PreferencePage::endGuidedHelp();
}

// True means this page has already brought back the window it came from; false means that nothing
// was shown or hidden here. The Networking page is unloaded in both cases, because that step
// stands before the test.
bool Prefs5::returnToOpener()
{
    App& a = app();
    RuntimeState& st = a.state();
    // The Networking page reads its rows afresh when next opened.
    step([&] { preferencePages(a).unload({Page::MorePrefs}); });
    if (st.OrderFormOnPreview != 1)
        return false;
    // Back to the print preview of the order form, which draws it with the new layout.
    // Its flag is cleared too: left set, the Printing 1 page would later return to a
    // preview that is not waiting for it.
    st.PrefsFromPreview = 0;
    // The page is hidden, not destroyed, so a button left disabled would still be disabled when
    // the page is shown again.
    for (QPushButton* b : {SSCommand1, SSCommand2, SSCommand3, SSCommand4, SSCommand6})
        b->setEnabled(true);
    hide();
    // The pointer is null when no preview is loaded; the page is then still hidden and the method
    // still returns true. Enabling before showing lets the preview take input as soon as it
    // appears.
    if (PrintPreviewWindow* preview = loadedPort<PrintPreviewWindow>(a)) {
        preview->previewWindow().setEnabled(true);
        a.show(preview->previewWindow());
    }
    return true;
}

QList<PreferencePage::Page> Prefs5::pagesUnloadedAtLowestSpeed() const
{
    return {Page::MorePrefs, Page::Prefs2, Page::Prefs3, Page::Form5, Page::Prefs4};
}

void Prefs5::ScaleFormToScreen()
{
    // Qualified to reach the free function, which the member of the same name hides inside the
    // class.
    qv::ScaleFormToScreen(app(), *this);
}

// Captions that recur share a number: 945 serves User-defined 1 of both the supplier and the order
// detail. A new table row needs its label added here, or it keeps its English caption in other
// languages.
void Prefs5::ApplyLanguageTexts()
{
    // The down column's head has a text of its own: text 719 is the rounding "Down" of the
    // POS page, which some languages word otherwise.
    applyTexts({
        {"Frame1", 334},   {"Frame4", 335},   {"Frame5", 309},   {"Frame6", 337},   {"Label1", 717},
        {"Label45", 717},  {"Label55", 717},  {"Label2", 718},   {"Label19", 718},  {"Label36", 718},
        {"Label3", 2601},  {"Label51", 2601}, {"Label37", 2601}, {"Label41", 720},  {"Label4", 671},
        {"Label5", 817},   {"Label6", 696},   {"Label7", 751},   {"Label8", 752},   {"Label9", 753},
        {"Label14", 754},  {"Label10", 757},  {"Label11", 758},  {"Label12", 788},  {"Label13", 945},
        {"Label15", 946},  {"Label16", 947},  {"Label17", 948},  {"Label18", 949},  {"Label30", 945},
        {"Label32", 946},  {"Label33", 947},  {"Label34", 948},  {"Label35", 949},  {"Label52", 818},
        {"Label26", 818},  {"Label40", 818},  {"Label24", 827},  {"Label39", 827},  {"Label48", 823},
        {"Label49", 824},  {"Label21", 825},  {"Label22", 826},  {"Label23", 623},  {"Label25", 850},
        {"Label31", 630},  {"Label27", 828},  {"Label28", 829},  {"Label29", 830},  {"Label50", 852},
        {"Label20", 857},  {"Label42", 768},  {"Label43", 711},  {"Label38", 860},  {"Label54", 861},
        {"Label53", 716},  {"Label44", 714},  {"Label46", 875},  {"Label47", 909},  {"Check2", 943},
        {"Check1", 944},   {"Label2b", 718},  {"Label19b", 718}, {"Label3b", 2601}, {"Label51b", 2601}});
}

} // namespace qv
