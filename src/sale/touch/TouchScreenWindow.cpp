#include "sale/touch/TouchScreenWindow.h"

#include "checkout/Form18.h"
#include "core/data/RuntimeState.h"
#include "sale/schedule/ScheduleSaleMode.h"
#include "sale/selector/Form4.h"
#include "sale/tools/Calculator.h"
#include "sale/tools/Form15.h"
#include "sale/tools/SaleLinesGrid.h"
#include "sale/tools/SaleScreenExit.h"
#include "sale/tools/SelectItemChooser.h"

#include "checkout/CashDrawer.h"
#include "core/ExitProgram.h"
#include "shell/Form14.h"
#include "shell/Form7.h"
#include "core/GroupTitles.h"
#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/Sound.h"
#include "printing/TransactionPrinting.h"
#include "sale/items/Form55.h"
#include "sale/items/PriceComputer.h"
#include "sale/items/Form56.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/ItemButtons.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/PageWalk.h"
#include "sale/touch/ScannedItem.h"
#include "sale/touch/StatusBar.h"
#include "platform/Controls.h"

#include <QScopedValueRollback>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QPixmap>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <exception>

namespace qv {

namespace {

void place(QWidget* w, double left, double top, double width, double height)
{
    Form::setTwipGeometry(w, left, top, width, height);
}

QToolButton* pictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QGroupBox* groupBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

QFrame* frame(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

// Unloads a loaded window by its name (the windows of the preference pages, the Main
// Menu, Transaction Details), whatever its class; a window that is not loaded is skipped.
void unloadWindowNamed(App& app, const QString& name)
{
    const QByteArray className = QByteArrayLiteral("qv::") + name.toLatin1();
    for (Form* f : app.loadedForms()) {
        if (f->objectName() == name || className == f->metaObject()->className()) {
            app.unload(*f);
            return;
        }
    }
}

// Number of the language texts of the four price levels, in the order F6 steps them.
constexpr int kPriceLevelTexts[] = {869, 870, 871, 740};

} // namespace

// ---- ColourButton ----------------------------------------------------------------------------

ColourButton::ColourButton(const QString& name, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void ColourButton::setCaption(const QString& caption)
{
    m_caption = caption;
    QString shown = caption;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setText(shown);
}

void ColourButton::setBackColour(const QColor& colour)
{
    if (colour == m_back)
        return;
    m_back = colour;
    restyle();
}

void ColourButton::setTextColour(const QColor& colour)
{
    if (colour == m_text)
        return;
    m_text = colour;
    restyle();
}

void ColourButton::restyle()
{
    QString rules;
    if (m_back.isValid()) {
        rules += QStringLiteral("background-color:%1;border:1px solid #606060;border-radius:3px;").arg(m_back.name());
    }
    if (m_text.isValid())
        rules += QStringLiteral("color:%1;").arg(m_text.name());
    if (rules.isEmpty()) {
        setStyleSheet(QString());
        return;
    }
    QString sheet = QStringLiteral("QPushButton{%1}").arg(rules);
    if (m_back.isValid())
        sheet += QStringLiteral("QPushButton:pressed{background-color:%1;}").arg(m_back.darker(130).name());
    setStyleSheet(sheet);
}

// ---- ItemPicture -----------------------------------------------------------------------------

ItemPicture::ItemPicture(const QString& name, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(name);
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
}

bool ItemPicture::hasPicture() const
{
    return !pixmap().isNull();
}

void ItemPicture::loadPicture(const QString& path)
{
    QPixmap pixmap;
    if (pixmap.load(path))
        setPixmap(pixmap);
}

void ItemPicture::bringToFront()
{
    raise();
    m_inFront = true;
}

void ItemPicture::sendBehind()
{
    lower();
    m_inFront = false;
}

void ItemPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- TouchScreenWindow: building ---------------------------------------------------------------

TouchScreenWindow::Layout TouchScreenWindow::standardLayout()
{
    return Layout{};
}

TouchScreenWindow::Layout TouchScreenWindow::largeButtonLayout()
{
    Layout l;
    l.itemButtons = 24;
    l.itemColumns = 5;
    l.itemSize = QSizeF(1695, 1095);
    l.itemPitch = QSizeF(1680, 1080);
    l.groupButtons = 10;
    l.groupSize = QSizeF(1215, 375);
    l.groupPitch = 1200;
    return l;
}

// ---- ---------------------------------------------------------------

TouchScreenWindow::TouchScreenWindow(App& app, const Layout& layout, const QString& name)
    : TouchScreen(app)
    , m_layout(layout)
{
    setObjectName(name);
    m_query = std::make_unique<ItemQuery>(app);
    m_buttons = std::make_unique<ItemButtons>(app, *m_query, *this);
    m_pages = std::make_unique<PageWalk>(app, *m_query, *this, *m_buttons);
    m_sound = new Sound(app.dataFolder(), this);
    buildControls();
    // The program is left through the exit pictures, never through the close box.
    refuseCloseBox();
    setProperty("fillsScreen", true);
}

TouchScreenWindow::~TouchScreenWindow() = default;

void TouchScreenWindow::buildControls()
{
    setWindowTitle(app().state().AppTitle);
    resize(twipsToPixels(9600), twipsToPixels(7200));

    // Item area: the pictures lie behind their buttons until an item shows one.
    Frame3 = frame(this, QStringLiteral("Frame3"));
    place(Frame3, 120, 0, 8655, 5775);
    const auto cell = [this](int index) {
        const int row = index / m_layout.itemColumns;
        const int column = index % m_layout.itemColumns;
        return QRectF(120 + m_layout.itemPitch.width() * column, 240 + m_layout.itemPitch.height() * row,
                      m_layout.itemSize.width(), m_layout.itemSize.height());
    };
    for (int slot = 0; slot < m_layout.itemButtons; ++slot) {
        const int number = buttonNumber(slot);
        const QRectF r = cell(slot);
        auto* picture = new ItemPicture(QStringLiteral("Image%1").arg(100 + number), Frame3);
        place(picture, r.x(), r.y(), r.width(), r.height());
        auto* button = new ColourButton(QStringLiteral("Command%1").arg(number), Frame3);
        place(button, r.x(), r.y(), r.width(), r.height());
        button->installEventFilter(this);
        picture->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, slot] { ItemButtonClick(slot); });
        connect(picture, &ItemPicture::clicked, this, [this, slot] { ItemButtonClick(slot); });
        m_pictures.push_back(picture);
        m_itemButtons.push_back(button);
    }
    Command83 = pushButton(Frame3, QStringLiteral("Command83"), QStringLiteral("Done [F12]"));
    {
        const QRectF r = cell(m_layout.itemButtons);
        place(Command83, r.x(), r.y(), r.width(), r.height());
    }
    connect(Command83, &QPushButton::clicked, this, [this] { Command83_Click(); });

