/*
 * Builds a settings page of four tabs and ties its boxes to fields of one settings row through a
 * binder, so no load or save code for single fields stands here. The constructor makes the
 * widgets, the bindings and the fallbacks for emptied boxes. Activation then fits the tax tab to
 * the Euro setting, and a change of tab refreshes the guided-help panel. OK lets the base class
 * leave the page and, if that succeeds, copies the first tax name to the runtime state. Object
 * names given in the constructor are the keys by which the language table finds its labels.
 */
#include "settings/Prefs4.h"

#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "settings/PageControls.h"
#include "settings/Form12.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

using namespace pagecontrols;

// The four tab frames made here are the ones addTabs hands on, so addTabs can only run after
// construction.
Prefs4::Prefs4(App& app)
    : PreferencePage(app, Page::Prefs4, QStringLiteral("Preferences - Printing 2"))
{
    setObjectName(QStringLiteral("Prefs4"));
    m_tooltips = new HelpTooltips(app, this);
    Binder& b = binder();
    const QString row = QStringLiteral("Global3");
    // Fixes the row to Global3 for the whole page; a widget for another row would need a direct
    // b.bind call.
    const auto bind = [&](QWidget* w, const char* field) { b.bind(w, row, QLatin1String(field)); };

    // ---- Titles and footers ----
    Frame2 = tabFrame(this, "Frame2");
    auto* titles = makeLabel(Frame2, "Frame13", QStringLiteral("Sales Print Titles"), 240, 120, 8800, 300);
    makeLabel(Frame2, "Label36", QStringLiteral("Default print titles to appear on transaction prints."), 240, 420,
              8800, 300);
    const double lw = 1900, bl = 2240;
    makeLabel(Frame2, "Label35", QStringLiteral("Cash Sale"), 240, 780, lw, 300);
    Text121 = box(Frame2, "Text121", bl, 780, 6800, 100);
    makeLabel(Frame2, "Label34", QStringLiteral("Charge"), 240, 1140, lw, 300);
    Text102 = box(Frame2, "Text102", bl, 1140, 6800, 100);
    makeLabel(Frame2, "Label32", QStringLiteral("Job Costing"), 240, 1500, lw, 300);
    Text104 = box(Frame2, "Text104", bl, 1500, 6800, 100);
    Text103 = box(Frame2, "Text103", bl, 1500, 100, 100);
    // Hidden but still bound to PrintTitle3 below. It has no label and lies at the left end of
    // Text104, so showing it would cover part of that box.
    Text103->hide();

    auto* footers = makeLabel(Frame2, "Frame11", QStringLiteral("Sales Print Footers"), 240, 2040, 8800, 300);
    makeLabel(Frame2, "Label28", QStringLiteral("Default print footers to appear on transaction prints."), 240, 2340,
              8800, 300);
    makeLabel(Frame2, "Label27", QStringLiteral("Cash Sale"), 240, 2700, lw, 300);
    Text101 = box(Frame2, "Text101", bl, 2700, 6800, 250);
    makeLabel(Frame2, "Label26", QStringLiteral("Charge"), 240, 3060, lw, 300);
    Text105 = box(Frame2, "Text105", bl, 3060, 6800, 250);
    makeLabel(Frame2, "Label24", QStringLiteral("Job Costing"), 240, 3420, lw, 300);
    Text108 = box(Frame2, "Text108", bl, 3420, 6800, 250);
    makeLabel(Frame2, "Label25", QStringLiteral("Common 1"), 240, 3780, lw, 300);
    Text106 = box(Frame2, "Text106", bl, 3780, 6800, 250);
    makeLabel(Frame2, "Label8", QStringLiteral("Common 2"), 240, 4140, lw, 300);
    Text2 = box(Frame2, "Text2", bl, 4140, 6800, 250);
    // Field numbers do not follow the order on screen: Job Costing, third in both blocks, is
    // PrintTitle4 and Footer4, while Common 1 is Footer3 and Common 2 is Footer5.
    bind(Text121, "PrintTitle1");
    bind(Text102, "PrintTitle2");
    bind(Text103, "PrintTitle3");
    bind(Text104, "PrintTitle4");
    bind(Text101, "Footer1");
    bind(Text105, "Footer2");
    bind(Text106, "Footer3");
    bind(Text108, "Footer4");
    bind(Text2, "Footer5");

    // ---- Company ----
    Frame4 = tabFrame(this, "Frame4");
    makeLabel(Frame4, "Frame15", QStringLiteral("Company"), 240, 120, 8800, 300);
    makeLabel(Frame4, "Label40",
              QStringLiteral("Invoices; Receipts etc may be printed on company letterhead or with the following "
                             "details. Note that fields marked * may be used for any information."),
              240, 420, 8800, 660)
        ->setWordWrap(true);
    struct CompanyRow
    {
        // Address of the member pointer, not its value: the member is still null when the table is
        // built, and the loop writes the new box through it.
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* caption;
        const char* field;
        int length;
        // True puts a star beside the caption, the mark the note above explains as usable for any
        // information.
        bool free;
    };
    const CompanyRow rows[] = {
        {&Text120, "Text120", "Label46", "Tax number", "IRDNo", 30, true},
        {&Text111, "Text111", "Label38", "Merchant No", "Merchant", 30, true},
        {&Text114, "Text114", "Label41", "Company Name", "CoyName", 30, false},
        {&Text115, "Text115", "Label42", "Address1", "Address1", 30, false},
        {&Text116, "Text116", "Label39", "Address2", "Address2", 30, false},
        {&Text117, "Text117", "Label43", "Address3", "CityState", 30, false},
        {&Text118, "Text118", "Label44", "Phone No", "PhoneNo", 20, true},
        {&Text119, "Text119", "Label45", "Fax No", "FaxNo", 20, true},
    };
    // Rows step by 400 from 1200, so after eight rows top is 4400 and Check114 lands at 4520. A
    // further row moves the check box down by itself.
    double top = 1200;
    for (const CompanyRow& r : rows) {
        makeLabel(Frame4, r.label, QString::fromLatin1(r.caption), 240, top, 2200, 300);
        if (r.free)
            makeLabel(Frame4, "", QStringLiteral("*"), 2460, top, 200, 300);
        *r.edit = box(Frame4, r.name, 2700, top, 4200, r.length);
        bind(*r.edit, r.field);
        top += 400;
    }
    Check114 = named<QCheckBox>(Frame4, "Check114", 2700, top + 120, 4200, 330);
    Check114->setText(QStringLiteral("Check to enable printing"));
    bind(Check114, "CoyCheck");

    // ---- Printer index numbers ----
    Frame1 = tabFrame(this, "Frame1");
    makeLabel(Frame1, "Frame22", QStringLiteral("Printer Index Numbers"), 240, 120, 8800, 300);
    makeLabel(Frame1, "Label70",
              QStringLiteral("To set up printers, click List Printers and assign valid Index Numbers - receipt "
                             "printers can be toggled between indices A and B on Transaction Details screen."),
              240, 420, 8800, 660)
        ->setWordWrap(true);
    auto* a = makeLabel(Frame1, "Label2", QStringLiteral("A"), 3000, 1200, 900, 300);
    // Named bLabel because b is already the binder in this function.
    auto* bLabel = makeLabel(Frame1, "Label3", QStringLiteral("B"), 4020, 1200, 900, 300);
    makeLabel(Frame1, "Label68", QStringLiteral("A4/Letter Index No"), 240, 1560, 2700, 300);
    Text201 = box(Frame1, "Text201", 3000, 1560, 900);
    Text301 = box(Frame1, "Text301", 4020, 1560, 900);
    makeLabel(Frame1, "Label69", QStringLiteral("Roll Index No"), 240, 1980, 2700, 300);
    Text202 = box(Frame1, "Text202", 3000, 1980, 900);
    Text302 = box(Frame1, "Text302", 4020, 1980, 900);
    Command204 = makeButton(Frame1, "Command204", QStringLiteral("&List Printers"), 5400, 1560, 2200, 420);
    bind(Text201, "A4Index");
    bind(Text301, "A4Index2");
    bind(Text202, "RollIndex");
    bind(Text302, "RollIndex2");
    // The filter is for digits, but a box can still be cleared; the whenEmptied fallbacks below
    // cover that case.
    for (QLineEdit* e : {Text201, Text301, Text202, Text302})
        NumericKeyFilter::install(app, e, NumericKeys::Digits);
    whenEmptied(Text201, [] { return QStringLiteral("0"); });
    whenEmptied(Text202, [] { return QStringLiteral("0"); });
    // An emptied set B takes the printer of set A.
    whenEmptied(Text301, [this] { return Text201->text(); });
    // The lambda reads Text202 when it runs, not when it is installed: with 3 in Text202 at that
    // moment, an emptied Text302 gets 3.
    whenEmptied(Text302, [this] { return Text202->text(); });
    connect(Command204, &QPushButton::clicked, this, &Prefs4::Command204_Click);

    // ---- Tax ----
    Frame5 = tabFrame(this, "Frame5");
    makeLabel(Frame5, "Frame18", QStringLiteral("Tax"), 240, 120, 8800, 300);
    makeLabel(Frame5, "Label53",
              QStringLiteral("This program has provision for value-added taxes such as VAT and GST to be applied to "
                             "all items individually."),
              240, 420, 8800, 660)
        ->setWordWrap(true);
    auto* first = makeLabel(Frame5, "Label72", QStringLiteral("First Tax Name"), 240, 1200, 2400, 300);
    Text18 = box(Frame5, "Text18", 2700, 1200, 2400);
    Check103 = named<QCheckBox>(Frame5, "Check103", 240, 1620, 4800, 330);
    Check103->setText(QStringLiteral("Use second tax? "));
    auto* second = makeLabel(Frame5, "Label73", QStringLiteral("Second Tax Name"), 240, 2040, 2400, 300);
    Text20 = box(Frame5, "Text20", 2700, 2040, 2400);
    bind(Text18, "Group05");
    bind(Text20, "Group06");
    bind(Check103, "YN4");
    whenEmptied(Text18, [] { return QStringLiteral("GST"); });
    whenEmptied(Text20, [] { return QStringLiteral("VAT"); });
    // Qt emits clicked for user clicks but not for setChecked, so code that sets the tick must
    // update Text20 itself, as activatePage does.
    connect(Check103, &QCheckBox::clicked, this, &Prefs4::Check103_Click);

    addWizardPanel();

    // The local label pointers above were kept for these calls, which hang help on headings and
    // captions instead of on the boxes. The A and B headings share text 1471.
    m_tooltips->add(Check114, 1467);
    m_tooltips->add(footers, 1468);
    m_tooltips->add(titles, 1469);
    m_tooltips->add(a, 1471);
    m_tooltips->add(bLabel, 1471);
    m_tooltips->add(first, 1473);
    m_tooltips->add(second, 1474);
}

