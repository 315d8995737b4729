/*
 * Builds the touch screen's controls and their layout, and gives the two small widget classes,
 * ColourButton and ItemPicture, their behaviour. buildControls runs one builder per area; each
 * creates its controls, places them in twips relative to their parent and connects clicks to the
 * window's members. The item and group counts, sizes and pitches come from m_layout, so one set of
 * builders serves both the standard and the large-button screen. The order of building matters: a
 * widget made later lies over its earlier siblings, and later builders use controls made by
 * earlier ones. applyLanguageTexts then replaces the English texts set here, so it has to run
 * after buildControls.
 */
#include "sale/touch/TouchScreenWindow.h"

#include "core/HelpTooltips.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "platform/Controls.h"
#include "sale/tools/SaleLinesGrid.h"
#include "sale/tools/SelectItemChooser.h"
#include "sale/touch/StatusBar.h"

#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

// Takes left, top, width, height in twips, relative to the widget's parent. A control inside a
// frame is therefore placed from that frame's corner, not from the window's.
void place(QWidget* w, double left, double top, double width, double height)
{
    Form::setTwipGeometry(w, left, top, width, height);
}

// Made without keyboard focus, so that a click on a picture leaves the keyboard where it was,
// normally in the entry box.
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

// Unlike ColourButton, an "&" in the caption marks a mnemonic here, and the button keeps Qt's
// default focus policy. A caller whose button must not take the keyboard from the entry box has to
// set Qt::NoFocus itself.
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

} // namespace

// ---- ColourButton ----------------------------------------------------------------------------

ColourButton::ColourButton(const QString& name, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

// Keeps the caption as given and doubles each "&" only in the text handed to Qt: for "Fish &
// Chips" caption() returns just that, while text() returns "Fish && Chips". Compare or read back
// through caption(), not text().
void ColourButton::setCaption(const QString& caption)
{
    m_caption = caption;
    QString shown = caption;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setText(shown);
}

// An unchanged colour returns early, because setting a style sheet makes Qt work out the widget's
// style afresh, which adds up when a whole page of buttons is refilled. Two invalid colours
// compare equal, so clearing twice costs nothing either.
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

// Rebuilds the whole sheet from both colours, since a new sheet replaces the old one. An invalid
// colour adds no rule, and with both invalid the sheet is emptied, which gives the button back its
// inherited look. name() writes #rrggbb, so any transparency in a colour is dropped.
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
    // A fixed background would look the same while the button is held down, so the pressed state
    // gets a darker one. darker(130) divides the brightness by 1.3: a pure red of 255 becomes
    // about 196.
    if (m_back.isValid())
        sheet += QStringLiteral("QPushButton:pressed{background-color:%1;}").arg(m_back.darker(130).name());
    setStyleSheet(sheet);
}

// ---- ItemPicture -----------------------------------------------------------------------------

ItemPicture::ItemPicture(const QString& name, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(name);
    // Stretches the picture to the size of the label, and so to that of its button; the
    // proportions of the file are not kept.
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
}

bool ItemPicture::hasPicture() const
{
    return !pixmap().isNull();
}

void ItemPicture::loadPicture(const QString& path)
{
    // Loads into a local pixmap first and hands it over only on success, which is what keeps the
    // former picture when the file cannot be read.
    QPixmap pixmap;
    if (pixmap.load(path))
        setPixmap(pixmap);
}

// raise() lifts the picture above its siblings in the item area, not only above its button. The
// flag is kept by hand beside the stacking order, so change the order through bringToFront and
// sendBehind, or inFront() will no longer tell the truth.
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

// Counts as a click only when the release falls within the picture: pressing and then sliding off
// cancels it, as on a push button.
void ItemPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- TouchScreenWindow: building ---------------------------------------------------------------

TouchScreenWindow::Layout TouchScreenWindow::standardLayout()
{
    // The member defaults of Layout are the standard layout, so changing a default there changes
    // this screen. Its 62 buttons and Done make 63 cells, 7 columns by 9 rows.
    return Layout{};
}