    Frame8 = frame(Frame3, QStringLiteral("Frame8"));
    Frame8->setFrameShape(QFrame::Box);
    Frame8->setAutoFillBackground(true);
    place(Frame8, 2640, 2520, 3615, 855);
    Label3 = new QLabel(QStringLiteral("Price A"), Frame8);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    {
        QFont f = Label3->font();
        f.setPointSize(20);
        f.setBold(true);
        Label3->setFont(f);
    }
    place(Label3, 120, 120, 3375, 615);
    Frame8->hide();

    // The window's default button lies outside the window: Enter presses it.
    Command101 = pushButton(Frame3, QStringLiteral("Command101"), QString());
    place(Command101, 120, 20000, 615, 375);
    // Never seen: Enter in the entry box presses it through the key handler.
    Command101->hide();
    connect(Command101, &QPushButton::clicked, this, [this] { Command101_Click(); });

    // "Select Item" chooser.
    Chooser = new SelectItemChooser(app(), *this, QStringLiteral("Frame7"));
    Chooser->place(2760, 1200, 3615, 1215);
    Frame7 = Chooser->Frame;
    SelectName = Chooser->SelectName;
    SelectFirst = Chooser->SelectFirst;
    SelectPrevious = Chooser->SelectPrevious;
    SelectNext = Chooser->SelectNext;
    SelectLast = Chooser->SelectLast;
    SelectOK = Chooser->SelectOK;

    // Group band.
    Frame1 = frame(this, QStringLiteral("Frame1"));
    place(Frame1, 120, 5760, 6735, 975);
    for (int k = 0; k < m_layout.groupButtons; ++k) {
        auto* button = new ColourButton(QStringLiteral("Command%1").arg(60 + k), Frame1);
        place(button, 120 + m_layout.groupPitch * (k / 2), k % 2 == 0 ? 120 : 480, m_layout.groupSize.width(),
              m_layout.groupSize.height());
        connect(button, &QPushButton::clicked, this, [this, k] { GroupButtonClick(k); });
        m_groupButtons.push_back(button);
    }
    Command100 = pushButton(Frame1, QStringLiteral("Command100"), QStringLiteral("&1"));
    Command100->setToolTip(QStringLiteral("Toggle Groups"));
    Command100->setFocusPolicy(Qt::NoFocus);
    place(Command100, 6240, 120, 375, 735);
    connect(Command100, &QPushButton::clicked, this, [this] { Command100_Click(); });

    // Page arrows.
    Frame6 = frame(this, QStringLiteral("Frame6"));
    place(Frame6, 6840, 5760, 735, 975);
    Command87 = pushButton(Frame6, QStringLiteral("Command87"), QString(QChar(0x25B2)));
    Command88 = pushButton(Frame6, QStringLiteral("Command88"), QString(QChar(0x25BC)));
    Command87->setFocusPolicy(Qt::NoFocus);
    Command88->setFocusPolicy(Qt::NoFocus);
    place(Command87, 120, 120, 495, 375);
    place(Command88, 120, 480, 495, 375);
    connect(Command87, &QPushButton::clicked, this, [this] { Command87_Click(); });
    connect(Command88, &QPushButton::clicked, this, [this] { Command88_Click(); });

    // Entry box and totals.
    Frame5 = frame(this, QStringLiteral("Frame5"));
    place(Frame5, 7560, 5760, 1935, 975);
    Text18 = new QLineEdit(Frame5);
    Text18->setObjectName(QStringLiteral("Text18"));
    {
        QFont f(QStringLiteral("MS Serif"));
        f.setPointSize(8);
        Text18->setFont(f);
        QPalette p = Text18->palette();
        p.setColor(QPalette::Base, Qt::white);
        Text18->setPalette(p);
    }
    place(Text18, 120, 240, 1695, 225);
    Text18->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("Excl tax"), Frame5);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Incl tax"), Frame5);
    Label2->setObjectName(QStringLiteral("Label2"));
    // From the entry box's foot to the totals' top: the whole gap, so that the captions
    // keep a line's height on the smallest screen.
    place(Label1, 120, 465, 855, 225);
    place(Label2, 975, 465, 855, 225);
    Text17 = new QLineEdit(Frame5);
    Text17->setObjectName(QStringLiteral("Text17"));
    Text16 = new QLineEdit(Frame5);
    Text16->setObjectName(QStringLiteral("Text16"));
    for (QLineEdit* box : {Text17, Text16}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        QFont f = box->font();
        f.setPointSize(8);
        box->setFont(f);
    }
    place(Text17, 120, 690, 855, 225);
    place(Text16, 975, 690, 855, 225);

