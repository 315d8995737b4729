#pragma once

#include "core/NumericGuards.h"
#include "core/data/Binder.h"
#include "core/ports/Preferences.h"
#include "platform/Form.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QPushButton;
class QTabBar;

namespace qv {

class PreferencePages;
class WizardPanel;

// Base of the six preference pages (Form5 General, Prefs2 POS settings, Prefs3 Printing 1,
// Prefs4 Printing 2, Prefs5 Printing 3, MorePrefs Networking). A page is a view of rows of
// the settings record: its Binder shows them on entry and stores them when the page is
// left. There is no Cancel; a page is left only by its page buttons or its OK, and a row
// that cannot be stored keeps the page open with message 1277 (or the page's own).
//
// The skeleton fixes the order of what all pages do; a page fills in its parts by
// overriding the protected hooks:
//   load:      bind the row, add the tabs (addTabs) and caption them, run the activation
//              once, ScaleFormToScreen, ApplyLanguageTexts unless the language is the
//              default one, fillLists;
//   activate:  ShowWizardPanel, disable the page's own page button, activatePage.
class PreferencePage : public Form
{
    Q_OBJECT
public:
    // The six pages, named as their windows.
    enum class Page { Form5, Prefs2, Prefs3, Prefs4, Prefs5, MorePrefs };
    static constexpr int PageCount = 6;

    // `builtinTitle` is the window caption kept under the default language.
    PreferencePage(App& app, Page page, const QString& builtinTitle, QWidget* parent = nullptr);
    ~PreferencePage() override;

    Page page() const { return m_page; }
    Binder& binder() { return m_binder; }

    void Form_Load() override;
    void Form_Activate() override;

    // Controls every page carries.
    QTabBar* TabStrip1 = nullptr;
    QPushButton* SSCommand1 = nullptr; // "&General"
    QPushButton* SSCommand2 = nullptr; // "&Settings"
    QPushButton* SSCommand3 = nullptr; // "Printing &1"
    QPushButton* SSCommand4 = nullptr; // "Printing &2"
    QPushButton* SSCommand5 = nullptr; // "Printing &3"
    QPushButton* SSCommand6 = nullptr; // "&Networking"
    std::array<QPushButton*, PageCount> PreferencePageButtons{};
    // OK: Command1, on the Networking page Command2.
    QPushButton* OkButton = nullptr;
    // The guided-help panel of a page that has one (addWizardPanel), else nullptr.
    WizardPanel* Frame1000 = nullptr;

    // The page button of a page, and its own.
    QPushButton* pageButton(Page page) const { return PreferencePageButtons[size_t(page)]; }
    QPushButton* ownPageButton() const { return pageButton(m_page); }

    // Tab strip: shows the frame of the tab whose caption is selected, hides the others;
    // a caption matching no tab changes nothing.
    virtual void TabStrip1_Click();

    void SSCommand1_Click() { switchToPage(Page::Form5); }
    void SSCommand2_Click() { switchToPage(Page::Prefs2); }
    void SSCommand3_Click() { switchToPage(Page::Prefs3); }
    void SSCommand4_Click() { switchToPage(Page::Prefs4); }
    void SSCommand5_Click() { switchToPage(Page::Prefs5); }
    void SSCommand6_Click() { switchToPage(Page::MorePrefs); }

    // Leaves this page for another: the page's own steps, store the row, show the target
    // (its row refreshed and in edit), enable it, hide this page. False when the page stays
    // (a step refused or the row could not be stored).
    bool switchToPage(Page target);

    // OK: back to the sale screen (or the transaction manager). False when the page stays
    // because its row could not be stored; then nothing else has happened.
    bool ReturnFromPreferences();

    // The OK button's Click; ReturnFromPreferences unless a page does more.
    virtual void OkButton_Click();

    // Puts the page's row into edit (the opener and page switching call it on showing the
    // page). The settings rows need nothing; a page over a recordset overrides it.
    virtual void enterEdit() {}

protected:
    // Load step 1: add the tabs (addTab) of the page.
    virtual void addTabs() {}
    // The page's own settings of controls at activation (run by every activation, and
    // once by the load).
    virtual void activatePage() {}
    // Load step 3; the page's scaling to the screen.
    virtual void ScaleFormToScreen() {}
    // Load step 4 (not under the default language): captions and labels by text number.
    // The skeleton's own captions (page buttons, OK, window title) are set before it runs.
    virtual void ApplyLanguageTexts() {}
    // Load step 5.
    virtual void fillLists() {}
    // The guided-help panel of the page.
    virtual void ShowWizardPanel() {}
    // Hides the page's panel, if it has one.
    void hideWizardPanel();
    // Step 2 of ReturnFromPreferences: end the guided help.
    virtual void endGuidedHelp();

