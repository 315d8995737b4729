#include "shell/Form7.h"

#include "checkout/Form18.h"

#include "core/Form6.h"
#include "core/HelpTooltips.h"
#include "core/IPBox.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Sound.h"
#include "core/Backup.h"
#include "core/ExitProgram.h"
#include "settings/Form5.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/touch/TouchScreen.h"
#include "platform/Controls.h"

#include <QScopedValueRollback>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

// The Stock Selector is a window of a later issue, found by its name when loaded.
Form* stockSelector(App& app)
{
    for (Form* f : app.loadedForms()) {
        if (f->objectName() == QLatin1String("Form4"))
            return f;
    }
    return nullptr;
}

TouchScreen* touchScreen(App& app)
{
    return qobject_cast<TouchScreen*>(app.state().ActiveTouchScreen.data());
}

void setWhite(QLineEdit* box)
{
    if (!box)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    box->setPalette(p);
    box->repaint();
}

} // namespace

Form7::Form7(App& app)
    : Form(app)
    , m_lines(std::make_unique<OpenSaleLines>(app))
{
    setObjectName(QStringLiteral("Form7"));
    buildControls();
    // The window is left by OK or the exit picture, never by its close box.
    refuseCloseBox();
    RuntimeState& s = app.state();
    s.JobCostingNoticePending = 0;
}

Form7::~Form7() = default;

