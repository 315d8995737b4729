/*
 * Builds the shared skeleton of the preference pages and the registry that opens, finds and
 * unloads them. A page loads its row through its binder, adds its tabs, runs its activation and
 * then takes its texts; the derived page fills in the steps through virtual hooks. Leaving goes
 * either through switchToPage, to another page, or through ReturnFromPreferences, to the touch
 * screen or the transaction manager. Both ask beforeLeaving first and store the row second, and a
 * refusal from either keeps the page open. The registry belongs to one App and keeps openers,
 * while loaded pages are looked up among the App's forms.
 */
#include "settings/PreferencePage.h"

#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include <memory>

namespace qv {

namespace {

struct PageButtonText
{
    const char* name;
    int textNumber;
    const char* builtin;
};

// The order must match the Page enum: pageButton() indexes the buttons built from this table by
// the enum's value, and the constructor hands out SSCommand1 to SSCommand6 by the same positions.
constexpr std::array<PageButtonText, PreferencePage::PageCount> pageButtonTexts{{
    {"SSCommand1", 108, "&General"},
    {"SSCommand2", 109, "&Settings"},
    {"SSCommand3", 110, "Printing &1"},
    {"SSCommand4", 111, "Printing &2"},
    {"SSCommand5", 23, "Printing &3"},
    {"SSCommand6", 112, "&Networking"},
}};

constexpr int OkText = 1;

} // namespace

PreferencePage::PreferencePage(App& app, Page page, const QString& builtinTitle, QWidget* parent)
    : Form(app, parent)
    , m_page(page)
    , m_builtinTitle(builtinTitle)
    , m_binder(app)
{
    setWindowTitle(builtinTitle);
    setTwipGeometry(0, 0, 9600, 7200);

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    setTwipGeometry(TabStrip1, 120, 120, 9360, 360);
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });

    for (int i = 0; i < PageCount; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(pageButtonTexts[size_t(i)].builtin), this);
        b->setObjectName(QString::fromLatin1(pageButtonTexts[size_t(i)].name));
        // The buttons stand 1230 twips apart and are 1170 wide, which leaves a gap of 60. The
        // sixth starts at 120 + 5 * 1230 = 6270 and ends at 7440, short of OK at 7920.
        setTwipGeometry(b, 120 + i * 1230, 6480, 1170, 420);
        PreferencePageButtons[size_t(i)] = b;
    }
    SSCommand1 = PreferencePageButtons[0];
    SSCommand2 = PreferencePageButtons[1];
    SSCommand3 = PreferencePageButtons[2];
    SSCommand4 = PreferencePageButtons[3];
    SSCommand5 = PreferencePageButtons[4];
    SSCommand6 = PreferencePageButtons[5];
    connect(SSCommand1, &QPushButton::clicked, this, &PreferencePage::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &PreferencePage::SSCommand2_Click);
    connect(SSCommand3, &QPushButton::clicked, this, &PreferencePage::SSCommand3_Click);
    connect(SSCommand4, &QPushButton::clicked, this, &PreferencePage::SSCommand4_Click);
    connect(SSCommand5, &QPushButton::clicked, this, &PreferencePage::SSCommand5_Click);
    connect(SSCommand6, &QPushButton::clicked, this, &PreferencePage::SSCommand6_Click);

    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    OkButton->setObjectName(page == Page::MorePrefs ? QStringLiteral("Command2") : QStringLiteral("Command1"));
    setTwipGeometry(OkButton, 7920, 6480, 1560, 420);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButton_Click(); });
    // A page has no Cancel: its close box is OK, which keeps the page open when a box
    // does not convert, so that nothing typed is lost.
    setCloseBoxAction([this] { OkButton_Click(); });
    // Laid out on the whole design screen: shown full screen.
    setProperty("fillsScreen", true);
}

PreferencePage::~PreferencePage() = default;

void PreferencePage::Form_Load()
{
    // The row is read when the page loads; the activation below already sees it.
    m_binder.load();

    // 1. Tabs, captioned from the language table.
    addTabs();
    // A page that added no tabs shows no strip; its frames, if any, are then its own affair.
    TabStrip1->setVisible(!m_tabs.isEmpty());
    // 2. The page's activation, once.
    Form_Activate();
    // 3.
    ScaleFormToScreen();
    // 4.
    if (app().state().LanguageIsDefault != 1) {
        applySkeletonTexts();
        ApplyLanguageTexts();
    }
    // 5.
    fillLists();
}

