#include "shell/Form3.h"
#include "settings/MmConversion.h"
#include "settings/MorePrefs.h"

#include "shell/Form7.h"
#include "shell/ShellWiring.h"
#include "core/GroupTitles.h"
#include "core/HelpTooltips.h"
#include "core/Language.h"
#include "core/Passwords.h"
#include "core/ScreenScaling.h"
#include "core/Version.h"
#include "core/data/App.h"
#include "core/data/BuildInfo.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/LanguageLocale.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/data/ShareLocks.h"
#include "core/data/ShopIdentity.h"
#include "core/data/UtilityBusy.h"
#include "platform/ProgramLauncher.h"
#include "platform/Sound.h"
#include "sale/items/Form56.h"
#include "sale/selector/Form4.h"
#include "sale/touch/TouchScreen.h"
#include "platform/Controls.h"
#include "core/data/DatabaseFailure.h"

#include <QScopedValueRollback>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimer>
#include <QToolTip>

#include <cstdlib>
#include <iterator>

namespace qv {

namespace {

// "No remote data folder is set. ... or press Local to work with the data on this
// computer."
constexpr int kNoRemoteFolderText = 2477;
// "A shop whose shared tables are on its database server needs the Database Server tab ..."
constexpr int kServerTabNeededText = 2864;
// "The database server %1 holds another shop's data ... Join that shop's database?"
constexpr int kOtherShopText = 2980;
// "No opens the Networking page ..."
constexpr int kOtherShopNoText = 2862;
// "This shop's data was moved to the database server %1 ..."
constexpr int kShopMovedText = 2981;
// "This station's Networking page keeps the shop's shared tables on the database server
// %1. Local would sell into ... (%2) ... Work with this computer's copies anyway?"
constexpr int kLocalBesideServerText = 2861;

// Whether the Networking settings name any place of the shared data: the shop's database
// server, the settings folder, or a folder of a shared file that is switched on.
bool remoteFolderSet(const RuntimeState& state)
{
    if (!state.PrefsFolder.trimmed().isEmpty())
        return true;
    // The tills' shared tables on the shop's server need no folder: the station's own
    // settings stay in its data folder.
    if (state.ServerOn == 1 && !state.ServerDatabase.trimmed().isEmpty())
        return true;
    RuntimeState s = state;
    s.RemotePathsInUse = 1;
    for (const char* table : {"Global", "Groups", "conversion", "Inventory", "Transactions", "Customers", "Suppliers",
                              "Temporary"}) {
        if (!locateTable(s, QLatin1String(table)).path.isEmpty())
            return true;
    }
    return false;
}

void setTextColour(QLabel* label, int paletteIndex)
{
    if (!label)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, paletteColour(paletteIndex));
    label->setPalette(p);
    label->repaint();
}

// The shop a station works for, as Remote reads it before the connection moves to the
// server that is to be checked against it.
struct ExpectedShop
{
    QString identity;
};

// Set while showBeforeChecks() makes the application's window: its load then waits for
// the checks.
struct StartUpChecks
{
    bool makingBeforeChecks = false;
};

} // namespace

Form3::Form3(App& app)
    : Form(app)
    , m_held(app.kept<StartUpChecks>().makingBeforeChecks)
{
    setObjectName(QStringLiteral("Form3"));
    buildControls();
    startUtility = [this](App& a) {
        const ProgramLauncher::Result started = ProgramLauncher::startUtility(a.dataFolder());
        m_utilityPid = started.pid;
        return started.started;
    };
    endProgram = [] { std::_Exit(0); };
}

Form3::~Form3() = default;

Form3& Form3::showBeforeChecks(App& app, std::function<bool()> checks)
{
    Form3* made = nullptr;
    {
        const QScopedValueRollback<bool> beforeChecks(app.kept<StartUpChecks>().makingBeforeChecks, true);
        made = &app.form<Form3>();
    }
    Form3& f = *made;
    if (!f.m_held)
        return f; // loaded before: its files were checked then
    f.setEnabled(false);
    f.bringToFront();
    DataFolderStart::whenShown(f, [&app, &f, checks = std::move(checks)] {
        if (!checks()) {
            QCoreApplication::exit(1);
            return;
        }
        f.m_held = false;
        f.setEnabled(true);
        f.Form_Load();
        app.show(f);
    });
    return f;
}

void Form3::showTitle()
{
    RuntimeState& s = app().state();
    s.StartFolder = app().dataFolder();
    s.AppTitle = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Quorva")
                                                               : QCoreApplication::applicationName();
    Label14->setText(s.AppTitle);
    setWindowTitle(s.AppTitle);
}