void Form7::buildControls()
{
    setWindowTitle(QStringLiteral("please wait ..."));
    // The whole window lies on the 9600-twip design screen.
    setTwipGeometry(60, 1800, 9480, SimultaneousTransactions::DetailsHiddenHeight);

    // Log-in
    Label1 = makeLabel(this, "Label1", QStringLiteral("Select User Name"), 120, 60, 1900, 255);
    List1 = named<QListWidget>(this, "List1", 120, 300, 1900, 1740);
    Label2 = makeLabel(this, "Label2", QStringLiteral("User Password"), 2160, 60, 1800, 255);
    Text1 = named<QLineEdit>(this, "Text1", 2160, 300, 1800, 315);
    Text1->setEchoMode(QLineEdit::Password);
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });

    // The main buttons
    // OK and Prefs are short words: the right-hand column takes the room that "Trans
    // Manager [F5]" needs on the smallest screen.
    Frame2 = named<QFrame>(this, "Frame2", 2160, 660, 1980, 1400);
    Command1 = makeButton(Frame2, "Command1", QStringLiteral("&OK"), 0, 0, 780, 375);
    Command3 = makeButton(Frame2, "Command3", QStringLiteral("&Log Out"), 820, 0, 1150, 375);
    Command2 = makeButton(Frame2, "Command2", QStringLiteral("&Prefs"), 0, 420, 780, 375);
    Command7 = makeButton(Frame2, "Command7", QStringLiteral("&Trans Manager [F5]"), 820, 420, 1150, 375);
    Frame1 = named<QGroupBox>(Frame2, "Frame1", 0, 840, 1980, 540);
    Option1 = named<QRadioButton>(Frame1, "Option1", 60, 200, 900, 285);
    Option1->setText(QStringLiteral("Sales"));
    Option4 = named<QRadioButton>(Frame1, "Option4", 960, 200, 1000, 285);
    Option4->setText(QStringLiteral("Job Costing"));
    Option1->setChecked(true);
    Command1->setDefault(true);
    Command1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option4, &QRadioButton::clicked, this, [this] { Option4_Click(); });

    Check2 = named<QCheckBox>(this, "Check2", 4260, 60, 2400, 285);
    Check2->setText(QStringLiteral("&Auto Trans Manager"));
    Check2->installEventFilter(this);
    connect(Check2, &QCheckBox::clicked, this, [this] {
        Check2GotFocus = 1;
        Check2_Click();
    });

    // The transaction manager
    Frame3 = named<QGroupBox>(this, "Frame3", 4260, 360, 4020, 1680);
    Frame3->setTitle(QStringLiteral("Transaction Manager"));
    Label6 = makeLabel(Frame3, "Label6", QStringLiteral("Trans No"), 120, 300, 840, 255);
    Combo1 = named<QComboBox>(Frame3, "Combo1", 960, 270, 900, 315);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Combo1));
    Combo1->installEventFilter(this);
    connect(Combo1, &QComboBox::activated, this, [this](int index) {
        Combo1->setEditText(Combo1->itemText(index));
        Combo1_Click();
    });
    Command4 = makeButton(Frame3, "Command4", QStringLiteral("&New"), 1980, 240, 900, 375);
    Command4->installEventFilter(this);
    Label7 = makeLabel(Frame3, "Label7", QStringLiteral("Details"), 120, 720, 840, 255);
    Text3 = named<QLineEdit>(Frame3, "Text3", 960, 690, 2940, 315);
    // OK is the window's default button: Enter after typing the details goes on to the sale.
    connect(Text3, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
    Command5 = makeButton(Frame3, "Command5", QStringLiteral("&Update Details"), 120, 1140, 1500, 375);
    Command6 = makeButton(Frame3, "Command6", QStringLiteral("&Clear Data"), 1740, 1140, 1020, 375);
    Check3 = named<QCheckBox>(Frame3, "Check3", 2820, 1140, 1170, 375);
    Check3->setText(QStringLiteral("Show All Details"));
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Check3, &QCheckBox::clicked, this, [this] { Check3_Click(); });

    List2 = named<QListWidget>(this, "List2", 120, 2580, 8160, 1380);
    List2->hide();
    connect(List2, &QListWidget::itemClicked, this, [this] { List2_Click(); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { List2_DblClick(); });

    // The notice shown on OK, over the manager's place
    Frame4 = named<QFrame>(this, "Frame4", 4260, 360, 4020, 1680);
    Frame4->setFrameShape(QFrame::Box);
    Frame4->setAutoFillBackground(true);
    Label8 = makeLabel(Frame4, "Label8", QStringLiteral("Existing Transaction"), 120, 240, 3780, 375);
    Label10 = makeLabel(Frame4, "Label10", QStringLiteral("No Details"), 120, 720, 3780, 375);
    Frame4->hide();

    // Status row
    Label4 = makeLabel(this, "Label4", QStringLiteral("Data source:"), 120, 2100, 1240, 255);
    Label5 = makeLabel(this, "Label5", QStringLiteral("Local"), 1380, 2100, 760, 255);
    Label9 = makeLabel(this, "Label9", QStringLiteral("Sage Disabled"), 2160, 2100, 1600, 255);
    Label11 = makeLabel(this, "Label11", QStringLiteral("Auto-Backup in Progress"), 3840, 2100, 2200, 255);
    Label11->hide();
    Label3 = makeLabel(this, "Label3", QString(), 6120, 2100, 1200, 255);
    Check1 = named<QCheckBox>(this, "Check1", 7380, 2100, 840, 255);
    Check1->setText(QStringLiteral("Don't move!"));
    Check1->hide();
    Image2 = makeImage(this, "Image2", QStringLiteral("i"), 8280, 2040, 360, 360);
    Image3 = makeImage(this, "Image3", QStringLiteral("_"), 8670, 2040, 360, 360);
    Image1 = makeImage(this, "Image1", QStringLiteral("X"), 9060, 2040, 360, 360);
    connect(Image1, &QToolButton::clicked, this, [this] { Image1_Click(); });
    connect(Image2, &QToolButton::clicked, this, [this] { Image2_Click(); });
    connect(Image3, &QToolButton::clicked, this, [this] { Image3_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();

    m_idle = new QTimer(this);
    m_idle->setInterval(100);
    connect(m_idle, &QTimer::timeout, this, [this] { idlePass(); });

    // Guided help: the start picture, the topic chooser and the panel
    Frame5 = named<QFrame>(this, "Frame5", 8340, 60, 1080, 1500);
    Image101 = makeImage(Frame5, "Image101", QStringLiteral("?"), 300, 60, 480, 480);
    Image4 = makeImage(Frame5, "Image4", QStringLiteral("x"), 820, 0, 240, 240);
    Label13 = makeLabel(Frame5, "Label13", QStringLiteral("Need help from the Wizard?"), 0, 600, 1080, 840);
    Label13->setWordWrap(true);
    Label13->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(Image101, &QToolButton::clicked, this, [this] { Image101_Click(); });
    connect(Image4, &QToolButton::clicked, this, [this] { Image4_Click(); });

    Frame7 = named<QGroupBox>(this, "Frame7", 4260, 360, 4020, 1680);
    Frame7->setTitle(QStringLiteral("Select Wizard Topic"));
    Combo2 = named<QComboBox>(Frame7, "Combo2", 120, 270, 3780, 315);
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Label14 = makeLabel(Frame7, "Label14", QStringLiteral("Choose a topic to be guided step by step."), 120, 660, 3780, 255);
    Label16 = makeLabel(Frame7, "Label16", QString(), 120, 930, 3780, 255);
    Command8 = makeButton(Frame7, "Command8", QStringLiteral("&Next"), 1620, 1200, 1080, 375);
    Command9 = makeButton(Frame7, "Command9", QStringLiteral("&Cancel"), 2820, 1200, 1080, 375);
    Frame7->hide();
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    connect(Combo2->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { Combo2_Typed(text); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });

    WizardPanelOptions panel;
    panel.afterHide = [this] { Command1->setFocus(); };
    panel.afterQuit = [this] {
        Frame5->show();
        Image101->show();
    };
    Frame1000 = new WizardPanel(app(), this, panel);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(120, 60);
    Frame1000->hide();

    auto* tips = new HelpTooltips(app(), this);
    tips->add(Check2, 1542);
    tips->add(Command3, 1543);
    tips->add(Command4, 1544);
    tips->add(Command5, 1545);
    tips->add(Command7, 1546);
    tips->add(Label1, 1547);
    tips->add(Label2, 1547);
    tips->add(Label6, 1548);
    tips->add(Label7, 1549);
    tips->add(Image101, 1401);
    Frame1000->hide();
}

// ---- Load and activation --------------------------------------------------------------------

std::optional<int> Form7::firstLineNumber()
{
    // Only a look: the line a selection stands on stays where it is, so that Update
    // Details still writes to the transaction the operator selected (and never into the
    // first line of another one after a click on Job Costing, the wizard or the exit).
    try {
        const QList<OpenSaleLines::OpenLine> lines = m_lines->read();
        if (!lines.isEmpty())
            return lines.first().stn;
    } catch (const DbError&) {
    }
    return std::nullopt;
}

void Form7::Form_Load()
{
    App& a = app();
    RuntimeState& s = a.state();
    const std::optional<int> first = firstLineNumber();
    if (first && *first > 0) {
        s.ScheduleLoaded = 1;
        if (s.TillShownThisSession == 1)
            AllowActionOnOldRecords = 1;
    }
    if (!first)
        s.TemporaryEmptyAtLoad = 1;

    step([&] { ScaleFormToScreen(a, *this); });
    if (s.LanguageIsDefault == 0)
        applyLanguageTexts();
    Label5->setText(a.text(s.RemoteDataInUse == 1 ? 1017 : 679));
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->setEnabled(false);

    List1->clear();
    QStringList names;
    step([&] { names = userNames(a); });
    while (names.size() < UserCount)
        names << QString();
    List1->addItems(names);

    bool levelsOn = true;
    step([&] { levelsOn = a.settings().flag(QStringLiteral("InventoryLevelsOn")); });
    if (!levelsOn && s.InventoryLevelsWarned == 0) {
        a.message(1221, Icon::Exclamation);
        s.InventoryLevelsWarned = 1;
    }
    s.TillShownThisSession = 0;
    if (s.TransactionKind == 4) {
        Option4->setChecked(true);
        Option4_Click();
    }
}

void Form7::Form_Activate()
{
    if (m_inActivation)
        return;
    const QScopedValueRollback<bool> done(m_inActivation, true);
    activationSteps();
}

bool Form7::logInDue() const
{
    bool force = false;
    step([&] { force = app().settings().flag(QStringLiteral("ForceLoginEachTransaction")); });
    return force || app().state().LogInPending == 1;
}

void Form7::unloadSchedule()
{
    step([&] { app().unload<Form56>(); });
}

void Form7::activationSteps()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();

    // 1-3: wizard start, manager, options, accounting status
    Frame5->setVisible(s.WizardActive == 0);
    Image101->setVisible(s.WizardActive == 0);
    if (s.SimulTransEnabled == 1)
        Command5->setEnabled(true);
    if (s.TransactionOpen == 0 && s.SaleScreenMode != 56)
        unloadSchedule();
    Option1->setEnabled(s.TransactionOpen != 1);
    Option4->setEnabled(s.TransactionOpen != 1);
    Image3->setVisible(s.ScheduleLoaded == 0);
    // The outside accounting interface is not part of this system: its status reads
    // "DISABLED" whenever it is shown.
    Label9->setVisible(s.SageStatusHidden != 1);
    Label9->setText(QStringLiteral("DISABLED"));
    Check1->setChecked(false);

    // 4: Auto Trans Manager from this station's record
    Check2Hold = Check2->isChecked() ? 1 : 0;
    bool autoOn = false;
    step([&] { autoOn = set.flag(QStringLiteral("AutoTransManagerOn")); });
    setCheck2ByProgram(s.SimulTransEnabled == 1 && autoOn);

    // 5-8: log-in controls
    bool free = false;
    bool byPassword = false;
    bool byName = false;
    bool force = false;
    step([&] {
        byPassword = set.flag(QStringLiteral("AccessModePassword"));
        byName = set.flag(QStringLiteral("AccessModeUserName"));
        free = set.flag(QStringLiteral("AccessModeFree"));
        force = set.flag(QStringLiteral("ForceLoginEachTransaction"));
    });
    if (free || force)
        Command3->setEnabled(false);
    else
        Command3->setEnabled(!s.CurrentUserName.isEmpty());
    List1->clearSelection();
    List1->setCurrentRow(-1);
    Text1->clear();
    s.SecurityLevel = byPassword ? 2 : byName ? 1 : 0;
    step([&] {
        if (set.flag(QStringLiteral("CashRoundingUp")))
            s.CashRoundingMode = 1;
        else if (set.flag(QStringLiteral("CashRoundingDown")))
            s.CashRoundingMode = 2;
        else if (set.flag(QStringLiteral("CashRoundingNearest")))
            s.CashRoundingMode = 3;
        else
            s.CashRoundingMode = 0;
    });
    const bool due = force || s.LogInPending == 1;
    if (s.SecurityLevel == 2) {
        List1->setEnabled(false);
        Label1->setEnabled(false);
        Text1->setEnabled(due);
        Label2->setEnabled(due);
    } else if (s.SecurityLevel == 1) {
        // User Name access: the name is chosen, no password is asked (that is the
        // User Password access).
        List1->setEnabled(due);
        Label1->setEnabled(due);
        Text1->setEnabled(false);
        Label2->setEnabled(false);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(List1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1),
                           static_cast<QWidget*>(Label2)})
            w->setEnabled(false);
    }

    // 9-10
    if (QWidget* touch = s.ActiveTouchScreen.data())
        touch->repaint();
    Command1->setFocus();
    // The titles-and-footers window and the discount calculator come with checkout.
    s.CustomTitlesSet = 0;
    repaint();
    if (s.MenuClosedToSaleScreen == 0 && s.LogInAfterTransaction == 0 && s.SaleScreenMode != 56)
        unloadSchedule();
    s.MenuClosedToSaleScreen = 0;
    s.LogInAfterTransaction = 0;

    // 11: transaction number
    if (s.CurrentStn < 1) {
        const std::optional<int> first = firstLineNumber();
        if (!first || *first == 0)
            IssueNewTrans = 1;
        PopulateF7Combo1();
        showNumber(Combo1->count() > 0 ? Combo1->itemText(0) : QString());
        s.CurrentStn = 1;
    } else {
        if (const std::optional<int> first = firstLineNumber())
            showNumber(QString::number(*first));
        Combo1_Click();
        keepOwnTransaction();
    }

    // 12: open lines
    if (const std::optional<int> first = firstLineNumber()) {
        if (*first <= 0) {
            Frame3->hide();
        } else if (Check2->isChecked()) {
            Command4_Click();
            Frame3->hide();
            Command1->setFocus();
        } else {
            Frame3->show();
            s.RefNumberOnResume = 1;
            s.ResumedAtLogIn = 1;
            showNumber(QString::number(*first));
            Combo1_Click();
            if (s.ShowAllDetailsOn == 1 && !Check3->isChecked()) {
                Check3->setChecked(true);
                Check3_Click();
            }
            Command4->setFocus();
        }
        if (s.SaleScreenMode != 56)
            unloadSchedule();
        return;
    }

    // 13: no open line
    if (AllowActionOnOldRecords == 1) {
        Frame3->show();
    } else {
        Frame3->hide();
        Command4->setEnabled(true);
    }
    if (s.SimulTransChecked == 0) {
        setCheck2ByProgram(false);
        Check2->setEnabled(false);
        Command7->setEnabled(false);
    }
    if (s.SaleScreenMode != 56)
        unloadSchedule();
    if (s.AutoBackupWaitDone == 0)
        startIdleWait();
}