void PreferencePage::Form_Activate()
{
    ShowWizardPanel();
    // The button of the page on show is disabled; switchToPage would refuse that target anyway.
    ownPageButton()->setEnabled(false);
    activatePage();
}

void PreferencePage::applySkeletonTexts()
{
    // The tabs are captioned through tabCaption() here too, because TabStrip1_Click finds the tab
    // by comparing that same text with the strip's.
    for (int i = 0; i < PageCount; ++i) {
        const auto& t = pageButtonTexts[size_t(i)];
        PreferencePageButtons[size_t(i)]->setText(textOr(t.textNumber, QString::fromLatin1(t.builtin)));
    }
    OkButton->setText(textOr(OkText, QStringLiteral("&OK")));
    for (int i = 0; i < m_tabs.size(); ++i)
        TabStrip1->setTabText(i, tabCaption(i));
}

QString PreferencePage::textOr(int n, const QString& builtin) const
{
    const QString t = app().text(n);
    return t.isEmpty() ? builtin : t;
}

// Finds the controls by object name, so a name here must equal the one given at creation. A name
// with no control behind it, or an empty text, leaves things as they are. Check boxes take their
// text as QAbstractButton; a plain QFrame matches none of the three kinds and keeps its look.
void PreferencePage::applyTexts(std::initializer_list<std::pair<const char*, int>> captions)
{
    for (const auto& [name, n] : captions) {
        const QString t = app().text(n);
        QWidget* w = findChild<QWidget*>(QLatin1String(name));
        if (!w || t.isEmpty())
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
    }
    if (Frame1000) {
        // The button's present text is the fallback, so an empty text 119 or 120 changes nothing.
        Frame1000->Command1001->setText(textOr(119, Frame1000->Command1001->text()));
        Frame1000->Command1000->setText(textOr(120, Frame1000->Command1000->text()));
    }
}

void PreferencePage::addWizardPanel()
{
    Frame1000 = new WizardPanel(app(), this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(6600, 3000);
    Frame1000->hide();
}

void PreferencePage::hideWizardPanel()
{
    if (Frame1000)
        Frame1000->hide();
}

void PreferencePage::showTopicSteps(WizardPanel& panel, const std::optional<QString>& steps)
{
    const RuntimeState& st = app().state();
    if (st.WizardActive != 1)
        return;
    // No value means the topic has no steps here and hides the panel; an empty string is still a
    // value and shows the panel without step text.
    if (!steps) {
        panel.hide();
        return;
    }
    panel.setCaption(st.WizardTopic);
    panel.applyStepFontSize(st.ScreenScaleX);
    panel.setStepText(*steps);
    panel.showAndRefresh();
}

void PreferencePage::addTab(int textNumber, const QString& builtinCaption, QWidget* frame)
{
    // The record goes in before the strip's tab is made, since tabCaption() reads the caption from
    // m_tabs.
    m_tabs.append({textNumber, builtinCaption, frame});
    // Qt makes the first tab added to an empty strip current and signals it; the block keeps
    // TabStrip1_Click from running while the tabs are still being built.
    const QSignalBlocker block(TabStrip1);
    TabStrip1->addTab(tabCaption(int(m_tabs.size()) - 1));
    // Only the current tab's frame is shown. For the first tab the index 0 equals size 1 - 1, so
    // its frame appears; the second compares 0 with 1 and stays hidden.
    if (frame)
        frame->setVisible(TabStrip1->currentIndex() == m_tabs.size() - 1);
}

void PreferencePage::guardNumberBox(QLineEdit* box, NumericKeys keys, const QString& emptyValue)
{
    NumericKeyFilter::install(app(), box, keys);
    // setText raises textChanged again from inside this handler; the nested call finds the box
    // filled and stops there.
    connect(box, &QLineEdit::textChanged, box, [box, emptyValue](const QString& text) {
        if (text.isEmpty())
            box->setText(emptyValue);
    });
}

QString PreferencePage::tabCaption(int index) const
{
    if (index < 0 || index >= m_tabs.size())
        return {};
    return textOr(m_tabs[index].textNumber, m_tabs[index].builtin);
}

void PreferencePage::TabStrip1_Click()
{
    const QString selected = TabStrip1->tabText(TabStrip1->currentIndex());
    int match = -1;
    // The first tab with the selected caption wins, so the captions of one page need to differ
    // from each other.
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (tabCaption(i) == selected) {
            match = i;
            break;
        }
    }
    if (match < 0)
        return;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].frame)
            m_tabs[i].frame->setVisible(i == match);
    }
}