void Form3::showBeforeLoad()
{
    App& a = app();
    showTitle();
    // The stored language's texts when its file is whole; the load chooses the language
    // again and deals with a file that is missing or short.
    step([&] {
        const QString name = a.settings().field(QStringLiteral("Global3"), QStringLiteral("Group07")).toString();
        if (name.isEmpty() || name == QLatin1String(LanguageTexts::DefaultLanguage))
            return;
        if (a.language().loadFile(languageFilePath(a, name)))
            applyLanguageTexts();
    });
    step([&] { showBuildTexts(); });
    showAccessPrompt();
    // Scaled as its load scales it; the layout scale the scaling stores is left to the load.
    RuntimeState& s = a.state();
    const qint16 chosen = s.PrintMultChosen;
    s.PrintMultChosen = 1;
    step([&] { ScaleFormToScreen(a, *this); });
    s.PrintMultChosen = chosen;
    m_scaledBeforeLoad = true;
}

bool Form3::showAccessPrompt()
{
    bool requireAccess = false;
    step([&] { requireAccess = app().settings().flag(QStringLiteral("RequireAccessPassword")); });
    if (requireAccess) {
        for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Command1),
                           static_cast<QWidget*>(Command2)})
            w->show();
    }
    return requireAccess;
}

void Form3::closeEvent(QCloseEvent* event)
{
    // Inert until the data files are checked.
    if (m_held) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

void Form3::buildControls()
{
    setTwipGeometry(0, 0, 7200, 5400);
    // Short of the minimise and close pictures in the top right-hand corner.
    Label14 = makeLabel(this, "Label14", QString(), 240, 120, 6000, 480);
    QFont big = Label14->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    Label14->setFont(big);
    Label4 = makeLabel(this, "Label4", QString(), 240, 600, 3000, 285);
    makeLabel(this, "Label13", QStringLiteral("Point of Sale System"), 240, 900, 3000, 285);
    makeLabel(this, "Label22", QStringLiteral("Multi-Mode"), 240, 1185, 1500, 285);
    makeLabel(this, "Label2", QStringLiteral("Multi-User"), 1800, 1185, 1500, 285);
    makeLabel(this, "Label3", QStringLiteral("Multi-Language"), 240, 1470, 1500, 285);
    // The word size and the source of updates are filled in at load (showBuildTexts).
    makeLabel(this, "Label5", QString(), 1800, 1470, 1780, 285);
    makeLabel(this, "Label23", QStringLiteral("International"), 240, 1755, 1500, 285);
    makeLabel(this, "Label24", QStringLiteral("Shipped with:"), 3600, 600, 1500, 285);
    // The languages shipped, each by the name it has in itself: a reader of any of them
    // finds their own.
    const auto language = [this](const char* name, const char* file, int top) {
        return makeLabel(this, name, languageOwnName(QLatin1String(file)), 3600, top, 1500, 255);
    };
    Label6 = language("Label6", "English", 885);
    Label16 = language("Label16", "French", 1140);
    Label11 = language("Label11", "German", 1395);
    Label10 = language("Label10", "Italian", 1650);
    Label8 = language("Label8", "Portuguese", 1905);
    Label7 = language("Label7", "Spanish", 2160);
    // The languages blink in the bright colours of the palette and rest in its light grey:
    // on a dark band every one of them reads.
    for (QLabel* language : {Label6, Label16, Label11, Label10, Label8, Label7}) {
        QPalette p = language->palette();
        p.setColor(QPalette::Window, Qt::black);
        language->setPalette(p);
        language->setAutoFillBackground(true);
        setTextColour(language, 7);
    }
    makeLabel(this, "Label21", QStringLiteral("plus customise for any other!"), 3600, 2415, 3000, 255);
    makeLabel(this, "Label18", QString(), 240, 2100, 3300, 255);
    makeLabel(this, "Label19", QString(), 240, 2355, 3300, 255);
    Image6 = makeLabel(this, "Image6", QStringLiteral("\u2605"), 5400, 900, 480, 480);
    Image2 = makeLabel(this, "Image2", QStringLiteral("_"), 6360, 60, 300, 300);
    Image4 = makeLabel(this, "Image4", QStringLiteral("X"), 6720, 60, 300, 300);
    Image2->hide();
    Image4->hide();
    Image2->installEventFilter(this);
    Image4->installEventFilter(this);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Enter optional access password:"), 240, 2760, 3000, 285);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);
    setTwipGeometry(Text1, 240, 3060, 2400, 315);
    Command1 = makeButton(this, "Command1", QStringLiteral("&OK"), 2760, 3060, 1100, 375);
    Command2 = makeButton(this, "Command2", QStringLiteral("&Change Password"), 3960, 3060, 1900, 375);
    Command1->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Command1),
                       static_cast<QWidget*>(Command2)})
        w->hide();
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
    connect(Text1, &QLineEdit::returnPressed, this, &Form3::Command1_Click);

    Frame1 = new QGroupBox(QStringLiteral("Connection"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipGeometry(Frame1, 120, 3480, 6960, 1800);
    Label15 = makeLabel(Frame1, "Label15",
                        QStringLiteral("Enter the network password and press Remote (Enter), or Local (Esc) for the "
                                       "data of this computer."),
                        120, 240, 6720, 450);
    Label15->setWordWrap(true);
    Text6 = new QLineEdit(Frame1);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setEchoMode(QLineEdit::Password);
    setTwipGeometry(Text6, 120, 720, 2000, 315);
    Command5 = makeButton(Frame1, "Command5", QStringLiteral("&Remote"), 2220, 720, 1100, 375);
    Command4 = makeButton(Frame1, "Command4", QStringLiteral("&Local"), 3420, 720, 1100, 375);
    Command6 = makeButton(Frame1, "Command6", QStringLiteral("&Change NW Password"), 4620, 720, 2200, 375);
    Command3 = makeButton(Frame1, "Command3", QStringLiteral("&Import"), 120, 1170, 1100, 375);
    Command5->installEventFilter(this);
    Check1 = new QCheckBox(QStringLiteral("Enable Simul Trans?"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Wide enough for "Abilitare trans. simultanee?" on the smallest screen.
    setTwipGeometry(Check1, 1320, 1200, 2400, 300);
    Check3 = new QCheckBox(QStringLiteral("Color TouchScreen"), Frame1);
    Check3->setObjectName(QStringLiteral("Check3"));
    setTwipGeometry(Check3, 3800, 1200, 3100, 300);
    Check2 = new QCheckBox(QStringLiteral("Enable Sage Interface?"), Frame1);
    Check2->setObjectName(QStringLiteral("Check2"));
    setTwipGeometry(Check2, 1320, 1480, 2200, 300);
    Check2->hide();
    Check1->installEventFilter(this);
    Frame1->hide();

    connect(Command5, &QPushButton::clicked, this, &Form3::Command5_Click);
    connect(Command4, &QPushButton::clicked, this, &Form3::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &Form3::Command6_Click);
    connect(Command3, &QPushButton::clicked, this, &Form3::Command3_Click);
    connect(Text6, &QLineEdit::returnPressed, this, &Form3::Command5_Click);
    connect(Check1, &QCheckBox::clicked, this, &Form3::Check1_Click);
    connect(Check3, &QCheckBox::clicked, this, &Form3::Check3_Click);

    m_blink = new QTimer(this);
    m_blink->setInterval(100);
    connect(m_blink, &QTimer::timeout, this, &Form3::blinkStep);
}

// ---- Load and activation ------------------------------------------------------------------

void Form3::Form_Load()
{
    if (m_held) {
        showBeforeLoad();
        return;
    }
    App& a = app();
    RuntimeState& s = a.state();
    // Every step stands alone: one that fails is skipped and the start-up goes on.

    showTitle();
    double delay = 0;
    step([&] { delay = a.settings().number(QStringLiteral("PriceComputerDelayMs")); });
    s.SetGlobalVariablesToZero(delay);
    // A settings file of an earlier version whose print positions are still twips.
    step([&] { OfferTwipsConversion(a); });
    // Copying the Networking settings also resets the master switch of the remote folders,
    // reads the first conversion currency (a station of a shop on its server once Remote
    // or Local has settled where the shared tables are) and forms the flag-file paths.
    step([&] { CopyNetworkSettingsToState(a); });
    step([&] { SelectLanguage(a); });
    step([&] { settlePriceLevel(); });
    if (!m_scaledBeforeLoad) {
        step([&] { ScaleFormToScreen(a, *this); });
    } else {
        // Scaled before it was shown: what the scaling stores and notes for the run is
        // done on a stand-in of the window's screen.
        step([&] {
            QWidget standIn;
            const qint16 scaled = s.FormScaled;
            ScaleFormToScreen(a, standIn, screenPixelSize(this));
            s.FormScaled = scaled;
        });
    }
    Command1->setDefault(true);
}

// The station's price level must be one of the four levels; anything else becomes A.
void Form3::settlePriceLevel()
{
    App& a = app();
    Settings& set = a.settings();
    QString level = set.text(QStringLiteral("StationPriceGroup"));
    const int numbers[] = {869, 870, 871, 740};
    QStringList levels;
    for (int n : numbers)
        levels << a.text(n);
    // A level stored while the built-in English was in use keeps its level in any language.
    for (int i = 0; i < int(std::size(numbers)) && !levels.contains(level); ++i) {
        if (level == LanguageTexts::builtInText(numbers[i])) {
            level = levels.at(i);
            set.setValue(QStringLiteral("StationPriceGroup"), level);
            set.store(QStringLiteral("Local"));
        }
    }
    if (!levels.contains(level)) {
        level = a.text(869);
        set.setValue(QStringLiteral("StationPriceGroup"), level);
        set.store(QStringLiteral("Local"));
    }
    a.state().CurrentPriceGroup = level;
}

void Form3::Form_Activate()
{
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();

    step([&] {
        Check1->setChecked(variantFlag(startupGlobal()->scalar(QStringLiteral("SELECT \"YN8\" FROM \"Global\""))));
    });
    step([&] { Check3->setChecked(set.flag(QStringLiteral("ColourTouchScreenOn"))); });
    step([&] {
        if (!set.flag(QStringLiteral("AllowColourButtons"))) {
            Check3->setChecked(false);
            Check3->setEnabled(false);
        }
    });
    s.DefaultButtonBackColour = qint32(palette().color(QPalette::Window).rgb() & 0xFFFFFF);
    if (s.LanguageIsDefault == 0)
        step([&] { applyLanguageTexts(); });
    step([&] { showBuildTexts(); });
    step([&] {
        Text2 = storedPassword(a, StoredPassword::Network);
        Text5 = storedPassword(a, StoredPassword::Access);
    });
    step([&] {
        s.RollPrinterDefaultAtStart = set.flag(QStringLiteral("CashSaleToRollPrinter"));
        s.RoundingOffAtStart = set.flag(QStringLiteral("CashRoundingOff"));
        s.QuickSellAtStart = set.flag(QStringLiteral("QuickSell"));
    });
    const bool requireAccess = showAccessPrompt();
    step([&] {
        if (set.text(QStringLiteral("TouchFontName")).trimmed().isEmpty()) {
            set.setValue(QStringLiteral("TouchFontName"), QStringLiteral("Arial Narrow"));
            set.store(QStringLiteral("Global3"));
        }
        s.TouchScreenFont = set.text(QStringLiteral("TouchFontName"));
    });
    s.CurrentItem.priceInclTax1 = 0;
    Command6->setEnabled(false);
    QCoreApplication::processEvents();
    step([&] {
        Sound sound(a.dataFolder());
        sound.play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
    });
    Image2->show();
    Image4->show();
    m_stage = Stage::Access;
    if (requireAccess) {
        Text1->setFocus();
    } else if (m_autoOkMs >= 0) {
        QTimer::singleShot(m_autoOkMs, this, [this] {
            if (m_stage == Stage::Access)
                Command1_Click();
        });
    }
}

void Form3::applyLanguageTexts()
{
    App& a = app();
    auto caption = [&](const char* name, int n) {
        QWidget* w = findChild<QWidget*>(QLatin1String(name));
        const QString t = a.text(n);
        if (!w || t.isEmpty())
            return;
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setText(t);
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
    };
    Image2->setToolTip(a.text(1413));
    Image4->setToolTip(a.text(1404));
    caption("Command1", 1);
    caption("Command2", 3);
    caption("Command6", 3);
    caption("Command3", 28);
    caption("Command4", 5);
    caption("Command5", 6);
    caption("Label1", 607);
    caption("Label13", 608);
    caption("Label22", 609);
    caption("Label3", 611);
    caption("Label23", 601);
    caption("Check1", 618);
    caption("Check2", 619);
    caption("Frame1", 220);
    caption("Label15", 412);
    caption("Label24", 1045);
    caption("Label21", 1046);
    caption("Check3", 2008);
    caption("Label2", 610);
}

void Form3::showBuildTexts()
{
    App& a = app();
    Label4->setText(a.text(2511) + QLatin1Char(' ') + appVersion());
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label5")))
        l->setText(a.text(612).arg(QSysInfo::WordSize));
    // "Download the latest version" holds only where the web update can install one: with
    // the key its updates are signed with. Otherwise the start screen says where new
    // versions come from.
    const bool updateKeySet = webUpdateKeySet(*startupGlobal());
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label18")))
        l->setText(a.text(updateKeySet ? 614 : 2440));
    if (auto* l = findChild<QLabel*>(QStringLiteral("Label19")))
        l->setText(a.text(updateKeySet ? 615 : 2441));
}

// ---- OK -----------------------------------------------------------------------------------

void Form3::Command1_Click()
{
    if (m_stage != Stage::Access)
        return;
    App& a = app();
    RuntimeState& s = a.state();
    Settings& set = a.settings();

    s.ColourTouchScreen = Check3->isChecked() ? 1 : 0;
    bool requireAccess = false;
    step([&] { requireAccess = set.flag(QStringLiteral("RequireAccessPassword")); });
    if (requireAccess && Passwords::isSet(Text5) && !checkStoredPassword(a, StoredPassword::Access, Text1->text())) {
        a.message(1242, Icon::Exclamation);
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    step([&] { s.SpeedLevel = set.text(QStringLiteral("SpeedControlLevel")); });
    QString codeWord;
    step([&] { codeWord = set.text(QStringLiteral("HiddenModeCodeWord")); });
    if (!codeWord.isEmpty() && Text1->text() == codeWord.toUpper()) {
        Check2->show();
        s.SageStatusHidden = 0;
    } else {
        s.SageStatusHidden = 1;
    }
    s.GroupJustLoaded = 1;
    step([&] { s.StartupModeText = set.text(QStringLiteral("StartupMode")); });
    step([&] {
        if (set.flag(QStringLiteral("ShowInventoryNumbers")))
            s.UseStockNumbers = 1;
    });
    if (s.StartupModeText == a.text(1068))
        s.SaleScreenMode = 1;
    else if (s.StartupModeText == a.text(1069))
        s.SaleScreenMode = 4;
    else
        s.SaleScreenMode = 56;
    s.LogInPending = 1;
    step([&] {
        s.CurrencySymbol = set.text(QStringLiteral("CurrencyPrefix"));
        s.NormalFormat = set.text(QStringLiteral("NormalCurrencyFormat"));
        s.AlternativeFormat = set.text(QStringLiteral("AlternativeCurrencyFormat"));
        // The tax name the receipts print is the shop's from the start, not only after its
        // settings page has been confirmed in this run.
        s.FirstTaxName = set.text(QStringLiteral("Tax1Name"));
    });

    Frame1->show();
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Command1), static_cast<QWidget*>(Text1),
                       static_cast<QWidget*>(Command2)})
        w->setEnabled(false);
    Text6->setEnabled(true);
    Command6->setEnabled(true);
    Text6->setFocus();
    Command1->setDefault(false);
    Command5->setDefault(true);

    m_stage = Stage::Waiting;
    CancelClicked = 0;
    s.RemoteChosen = 0;
    setTextColour(Label6, 12);
    m_blinkStep = 0;
    m_blink->start();
}

// One 100 ms step of the blink cycle over the six language labels and the picture.
void Form3::blinkStep()
{
    switch (m_blinkStep) {
    case 0:
        Image6->hide();
        setTextColour(Label6, 7);
        setTextColour(Label16, 10);
        break;
    case 1:
        setTextColour(Label16, 7);
        setTextColour(Label11, 11);
        break;
    case 2:
        setTextColour(Label11, 7);
        setTextColour(Label10, 13);
        Image6->show();
        break;
    case 3:
        setTextColour(Label10, 7);
        setTextColour(Label8, 14);
        break;
    case 4:
        setTextColour(Label8, 7);
        setTextColour(Label7, 15);
        break;
    default:
        setTextColour(Label7, 7);
        setTextColour(Label6, 12);
        break;
    }
    m_blinkStep = (m_blinkStep + 1) % 6;
}

// ---- Local, Remote, Import --------------------------------------------------------------------

Database* Form3::startupGlobal()
{
    return m_globalDb ? m_globalDb : &app().data().local(DataFile::Prefs);
}

bool Form3::utilityStopsTheStart()
{
    // A 1 counts only while the Utility runs: one that crashed or was killed cannot clear
    // the flag, and the shop must not be locked out by it. A settings file that cannot be
    // opened at all stops the press with its reason, not with a start on files that are
    // not there.
    App& a = app();
    bool busy = false;
    try {
        busy = UtilityBusy::isBusy(*startupGlobal(), m_utilityPid);
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Critical);
        return true;
    }
    if (busy)
        a.message(1359, Icon::Critical);
    return busy;
}