// ---- OK ----------------------------------------------------------------------------------------

bool Form7::logIn()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.SecurityLevel == 1) {
        QListWidgetItem* chosen = List1->currentItem();
        const QString name = chosen && chosen->isSelected() ? chosen->text() : QString();
        if (name.trimmed().isEmpty()) {
            a.message(1205, Icon::Exclamation);
            List1->setFocus();
            return false;
        }
        s.CurrentUserName = name;
        return true;
    }
    if (s.SecurityLevel == 2) {
        const QString typed = Text1->text();
        if (typed.isEmpty()) {
            a.message(1273, Icon::Exclamation);
            Text1->setFocus();
            return false;
        }
        int slot = 0;
        QStringList names;
        step([&] {
            slot = userByPassword(a, typed);
            names = userNames(a);
        });
        if (slot < 1 || slot > names.size()) {
            a.message(1242, Icon::Exclamation);
            Text1->clear();
            Text1->setFocus();
            return false;
        }
        s.CurrentUserName = names.at(slot - 1);
        return true;
    }
    return true;
}

void Form7::Command1_Click()
{
    if (m_inOk)
        return;
    const QScopedValueRollback<bool> done(m_inOk, true);

    App& a = app();
    RuntimeState& s = a.state();

    // 1
    endLogInWizard();
    s.WizardStep = 1;
    s.AutoBackupWaitDone = 1;
    m_idle->stop();
    s.SaleGridVisible = 0;
    AllowActionOnOldRecords = 0;

    // 2
    if (logInDue() && !logIn())
        return;

    // 3. The number shown is never another till's: the sale goes under this one's own.
    keepOwnTransaction();
    bool numbered = false;
    const int shown = Combo1->currentText().trimmed().toInt(&numbered);
    if (numbered && heldElsewhere(shown))
        showNumber(QString::number(s.CurrentStn));
    QString n0;
    if (IssueNewTrans == 1) {
        n0 = Combo1->currentText();
        const QString d0 = Text3->text();
        Command5_Click();
        activationSteps();
        Frame3->show();
        repaint();
        Command4_Click();
        if (!n0.isEmpty() && n0 != Combo1->currentText()) {
            a.message(1206, Icon::Information);
            return;
        }
        Text3->setText(d0);
        Frame3->hide();
        repaint();
        Command5_Click();
    }

    // 4
    s.LogInLineAccepted = 0;
    s.CurrentSimulDetail = Text3->text();
    if (Check2Hold == 1) {
        setCheck2ByProgram(true);
        Check2Hold = 0;
    }
    s.TransactionKind = 1;

    // 5: notice
    bool newTransactionPath = false;
    if (!Combo1->currentText().isEmpty()) {
        const QString details = Text3->text().isEmpty() ? a.text(1048) : Text3->text();
        if (!n0.isEmpty()) {
            Frame4->show();
            Frame4->raise();
            Label8->setText(a.text(1100) + QLatin1Char(' ') + Combo1->currentText());
            Label10->setText(details);
            repaint();
            sound().play(QStringLiteral("whoosh.wav"), Sound::Wait::UntilEnd);
            pause(500);
            newTransactionPath = true;
        } else if (s.TemporaryEmptyAtLoad == 1) {
            s.TemporaryEmptyAtLoad = 0;
        } else if (IssueNewTrans == 1) {
        } else {
            Frame4->show();
            Frame4->raise();
            Label8->setText(a.text(675) + QLatin1Char(' ') + Combo1->currentText());
            Label10->setText(details);
            repaint();
            sound().play(QStringLiteral("whoosh.wav"), Sound::Wait::UntilEnd);
            pause(1000);
        }
    } else {
        s.SuppressAutoReturn = 0;
    }
    IssueNewTrans = 0;
    Text3->clear();
    Frame4->hide();
    repaint();

    // 6-8
    s.LogInPending = 0;
    if (Option4->isChecked()) {
        s.CurrentRefNumber = 0;
        s.TransactionKind = 4;
        step([&] {
            const auto [table, field] = a.settings().location(QStringLiteral("InventoryLevelsOn"));
            a.settings().storeField(table, field, 0);
        });
        s.MaintainStockLevels = 0;
        if (s.JobCostingNoticePending == 1) {
            a.message(1221, Icon::Information);
            s.JobCostingNoticePending = 0;
        }
        // Transaction Details (with its type box, text 681) comes with checkout.
    }
    s.SaleCustomer = QVariant();
    m_handedOver = true;
    hide();

    // 9-10: hand-over. The schedule's mode without the schedule chosen as the start screen
    // is the fall-back of a start mode that names no screen: the touch screen sells.
    if (s.SaleScreenMode == 4)
        a.form<Form4>(); // the Stock Selector is loaded on first use
    if (s.SaleScreenMode == 56 && touchScreen(a) && s.StartupModeText != a.text(1070))
        s.SaleScreenMode = 1;
    if (newTransactionPath)
        newTransactionHandOver();
    else
        resumeHandOver();
    Form18::ComeForwardIfWaiting(a);
}