    // Right-hand column of picture buttons.
    Frame10 = groupBox(this, QStringLiteral("Frame10"), QStringLiteral("Menu"));
    place(Frame10, 8880, 0, 615, 720);
    Image6 = pictureButton(Frame10, QStringLiteral("Image6"), QStyle::SP_FileDialogListView, QStringLiteral("Menu [F4]"));
    place(Image6, 120, 240, 375, 375);
    Frame9 = groupBox(this, QStringLiteral("Frame9"), QStringLiteral("Login"));
    place(Frame9, 8880, 720, 615, 720);
    Image15 = pictureButton(Frame9, QStringLiteral("Image15"), QStyle::SP_DialogYesButton, QStringLiteral("Log In [F5]"));
    place(Image15, 120, 240, 375, 375);
    Frame4 = groupBox(this, QStringLiteral("Frame4"), QStringLiteral("Mode"));
    place(Frame4, 8880, 1440, 615, 1200);
    Image13 = pictureButton(Frame4, QStringLiteral("Image13"), QStyle::SP_FileDialogDetailedView,
                            QStringLiteral("Stocklist [F10]"));
    place(Image13, 120, 240, 375, 375);
    Image12 = pictureButton(Frame4, QStringLiteral("Image12"), QStyle::SP_FileDialogContentsView,
                            QStringLiteral("Schedule [F11]"));
    place(Image12, 120, 720, 375, 375);
    Frame2 = frame(this, QStringLiteral("Frame2"));
    place(Frame2, 8880, 2640, 615, 1800);
    Image10 = pictureButton(Frame2, QStringLiteral("Image10"), QStyle::SP_ComputerIcon, QStringLiteral("Calculator"));
    place(Image10, 120, 120, 375, 375);
    Image2 = pictureButton(Frame2, QStringLiteral("Image2"), QStyle::SP_DriveHDIcon, QStringLiteral("Open Drawer [F8]"));
    place(Image2, 120, 660, 375, 375);
    Image5 = pictureButton(Frame2, QStringLiteral("Image5"), QStyle::SP_FileIcon, QStringLiteral("Not In Stock [F9]"));
    place(Image5, 120, 1200, 375, 375);
    Command85 = pushButton(this, QStringLiteral("Command85"), QStringLiteral("&Grid"));
    place(Command85, 8880, 4440, 615, 255);
    Command84 = pushButton(this, QStringLiteral("Command84"), QStringLiteral("&Auto"));
    place(Command84, 8880, 4800, 615, 255);
    Command84->installEventFilter(this);
    Command85->installEventFilter(this);
    Image4 = pictureButton(this, QStringLiteral("Image4"), QStyle::SP_DialogCloseButton, QString());
    place(Image4, 8940, 5160, 495, 495);
    connect(Image6, &QToolButton::clicked, this, [this] { ShowMainMenu(); });
    connect(Image15, &QToolButton::clicked, this, [this] { ShowTransactionManager(); });
    connect(Image13, &QToolButton::clicked, this, [this] { SwitchToStockSelector(); });
    connect(Image12, &QToolButton::clicked, this, [this] { SwitchToSalesSchedule(); });
    connect(Image10, &QToolButton::clicked, this, [this] { Image10_Click(); });
    connect(Image2, &QToolButton::clicked, this, [this] { OpenCashDrawer(); });
    connect(Image5, &QToolButton::clicked, this, [this] { ShowNonInventoryItems(); });
    connect(Image4, &QToolButton::clicked, this, [this] { Image4_Click(); });
    connect(Command84, &QPushButton::clicked, this, [this] { ToggleTransManagerMode(); });
    connect(Command85, &QPushButton::clicked, this, [this] { ToggleSaleGrid(); });

    // Sale-lines grid, hidden at start, over the group band and the arrows.
    DBGrid1 = CreateSaleLinesGrid(this, m_saleLines);
    DBGrid1->setToolTip(QStringLiteral("Click to move grid"));
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    place(DBGrid1, 120, 5760, 7455, 975);
    DBGrid1->hide();

    // Guided-help panel: Hide, Quit (ends the wizard), the slide arrows and the size picture.
    {
        auto* panel = new WizardPanel(app(), this);
        panel->place(600, 3600);
        Frame1000 = panel;
    }
    Frame1000->hide();

    // Help-mode tooltips of Auto/Man, Grid and the grid.
    {
        auto* help = new HelpTooltips(app(), this);
        help->add(Command84, 1454);
        help->add(Command85, 1455);
        help->add(DBGrid1, 1456);
    }