// Here 24 buttons and Done fill 5 by 5 cells. These cover the same area as the standard ones: 5 x
// 1680 = 7 x 1200 = 8400 wide and 5 x 1080 = 9 x 600 = 5400 high. The 10 group buttons also matter
// to largeButtons(), which tells the layouts apart by that count.
TouchScreenWindow::Layout TouchScreenWindow::largeButtonLayout()
{
    Layout l;
    l.itemButtons = 24;
    l.itemColumns = 5;
    l.itemSize = QSizeF(1680, 1080);
    l.itemPitch = QSizeF(1680, 1080);
    l.groupButtons = 10;
    l.groupSize = QSizeF(1200, 360);
    l.groupPitch = 1200;
    return l;
}

// The picture column must come before the grid and help, whose tooltips are attached to Command84
// and Command85. The grid in turn comes after the group band and the arrows, so that it covers
// them when shown.
void TouchScreenWindow::buildControls()
{
    setWindowTitle(app().state().AppTitle);
    resize(twipsToPixels(9600), twipsToPixels(7200));

    buildItemArea();
    buildGroupBand();
    buildPageArrows();
    buildEntryFrame();
    buildPictureColumn();
    buildGridAndHelp();
    buildStatusBar();

    // Comes last because Text18 exists only after buildEntryFrame. Qt remembers the choice if the
    // window is not active yet.
    Text18->setFocus();
}