void Form7::newTransactionHandOver()
{
    App& a = app();
    RuntimeState& s = a.state();
    switch (s.SaleScreenMode) {
    case 4:
        if (Form* selector = stockSelector(a)) {
            a.handOver(*selector, selector->findChild<QLineEdit*>(QStringLiteral("Text18")));
            selector->repaint();
        }
        break;
    case 1:
    default:
        if (TouchScreen* touch = touchScreen(a)) {
            a.handOver(*touch, touch->Text18);
            touch->repaint();
        }
        break;
    case 56:
        if (Form* selector = stockSelector(a))
            a.unload(*selector);
        // The schedule as the sale screen: its scan box and entry part shown, the touch
        // screen out of sight.
        ScheduleSaleMode::SwitchToSalesSchedule(a);
        break;
    }
    SaleLine::ClearRunningTotals(a);
    // A new transaction takes a number of its own at its first line, whatever number the
    // transaction left open before it had.
    s.RefNumberAllocated = 0;
    s.RefNumberOnResume = 0;
}

void Form7::resumeHandOver()
{
    App& a = app();
    RuntimeState& s = a.state();
    std::optional<int> first;
    QList<QVariantMap> rows;
    bool failed = false;
    try {
        if (const auto line = m_lines->refresh())
            first = line->stn;
        if (first && *first != 0)
            rows = m_lines->linesOf(s.CurrentStn);
    } catch (const DbError&) {
        failed = true;
    }
    // Whatever number the sale before took is not this one's: a slot with lines keeps the
    // number they were stored under (their re-post brings it back, or the Price Computer
    // reads it at the next line); an empty slot takes the next number at its first line.
    s.RefNumberAllocated = 0;
    s.RefNumberOnResume = failed || !rows.isEmpty() ? 1 : 0;

    if (!failed && first && *first == 0) {
        newTransactionHandOver();
        return;
    }
    if (failed || !first) {
        fallbackHandOver();
        return;
    }

    SaleLine::ClearRunningTotals(a);
    Form56& schedule = a.form<Form56>();
    a.show(schedule);
    schedule.setEnabled(true);
    schedule.repaint();
    if (Form* selector = stockSelector(a)) {
        if (s.SaleScreenMode == 4)
            selector->hide();
        else
            a.unload(*selector);
    }
    s.ScheduleReturnMode = s.SaleScreenMode;
    s.SaleScreenMode = 56;

    Form55& pc = a.form<Form55>();
    // Every line is walked, so that the running totals hold every line that can be read;
    // one that cannot is named, and the sale goes the way of a failed resume.
    QStringList unread;
    for (const QVariantMap& row : rows) {
        s.TransactionOpen = 1;
        s.SuppressAutoReturn = 1;
        s.LogInLineAccepted = 1;
        s.LogInPriceComputerPass = 1;
        s.ResumeToTouchScreen = 1;
        s.PriceComputerShown = 1;
        // The Price Computer works unseen while the stored lines pass through it.
        pc.Park();
        if (!SaleLine::RepostStoredLine(a, row)) {
            unread << row.value(QStringLiteral("Description")).toString();
            continue;
        }
        s.LogInLineAccepted = 0;
    }
    if (!unread.isEmpty()) {
        // As when a line fails in the middle of its re-post: back to the sale screen the
        // operator came from.
        s.SaleScreenMode = s.ScheduleReturnMode;
        s.LogInLineAccepted = 1;
        a.messageText(a.text(2130) + QLatin1Char(' ') + unread.join(QStringLiteral(", ")), Icon::Exclamation,
                      Buttons::Ok, {}, 2130);
        fallbackHandOver();
        return;
    }
    s.LogInLineAccepted = 0;
    schedule.setEnabled(true);
    schedule.Command1->setDefault(true);
    a.handOver(schedule, schedule.ScheduleScanBox);
    a.unload(*this);
}