    // Status bar across the foot of the window, and its clock.
    StatusBar1 = new StatusBar(this);
    place(StatusBar1, 0, 6840, 9600, 360);
    StatusBar1->setPanelTooltips(QStringLiteral("Current Settings - click for more"));
    connect(StatusBar1, &StatusBar::clicked, this, [this] { RefreshStatusBar(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
            [this] { StatusBar1->setPanelText(6, clockPanelText(QDateTime::currentDateTime())); });

    Text18->setFocus();
}

void TouchScreenWindow::applyLanguageTexts()
{
    App& a = app();
    step([&] { Frame4->setTitle(a.text(236)); });
    step([&] { Command84->setText(a.text(27)); });
    step([&] { Command83->setText(a.text(26)); });
    step([&] { Command85->setText(a.text(124)); });
    step([&] { Label1->setText(a.text(685)); });
    // The price level shown by F6; it holds the level's text once F6 is pressed.
    step([&] { Label3->setText(a.text(869)); });
    step([&] { Label2->setText(a.text(686)); });
    step([&] { Image2->setToolTip(a.text(1402)); });
    step([&] { Image10->setToolTip(a.text(1403)); });
    step([&] { Image4->setToolTip(a.text(1404)); });
    step([&] { Image13->setToolTip(a.text(1405)); });
    step([&] { Image12->setToolTip(a.text(1406)); });
    step([&] { Image15->setToolTip(a.text(1407)); });
    step([&] { Image6->setToolTip(a.text(1408)); });
    step([&] { Image5->setToolTip(a.text(1409)); });
    if (auto* quit = Frame1000->findChild<QPushButton*>(QStringLiteral("Command1001")))
        quit->setText(a.text(119));
    if (auto* hide = Frame1000->findChild<QPushButton*>(QStringLiteral("Command1000")))
        hide->setText(a.text(120));
    StatusBar1->setPanelTooltips(a.text(1563));
}

// ---- Controls by number ------------------------------------------------------------------------

ColourButton* TouchScreenWindow::itemButton(int slot) const
{
    if (slot < 0 || slot >= int(m_itemButtons.size()))
        return nullptr;
    return m_itemButtons[size_t(slot)];
}

ItemPicture* TouchScreenWindow::itemPicture(int slot) const
{
    if (slot < 0 || slot >= int(m_pictures.size()))
        return nullptr;
    return m_pictures[size_t(slot)];
}

ColourButton* TouchScreenWindow::groupButton(int k) const
{
    if (k < 0 || k >= int(m_groupButtons.size()))
        return nullptr;
    return m_groupButtons[size_t(k)];
}

QPushButton* TouchScreenWindow::commandButton(int number) const
{
    const int slot = slotOfButton(number);
    if (slot >= 0)
        return itemButton(slot);
    if (number >= 60 && number <= 79)
        return groupButton(number - 60);
    switch (number) {
    case 83: return Command83;
    case 84: return Command84;
    case 85: return Command85;
    case 87: return Command87;
    case 88: return Command88;
    case 100: return Command100;
    case 101: return Command101;
    default: return nullptr;
    }
}

void TouchScreenWindow::CommandClick(int number)
{
    const int slot = slotOfButton(number);
    if (slot >= 0) {
        if (itemButton(slot))
            ItemButtonClick(slot);
        return;
    }
    if (number >= 60 && number <= 79) {
        if (groupButton(number - 60))
            GroupButtonClick(number - 60);
        return;
    }
    switch (number) {
    case 83: Command83_Click(); break;
    case 84: ToggleTransManagerMode(); break;
    case 85: ToggleSaleGrid(); break;
    case 87: Command87_Click(); break;
    case 88: Command88_Click(); break;
    case 100: Command100_Click(); break;
    case 101: Command101_Click(); break;
    default: break;
    }
}

Form* TouchScreenWindow::activeScreen()
{
    if (Form* f = app().state().ActiveTouchScreen.data())
        return f;
    return this;
}

// ---- ItemButtonPanel -------------------------------------------------------------------------

QString TouchScreenWindow::itemCaption(int slot) const
{
    const ColourButton* b = itemButton(slot);
    return b ? b->caption() : QString();
}

void TouchScreenWindow::setItemCaption(int slot, const QString& caption)
{
    if (ColourButton* b = itemButton(slot))
        b->setCaption(caption);
}

void TouchScreenWindow::setItemTooltip(int slot, const QString& tooltip)
{
    if (ColourButton* b = itemButton(slot))
        b->setToolTip(tooltip);
}

void TouchScreenWindow::setPictureTooltip(int slot, const QString& tooltip)
{
    if (ItemPicture* p = itemPicture(slot))
        p->setToolTip(tooltip);
}

void TouchScreenWindow::setPreviousPageEnabled(bool enabled)
{
    Command87->setEnabled(enabled);
}

void TouchScreenWindow::setNextPageEnabled(bool enabled)
{
    Command88->setEnabled(enabled);
}

void TouchScreenWindow::setScreenCaption(const QString& caption)
{
    setWindowTitle(caption);
    // The caption names the price level the page is loaded at; the status bar's
    // transaction set, when it is up, names the same level, however the level changed.
    if (transactionSetShown(app(), *StatusBar1))
        ShowTransactionSet(app(), *StatusBar1);
}

void TouchScreenWindow::setBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TouchScreenWindow::beep()
{
    Sound::beep();
}

// ---- Window events -----------------------------------------------------------------------------

void TouchScreenWindow::Form_Load()
{
    App& a = app();
    RuntimeState& s = a.state();
    s.MonoTouchScreen = monoTouchScreen();
    step([&] { ScaleFormToScreen(a, *this); });
    if (s.LanguageIsDefault != 1)
        applyLanguageTexts();
    Form1Load = 1;
    // The item query and the sale lines find their files by the data-path rule
    // (remote stock or open-sale table when the settings say so) each time they read.
    unloadWindowNamed(a, QStringLiteral("MorePrefs"));
    step([&] {
        Form55& pc = a.form<Form55>();
        pc.PlacePriceComputer();
        Command84->setText(a.text(pc.autoEntryMode() ? 27 : 68));
    });
    step([&] {
        const double scale = a.settings().number(QStringLiteral("ScreenLayoutScale"));
        auto is = [scale](double v) { return std::abs(scale - v) < 1e-6; };
        s.PreviewPageBottom = is(1) ? 380 : is(1.25) ? 500 : is(1.6) ? 630 : is(1.8) ? 750 : 880;
    });
    unloadWindowNamed(a, QStringLiteral("Prefs3"));
    StatusBar1->setPanelText(6, clockPanelText(QDateTime::currentDateTime()));
    Timer1->start();
}

void TouchScreenWindow::Form_Activate()
{
    ActivateTouchScreen();
}

void TouchScreenWindow::Form_Unload(bool& cancel)
{
    // A lookup waiting in the chooser still uses this window's item query.
    if (chooserOpen()) {
        cancel = true;
        return;
    }
    app().state().TouchFontsApplied = 0;
    Timer1->stop();
}

void TouchScreenWindow::Form_Deactivate()
{
    Frame1000->hide();
}

void TouchScreenWindow::hideEvent(QHideEvent* event)
{
    TouchScreen::hideEvent(event);
    Form_Deactivate();
}

void TouchScreenWindow::changeEvent(QEvent* event)
{
    TouchScreen::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        Form_Deactivate();
}

bool TouchScreenWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == Text18) {
        if (type == QEvent::FocusIn)
            app().state().EntryBoxHasFocus = 1;
        else if (type == QEvent::FocusOut)
            app().state().EntryBoxHasFocus = 0;
        return false;
    }
    if (type == QEvent::Enter || type == QEvent::ToolTip) {
        // Item tooltips follow the pointer whatever the help-tooltips switch says (the
        // help texts of Auto/Man, Grid and the grid are HelpTooltips').
        for (int slot = 0; slot < int(m_itemButtons.size()); ++slot) {
            if (watched == m_itemButtons[size_t(slot)]) {
                m_buttons->MouseOverButton(slot);
                return false;
            }
            if (watched == m_pictures[size_t(slot)]) {
                m_buttons->MouseOverPicture(slot);
                return false;
            }
        }
        return false;
    }
    if (watched == DBGrid1->viewport() && type == QEvent::MouseButtonRelease) {
        ShiftGrid();
        return false;
    }
    return TouchScreen::eventFilter(watched, event);
}