bool PreferencePage::storeRow()
{
    return m_binder.store(storeFailureMessage());
}

void PreferencePage::endGuidedHelp()
{
    // With the flag at 0, showTopicSteps returns at once, so a later activation does not bring the
    // panel back through it.
    app().state().WizardActive = 0;
    hideWizardPanel();
}

bool PreferencePage::beforeLeaving(Leaving how)
{
    // On a page with a guided-help panel, whatever topic its own endGuidedHelp keeps
    // going, another page ends it.
    if (how == Leaving::ToPage && Frame1000)
        PreferencePage::endGuidedHelp();
    return true;
}

QList<PreferencePage::Page> PreferencePage::pagesUnloadedAtLowestSpeed() const
{
    return {Page::Form5, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::Prefs5, Page::MorePrefs};
}

// The cheap refusals come first, before anything is changed. The row is stored before the target
// is opened, so the target loads from settings that already hold this page's edits. If the opener
// yields no page, the row stays stored and this page stays in view.
bool PreferencePage::switchToPage(Page target)
{
    PreferencePages& pages = preferencePages(app());
    if (target == m_page || !pages.hasOpener(target))
        return false;
    if (!beforeLeaving(Leaving::ToPage))
        return false;
    // A row that cannot be stored keeps the user here with the edits in the boxes.
    if (!storeRow())
        return false;
    PreferencePage* next = pages.open(target);
    if (!next)
        return false;
    // A page that was already loaded still shows what it read earlier, so its row is read again
    // before it appears.
    next->binder().refresh();
    app().show(*next);
    next->enterEdit();
    // Needed for the General page, which ReturnFromPreferences leaves disabled.
    next->setEnabled(true);
    hide();
    return true;
}

void PreferencePage::OkButton_Click()
{
    ReturnFromPreferences();
}

bool PreferencePage::ReturnFromPreferences()
{
    App& a = app();
    RuntimeState& st = a.state();
    PreferencePages& pages = preferencePages(a);

    // The row is stored first: when it cannot be, the page stays as it was and nothing of
    // the return has happened yet.
    if (!beforeLeaving(Leaving::Return))
        return false;
    if (!storeRow())
        return false;

    // 1. The touch screen to return to.
    if (pages.chooseTouchScreen) {
        // A chooser that returns null leaves the current ActiveTouchScreen in force.
        if (Form* screen = pages.chooseTouchScreen(a))
            st.ActiveTouchScreen = screen;
    }
    // 2. to 4.
    endGuidedHelp();
    st.TouchFontsApplied = 0;
    // Read after storeRow, so a currency symbol just typed is the one the program goes on with.
    st.CurrencySymbol = a.settings().field(QStringLiteral("Global3"), QStringLiteral("Currency")).toString();
    // The sale screens' status bar says whether QuickSell is on: it tells the switch as
    // the POS page now stores it, not as it was when the program started.
    st.QuickSellAtStart = a.settings().flag(QStringLiteral("QuickSell"));
    // 6. The sales archive used by Regenerate.
    if (variantFlag(a.settings().field(QStringLiteral("Local"), QStringLiteral("YN2")))) {
        st.SalesArchiveFolder = st.RegeneratePathAtStart;
        st.SalesArchiveInUse = 1;
    } else {
        st.SalesArchiveFolder.clear();
        st.SalesArchiveInUse = 0;
    }
    // 7.
    if (PreferencePage* general = pages.loaded(Page::Form5))
        general->setEnabled(false);
    // An opener that takes the page back ends the return here: the touch screen is not shown, and
    // the hiding and unloading below do not run.
    if (returnToOpener())
        return true;
    // 8. Back to the touch screen, or to the transaction manager when the pages were
    // opened from its log-in.
    Form* screen = st.ActiveTouchScreen;
    if (st.PrefsFromLogIn == 1) {
        // Cleared at once, so that the next OK goes to the touch screen unless the pages are again
        // opened from the log-in.
        st.PrefsFromLogIn = 0;
        if (screen) {
            // The touch screen is shown but takes no input while the transaction manager is up.
            screen->setEnabled(false);
            a.show(*screen);
            if (pages.MenuCaptionsModule1)
                pages.MenuCaptionsModule1(*screen);
            if (pages.SelectFirstGroup)
                pages.SelectFirstGroup(*screen);
        }
        if (pages.showForm7)
            pages.showForm7(a);
    } else if (screen) {
        screen->setEnabled(true);
        a.show(*screen);
        if (pages.MenuCaptionsModule1)
            pages.MenuCaptionsModule1(*screen);
        if (pages.SelectFirstGroup)
            pages.SelectFirstGroup(*screen);
        if (pages.focusEntryBox)
            pages.focusEntryBox(*screen);
    }
    // 9.
    hide();
    // 10. At the lowest speed level the pages do not stay loaded.
    const QString lowest = a.text(413);
    // The test for an empty text matters: without it an empty SpeedLevel would equal a missing
    // text 413 and the pages would be unloaded. The default list includes the page running this
    // code, so no member of it may be used after the unload.
    if (!lowest.isEmpty() && st.SpeedLevel == lowest)
        pages.unload(pagesUnloadedAtLowestSpeed());
    return true;
}

