#include "shell/Form7.h"

#include "core/HelpTooltips.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "platform/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

// Where the transaction manager's frames and the Auto Trans Manager box begin: right of
// the main buttons, left of the guided-help picture.
constexpr double ManagerLeft = 4540;

} // namespace

void Form7::buildControls()
{
    setWindowTitle(QStringLiteral("please wait ..."));
    // The whole window lies on the 9600-twip design screen.
    setTwipGeometry(60, 1800, ManagerWidth, SimultaneousTransactions::DetailsHiddenHeight);

    buildLogIn();
    buildTransactionManager();
    buildStatusRow();
    buildGuidedHelp();
}

void Form7::buildLogIn()
{
    // Log-in
    Label1 = makeLabel(this, "Label1", QStringLiteral("Select User Name"), 120, 60, 1900, 255);
    List1 = named<QListWidget>(this, "List1", 120, 300, 1900, 1740);
    Label2 = makeLabel(this, "Label2", QStringLiteral("User Password"), 2100, 60, 1800, 255);
    Text1 = named<QLineEdit>(this, "Text1", 2100, 300, 1800, 315);
    Text1->setEchoMode(QLineEdit::Password);
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });

    // The main buttons
    // The buttons take the room of their longest captions on the smallest screen: OK and
    // Prefs that of "Preferenze", the right-hand column that of "Trans Manager [F5]"
    // (buttons keep their font size while the window grows with the screen, so 800 x 600
    // gives them the least room).
    Frame2 = named<QFrame>(this, "Frame2", 2100, 660, 2400, 1400);
    Command1 = makeButton(Frame2, "Command1", QStringLiteral("&OK"), 0, 0, 900, 375);
    Command3 = makeButton(Frame2, "Command3", QStringLiteral("&Log Out"), 940, 0, 1460, 375);
    Command2 = makeButton(Frame2, "Command2", QStringLiteral("&Prefs"), 0, 420, 900, 375);
    Command7 = makeButton(Frame2, "Command7", QStringLiteral("&Trans Manager [F5]"), 940, 420, 1460, 375);
    Frame1 = named<QGroupBox>(Frame2, "Frame1", 0, 840, 2400, 540);
    Option1 = named<QRadioButton>(Frame1, "Option1", 60, 200, 900, 285);
    Option1->setText(QStringLiteral("Sales"));
    Option4 = named<QRadioButton>(Frame1, "Option4", 960, 200, 1240, 285);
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

    Check2 = named<QCheckBox>(this, "Check2", ManagerLeft, 60, 2400, 285);
    Check2->setText(QStringLiteral("&Auto Trans Manager"));
    Check2->installEventFilter(this);
    connect(Check2, &QCheckBox::clicked, this, [this] {
        Check2GotFocus = 1;
        Check2_Click();
    });
}

void Form7::buildTransactionManager()
{
    // The transaction manager
    Frame3 = named<QGroupBox>(this, "Frame3", ManagerLeft, 360, 4020, 1680);
    Frame3->setTitle(QStringLiteral("Transaction Manager"));
    Label6 = makeLabel(Frame3, "Label6", QStringLiteral("Trans No"), 120, 300, 840, 255);
    Combo1 = named<QComboBox>(Frame3, "Combo1", 960, 270, 900, 315);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Combo1));
    Combo1->installEventFilter(this);
    connect(Combo1, &QComboBox::activated, this, [this](int index) { pickTransaction(Combo1->itemText(index)); });
    Command4 = makeButton(Frame3, "Command4", QStringLiteral("&New"), 1980, 240, 900, 375);
    Command4->installEventFilter(this);
    Label7 = makeLabel(Frame3, "Label7", QStringLiteral("Details"), 120, 720, 840, 255);
    Text3 = named<QLineEdit>(Frame3, "Text3", 960, 690, 2940, 315);
    // OK is the window's default button: Enter after typing the details goes on to the sale.
    connect(Text3, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
    // Three captions that run long in different languages share the row: the buttons grow
    // into the gap between them, the one whose caption is longer taking it ("Effacer
    // données", "Atualizar detalhes"), and Show All Details has the rest of the row.
    Command5 = makeButton(Frame3, "Command5", QStringLiteral("&Update Details"), 120, 1140, 1160, 375);
    Command6 = makeButton(Frame3, "Command6", QStringLiteral("&Clear Data"), 1480, 1140, 1060, 375);
    Check3 = named<QCheckBox>(Frame3, "Check3", 2580, 1140, 1380, 375);
    Check3->setText(QStringLiteral("Show All Details"));
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Check3, &QCheckBox::clicked, this, [this] { Check3_Click(); });

    List2 = named<QListWidget>(this, "List2", 120, 2580, 8160, 1380);
    List2->hide();
    List2->installEventFilter(this);
    connect(List2, &QListWidget::itemClicked, this, [this] { List2_Click(); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { List2_DblClick(); });

    // The notice shown on OK, over the manager's place
    Frame4 = named<QFrame>(this, "Frame4", ManagerLeft, 360, 4020, 1680);
    Frame4->setFrameShape(QFrame::Box);
    Frame4->setAutoFillBackground(true);
    Label8 = makeLabel(Frame4, "Label8", QStringLiteral("Existing Transaction"), 120, 240, 3780, 375);
    Label10 = makeLabel(Frame4, "Label10", QStringLiteral("No Details"), 120, 720, 3780, 375);
    Frame4->hide();
}

void Form7::buildStatusRow()
{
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
}

void Form7::buildGuidedHelp()
{
    // Guided help: the start picture, the topic chooser and the panel
    Frame5 = named<QFrame>(this, "Frame5", 8620, 60, 800, 1500);
    Image101 = makeImage(Frame5, "Image101", QStringLiteral("?"), 40, 60, 480, 480);
    Image4 = makeImage(Frame5, "Image4", QStringLiteral("x"), 560, 0, 240, 240);
    Label13 = makeLabel(Frame5, "Label13", QStringLiteral("Need help from the Wizard?"), 0, 560, 800, 940);
    Label13->setWordWrap(true);
    Label13->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(Image101, &QToolButton::clicked, this, [this] { Image101_Click(); });
    connect(Image4, &QToolButton::clicked, this, [this] { Image4_Click(); });

    Frame7 = named<QGroupBox>(this, "Frame7", ManagerLeft, 360, 4020, 1680);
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
    // With the topic list gone (a topic typed into its box hides it) nothing else would
    // give the main buttons back.
    panel.afterHide = [this] {
        if (Frame7->isHidden())
            Frame2->setEnabled(true);
        Command1->setFocus();
    };
    panel.afterQuit = [this] {
        Frame5->show();
        Image101->show();
        Frame2->setEnabled(true);
        Command1->setFocus();
    };
    Frame1000 = new WizardPanel(app(), this, panel);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    // At the right-hand end, clear of the log-in, OK, Prefs, Sales and Job Costing that the
    // log-in help names.
    Frame1000->place(ManagerWidth - WizardPanel::LargeWidth, 60);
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

} // namespace qv