void Form3::setAccountingOption()
{
    RuntimeState& s = app().state();
    if (!Check2->isHidden()) {
        s.SageOptionShown = 1;
        if (Check2->isChecked()) {
            s.SageEnabled = 1;
        } else {
            s.SageEnabled = 0;
            s.SageAutoUpdate = 0;
        }
    } else {
        s.SageEnabled = 0;
        s.SageAutoUpdate = 0;
    }
}

void Form3::Command5_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (utilityStopsTheStart())
        return;
    // With no folder on a server set, Remote would only open this computer's own files
    // under the name Remote: the operator is told, and chooses again.
    if (!remoteFolderSet(s)) {
        // A station of a shop on its database server needs the server's tab, not folders.
        a.messageText(a.text(kNoRemoteFolderText) + QStringLiteral("\n\n") + a.text(kServerTabNeededText),
                      Icon::Exclamation, Buttons::Ok, {}, kNoRemoteFolderText);
        return;
    }
    // The server's Prefs.db must already exist: a missing folder or file is a server out
    // of reach, never a new empty file made on the server.
    // An empty folder setting is the data folder itself.
    const QString path = a.data().resolve(joinDataPath(s.PrefsFolder, QStringLiteral("Prefs.mdb")));
    m_globalDb = nullptr;
    bool opened = false;
    if (QFileInfo(path).isFile()) {
        try {
            Database& db = a.data().at(path, DataFile::Prefs);
            db.scalar(QStringLiteral("SELECT \"N6\" FROM \"Global\""));
            m_globalDb = &db;
            opened = true;
        } catch (const DbError&) {
            m_globalDb = nullptr;
        }
    }
    if (!opened)
        s.RemoteConnectFailed = 1;
    // The box shows the record now in use: with the server's record, the server's
    // choice of simultaneous transactions counts for this station.
    try {
        Check1->setChecked(variantFlag(startupGlobal()->scalar(QStringLiteral("SELECT \"YN8\" FROM \"Global\""))));
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    s.RemoteChosen = 1;
    s.RemoteDataInUse = 1;
    s.SimulTransEnabled = Check1->isChecked() ? 1 : 0;
    setAccountingOption();
    if (m_stage == Stage::Waiting)
        connectionChosen();
}

