#pragma once

#include "settings/PreferencePage.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class HelpTooltips;

// "Preferences - Networking": where this station finds its data. The station's row of
// `Local` (remote folders, file and table names per database, the regenerate folder,
// shared open sales) and the multi-user interlock switch of Global3. Everything but the
// regenerate switch and folder takes effect at the next start.
class MorePrefs : public PreferencePage
{
    Q_OBJECT
public:
    explicit MorePrefs(App& app);

    void Form_Load() override;
    void TabStrip1_Click() override;
    // OK: the regenerate folder typed here is in force at once.
    void OkButton_Click() override;
    // "Defeat MultiUser Interlock": every flag file set to 0 at once.
    void Image7_Click();
    // The page alone, on the database server's tab, for the start-up window before the
    // shop's data is chosen: its OK stores the page and runs `back` instead of going on to
    // a sale screen.
    void editFromStartUp(std::function<void()> back);

    QFrame* Frame4 = nullptr;  // remote data sources tab
    QFrame* Frame5 = nullptr;  // simultaneous transactions tab
    QFrame* ServerTab = nullptr; // the shop's database server
    QFrame* Frame11 = nullptr; // "Remote Data Sources"

    // Per database: location, connect string, file name, table name, switch.
    QLineEdit* T04 = nullptr;  QComboBox* C01 = nullptr;    QLineEdit* T01 = nullptr; QLineEdit* T13 = nullptr; QCheckBox* Chk18 = nullptr; // inventory
    QLineEdit* T02 = nullptr;  QComboBox* C02 = nullptr;    QLineEdit* T05 = nullptr; QLineEdit* T12 = nullptr; QCheckBox* Chk01 = nullptr; // customers
    QLineEdit* Text2 = nullptr; QComboBox* Combo1 = nullptr; QLineEdit* Text4 = nullptr; QLineEdit* Text1 = nullptr; QCheckBox* Check2 = nullptr; // suppliers
    QLineEdit* T07 = nullptr;  QCheckBox* Chk02 = nullptr;  // sales
    QLineEdit* T03 = nullptr;  QCheckBox* Chk03 = nullptr;  // global prefs
    QLineEdit* Text6 = nullptr; QCheckBox* Check5 = nullptr; // languages (hidden)
    QLineEdit* Text5 = nullptr; QCheckBox* Check4 = nullptr; // accounting data (hidden unless revealed)
    QLabel* Label14 = nullptr;
    QCheckBox* Chk04 = nullptr;  // remote data paths in use (shown only)
    QCheckBox* Check6 = nullptr; // Allow MultiUser Interlock
    QToolButton* Image7 = nullptr; // Defeat MultiUser Interlock
    QCheckBox* Check1 = nullptr; // regenerate from the remote path
    QLineEdit* Text3 = nullptr;  // regenerate folder, as shown
    QLineEdit* RegenerateFolder = nullptr; // the same as stored (hidden)
    QFrame* Frame2 = nullptr;    // simultaneous transactions access
    QCheckBox* Check3 = nullptr; // allow multiple user access
    QLabel* Label15 = nullptr;

    // The shop's database server, the place of the shared tables when Remote is chosen at
    // start: the tick, then where the server is, the database and the user the station logs
    // in as. No password box: the server's own means let the station in.
    QCheckBox* ServerOn = nullptr;
    QLineEdit* ServerHost = nullptr;
    QLineEdit* ServerPort = nullptr;
    QLineEdit* ServerDatabase = nullptr;
    QLineEdit* ServerUser = nullptr;
    // Tries the values typed and says what the next Remote would meet there.
    QPushButton* ServerTest = nullptr;

protected:
    void addTabs() override;
    void activatePage() override;
    void ScaleFormToScreen() override;
    void ApplyLanguageTexts() override;
    bool beforeLeaving(Leaving how) override;
    QList<Page> pagesUnloadedAtLowestSpeed() const override;

private:
    std::function<void()> m_backToStartUp;
    void buildServerTab();
    // The server's boxes are open while its tick is set.
    void enableServerBoxes();
    void testServerConnection();

    HelpTooltips* m_tooltips = nullptr;
};

} // namespace qv