void TouchScreenWindow::buildItemArea()
{
    // Item area: the pictures lie behind their buttons until an item shows one.
    Frame3 = frame(this, QStringLiteral("Frame3"));
    // The frames meet edge to edge: none lies over its neighbour.
    place(Frame3, 120, 0, 8640, 5760);
    // Index to rectangle, row by row, in Frame3's coordinates. In the standard layout slot 8 is
    // row 1, column 1, at (1320, 840). The index may equal the number of item buttons: 62 gives
    // row 8, column 6, at (7320, 5040), the cell of Done.
    const auto cell = [this](int index) {
        const int row = index / m_layout.itemColumns;
        const int column = index % m_layout.itemColumns;
        return QRectF(120 + m_layout.itemPitch.width() * column, 240 + m_layout.itemPitch.height() * row,
                      m_layout.itemSize.width(), m_layout.itemSize.height());
    };
    for (int slot = 0; slot < m_layout.itemButtons; ++slot) {
        const int number = buttonNumber(slot);
        const QRectF r = cell(slot);
        // The picture is made before its button, and that alone puts it behind; it agrees with
        // m_inFront starting as false. Its name is the button's control number plus 100.
        auto* picture = new ItemPicture(QStringLiteral("Image%1").arg(100 + number), Frame3);
        place(picture, r.x(), r.y(), r.width(), r.height());
        auto* button = new ColourButton(QStringLiteral("Command%1").arg(number), Frame3);
        place(button, r.x(), r.y(), r.width(), r.height());
        button->installEventFilter(this);
        picture->installEventFilter(this);
        // The slot is captured by value, as the loop variable is gone by the time of a click.
        // Button and picture call the same virtual member, so a screen that overrides
        // ItemButtonClick handles both.
        connect(button, &QPushButton::clicked, this, [this, slot] { ItemButtonClick(slot); });
        connect(picture, &ItemPicture::clicked, this, [this, slot] { ItemButtonClick(slot); });
        // Pushed in slot order, so the index in both vectors is the slot.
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
    // Without a filled background the item buttons under the flash would show through it. It lies
    // over them because it is built after them.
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
    // These members only point at widgets the chooser made; they are a second way to reach them,
    // not further controls.
    Frame7 = Chooser->Frame;
    SelectName = Chooser->SelectName;
    SelectFirst = Chooser->SelectFirst;
    SelectPrevious = Chooser->SelectPrevious;
    SelectNext = Chooser->SelectNext;
    SelectLast = Chooser->SelectLast;
    SelectOK = Chooser->SelectOK;
}

void TouchScreenWindow::buildGroupBand()
{
    // Group band.
    Frame1 = frame(this, QStringLiteral("Frame1"));
    place(Frame1, 120, 5760, 6720, 975);
    for (int k = 0; k < m_layout.groupButtons; ++k) {
        auto* button = new ColourButton(QStringLiteral("Command%1").arg(60 + k), Frame1);
        // k / 2 is meant as an integer division, done before the multiplication by the pitch, so
        // an even k and the odd one after it share a column. Button 5 stands in column 2, lower
        // row: left 1320 in the standard layout, 2520 in the large one.
        place(button, 120 + m_layout.groupPitch * (k / 2), k % 2 == 0 ? 120 : 480, m_layout.groupSize.width(),
              m_layout.groupSize.height());
        connect(button, &QPushButton::clicked, this, [this, k] { GroupButtonClick(k); });
        m_groupButtons.push_back(button);
    }
    Command100 = pushButton(Frame1, QStringLiteral("Command100"), QStringLiteral("&1"));
    Command100->setToolTip(QStringLiteral("Toggle Groups"));
    Command100->setFocusPolicy(Qt::NoFocus);
    // Stands right of the last group column, which ends at 6120 in both layouts, and is tall
    // enough to span both rows of group buttons.
    place(Command100, 6240, 120, 375, 735);
    connect(Command100, &QPushButton::clicked, this, [this] { Command100_Click(); });
}

void TouchScreenWindow::buildPageArrows()
{
    // Page arrows.
    Frame6 = frame(this, QStringLiteral("Frame6"));
    place(Frame6, 6840, 5760, 720, 975);
    // The upward triangle pages back and the downward one pages on. Neither takes the focus, so
    // typing or scanning can go on after a page is turned.
    Command87 = pushButton(Frame6, QStringLiteral("Command87"), QString(QChar(0x25B2)));
    Command88 = pushButton(Frame6, QStringLiteral("Command88"), QString(QChar(0x25BC)));
    Command87->setFocusPolicy(Qt::NoFocus);
    Command88->setFocusPolicy(Qt::NoFocus);
    place(Command87, 120, 120, 495, 360);
    place(Command88, 120, 480, 495, 360);
    connect(Command87, &QPushButton::clicked, this, [this] { Command87_Click(); });
    connect(Command88, &QPushButton::clicked, this, [this] { Command88_Click(); });
}

void TouchScreenWindow::buildEntryFrame()
{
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
    // Lets the window's eventFilter see the box's events, keys among them, before the box does.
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
    // Both boxes only display: read-only stops editing, and without focus a tap on a total does
    // not take the keyboard from Text18.
    for (QLineEdit* box : {Text17, Text16}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        QFont f = box->font();
        f.setPointSize(8);
        box->setFont(f);
    }
    // Text17 stands under "Excl tax" and Text16 under "Incl tax": the numbers run against the
    // left-to-right order, which is easy to mix up when filling them.
    place(Text17, 120, 690, 855, 225);
    place(Text16, 975, 690, 855, 225);
}

void TouchScreenWindow::buildPictureColumn()
{
    // Right-hand column of picture buttons.
    Frame10 = groupBox(this, QStringLiteral("Frame10"), QStringLiteral("Menu"));
    // The column starts where the item area ends, its margin as wide as on the left, so
    // that the frames' titles have the room of their longest translations ("Accesso").
    place(Frame10, 8760, 0, 735, 720);
    Image6 = pictureButton(Frame10, QStringLiteral("Image6"), QStyle::SP_FileDialogListView, QStringLiteral("Menu [F4]"));
    place(Image6, 180, 240, 375, 375);
    Frame9 = groupBox(this, QStringLiteral("Frame9"), QStringLiteral("Login"));
    place(Frame9, 8760, 720, 735, 720);
    Image15 = pictureButton(Frame9, QStringLiteral("Image15"), QStyle::SP_DialogYesButton, QStringLiteral("Log In [F5]"));
    place(Image15, 180, 240, 375, 375);
    Frame4 = groupBox(this, QStringLiteral("Frame4"), QStringLiteral("Mode"));
    place(Frame4, 8760, 1440, 735, 1200);
    Image13 = pictureButton(Frame4, QStringLiteral("Image13"), QStyle::SP_FileDialogDetailedView,
                            QStringLiteral("Stocklist [F10]"));
    place(Image13, 180, 240, 375, 375);
    Image12 = pictureButton(Frame4, QStringLiteral("Image12"), QStyle::SP_FileDialogContentsView,
                            QStringLiteral("Schedule [F11]"));
    place(Image12, 180, 720, 375, 375);
    Frame2 = frame(this, QStringLiteral("Frame2"));
    place(Frame2, 8760, 2640, 735, 1800);
    Image10 = pictureButton(Frame2, QStringLiteral("Image10"), QStyle::SP_ComputerIcon, QStringLiteral("Calculator"));
    place(Image10, 180, 120, 375, 375);
    Image2 = pictureButton(Frame2, QStringLiteral("Image2"), QStyle::SP_DriveHDIcon, QStringLiteral("Open Drawer [F8]"));
    place(Image2, 180, 660, 375, 375);
    Image5 = pictureButton(Frame2, QStringLiteral("Image5"), QStyle::SP_FileIcon, QStringLiteral("Not In Stock [F9]"));
    place(Image5, 180, 1200, 375, 375);
    Command85 = pushButton(this, QStringLiteral("Command85"), QStringLiteral("&Grid"));
    // Placed directly on the window, as are Auto/Man and the exit picture, so these tops are
    // window coordinates. Frame2 ends at 2640 + 1800 = 4440, where this button begins.
    place(Command85, 8760, 4440, 735, 255);
    Command84 = pushButton(this, QStringLiteral("Command84"), QStringLiteral("&Auto"));
    place(Command84, 8760, 4800, 735, 255);
    Command84->installEventFilter(this);
    Command85->installEventFilter(this);
    // Like the item and group buttons, Auto/Man and Grid never take the keyboard from the
    // entry box: the scanner's next code and its Enter go there.
    Command84->setFocusPolicy(Qt::NoFocus);
    Command85->setFocusPolicy(Qt::NoFocus);
    // Has no tooltip until applyLanguageTexts sets one.
    Image4 = pictureButton(this, QStringLiteral("Image4"), QStyle::SP_DialogCloseButton, QString());
    place(Image4, 8880, 5160, 495, 495);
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
}

void TouchScreenWindow::buildGridAndHelp()
{
    // Sale-lines grid, hidden at start, over the group band and the arrows.
    DBGrid1 = CreateSaleLinesGrid(this, m_saleLines);
    DBGrid1->setToolTip(QStringLiteral("Click to move grid"));
    // Mouse events over the rows of an item view arrive at its viewport, not at the view itself,
    // so a filter on the grid alone would miss clicks there. The second filter covers the grid's
    // own events.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // A click moves the grid; the entry box keeps the keyboard.
    DBGrid1->setFocusPolicy(Qt::NoFocus);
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
        // The three controls must already exist here, the grid included, so this block stays after
        // its creation.
        auto* help = new HelpTooltips(app(), this);
        help->add(Command84, 1454);
        help->add(Command85, 1455);
        help->add(DBGrid1, 1456);
    }
}