void Form3::Command4_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (utilityStopsTheStart())
        return;
    // A folder whose shop went to its server holds only what the shop had when it left:
    // nothing is sold from it until the shop is moved back.
    QString movedTo;
    try {
        movedTo = ShopIdentity::movedTo(a);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    if (!movedTo.isEmpty()) {
        a.messageText(a.text(kShopMovedText).arg(movedTo), Icon::Exclamation, Buttons::Ok, {}, kShopMovedText);
        a.handOver(*this, Text6);
        return;
    }
    // A station set to keep the shop's shared tables on its database server holds in its
    // folder only copies the shop's other tills never see (a demo shop, or what it had
    // before it joined): Local sells into them only when the operator says so, No being
    // the answer of Enter and Esc.
    if (!localBesideServerAllowed())
        return;
    CancelClicked = 1;
    s.RemoteDataInUse = 0;
    s.SimulTransEnabled = Check1->isChecked() ? 1 : 0;
    setAccountingOption();
    if (m_stage == Stage::Waiting)
        connectionChosen();
}

void Form3::Command3_Click()
{
    App& a = app();
    if (utilityStopsTheStart())
        return;
    try {
        startupGlobal()->exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 1"));
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Critical);
        return;
    }
    if (!startUtility || !startUtility(a)) {
        // Nothing runs that would clear the busy flag again.
        try {
            startupGlobal()->exec(QStringLiteral("UPDATE \"Global\" SET \"N6\" = 0"));
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
        a.message(2533, Icon::Critical);
    }
}