void Form7::fallbackHandOver()
{
    App& a = app();
    RuntimeState& s = a.state();
    Form56& schedule = a.form<Form56>();
    switch (s.SaleScreenMode) {
    case 4:
        a.show(schedule);
        schedule.setEnabled(true);
        schedule.LeaveSalesSchedule();
        if (TouchScreen* touch = touchScreen(a))
            touch->SwitchToStockSelector();
        break;
    case 56:
        if (TouchScreen* touch = touchScreen(a))
            touch->SwitchToSalesSchedule();
        break;
    default:
        a.show(schedule);
        schedule.setEnabled(true);
        if (s.LogInLineAccepted != 0 || s.ResumeToTouchScreen != 1) {
            schedule.LeaveSalesSchedule();
            if (TouchScreen* touch = touchScreen(a))
                setWhite(touch->Text18);
        } else {
            schedule.Command1->setDefault(true);
            a.handOver(schedule, schedule.ScheduleScanBox);
        }
        break;
    }
    s.ResumeToTouchScreen = 0;
    s.LogInLineAccepted = 0;
    a.unload(*this);
}

// ---- Log Out, options, Prefs, pictures, keys ---------------------------------------------------

void Form7::Command3_Click()
{
    RuntimeState& s = app().state();
    s.LogInPending = 1;
    if (s.SecurityLevel == 1) {
        List1->setEnabled(true);
        Label1->setEnabled(true);
        Text1->setEnabled(false);
        Label2->setEnabled(false);
        List1->setFocus();
    } else if (s.SecurityLevel == 2) {
        Text1->setEnabled(true);
        Label2->setEnabled(true);
        List1->setEnabled(false);
        Label1->setEnabled(false);
        Text1->setFocus();
    }
    Command3->setEnabled(false);
}

void Form7::Option1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.RefNumberAllocated = 0;
    Check2->setEnabled(true);
    Command7->setEnabled(true);
    s.JobCostingMode = 0;
    // Transaction Details' type box (text 985) comes with checkout.
    bool levelsOn = true;
    step([&] { levelsOn = a.settings().flag(QStringLiteral("InventoryLevelsOn")); });
    if (levelsOn)
        return;
    if (a.messageText(a.text(1221) + QLatin1Char(' ') + a.text(1294), Icon::Question, Buttons::YesNo, {}, 1294)
        == Answer::Yes) {
        step([&] {
            const auto [table, field] = a.settings().location(QStringLiteral("InventoryLevelsOn"));
            a.settings().storeField(table, field, 1);
        });
        s.MaintainStockLevels = 1;
        a.message(1223, Icon::Information);
    } else {
        a.message(1221, Icon::Information);
    }
}

void Form7::Option4_Click()
{
    RuntimeState& s = app().state();
    s.RefNumberAllocated = 0;
    const std::optional<int> first = firstLineNumber();
    if (first && *first > 0)
        return;
    Check2->setEnabled(false);
    Command7->setEnabled(false);
    s.JobCostingNoticePending = 1;
    s.JobCostingMode = 1;
}

void Form7::Command2_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    endLogInWizard();
    s.AutoBackupWaitDone = 1;
    m_idle->stop();
    const bool right = AdminGuard(a, this);
    s.AdminPasswordEntered = 0;
    if (!right) {
        // Wrong password: the guard told the operator.
        setEnabled(true);
        show();
        repaint();
        Command1->setFocus();
        return;
    }
    if (openGeneralPage)
        openGeneralPage();
    else
        OpenGeneralPreferences(a);
    s.PrefsFromLogIn = 1;
    a.unload(*this);
}

void Form7::Image2_Click()
{
    app().message(1222, Icon::Information);
}