void TouchScreenWindow::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown(event->key())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the default button; while the chooser waits it confirms the choice.
        if (chooserOpen())
            SelectOK->click();
        else
            Command101->click();
        event->accept();
        return;
    }
    TouchScreen::keyPressEvent(event);
}

bool TouchScreenWindow::KeyDown(int key)
{
    if (chooserOpen())
        return false;
    auto* active = qobject_cast<TouchScreen*>(activeScreen());
    if (!active)
        active = this;
    switch (key) {
    case Qt::Key_F2: PrintOrder(app()); return true;
    case Qt::Key_F4: active->ShowMainMenu(); return true;
    case Qt::Key_F5: active->ShowTransactionManager(); return true;
    case Qt::Key_F6: NextPriceLevel(); return true;
    case Qt::Key_F8: active->OpenCashDrawer(); return true;
    case Qt::Key_F9: active->ShowNonInventoryItems(); return true;
    case Qt::Key_F10: active->SwitchToStockSelector(); return true;
    case Qt::Key_F11: SwitchToSalesSchedule(); return true;
    case Qt::Key_F12: Command83_Click(); return true;
    default: return false;
    }
}

void TouchScreenWindow::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// ---- Activation --------------------------------------------------------------------------------

void TouchScreenWindow::ActivateTouchScreen()
{
    App& a = app();
    RuntimeState& s = a.state();

    RefreshStatusBar();
    ShowWizardPanel();
    if (!DBGrid1->isHidden()) {
        step([&] {
            RefreshSaleGrid();
            Form1DBGrid1ColumnsStuff();
        });
    }
    unloadWindowNamed(a, QStringLiteral("Form17"));
    if (s.TransactionCompleted == 1)
        step([&] { RefreshSaleGrid(); });
    if (s.SpeedLevel == a.text(413)) {
        for (const char* name : {"Form5", "Prefs2", "Prefs3", "Prefs4", "MorePrefs", "Form14"})
            unloadWindowNamed(a, QString::fromLatin1(name));
    }
    {
        QPalette p = Text18->palette();
        p.setColor(QPalette::Base, Qt::white);
        Text18->setPalette(p);
        Text18->repaint();
    }
    Text17->setText(formatMoney(a, s.RunningExclTax));
    Text16->setText(formatMoney(a, s.RunningTotal));
    s.TransCompleteShown = 0;
    s.TransDetailsOpen = 0;

    step([&] {
        Form55& pc = a.form<Form55>();
        const bool autoMode = pc.autoEntryMode();
        Command84->setText(a.text(autoMode ? 27 : 68));
        s.TransManagerMode = autoMode ? QStringLiteral("Auto") : QStringLiteral("Man");
        // Auto mode without display time parks the Price Computer out of sight.
        pc.PlacePriceComputer();
    });
    s.PriceComputerAuto = 0;

    if (s.TouchFontsApplied == 0) {
        const auto size = [&](const QString& setting) -> std::optional<double> {
            bool ok = false;
            const double v = a.settings().text(setting).trimmed().toDouble(&ok);
            if (!ok || !(v > 0) || v > 400)
                return std::nullopt;
            return v;
        };
        if (const auto itemSize = size(QStringLiteral("ItemButtonFontSize"))) {
            for (ColourButton* b : m_itemButtons) {
                QFont f = b->font();
                f.setPointSizeF(*itemSize);
                b->setFont(f);
            }
        }
        if (const auto groupSize = size(QStringLiteral("GroupButtonFontSize"))) {
            for (ColourButton* b : m_groupButtons) {
                QFont f = b->font();
                f.setPointSizeF(*groupSize);
                b->setFont(f);
            }
        }
        s.TouchFontsApplied = 1;
    }

    const bool levelsOn = a.settings().flag(QStringLiteral("InventoryLevelsOn"));
    if (levelsOn && s.SaleScreenMode == 1)
        LoadSelectedTable();
    if (s.TouchScreenSetUpDone == 1)
        return;

    // The first full activation of the run.
    if (Form1Load == 1) {
        QObject* groups = s.ActiveGroupsForm.data();
        if (groups && groups->metaObject()->indexOfMethod("MenuCaptions()") >= 0) {
            QMetaObject::invokeMethod(groups, "MenuCaptions");
        } else if (Command100->text() == QLatin1String("&2")) {
            MenuCaptionsModule2();
        } else {
            MenuCaptionsModule1();
        }
        if (!levelsOn)
            LoadSelectedTable();
        Form1Load = 0;
    }
    if (Form* groups = s.ActiveGroupsForm.data())
        a.unload(*groups);
    if (Form* screen = s.ActiveTouchScreen.data())
        screen->repaint();
    s.CurrencySymbol = a.settings().text(QStringLiteral("CurrencyPrefix"));
    Form18::ShowOnFirstSaleScreen(a, *this, Text18);
    s.SaleScreenReturnedFlag = 0;
    Text18->setFocus();
    s.TouchScreenSetUpDone = 1;
}