PreferencePages::PreferencePages(App& app)
    : QObject(&app)
    , m_app(app)
{
    setObjectName(QStringLiteral("PreferencePages"));
}

void providePreferencePages(App& app, std::function<void(PreferencePages& pages)> registration)
{
    // Held with the App's ports: each application object has pages of its own, registered
    // as its program said.
    auto held = std::make_shared<QPointer<PreferencePages>>();
    providePort<PreferencePages>(
        app,
        [held, registration = std::move(registration)](App& a) -> PreferencePages& {
            // The pointer is shared by both functions, so the second one sees what the first
            // created. Being a QPointer, it turns null when the App deletes its child, rather than
            // dangling. It is set before the registration runs, so a request for the pages from
            // within the registration finds this same object.
            if (!*held) {
                *held = new PreferencePages(a);
                if (registration)
                    registration(**held);
            }
            return **held;
        },
        [held](const App&) -> PreferencePages* { return held->data(); });
}

PreferencePages& preferencePages(App& app)
{
    return port<PreferencePages>(app);
}

PreferencePages* loadedPreferencePages(const App& app)
{
    return loadedPort<PreferencePages>(app);
}

void PreferencePages::unloadNetworkingPage()
{
    unload({Page::MorePrefs});
}

Form* PreferencePages::printLayoutPage(bool orderForm)
{
    return open(orderForm ? Page::Prefs5 : Page::Prefs3);
}

void PreferencePages::editAlone(Form& window)
{
    auto* page = qobject_cast<PreferencePage*>(&window);
    if (!page)
        return;
    // With the page buttons off, the page is left through OK or its close box, which does the
    // same.
    for (QPushButton* b : page->PreferencePageButtons) {
        if (b)
            b->setEnabled(false);
    }
    page->enterEdit();
}

void PreferencePages::setOpener(Page page, Opener opener)
{
    m_openers[page] = std::move(opener);
}

bool PreferencePages::hasOpener(Page page) const
{
    // An opener registered as an empty function counts as none, which keeps open() from calling
    // it.
    auto it = m_openers.find(page);
    return it != m_openers.end() && it->second;
}

PreferencePage* PreferencePages::open(Page page)
{
    // A loaded page is reused, so there is one window per page and its opener runs only when none
    // is loaded. Showing it is left to the caller.
    if (PreferencePage* p = loaded(page))
        return p;
    if (!hasOpener(page))
        return nullptr;
    return &m_openers[page](m_app);
}

PreferencePage* PreferencePages::loaded(Page page) const
{
    // Searched afresh at each call instead of remembered, so a page unloaded elsewhere leaves no
    // stale pointer here.
    for (Form* f : m_app.loadedForms()) {
        auto* p = qobject_cast<PreferencePage*>(f);
        if (p && p->page() == page)
            return p;
    }
    return nullptr;
}

void PreferencePages::unload(const QList<Page>& pages)
{
    for (const Page page : pages) {
        if (PreferencePage* p = loaded(page))
            m_app.unload(*p);
    }
}

void PreferencePages::unloadAll()
{
    unload({Page::Form5, Page::Prefs2, Page::Prefs3, Page::Prefs4, Page::Prefs5, Page::MorePrefs});
}

} // namespace qv
