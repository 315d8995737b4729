#pragma once

#include "platform/Form.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qv {

class Database;
class TouchScreen;

// The start-up and connection window: prepares the data files and the run-time state,
// asks for the optional access password, lets the operator connect to the local data or
// to a server's data, offers to reset interlock flags left set, chooses this station's
// sale screen, shows it and closes itself.
//
// The wait for Local or Remote is event-driven: the blinking of the language labels runs
// on a timer, and a click on Local or Remote settles the connection at once.
class Form3 : public Form
{
    Q_OBJECT
public:
    enum class Stage { Loaded, Access, Waiting, Done };

    explicit Form3(App& app);
    ~Form3() override;

    // The program's start: the window is shown as its load lays it out, before the data
    // files other than the settings are checked, with nothing written and every control
    // inert; `checks` runs from the event loop once the window is up. When they pass,
    // the window loads and activates as show() does; when they fail, the program's event
    // loop ends with 1.
    static Form3& showBeforeChecks(App& app, std::function<bool()> checks);

    void Form_Load() override;
    void Form_Activate() override;

    void Command1_Click(); // OK
    void Command2_Click(); // Change Password (access)
    void Command3_Click(); // Import
    void Command4_Click(); // Local
    void Command5_Click(); // Remote
    void Command6_Click(); // Change NW Password
    void Check1_GotFocus();
    void Check1_Click();
    void Check3_Click();
    void Image2_Click(); // minimise
    void Image4_Click(); // end the program at once

    Stage stage() const { return m_stage; }

    // Milliseconds before OK runs by itself when no access password is asked (negative:
    // never; tests drive OK themselves).
    void setAutoOkDelay(int ms) { m_autoOkMs = ms; }
    // Starts the maintenance program; true when it started. Tests replace it.
    std::function<bool(App&)> startUtility;
    // Ends the program at once (`Image4`). Tests replace it.
    std::function<void()> endProgram;
    // The mount table Remote reads for the options of the shared folders. Tests give one
    // of their own.
    QString mountTable = QStringLiteral("/proc/self/mountinfo");

    // Controls other code and tests reach.
    QLabel* Label14 = nullptr;  // title
    QLabel* Label4 = nullptr;   // version
    QLabel* Label1 = nullptr;   // access password prompt
    QLineEdit* Text1 = nullptr; // access password / code word
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text6 = nullptr; // network password
    QPushButton* Command5 = nullptr; // Remote
    QPushButton* Command4 = nullptr; // Local
    QPushButton* Command6 = nullptr; // Change NW Password
    QPushButton* Command3 = nullptr; // Import
    QCheckBox* Check1 = nullptr; // simultaneous transactions (Global.YN8)
    QCheckBox* Check3 = nullptr; // colour touch screen (Local.YN8)
    QCheckBox* Check2 = nullptr; // accounting interface, hidden mode only
    QLabel* Label15 = nullptr;
    QLabel* Label6 = nullptr;  // English
    QLabel* Label16 = nullptr; // French
    QLabel* Label11 = nullptr; // German
    QLabel* Label10 = nullptr; // Italian
    QLabel* Label8 = nullptr;  // Portuguese
    QLabel* Label7 = nullptr;  // Spanish
    QLabel* Image6 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image4 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showTitle();
    // The window as its load and activation show it, read from the settings alone.
    void showBeforeLoad();
    // Shows the access password prompt when the settings ask for it; true then.
    bool showAccessPrompt();
    void applyLanguageTexts();
    // The texts that say what this build is and where its updates come from.
    void showBuildTexts();
    void settlePriceLevel();
    // The Global record the start-up reads its busy flag from: local, or the server's
    // after a successful Remote.
    Database* startupGlobal();
    // Back to the local Global record after a refused Remote.
    void workOnLocalRecord();
    // Whether a press of the start stops because the Utility works on the data (1359), or
    // because whether it does cannot be read; the operator is told which.
    bool utilityStopsTheStart();
    // After an accepted Remote: true when every remote data file in use exists; else the
    // operator was told which are missing and chose Local (run here) or to wait.
    bool remoteDataFilesPresent();
    bool remoteLocksHold();
    // With the shared tables on the shop's server: whether it answers; when it does not,
    // the operator is told and the window stays (false).
    bool serverAnswers();
    // Local on a station whose Networking page names the shop's database server: true
    // when the operator says to sell into this computer's copies all the same; else the
    // window stays, the keyboard on the network password box.
    bool localBesideServerAllowed();
    // The Networking page alone over the waiting window; its OK brings the window back.
    void openNetworkingPage();
    void setAccountingOption();
    void blinkStep();
    // Runs after Local or Remote while waiting: checks the choice and, when accepted,
    // finishes the start-up.
    void connectionChosen();
    void finishStartUp();
    void chooseSaleScreen();
    void showStartScreen();

    Stage m_stage = Stage::Loaded;
    bool m_held = false;           // shown before the checks: not loaded, inert
    bool m_scaledBeforeLoad = false;
    int m_autoOkMs = 2000;
    bool m_activatedOnce = false;
    qint16 CancelClicked = 0;
    qint16 Check1GotFocus = 0;
    QString NewPW;
    QString Text5; // the stored access password (hash)
    QString Text2; // the stored network password (hash)
    Database* m_globalDb = nullptr; // null: the local Prefs.db
    qint64 m_utilityPid = 0;        // the Utility started by Import, 0 for none
    QTimer* m_blink = nullptr;
    int m_blinkStep = 0;
    TouchScreen* m_touchScreen = nullptr;
};

} // namespace qv