// The title is set again after the base load, so language text 311 replaces the constructor's
// English one, which stays as the fallback.
void Prefs4::Form_Load()
{
    PreferencePage::Form_Load();
    setWindowTitle(textOr(311, QStringLiteral("Preferences - Printing 2")));
}

// ShowWizardPanel recognises the Printers tab by text 2016 and the same fallback caption; change
// both places together.
void Prefs4::addTabs()
{
    addTab(2014, QStringLiteral("Titles and Footers"), Frame2);
    addTab(2015, QStringLiteral("Company"), Frame4);
    addTab(2016, QStringLiteral("Printers"), Frame1);
    addTab(2017, QStringLiteral("Tax"), Frame5);
}

// Brings the second-tax controls in line with the Euro switch, which is edited on the Printing 1
// page and may have changed since this page was last active.
void Prefs4::activatePage()
{
    // Euro prints have no second tax column.
    bool euro = false;
    // euro starts as false, so if this step assigns nothing, the second tax stays available.
    step([&] { euro = app().settings().flag(QStringLiteral("EuroPrinting")); });
    if (euro) {
        // Clearing the tick matters as much as disabling the box: Text20 follows the tick below
        // and would otherwise stay enabled.
        Check103->setChecked(false);
        Check103->setEnabled(false);
    } else {
        Check103->setEnabled(true);
    }
    // Needed after both branches, because setChecked does not trigger Check103_Click.
    Text20->setEnabled(Check103->isChecked());
}

