#pragma once

#include "core/ports/TransactionManager.h"
#include "checkout/SimultaneousTransactions.h"
#include "platform/Form.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace qv {

class Sound;
class WizardPanel;

// The window between two sales: logs the operator in by the access mode of the General
// page, lets the operator choose sales or job costing, keeps the simultaneous open
// transactions (the "Transaction Manager" frame: numbers, details, New, Update Details,
// Clear Data, Auto Trans Manager, Show All Details) and on OK hands over to the sale
// screen in use, resuming an open transaction by re-posting its stored lines through the
// Price Computer working unseen. While it waits with no open sale it counts idle time
// towards the automatic backup, and it is where the guided help is started.
//
// OK unloads the window (so every showing loads it afresh); only OK's path that starts a
// new transaction after its notice merely hides it.
class Form7 : public Form, public TransactionManager
{
    Q_OBJECT
public:
    explicit Form7(App& app);
    ~Form7() override;

    // The window's width in twips of the design screen.
    static constexpr double ManagerWidth = 9480;

    void Form_Load() override;
    void Form_Activate() override;
    // Another window took the operator: the help panel goes.
    void Form_Deactivate();

    // ---- Log-in and hand-over ---------------------------------------------------------
    void Command1_Click(); // OK
    void Command2_Click(); // Prefs
    void Command3_Click(); // Log Out
    void Option1_Click();  // Sales
    void Option4_Click();  // Job Costing
    void Image2_Click();   // information
    void Image3_Click();   // minimise

    // ---- Transaction manager ------------------------------------------------------------
    // New; false when no free number could be read (told, the number shown kept).
    bool Command4_Click();
    void Command5_Click(); // Update Details
    void Command6_Click(); // Clear Data
    void Command7_Click(); // Trans Manager [F5]
    // Selects the transaction in Combo1's text; true when it is an open one (lines carry
    // the number) that this program now has in hand. A sale another till left is taken
    // up only when the operator chose it, never when the window stands on a number itself.
    bool Combo1_Click(bool operatorsChoice = true);
    // The windows that come back here after a sale put the first number in the box: a
    // number another running program holds is not offered, the box then shows the one this
    // program has in hand.
    void ShowFirstNumber() override;
    Form& managerWindow() override { return *this; }
    QWidget* offerLogInBetweenSales(bool simultaneous) override;
    void Check2_Click();   // Auto Trans Manager
    void Check2_GotFocus();
    void Check3_Click();   // Show All Details
    void List2_Click();
    void List2_DblClick();
    void Image1_Click();   // exit
    // Lists the open transactions in the number box. A list that cannot be read is told
    // (or, with `tell` off, only logged) and false returned.
    bool PopulateF7Combo1(bool tell = true);
    void PopulateF7List2();
    void UpdateCaption();

    // One run of the automatic backup; `autoBackup`, when set, is what it runs instead.
    void AutoBackupRoutine();
    std::function<void()> autoBackup;

    // ---- Guided help ----------------------------------------------------------------------
    void Image101_Click(); // start the wizard
    void Image4_Click();   // close the wizard start
    void Combo2_Click();
    void Combo2_Typed(const QString& text);
    void Command8_Click(); // Next
    void Command9_Click(); // Cancel
    // The topic list offered, by text number (1652 only while a numbered open line exists).
    static QList<int> wizardTopicNumbers(bool numberedLineOpen);
    // The step text numbers of this window for a topic text number.
    static QList<int> wizardStepTexts(int topic);

    // ---- Keys -------------------------------------------------------------------------------
    // F4 (OK, then the Main Menu) and F5 (Trans Manager). True when handled.
    bool KeyDown(int key);