void TouchScreenWindow::RefreshStatusBar()
{
    qv::RefreshStatusBar(app(), *StatusBar1);
}

void TouchScreenWindow::ShowWizardPanel()
{
    auto* panel = qobject_cast<WizardPanel*>(Frame1000);
    if (!panel)
        return;
    App& a = app();
    // Topics 1604, 1605 and 1632 end the wizard when the touch screen is reached.
    qv::ShowWizardPanel(
        a, *panel, [&a](const QString& topic) { return wizardTopicEndsAtTouchScreen(a, topic); },
        [&a](const QString& topic, int step) { return wizardPanelText(a, topic, step); });
}

// ---- Group pages -------------------------------------------------------------------------------

void TouchScreenWindow::GroupButtonClick(int k)
{
    App& a = app();
    RuntimeState& s = a.state();
    ColourButton* pressed = groupButton(k);
    if (!pressed)
        return;
    RemovePictures();
    TurnGroupBoldsOff();
    {
        QFont f = pressed->font();
        f.setBold(true);
        pressed->setFont(f);
    }
    s.GroupJustLoaded = 1;
    step([&] { BlankAllButtons(); });
    step([&] {
        const int title = PageWalk::groupTitleNumber(60 + k, Command100->text(), largeButtons());
        if (title >= 1 && title <= int(s.GroupTitles.size()))
            s.CurrentTouchGroup = s.GroupTitles[size_t(title - 1)];
    });
    if (k == 0) {
        if (Form* groups = s.ActiveGroupsForm.data())
            step([&] { a.unload(*groups); });
    }
    step([&] { LoadSelectedTable(); });
    Text18->setFocus();
}

void TouchScreenWindow::SelectFirstGroup()
{
    GroupButtonClick(0);
}

void TouchScreenWindow::Command100_Click()
{
    if (Command100->text() == QLatin1String("&2")) {
        MenuCaptionsModule1();
        Command100->setText(QStringLiteral("&1"));
    } else {
        MenuCaptionsModule2();
        Command100->setText(QStringLiteral("&2"));
    }
    SelectFirstGroup();
    Text18->setFocus();
}

void TouchScreenWindow::applyGroupPage(int firstTitle, bool pageOne)
{
    const RuntimeState& s = app().state();
    if (pageOne)
        TSGroupsFontNames();
    const int count = int(m_groupButtons.size());
    for (int k = 0; k < count; ++k) {
        const size_t i = size_t(firstTitle - 1 + k);
        if (i < s.GroupTitles.size())
            m_groupButtons[size_t(k)]->setCaption(s.GroupTitles[i]);
    }
}

void TouchScreenWindow::MenuCaptionsModule1()
{
    applyGroupPage(1, true);
}

void TouchScreenWindow::MenuCaptionsModule2()
{
    applyGroupPage(int(m_groupButtons.size()) + 1, false);
}

void TouchScreenWindow::TSGroupsFontNames()
{
    const QString family = app().state().TouchScreenFont;
    if (family.isEmpty())
        return;
    for (ColourButton* b : m_groupButtons) {
        QFont f = b->font();
        f.setFamily(family);
        b->setFont(f);
    }
}