void Prefs4::TabStrip1_Click()
{
    PreferencePage::TabStrip1_Click();
    // The help text depends on the current tab, so it is worked out again after the base class has
    // handled the change.
    ShowWizardPanel();
}

// On the Printers tab the thirteen texts 1805 to 1817 become ten paragraphs, since 1807 and 1808,
// 1810 and 1811, and 1815 and 1816 are joined in pairs.
void Prefs4::ShowWizardPanel()
{
    App& a = app();
    // Stays empty unless the topic is 1625, and showTopicSteps is called with it either way.
    std::optional<QString> steps;
    if (wizardTopicIs(a, a.state().WizardTopic, {1625})) {
        // Setting up printers: the steps on the Printers tab, a pointer to it elsewhere.
        if (tabCaption(TabStrip1->currentIndex()) == textOr(2016, QStringLiteral("Printers")))
            steps = wizardParagraphs({a.text(1805), a.text(1806), a.text(1807) + a.text(1808), a.text(1809),
                                      a.text(1810) + a.text(1811), a.text(1812), a.text(1813), a.text(1814),
                                      a.text(1815) + a.text(1816), a.text(1817)});
        else
            steps = a.text(1894);
    }
    showTopicSteps(*Frame1000, steps);
}

void Prefs4::Check103_Click()
{
    Text20->setEnabled(Check103->isChecked());
}