void Form7::Image3_Click()
{
    RuntimeState& s = app().state();
    showMinimized();
    step([&] {
        if (s.SaleScreenMode == 1) {
            if (QWidget* touch = s.ActiveTouchScreen.data())
                touch->hide();
        } else if (s.SaleScreenMode == 4) {
            if (Form* selector = stockSelector(app()))
                selector->hide();
        }
    });
}

void Form7::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        Form_Deactivate();
    } else if (event->type() == QEvent::WindowStateChange) {
        RuntimeState& s = app().state();
        QWidget* screen = s.SaleScreenMode == 1 ? s.ActiveTouchScreen.data()
                        : s.SaleScreenMode == 4 ? stockSelector(app())
                                                : nullptr;
        if (!screen)
            return;
        if (isMinimized()) {
            screen->hide();
        } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            auto* was = static_cast<QWindowStateChangeEvent*>(event);
            if (was->oldState() & Qt::WindowMinimized)
                screen->showMaximized();
        }
    }
}

void Form7::Form_Deactivate()
{
    hideWizardPanel();
}

bool Form7::KeyDown(int key)
{
    App& a = app();
    if (key != Qt::Key_F4 && key != Qt::Key_F5)
        return false;
    try {
        if (key == Qt::Key_F4) {
            // The Main Menu opens only when OK logged in and handed over to the sale
            // screen; a refused log-in keeps the operator here.
            m_handedOver = false;
            Command1_Click();
            if (!m_handedOver)
                return true;
            if (TouchScreen* touch = touchScreen(a))
                touch->ShowMainMenu();
        } else {
            Command7_Click();
        }
    } catch (const std::exception&) {
        a.message(1284, Icon::Exclamation);
    }
    return true;
}

void Form7::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown(event->key()))
        return;
    // Enter presses the button that has the keyboard (Qt leaves that to dialogs): after a
    // sale with another one left open, New has it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    Form::keyPressEvent(event);
}

bool Form7::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window sees F4 and F5 before its controls.
        if (KeyDown(key->key()))
            return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == Text1) {
            Command1->setDefault(true);
        } else if (watched == Combo1) {
            PopulateF7Combo1();
        } else if (watched == Command1 || watched == Command4) {
            UpdateCaption();
        }
    }
    return Form::eventFilter(watched, event);
}

void Form7::Timer1_Timer()
{
    if (!isVisible())
        return;
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    if (Label3->text() != now)
        Label3->setText(now);
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void Form7::Image1_Click()
{
    App& a = app();
    const std::optional<int> first = firstLineNumber();
    Answer answer;
    if (first && *first > 0) {
        Message m;
        m.number = 1302;
        m.text = a.text(1301) + QLatin1Char(' ') + a.text(1302);
        m.icon = Icon::Critical;
        m.title = a.state().AppTitle;
        m.defaultNo = true;
        answer = a.dialogs().show(m, Buttons::YesNo);
    } else {
        answer = a.message(1302, Icon::Question, Buttons::YesNo);
    }
    if (answer != Answer::Yes)
        return;
    repaint();
    if (exitProgram) {
        exitProgram();
        return;
    }
    ExitProgram(a);
}

// ---- Transaction manager -----------------------------------------------------------------------

void Form7::showNumber(const QString& number)
{
    // An editable box whose text names another entry than the one its list stands on
    // selects that entry when it loses the keyboard. A number shown by the program would
    // then be selected again behind the operator's back and the details box read back
    // over what was typed into it; so the list follows the text, and only a number the
    // operator types selects on leaving the box.
    const int listed = number.isEmpty() ? -1 : Combo1->findText(number, Qt::MatchFixedString);
    if (listed >= 0 && Combo1->currentIndex() != listed)
        Combo1->setCurrentIndex(listed);
    Combo1->setEditText(number);
}

bool Form7::heldElsewhere(int stn)
{
    bool held = false;
    step([&] { held = OpenTransactionLocks::of(app()).heldElsewhere(stn); });
    return held;
}

void Form7::keepOwnTransaction()
{
    RuntimeState& s = app().state();
    step([&] {
        if (!OpenTransactionLocks::of(app()).claim(s.CurrentStn))
            s.CurrentStn = qint16(m_lines->nextFreeNumber());
    });
}

void Form7::ShowFirstNumber()
{
    showNumber(QString::number(heldElsewhere(1) ? app().state().CurrentStn : 1));
}

void Form7::PopulateF7Combo1()
{
    RuntimeState& s = app().state();
    Combo1->clear();
    SimultaneousTransactions::NumberList list;
    step([&] { list = SimultaneousTransactions::numberList(m_lines->read()); });
    for (int n : list.numbers)
        Combo1->addItem(QString::number(n));
    if (!list.numbers.isEmpty())
        TempDetail = list.lastDetail;
    showNumber(QString::number(s.CurrentStn));
    // The details box shows the transaction in hand, never the one listed last: Update
    // Details writes the box into the selected transaction. A number no line carries yet
    // (a new transaction) keeps what the operator typed.
    if (const auto it = list.details.constFind(s.CurrentStn); it != list.details.constEnd())
        Text3->setText(*it);
}

void Form7::PopulateF7List2()
{
    List2->clear();
    step([&] { List2->addItems(SimultaneousTransactions::transactionList(m_lines->read())); });
}

void Form7::UpdateCaption()
{
    App& a = app();
    setWindowTitle(SimultaneousTransactions::caption(a.text(1047), a.text(1048), Combo1->currentText(), Text3->text()));
}

void Form7::Command4_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.CurrentStn = 1;
    IssueNewTrans = 1;
    const bool held = AcquireInterlockFlag1(a);
    PopulateF7Combo1();
    step([&] { s.CurrentStn = qint16(m_lines->nextFreeNumber()); });
    if (held)
        ReleaseInterlockFlag1(a);
    showNumber(QString::number(s.CurrentStn));
    Text3->clear();
    Command1->setDefault(true);
    UpdateCaption();
    if (Text3->isVisible() && Text3->isEnabled())
        Text3->setFocus();
    if (Command5->isVisible())
        Command5->setEnabled(false);
    s.TransactionHasLines = 0;
}