void TouchScreenWindow::TSItemFontNames()
{
    const QString family = app().state().TouchScreenFont;
    if (family.isEmpty())
        return;
    for (ColourButton* b : m_itemButtons) {
        QFont f = b->font();
        f.setFamily(family);
        b->setFont(f);
    }
}

void TouchScreenWindow::TurnGroupBoldsOff()
{
    for (ColourButton* b : m_groupButtons) {
        QFont f = b->font();
        f.setBold(false);
        b->setFont(f);
    }
}

void TouchScreenWindow::BlankAllButtons()
{
    m_pages->BlankAllButtons();
}

void TouchScreenWindow::ClearFormItems()
{
    m_pages->ClearFormItems();
}

void TouchScreenWindow::LoadSelectedTable()
{
    step([&] { TSItemFontNames(); });
    m_pages->LoadSelectedTable();
}

void TouchScreenWindow::LoadSelectedTableNext()
{
    m_pages->LoadSelectedTableNext();
}

void TouchScreenWindow::LoadSelectedTablePrevious()
{
    m_pages->LoadSelectedTablePrevious();
}

void TouchScreenWindow::Command87_Click()
{
    m_pages->Command87_Click();
    UpdateTouchscreenToolTips();
}

void TouchScreenWindow::Command88_Click()
{
    m_pages->Command88_Click();
    UpdateTouchscreenToolTips();
}

// ---- Item buttons and the entry box ------------------------------------------------------------

void TouchScreenWindow::ItemButtonClick(int slot)
{
    if (!itemButton(slot))
        return;
    if (m_buttons->Click(slot) == ItemButtons::Next::ShowPriceComputer)
        app().show(app().form<Form55>());
}

void TouchScreenWindow::ScannerF1()
{
    qv::ScannerF1(app(), *m_query);
}

void TouchScreenWindow::Command101_Click()
{
    if (m_lookingUp || chooserOpen())
        return;
    const QScopedValueRollback<bool> reset(m_lookingUp, true);

    App& a = app();
    EntryCodeHooks hooks;
    hooks.chooseItem = [this](SelectItemChoice& choice) {
        Chooser->run(choice, {Frame1, Frame2, Frame3, Frame4, Frame10, Frame5, Frame6, Command83, Command85, Command84,
                              Image4, DBGrid1});
    };
    hooks.autoManCaption = Command84->text();
    hooks.toggleTransManagerMode = [this] { ToggleTransManagerMode(); };

    const LookUpResult result = LookUpEntryCode(a, *m_query, Text18->text(), hooks);
    switch (result) {
    case LookUpResult::Nothing:
        Frame7->hide();
        unsetCursor();
        break;
    case LookUpResult::NotFound:
        Text18->setFocus();
        Text18->selectAll();
        unsetCursor();
        break;
    case LookUpResult::ShowPriceComputer: {
        setCursor(Qt::WaitCursor);
        Frame7->hide();
        // The entry box and the totals are written before the Price Computer's activation
        // runs, as they were when that activation followed the lookup's event.
        Text17->setText(formatMoney(a, a.state().RunningExclTax));
        Text16->setText(formatMoney(a, a.state().RunningTotal));
        Text18->clear();
        a.show(a.form<Form55>());
        unsetCursor();
        break;
    }
    }
}

// ---- "Select Item" chooser ---------------------------------------------------------------------

bool TouchScreenWindow::chooserOpen() const
{
    return Chooser->open();
}

// ---- Function keys and mode -------------------------------------------------------------------

void TouchScreenWindow::NextPriceLevel()
{
    App& a = app();
    RuntimeState& s = a.state();
    // The Main Menu keeps the station's price group in its box and stores it when it goes.
    unloadWindowNamed(a, QStringLiteral("Form14"));
    Settings& settings = a.settings();
    QString level = settings.text(QStringLiteral("StationPriceGroup"));
    const int n = int(std::size(kPriceLevelTexts));
    for (int i = 0; i < n; ++i) {
        if (level == a.text(kPriceLevelTexts[i])) {
            level = a.text(kPriceLevelTexts[(i + 1) % n]);
            Label3->setText(level);
            try {
                const auto [table, field] = settings.location(QStringLiteral("StationPriceGroup"));
                settings.storeField(table, field, level);
            } catch (const std::exception&) {
                // The level still applies for this run; the station's record keeps the old one.
            }
            break;
        }
    }
    s.CurrentPriceGroup = level;
    s.GroupJustLoaded = 1;
    LoadSelectedTable();
    // The operator sees the level now in force, not at the next activation.
    step([&] { ShowTransactionSet(a, *StatusBar1); });
    m_sound->play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
    Frame8->show();
    Frame8->raise();
    repaint();
    pause(500);
    Frame8->hide();
}

void TouchScreenWindow::ToggleTransManagerMode()
{
    App& a = app();
    RuntimeState& s = a.state();
    step([&] {
        Form55& pc = a.form<Form55>();
        const bool toAuto = Command84->text() != a.text(27);
        Command84->setText(a.text(toAuto ? 27 : 68));
        // The Sales Schedule's own Auto/Man button follows when its sale mode is built.
        pc.setAutoEntryMode(toAuto);
        pc.PlacePriceComputer();
        s.TransManagerMode = toAuto ? QStringLiteral("Auto") : QStringLiteral("Man");
    });
    if (transactionSetShown(a, *StatusBar1))
        StatusBar1->setPanelText(2, a.text(2005) + QStringLiteral(": ") + s.TransManagerMode.toUpper());
    Text18->setFocus();
}