// The list window is shown before ListPrinters runs, and handOver comes last, naming the window's
// Command1.
void Prefs4::Command204_Click()
{
    App& a = app();
    Form12& list = a.form<Form12>();
    a.show(list);
    list.ListPrinters();
    a.handOver(list, list.Command1);
}

void Prefs4::OkButton_Click()
{
    App& a = app();
    // Read before the return, so the name does not depend on what leaving does to the page.
    const QString firstTax = Text18->text();
    if (!ReturnFromPreferences())
        return;
    // Reached only when the return succeeded; otherwise the name in use stays as it was.
    a.state().FirstTaxName = firstTax;
    // The Networking page reads its rows afresh when next opened.
    step([&] { preferencePages(a).unload({Page::MorePrefs}); });
}

void Prefs4::ScaleFormToScreen()
{
    // The qv:: is required: inside the class the member of the same name hides the free function,
    // and the two-argument call would not compile.
    qv::ScaleFormToScreen(app(), *this);
}

void Prefs4::ApplyLanguageTexts()
{
    // Keys are the object names from the constructor, so renaming a widget there means changing
    // its entry here. Labels with the same meaning share a number, such as 985 for both Cash Sale
    // captions.
    applyTexts({{"Frame18", 312}, {"Label53", 1126}, {"Label72", 981},  {"Label73", 982},  {"Frame13", 313},
                {"Label36", 474}, {"Label35", 985},  {"Label27", 985},  {"Label34", 986},  {"Label26", 986},
                {"Label32", 681}, {"Label24", 681},  {"Frame11", 314},  {"Label28", 475},  {"Label25", 988},
                {"Label8", 1106}, {"Frame15", 315},  {"Label40", 476},  {"Label46", 990},  {"Label38", 991},
                {"Label41", 992}, {"Label42", 993},  {"Label39", 994},  {"Label43", 995},  {"Label44", 996},
                {"Label45", 997}, {"Frame22", 316},  {"Label70", 477},  {"Label68", 998},  {"Label69", 999},
                {"Check103", 984}, {"Check114", 989}, {"Command204", 114}});
}

QList<PreferencePage::Page> Prefs4::pagesUnloadedAtLowestSpeed() const
{
    // Names this page itself besides five others, where the list of Prefs5 leaves its own page
    // out.
    return {Page::MorePrefs, Page::Prefs2, Page::Prefs3, Page::Form5, Page::Prefs4, Page::Prefs5};
}

} // namespace qv