void Form7::Combo1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (!AcquireInterlockFlag1(a))
        return;
    std::optional<QString> detail;
    bool ok = false;
    const int n = Combo1->currentText().trimmed().toInt(&ok);
    if (ok) {
        // Another running program's transaction is not taken: the one in hand stays, and
        // the box shows it again.
        bool mine = true;
        step([&] { mine = OpenTransactionLocks::of(a).claim(n); });
        if (mine) {
            s.CurrentStn = qint16(n);
            step([&] { detail = m_lines->select(n); });
        } else {
            showNumber(QString::number(s.CurrentStn));
        }
    }
    Text3->setText(detail ? *detail : s.CurrentSimulDetail);
    UpdateCaption();
    ReleaseInterlockFlag1(a);
}

void Form7::Command5_Click()
{
    App& a = app();
    if (!AcquireInterlockFlag1(a))
        return;
    step([&] { m_lines->writeDetail(Text3->text()); });
    UpdateCaption();
    ReleaseInterlockFlag1(a);
}

void Form7::Command7_Click()
{
    Frame3->show();
    Frame3->repaint();
    IssueNewTrans = 0;
    setCheck2ByProgram(false);
    PopulateF7Combo1();
    showNumber(Combo1->count() > 0 ? Combo1->itemText(0) : QString());
    Combo1_Click();
    Command4->setFocus();
}

void Form7::setCheck2ByProgram(bool ticked)
{
    if (Check2->isChecked() == ticked)
        return;
    Check2->setChecked(ticked);
    Check2_Click();
}

void Form7::Check2_GotFocus()
{
    Check2GotFocus = 1;
}

void Form7::Check2_Click()
{
    App& a = app();
    const bool ticked = Check2->isChecked();
    if (Check2GotFocus == 1) {
        const auto storeChoice = [&](bool on) {
            step([&] {
                a.settings().setValue(QStringLiteral("AutoTransManagerOn"), on);
                a.settings().store(QStringLiteral("Local"));
            });
        };
        if (!ticked) {
            IssueNewTrans = 0;
            Frame3->show();
            PopulateF7Combo1();
            showNumber(Combo1->count() > 0 ? Combo1->itemText(0) : QString());
            // The number shown is the one selected, with its own details.
            Combo1_Click();
            Command4->setFocus();
            storeChoice(false);
        } else {
            Frame3->hide();
            Command1->setFocus();
            storeChoice(true);
            if (Check3->isChecked()) {
                Check3->setChecked(false);
                Check3_Click();
            }
        }
    }
    Check2Hold = ticked ? 1 : 0;
    Check2GotFocus = 0;
}

void Form7::Check3_Click()
{
    RuntimeState& s = app().state();
    const double f = SimultaneousTransactions::detailsHeightFactor(s.ScreenScaleX);
    if (Check3->isChecked()) {
        s.ShowAllDetailsOn = 1;
        resize(width(), twipsToPixels(SimultaneousTransactions::DetailsShownHeight * f));
        List2->show();
        PopulateF7List2();
    } else {
        s.ShowAllDetailsOn = 0;
        List2->hide();
        resize(width(), twipsToPixels(SimultaneousTransactions::DetailsHiddenHeight * f));
    }
}

void Form7::List2_Click()
{
    QListWidgetItem* item = List2->currentItem();
    if (!item)
        return;
    const std::optional<int> n = SimultaneousTransactions::numberFromListEntry(item->text());
    showNumber(n ? QString::number(*n) : QString());
    Combo1_Click();
    Command1->setFocus();
}

void Form7::List2_DblClick()
{
    List2_Click();
    Command1_Click();
}

void Form7::Command6_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();

    // Every open transaction of the table goes, other stations' too; where stock is kept
    // the question also says that their stock comes back.
    bool levelsOn = false;
    step([&] { levelsOn = set.flag(QStringLiteral("InventoryLevelsOn")); });
    const bool returnStock = levelsOn && s.JobCostingMode == 0 && s.RegeneratingTransaction != 1;
    const int question = returnStock ? 2124 : 1293;
    Message m;
    m.number = question;
    m.text = a.text(question);
    m.icon = Icon::Critical;
    m.title = s.AppTitle;
    if (a.dialogs().show(m, Buttons::YesNo) != Answer::Yes)
        return;

    hideWizardPanel();
    s.WizardActive = 0;
    if (!AcquireInterlockFlag1(a))
        return;
    try {
        m_lines->clearAll(returnStock);
    } catch (const DbError&) {
        // Nothing was deleted and no stock moved.
        ReleaseInterlockFlag1(a);
        a.message(1277, Icon::Exclamation);
        return;
    }

    if (s.SaleScreenMode == 1) {
        if (TouchScreen* touch = touchScreen(a))
            step([&] { touch->RefreshSaleGrid(); });
    }
    s.TransactionOpen = 0;
    Option1->setEnabled(true);
    Option4->setEnabled(true);
    s.ScheduleLoaded = 0;
    IssueNewTrans = 1;
    s.CurrentStn = 1;
    s.LogInLineAccepted = 0;
    s.LogInPriceComputerPass = 0;
    s.CurrentSimulDetail = QStringLiteral("0");
    SaleLine::ClearRunningTotals(a);
    // The description of a cleared transaction does not pass to the next one.
    TempDetail.clear();
    Text3->clear();
    PopulateF7Combo1();
    Frame3->hide();
    UpdateCaption();
    ReleaseInterlockFlag1(a);

    if (s.TooltipsAllowed == 1)
        a.message(1249, Icon::Information);
    setCheck2ByProgram(true);
    if (s.SimulTransChecked == 0) {
        Check2->setEnabled(false);
        Command7->setEnabled(false);
    }
    if (s.SaleScreenMode != 56) {
        unloadSchedule();
        Image3->show();
    }
    Command1->setFocus();
}