// ---- Sale-lines grid ----------------------------------------------------------------------------

void TouchScreenWindow::RefreshSaleGrid()
{
    RefreshSaleLinesGrid(app(), *DBGrid1, *m_saleLines);
}

void TouchScreenWindow::Form1DBGrid1ColumnsStuff()
{
    LayOutSaleLinesColumns(app(), *DBGrid1, *m_saleLines);
}

void TouchScreenWindow::ToggleSaleGrid()
{
    RuntimeState& s = app().state();
    if (!DBGrid1->isHidden()) {
        DBGrid1->hide();
        s.SaleGridVisible = 0;
        return;
    }
    DBGrid1->setWindowTitle(app().text(639));
    DBGrid1->show();
    DBGrid1->raise();
    step([&] { RefreshSaleGrid(); });
    step([&] { Form1DBGrid1ColumnsStuff(); });
    s.SaleGridVisible = 1;
}

double TouchScreenWindow::gridTop() const
{
    return m_gridTop ? *m_gridTop : pixelsToTwips(DBGrid1->y());
}

void TouchScreenWindow::placeGrid(double top, double left, double height, double width)
{
    m_gridTop = top;
    place(DBGrid1, left, top, width, height);
}

void TouchScreenWindow::ShiftGrid()
{
    struct Place
    {
        double top, left, height, width;
    };
    const float x = float(app().state().ScreenScaleX);
    const double top = gridTop();
    Place raised{3360, 360, 2175, 8195};
    Place normal{5760, 120, 975, 7455};
    bool isRaised = top == 3360;
    if (x > 1.9f) {
        raised = {7166.88, 767.88, 4639.275, 16390};
        normal = {12286.08, 255.96, 2079.675, 14910};
        isRaised = !(top > 12280 && top < 12290);
    } else if (x > 1.7f && x < 1.9f) {
        raised = {6048, 648, 3915, 14751};
        normal = {10368, 216, 1755, 13419};
        isRaised = top == 6048;
    } else if (x > 1.3f && x < 1.7f) {
        raised = {5376, 576, 3480, 13112};
        normal = {9216, 192, 1560, 11928};
        isRaised = top == 5376;
    } else if (x > 1.0f && x < 1.3f) {
        raised = {4200, 450, 2718.75, 10243.75};
        normal = {7200, 150, 1218.75, 9318.75};
        isRaised = top == 4200;
    }
    const Place& to = isRaised ? normal : raised;
    placeGrid(to.top, to.left, to.height, to.width);
}

// ---- Picture buttons ---------------------------------------------------------------------------

void TouchScreenWindow::Command83_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (s.TransactionHasLines == 0) {
        a.message(1277, Icon::Exclamation);
        return;
    }
    s.SuppressAutoReturn = 1;
    s.TransDetailsFilled = 0;
    s.OpenTenderKeypad = 1;
    PriceComputer::clearCurrentItem(s);
    step([&] { a.form<Form55>().LineQuantity->setText(QStringLiteral("0")); });
    step([&] { a.show(a.form<Form56>()); });
    // The schedule's Done hands the sale to Transaction Details with the running totals.
    step([&] { a.form<Form56>().PreCommand83(); });
    // The schedule's own Done lets it return to the sale screen by itself; here it stays
    // the journal behind Transaction Details.
    s.SuppressAutoReturn = 1;
    Form_Deactivate();
    setEnabled(false);
}

void TouchScreenWindow::ShowMainMenu()
{
    App& a = app();
    // The journal of an open sale is kept out of sight; with no sale it goes.
    if (Form56* schedule = a.loadedForm<Form56>()) {
        if (a.state().TransactionOpen == 1)
            schedule->hide();
        else
            a.unload(*schedule);
    }
    Form14& menu = a.form<Form14>();
    a.show(menu);
    menu.setEnabled(true);
    setEnabled(false);
}

void TouchScreenWindow::ShowTransactionManager()
{
    App& a = app();
    a.state().WizardActive = 0;
    Form_Deactivate();
    // The transaction manager reads the open-sale lines afresh as it activates.
    Form7& manager = a.form<Form7>();
    a.show(manager);
    manager.repaint();
    setEnabled(false);
}

void TouchScreenWindow::notAvailableYet()
{
    app().notAvailableYet();
    // The touch screen stays the sale screen, its entry box ready for the next scan.
    Text18->setFocus();
}

void TouchScreenWindow::ShowNonInventoryItems()
{
    Form15::ShowNonInventoryItems(app(), this);
}

void TouchScreenWindow::SwitchToStockSelector()
{
    Form4::SwitchToStockSelector(app());
}

void TouchScreenWindow::SwitchToSalesSchedule()
{
    ScheduleSaleMode::SwitchToSalesSchedule(app());
}

void TouchScreenWindow::OpenCashDrawer()
{
    OpenCashDrawerFromSaleScreen(app(), this);
}

void TouchScreenWindow::Image10_Click()
{
    Calculator::Open(app(), *this, Calculator::TouchScreen);
}

void TouchScreenWindow::Image4_Click()
{
    App& a = app();
    const auto leave = [this, &a] {
        if (exitProgram)
            exitProgram();
        else
            ExitProgram(a);
    };
    ConfirmExitFromSaleScreen(a, leave, [this] { Command83_Click(); }, Text18);
}

} // namespace qv