void Form3::connectionChosen()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.RemoteChosen == 1) {
        if (Passwords::isSet(Text2) && !checkStoredPassword(a, StoredPassword::Network, Text6->text())) {
            // Refused: the server's record is not this window's to change. The window
            // works on the local record again (simultaneous transactions, Import's busy
            // flag), and its box shows the local choice.
            workOnLocalRecord();
            a.message(1242, Icon::Exclamation);
            Text6->clear();
            Text6->setFocus();
            s.RemoteChosen = 0;
            return;
        }
        if (s.RemoteConnectFailed == 1) {
            a.message(1203, Icon::Exclamation);
            s.RemoteChosen = 0;
            CancelClicked = 0;
            m_globalDb = nullptr;
            return;
        }
        if (!remoteDataFilesPresent() || !remoteLocksHold())
            return;
        // The shop this station works for, read while the folder is still its store.
        ExpectedShop& expected = a.kept<ExpectedShop>();
        expected.identity.clear();
        try {
            expected.identity = ShopIdentity::expected(a);
        } catch (const DbError& e) {
            logDroppedFailure(e);
        }
        UseRemotePaths(a, true);
        if (!serverAnswers())
            return;
    } else {
        m_globalDb = nullptr;
        CancelClicked = 0;
        UseRemotePaths(a, false);
    }
    m_blink->stop();
    m_stage = Stage::Done;
    finishStartUp();
}