// ---- Automatic backup ----------------------------------------------------------------------------

void Form7::AutoBackupRoutine()
{
    if (autoBackup)
        autoBackup();
    else
        qv::AutoBackupRoutine(app());
}

void Form7::setIdlePassMs(int ms)
{
    m_idle->setInterval(ms);
}

bool Form7::idleWaitRunning() const
{
    return m_idle->isActive();
}

void Form7::startIdleWait()
{
    if (m_idle->isActive())
        return;
    m_idleCount = 0;
    m_idle->start();
}

void Form7::idlePass()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.AutoBackupWaitDone == 1) {
        m_idle->stop();
        return;
    }
    ++m_idleCount;
    double minutes = 15;
    step([&] {
        Settings& set = a.settings();
        minutes = set.number(QStringLiteral("AutoBackupMinutes"));
        if (minutes <= 0) {
            minutes = 15;
            const auto [table, field] = set.location(QStringLiteral("AutoBackupMinutes"));
            set.storeField(table, field, 15);
        }
    });
    if (m_idleCount == qRound(minutes * 600)) {
        m_idle->stop();
        Label11->show();
        setEnabled(false);
        AutoBackupRoutine();
        m_idleCount = 0;
        Label11->hide();
        setEnabled(true);
        s.AutoBackupWaitDone = 1;
    }
}

// ---- Guided help ------------------------------------------------------------------------------------

QList<int> Form7::wizardTopicNumbers(bool numberedLineOpen)
{
    QList<int> topics{1601, 1602, 1603, 1604, 1605, 1606};
    if (numberedLineOpen)
        topics << 1652;
    topics << QList<int>{1610, 1614, 1612, 1616, 1624, 1628, 1618, 1620, 1632, 1627, 1622, 1625, 1608, 1630};
    return topics;
}

QList<int> Form7::wizardStepTexts(int topic)
{
    switch (topic) {
    case 1632: return {1654, 1655, 1656};
    case 1605: return {1657, 1658, 1659, 1656};
    case 1604: return {1660, 1661, 1655, 1656};
    case 1603: return {1664, 1665, 1666, 1667};
    case 1652: return {1668, 1669, 1670, 1671, 1672, 1673, 1674};
    default: return {1662, 1663};
    }
}

void Form7::Image101_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.WizardActive = 1;
    Image101->hide();
    Frame7->show();
    Frame7->raise();
    Combo2->clear();
    const std::optional<int> first = firstLineNumber();
    for (int n : wizardTopicNumbers(first && *first > 0))
        Combo2->addItem(a.text(n), n);
    Combo2->setCurrentIndex(0);
    Frame2->setEnabled(false);
}

void Form7::Image4_Click()
{
    app().state().WizardActive = 0;
    Image101->show();
    Frame7->hide();
    hideWizardPanel();
    Frame2->setEnabled(true);
}

void Form7::Combo2_Click()
{
    Command8->setFocus();
}

void Form7::showWizardPanel(const QString& topic)
{
    RuntimeState& s = app().state();
    Frame1000->showAndRefresh();
    Frame1000->applyStepFontSize(s.ScreenScaleX);
    s.WizardTopic = topic;
    Frame1000->setCaption(topic);
}

void Form7::endLogInWizard()
{
    RuntimeState& s = app().state();
    if (s.WizardTopic != app().text(1603))
        return;
    hideWizardPanel();
    Image101->show();
    Frame5->show();
    s.WizardActive = 0;
}

void Form7::hideWizardPanel()
{
    Frame1000->hide();
}

void Form7::Combo2_Typed(const QString& text)
{
    Sound::beep();
    Frame7->hide();
    showWizardPanel(text);
}

void Form7::setWizardText(const QList<int>& texts)
{
    QStringList paragraphs;
    for (int n : texts)
        paragraphs << app().text(n);
    Frame1000->setStepText(wizardParagraphs(paragraphs));
}

void Form7::Command8_Click()
{
    App& a = app();
    Frame7->hide();
    showWizardPanel(Combo2->currentText());
    // The topic is compared as the language shows it.
    int topic = 0;
    for (int n : wizardTopicNumbers(true)) {
        if (a.text(n) == a.state().WizardTopic) {
            topic = n;
            break;
        }
    }
    setWizardText(wizardStepTexts(topic));
    Frame2->setEnabled(true);
    if (topic != 1632 && topic != 1605 && topic != 1604)
        Command1->setFocus();
}

void Form7::Command9_Click()
{
    hideWizardPanel();
    Frame7->hide();
    Image101->show();
    app().state().WizardActive = 0;
    Frame2->setEnabled(true);
}

// ---- Captions and helpers -------------------------------------------------------------------------

void Form7::applyLanguageTexts()
{
    App& a = app();
    const auto set = [&](auto* control, int n) {
        if (control)
            control->setText(a.text(n));
    };
    Image1->setToolTip(a.text(1404));
    set(Label1, 672);
    set(Label2, 673);
    set(Check2, 674);
    set(Label8, 675);
    set(Label10, 1048);
    Frame3->setTitle(a.text(212));
    set(Label6, 676);
    set(Label7, 677);
    set(Command6, 15);
    set(Command4, 16);
    set(Command5, 17);
    set(Command3, 18);
    set(Command2, 19);
    set(Command1, 1);
    set(Label4, 678);
    set(Label5, 679);
    set(Option1, 680);
    set(Option4, 681);
    set(Label9, 683);
    set(Command7, 21);
    setWindowTitle(a.text(1047));
    set(Label13, 1146);
    set(Label14, 1147);
    set(Label16, 1148);
    set(Frame1000->Command1001, 119);
    set(Frame1000->Command1000, 120);
    Frame7->setTitle(a.text(344));
    set(Command8, 100);
    set(Command9, 8);
    set(Check3, 745);
}

void Form7::pause(int ms)
{
    if (!noticePauses || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

Sound& Form7::sound()
{
    if (!m_sound)
        m_sound = new Sound(app().dataFolder(), this);
    return *m_sound;
}

} // namespace qv