void TouchScreenWindow::buildStatusBar()
{
    // Status bar across the foot of the window, and its clock.
    StatusBar1 = new StatusBar(this);
    place(StatusBar1, 0, 6840, 9600, 360);
    StatusBar1->setPanelTooltips(QStringLiteral("Current Settings - click for more"));
    connect(StatusBar1, &StatusBar::clicked, this, [this] { RefreshStatusBar(); });
    // The timer is only set up here, not started. Once started it first fires after a second, and
    // then rewrites panel 6 with the current time on each tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
            [this] { StatusBar1->setPanelText(6, clockPanelText(app(), QDateTime::currentDateTime())); });
}

// Needs the controls of all the builders, since it uses their pointers unchecked. The texts are
// set without regard to the screen's state: a later call would put Auto/Man back to its first
// caption and overwrite the price level in Label3. In the button captions an "&" acts as a
// mnemonic.
void TouchScreenWindow::applyLanguageTexts()
{
    App& a = app();
    step([&] { Frame4->setTitle(a.text(236)); });
    step([&] { Frame10->setTitle(a.text(2603)); });
    step([&] { Frame9->setTitle(a.text(2501)); });
    step([&] { Command100->setToolTip(a.text(2502)); });
    step([&] { DBGrid1->setToolTip(a.text(2503)); });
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
    // The panel's buttons are found by object name because the window holds no pointers to them.
    // If a name is not found, the panel's own text stays.
    if (auto* quit = Frame1000->findChild<QPushButton*>(QStringLiteral("Command1001")))
        quit->setText(a.text(119));
    if (auto* hide = Frame1000->findChild<QPushButton*>(QStringLiteral("Command1000")))
        hide->setText(a.text(120));
    StatusBar1->setPanelTooltips(a.text(1563));
}

} // namespace qv