    // The General preference page, opened after the administrator password; unset, the
    // preferences open as from the Main Menu.
    std::function<void()> openGeneralPage;
    // The orderly exit of the program, run by the exit picture's Yes; unset, ExitProgram.
    std::function<void()> exitProgram;
    // Milliseconds of one pass of the idle wait (100; tests shorten it).
    void setIdlePassMs(int ms);
    bool idleWaitRunning() const;
    // The notice on OK stays 500 or 1000 ms; tests turn the pauses off (the notice of a
    // resumed transaction, which waits for nothing, is then not shown at all).
    bool noticePauses = true;
    // How long the notice of a resumed transaction stays over the sale screen.
    static constexpr int ResumeNoticeMs = 1000;

    // ---- Controls ---------------------------------------------------------------------------
    QFrame* Frame2 = nullptr;          // the main buttons
    QListWidget* List1 = nullptr;      // user names
    QLabel* Label1 = nullptr;          // "Select User Name"
    QLineEdit* Text1 = nullptr;        // user password
    QLabel* Label2 = nullptr;          // "User Password"
    QPushButton* Command1 = nullptr;   // &OK
    QPushButton* Command3 = nullptr;   // &Log Out
    QPushButton* Command2 = nullptr;   // &Prefs
    QPushButton* Command7 = nullptr;   // &Trans Manager [F5]
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;   // Sales
    QRadioButton* Option4 = nullptr;   // Job Costing
    QGroupBox* Frame3 = nullptr;       // "Transaction Manager"
    QComboBox* Combo1 = nullptr;       // `SelectedTransactionNumber`
    QLineEdit* Text3 = nullptr;        // details
    QPushButton* Command4 = nullptr;   // &New
    QPushButton* Command5 = nullptr;   // &Update Details
    QPushButton* Command6 = nullptr;   // &Clear Data
    QCheckBox* Check3 = nullptr;       // Show All Details
    QLabel* Label6 = nullptr;          // "Trans No"
    QLabel* Label7 = nullptr;          // "Details"
    QCheckBox* Check2 = nullptr;       // &Auto Trans Manager
    QListWidget* List2 = nullptr;      // open transactions
    QFrame* Frame4 = nullptr;          // notice on OK
    QLabel* Label8 = nullptr;          // "Existing Transaction"
    QLabel* Label10 = nullptr;         // "No Details"
    QLabel* Label4 = nullptr;          // "Data source:"
    QLabel* Label5 = nullptr;          // "Local"
    QLabel* Label9 = nullptr;          // accounting-interface status
    QLabel* Label11 = nullptr;         // "Auto-Backup in Progress"
    QLabel* Label3 = nullptr;          // clock
    QCheckBox* Check1 = nullptr;       // "Don't move!"
    QToolButton* Image1 = nullptr;     // exit
    QToolButton* Image2 = nullptr;     // information
    QToolButton* Image3 = nullptr;     // minimise
    QTimer* Timer1 = nullptr;          // clock
    // Guided help
    QFrame* Frame5 = nullptr;
    QToolButton* Image101 = nullptr;   // start the wizard
    QToolButton* Image4 = nullptr;     // close
    QLabel* Label13 = nullptr;         // "Need help from the Wizard?"
    QGroupBox* Frame7 = nullptr;       // "Select Wizard Topic"
    QComboBox* Combo2 = nullptr;
    QPushButton* Command8 = nullptr;   // Next
    QPushButton* Command9 = nullptr;   // Cancel
    QLabel* Label14 = nullptr;
    QLabel* Label16 = nullptr;
    WizardPanel* Frame1000 = nullptr;  // the help panel