bool Form3::remoteDataFilesPresent()
{
    App& a = app();
    RuntimeState& s = a.state();
    const QStringList missing = missingRemoteDataFiles(a);
    if (missing.isEmpty())
        return true;
    // A missing file on the server is never made afresh there: the operator is told
    // which, and chooses to work with this computer's data or to wait (and mend it).
    QStringList lines;
    for (const QString& path : missing)
        lines << a.text(2170) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ') + a.text(2171);
    lines << QString() << a.text(2172);
    const bool local = a.messageText(lines.join(QLatin1Char('\n')), Icon::Exclamation, Buttons::YesNo) == Answer::Yes;
    s.RemoteChosen = 0;
    m_globalDb = nullptr;
    try {
        Check1->setChecked(variantFlag(startupGlobal()->scalar(QStringLiteral("SELECT \"YN8\" FROM \"Global\""))));
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    if (local)
        Command4_Click();
    return false;
}

bool Form3::remoteLocksHold()
{
    App& a = app();
    for (const QString& folder : remoteDataFolders(a)) {
        const QString option = localOnlyLockOptionOf(folder, mountTable);
        if (option.isEmpty())
            continue;
        // Under this option every station would get every lock at once: the shared files
        // are refused rather than used unguarded. The window stays, for Local.
        a.messageText(a.text(2237).arg(QDir::toNativeSeparators(folder), option), Icon::Critical, Buttons::Ok, {}, 2237);
        a.state().RemoteChosen = 0;
        CancelClicked = 0;
        workOnLocalRecord();
        return false;
    }
    return true;
}

bool Form3::serverAnswers()
{
    App& a = app();
    if (a.state().ServerInUse != 1)
        return true;
    const auto stayHere = [&] {
        UseRemotePaths(a, false);
        a.state().RemoteChosen = 0;
        CancelClicked = 0;
        workOnLocalRecord();
        return false;
    };
    try {
        // The shop's identity is what the server is asked first: its answer tells that the
        // server answers, and whose database it is.
        Database& shopRecord = databaseFor(a, QStringLiteral("Global"));
        const QString shop = ShopIdentity::ofServer(shopRecord);
        const QString& expected = a.kept<ExpectedShop>().identity;
        if (!expected.isEmpty() && expected != shop) {
            // Another shop's database: its stock, sales and numbers are not this station's
            // to sell into unless the operator says so.
            // No is the answer of Enter, and it leads to the Networking page, where the
            // station's server is named again.
            Message question;
            question.number = kOtherShopText;
            question.text = a.text(kOtherShopText).arg(serverAddress(a.state()).display()) + QStringLiteral("\n\n")
                            + a.text(kOtherShopNoText);
            question.icon = Icon::Question;
            question.title = a.state().AppTitle;
            question.defaultNo = true;
            if (a.dialogs().show(question, Buttons::YesNo) != Answer::Yes) {
                stayHere();
                openNetworkingPage();
                return false;
            }
        }
        ShopIdentity::keep(a, shop);
        // The shop's own choice of simultaneous transactions counts from here, not the one
        // the box showed from this folder's record.
        const bool simultaneous
            = variantFlag(shopRecord.scalar(QStringLiteral("SELECT \"YN8\" FROM \"Global\" ORDER BY rowid LIMIT 1")));
        Check1->setChecked(simultaneous);
        a.state().SimulTransEnabled = simultaneous ? 1 : 0;
        return true;
    } catch (const DbError& e) {
        // The shared tables are never taken from this computer instead without a word:
        // the operator is told, and the window stays for Local or another try.
        a.messageText(describeConnectFailure(a, e), Icon::Exclamation, Buttons::Ok, {}, 2900);
        return stayHere();
    }
}

bool Form3::localBesideServerAllowed()
{
    App& a = app();
    const RuntimeState& s = a.state();
    if (s.ServerOn != 1 || s.ServerDatabase.trimmed().isEmpty())
        return true;
    Message question;
    question.number = kLocalBesideServerText;
    question.text = a.text(kLocalBesideServerText)
                        .arg(serverAddress(s).display(), QDir::toNativeSeparators(a.dataFolder()));
    question.icon = Icon::Exclamation;
    question.title = s.AppTitle;
    question.defaultNo = true;
    if (a.dialogs().show(question, Buttons::YesNo) == Answer::Yes)
        return true;
    a.handOver(*this, Text6);
    return false;
}

void Form3::openNetworkingPage()
{
    App& a = app();
    MorePrefs& page = a.form<MorePrefs>();
    // The start-up window waits behind the page; the page's OK brings it back with the
    // settings it stored taken in, for Remote or Local again.
    setEnabled(false);
    page.editFromStartUp([this] {
        CopyNetworkSettingsToState(app());
        setEnabled(true);
        app().show(*this);
        app().handOver(*this, Text6);
    });
}

void Form3::workOnLocalRecord()
{
    m_globalDb = nullptr;
    try {
        Check1->setChecked(variantFlag(startupGlobal()->scalar(QStringLiteral("SELECT \"YN8\" FROM \"Global\""))));
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

void Form3::chooseSaleScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    bool large = false;
    try {
        large = a.settings().flag(QStringLiteral("UseLargeButtons"));
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    // The colour box chooses the colour screens, the large-button setting the size.
    m_touchScreen = &saleScreenFor(a, Check3->isChecked(), large);
    s.ActiveTouchScreen = m_touchScreen;
    // The group editor that suits the sale screen: colours only where the buttons show
    // them; loaded hidden, and closed again once the titles are read.
    s.ActiveGroupsForm = &groupEditorFor(a, Check3->isChecked());
}

void Form3::finishStartUp()
{
    App& a = app();
    RuntimeState& s = a.state();
    chooseSaleScreen();

    // Only flags left set by stations that are gone are offered, and only those are reset:
    // a flag a running station holds is in use, and its file says 1 while it holds it.
    QList<int> leftSet;
    try {
        leftSet = InterlockFlagsLeftSet(a);
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    if (!leftSet.isEmpty()) {
        if (a.message(1261, Icon::Question, Buttons::YesNo, s.AppTitle) == Answer::Yes) {
            try {
                ResetInterlockFlags(a, leftSet);
            } catch (const std::exception& e) {
                logDroppedFailure(e);
            }
        }
    }
    s.SimulTransChecked = Check1->isChecked() ? 1 : 0;
    // The Main Menu's "Allow Tooltips" box is the shop's setting: read where the shared
    // tables now are (the shop's server, or the folder Local or Remote chose), never from a
    // copy the station does not use.
    try {
        TooltipsFromSetting(a);
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    try {
        LoadGroupTitles(a);
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    if (Form* groups = s.ActiveGroupsForm.data())
        a.unload(*groups);
    s.CurrentTouchGroup = s.GroupTitles[0];
    showStartScreen();
    hide();
    a.unload(*this);
}

void Form3::showStartScreen()
{
    App& a = app();
    RuntimeState& s = a.state();
    // The start screen by the stored start mode. The schedule and the Stock Selector wait
    // disabled behind the log-in, which enables the one that sells; any other mode
    // starts on the touch screen.
    if (s.StartupModeText == a.text(1070)) {
        Form56& schedule = a.form<Form56>();
        schedule.ScheduleScanBox->show();
        a.show(schedule);
        schedule.repaint();
        schedule.setEnabled(false);
    } else if (s.StartupModeText == a.text(1069)) {
        Form4& selector = a.form<Form4>();
        a.show(selector);
        selector.setEnabled(false);
    } else if (m_touchScreen) {
        a.show(*m_touchScreen);
        s.SaleScreenReturnedFlag = 1;
        m_touchScreen->repaint();
    }
    // The operator logs in and picks the transaction at the transaction manager, in
    // front of the sale screen, before the first sale. (The till balance window waits
    // unseen until the manager hands over, then comes forward for the float.)
    a.show(a.form<Form7>());
}

// ---- Passwords and check boxes --------------------------------------------------------------

void Form3::Command2_Click()
{
    App& a = app();
    if (changePassword(a, StoredPassword::Access) == PasswordChange::Changed) {
        Text5 = storedPassword(a, StoredPassword::Access);
        Text1->clear();
        Text1->setFocus();
    }
}

void Form3::Command6_Click()
{
    App& a = app();
    if (changePassword(a, StoredPassword::Network) == PasswordChange::Changed) {
        Text2 = storedPassword(a, StoredPassword::Network);
        NewPW.clear();
        Text6->clear();
        Text6->setFocus();
    }
}

void Form3::Check1_GotFocus()
{
    Check1GotFocus = 1;
}

void Form3::Check1_Click()
{
    if (Check1GotFocus == 1) {
        const bool on = Check1->isChecked();
        try {
            startupGlobal()->exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = ?"), {on ? 1 : 0});
            if (!m_globalDb)
                app().settings().load(QStringLiteral("Global"));
        } catch (const DbError& e) {
            app().messageText(describeFailure(app(), e), Icon::Critical);
        }
        Check1->setChecked(on);
    }
    Text6->setFocus();
    Check1GotFocus = 0;
}

void Form3::Check3_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (!Check3->isHidden() && Check3->isChecked()) {
        a.message(2007, Icon::Critical);
        s.ColourTouchScreen = 1;
    } else {
        s.ColourTouchScreen = 0;
    }
    try {
        a.settings().setValue(QStringLiteral("ColourTouchScreenOn"), Check3->isChecked());
        a.settings().store(QStringLiteral("Local"));
    } catch (const DbError& e) {
        a.messageText(describeFailure(a, e), Icon::Critical);
    }
}

void Form3::Image2_Click()
{
    showMinimized();
}

void Form3::Image4_Click()
{
    if (endProgram)
        endProgram();
}

bool Form3::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Image2) {
            Image2_Click();
            return true;
        }
        if (watched == Image4) {
            Image4_Click();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == Check1) {
        Check1_GotFocus();
    } else if (event->type() == QEvent::Enter) {
        if (watched == Command1)
            Command1->setToolTip(app().text(1551));
        else if (watched == Command5)
            Command5->setToolTip(app().text(1552));
    }
    return Form::eventFilter(watched, event);
}

void Form3::keyPressEvent(QKeyEvent* event)
{
    // Esc is Local while the connection is chosen.
    if (event->key() == Qt::Key_Escape && m_stage == Stage::Waiting && Command4->isEnabled()) {
        Command4_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace qv