    enum class Leaving { ToPage, Return };
    // The page's own steps before it stores its row and is left; false keeps the page
    // (after the page told the user why). By default, on a page with a guided-help panel,
    // leaving for another page ends the guided help and hides the panel (the return does
    // that in endGuidedHelp).
    virtual bool beforeLeaving(Leaving how);
    // Stores the page's row(s); by default every bound table with message
    // storeFailureMessage() on failure.
    virtual bool storeRow();
    virtual int storeFailureMessage() const { return 1277; }
    // After step 7 of ReturnFromPreferences: a page opened alone from another window (the
    // print preview) goes back there instead of to the sale screen; true ends the return.
    virtual bool returnToOpener() { return false; }
    // The pages unloaded by ReturnFromPreferences at the lowest speed level, in order.
    virtual QList<Page> pagesUnloadedAtLowestSpeed() const;

    // Adds a tab: its caption is text `textNumber` (the built-in caption while that text is
    // empty) and it shows `frame`.
    void addTab(int textNumber, const QString& builtinCaption, QWidget* frame);
    QString tabCaption(int index) const;
    // Entry guards of a number box: the key filter of `keys` (the decimal symbol read at
    // each key press) and, when the box becomes empty, `emptyValue` put into it at once.
    void guardNumberBox(QLineEdit* box, NumericKeys keys, const QString& emptyValue = QStringLiteral("0"));
    // Creates the page's guided-help panel `Frame1000`, hidden until the wizard shows it.
    void addWizardPanel();
    // The guided-help panel of a page whose steps depend on the topic (and tab): nothing
    // happens while the wizard is not running; otherwise the panel shows `steps` under
    // the topic, or is hidden when the page has no steps for the topic.
    void showTopicSteps(WizardPanel& panel, const std::optional<QString>& steps);
    // Captions by text number: each named label, button, check box or frame of the page
    // takes its text, unless the text is empty; the guided-help panel's Quit and Hide
    // take texts 119 and 120.
    void applyTexts(std::initializer_list<std::pair<const char*, int>> captions);
    // Text n of the language table, or `builtin` when that text is empty.
    QString textOr(int n, const QString& builtin) const;

private:
    struct Tab
    {
        int textNumber = 0;
        QString builtin;
        QWidget* frame = nullptr;
    };

    void applySkeletonTexts();

    Page m_page;
    QString m_builtinTitle;
    Binder m_binder;
    QList<Tab> m_tabs;
};

// The preference pages of one App: how each is opened (the page windows register their
// openers) and what the pages call on windows of other subsystems when they return to
// the sale screen. Created on first use as a child of the App.
class PreferencePages : public QObject, public Preferences
{
    Q_OBJECT
public:
    using Page = PreferencePage::Page;
    using Opener = std::function<PreferencePage&(App&)>;

    explicit PreferencePages(App& app);

    // How a page window is loaded, e.g. [](App& a) -> PreferencePage& { return a.form<Form5>(); }.
    void setOpener(Page page, Opener opener);
    bool hasOpener(Page page) const;
    // The page, loaded (hidden) when it is not; nullptr when no opener is registered.
    PreferencePage* open(Page page);
    // The page when it is loaded, else nullptr (never loads it).
    PreferencePage* loaded(Page page) const;
    // Unloads the pages that are loaded, in the order given.
    void unload(const QList<Page>& pages);
    void unloadAll();

    void unloadNetworkingPage() override;
    Form* printLayoutPage(bool orderForm) override;
    void editAlone(Form& page) override;

    // What ReturnFromPreferences calls outside the pages.
    // The touch screen to use (Touch1, Touch1LB, Touch2 or Touch2LB by MonoTouchScreen and
    // LargeButtons); it becomes ActiveTouchScreen. Unset: ActiveTouchScreen is kept.
    std::function<Form*(App&)> chooseTouchScreen;
    // Members of the touch screen: captions of group page 1, the first group
    // (Command60_Click), the keyboard to its entry box Text18.
    std::function<void(Form&)> MenuCaptionsModule1;
    std::function<void(Form&)> SelectFirstGroup;
    std::function<void(Form&)> focusEntryBox;
    // Shows and refreshes the transaction manager Form7.
    std::function<void(App&)> showForm7;

private:
    App& m_app;
    std::map<Page, Opener> m_openers;
};

// The preference pages of the App, created on first use with the page windows and the
// touch-screen members registered by the registration the program said for it. Ends the
// program naming them when the program said none.
PreferencePages& preferencePages(App& app);
// The preference pages of the App when they were created, else nullptr.
PreferencePages* loadedPreferencePages(const App& app);
// Says for this application object what registers the six page windows and what the
// return to the sale screen calls; said once by the program that opens the pages.
void providePreferencePages(App& app, std::function<void(PreferencePages& pages)> registration);

} // namespace qv