    // ---- Window flags ---------------------------------------------------------------------
    qint16 Check2Hold = 0;
    qint16 IssueNewTrans = 0;
    qint16 AllowActionOnOldRecords = 0;
    qint16 Check2GotFocus = 0;
    QString TempDetail;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // The frames of buildControls, in the order it builds them: the log-in and the main
    // buttons, the transaction manager and the notice over it, the status row and the
    // timers, the guided help.
    void buildLogIn();
    void buildTransactionManager();
    void buildStatusRow();
    void buildGuidedHelp();
    void applyLanguageTexts();
    void activationSteps();
    bool logInDue() const;
    // Log-in of OK step 2; false when OK stops.
    bool logIn();
    void newTransactionHandOver();
    // The lines OK resumes, read before the window goes: the first open line's number
    // (nothing when the table is empty) and every stored field of the lines of the
    // transaction in hand.
    struct ResumedLines
    {
        std::optional<int> first;
        QList<QVariantMap> rows;
    };
    // Reads them; a read that fails is told (the data file named) and false returned: the
    // window stays with the transaction in hand, and the next OK reads again.
    bool readResumedLines(ResumedLines& lines);
    void resumeHandOver(const ResumedLines& lines);
    void fallbackHandOver();
    // The notice of a resumed transaction (Label8 and Label10 as OK set them) over the sale
    // screen now in front, for `ms`, and its whoosh, without holding the screen.
    void showNoticeOverSaleScreen(int ms);
    void unloadSchedule();
    void setCheck2ByProgram(bool ticked);
    void setWizardText(const QList<int>& texts);
    void showWizardPanel(const QString& topic);
    void hideWizardPanel();
    // OK and Prefs end a wizard on the log-in topic: its panel goes, the start picture
    // comes back.
    void endLogInWizard();
    void startIdleWait();
    void idlePass();
    void Timer1_Timer();
    void pause(int ms);
    Sound& sound();
    // The first open line's number, or nothing when the table is empty or unreadable.
    // The number box's list of the open transactions and the details of the one in hand.
    void listNumbers(const SimultaneousTransactions::NumberList& list);
    std::optional<int> firstLineNumber();
    // The same with the open lines as offered here into `lines`; nothing there when they
    // cannot be read.
    std::optional<int> firstLineNumber(std::optional<QList<OpenSaleLines::OpenLine>>& lines);
    static std::optional<int> firstNumberOf(const std::optional<QList<OpenSaleLines::OpenLine>>& lines);
    // Shows `number` in the number box with the box's list standing on it when listed.
    void showNumber(const QString& number);
    // The operator picked `number` from the number box's list or the details list (or
    // typed it and pressed Enter): it is selected, and when it is an open transaction OK
    // resumes it, also after New had offered the next free number.
    void pickTransaction(const QString& number);
    // True while another running program has transaction `stn` in hand.
    bool heldElsewhere(int stn);
    // The transaction in hand is this program's own: when another running program holds
    // it, the next free number is taken instead (a new, empty transaction).
    void keepOwnTransaction();

    std::unique_ptr<OpenSaleLines> m_lines;
    // The open lines read by the load, for the activation that follows it at once; those
    // the activation showed are kept by m_lines for the OK that ends the showing.
    std::optional<QList<OpenSaleLines::OpenLine>> m_loadedLines;
    Sound* m_sound = nullptr;
    QTimer* m_idle = nullptr;
    int m_idleCount = 0;
    bool m_inOk = false;
    bool m_handedOver = false; // OK got through the log-in to the hand-over
    bool m_inActivation = false;
    bool m_settingCheck2 = false;
    // The transaction whose lines the running totals count: the one in hand when this
    // window came up. A selection here moves `CurrentStn` to the transaction chosen; an OK
    // that cannot read its lines puts the one in hand back, and keeps the chosen one for
    // the next OK while the number box still shows it.
    qint16 m_stnInHand = 0;
    std::optional<qint16> m_chosenUnread;

    // A scan that arrives here between two sales where no log-in is due (the scanner
    // types into whatever holds the keyboard): its characters are kept, and its Enter on
    // OK hands them to the entry box of the sale OK opens, which takes them as its scan.
    QString m_keptScan;
    // True when `event` is a character of such a scan, kept.
    bool keepScanKey(const QKeyEvent* event);
    // OK pressed by the scan's Enter: the kept scan goes on to the sale screen.
    void okWithKeptScan();
    // Set when a transaction chosen here could not be looked up (the operator was told).
    bool m_choiceFailed = false;
};

} // namespace qv
