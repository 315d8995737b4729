#include "inventory/Form60.h"

#include "core/NumericGuards.h"
#include "core/ScreenScaling.h"
#include "core/GroupTitles.h"
#include "core/HelpTooltips.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "groups/GroupsEditor.h"
#include "inventory/EnterStock.h"
#include "inventory/InventoryRecord.h"
#include "platform/Controls.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"
#include "sale/touch/TouchScreen.h"
#include "platform/ReadableColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyle>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <tuple>

namespace qv {

namespace {


const char* const kUserFields[5] = {"UserDef1A", "UserDef2A", "UserDef3A", "UserDef4A", "UserDef5A"};

QLineEdit* entryBox(QWidget* parent, const char* name, double l, double t, double w)
{
    auto* box = named<QLineEdit>(parent, name, l, t, w, 285);
    return box;
}

QComboBox* comboBox(QWidget* parent, const char* name, double l, double t, double w, bool editable)
{
    auto* box = named<QComboBox>(parent, name, l, t, w, 285);
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, double l, double t, double w)
{
    auto* box = named<QCheckBox>(parent, name, l, t, w, 255);
    box->setText(text);
    return box;
}

void setComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text, Qt::MatchFixedString);
    if (c->isEditable()) {
        if (i >= 0)
            c->setCurrentIndex(i);
        c->setEditText(text);
    } else {
        c->setCurrentIndex(i);
    }
}

} // namespace

bool& Form60::sellPriceInsteadOn()
{
    // "Sell Price instead?" outlives the window while the program runs; Close clears it.
    static bool on = false;
    return on;
}

Form60::Form60(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form60"));
    setWindowTitle(QStringLiteral("Inventory (Stock) Database"));
    setTwipGeometry(0, 0, 9600, 7200);
    // Laid out on the whole design screen: shown full screen, as a title bar would push
    // its lower edge off the screen.
    setProperty("fillsScreen", true);
    buildControls();
    buildPricePanel();
    buildLists();
    buildOrderCostFrame();
    addHelpTooltips();
    Frame1000 = new WizardPanel(app, this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(9600 - WizardPanel::LargeWidth - 60, 7200 - WizardPanel::LargeHeight - 60);
    Frame1000->hide();
    // The close box runs what the operator's Cancel or Close would.
    setCloseBoxAction([this] {
        if (m_state == State::Adding)
            CancelAdd_Click();
        else if (m_state == State::Editing)
            AddNew_Click();
        else
            CommandQuit_Click();
    });
}

Form60::~Form60()
{
    if (m_flagHeld)
        ReleaseInterlockFlag1(app());
}

// ---- Building -------------------------------------------------------------------------------

QGroupBox* Form60::frame(QWidget* parent, const char* name, const QString& title, double l, double t, double w, double h)
{
    auto* box = named<QGroupBox>(parent, name, l, t, w, h);
    box->setTitle(title);
    return box;
}

// A help picture: its tooltip explains the part of the window it stands in.
QToolButton* Form60::helpPicture(QWidget* parent, const char* name, double l, double t)
{
    QToolButton* picture = makeImage(parent, name, QString(), l, t, 300, 285);
    picture->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    picture->setFocusPolicy(Qt::NoFocus);
    return picture;
}

void Form60::buildControls()
{
    Frame4 = frame(this, "Frame4", QStringLiteral("Data Entry and Editing"), 60, 60, 4790, 4270);
    QWidget* f = Frame4;
    const double rowH = 300;
    auto label = [f](const char* name, const QString& text, double x, double y, double w) {
        return makeLabel(f, name, text, x, y + 30, w, 255);
    };
    // Left column: what the item is and how it is found.
    double y = kTitleRoom;
    // The name and barcode boxes show a usual item name and a 13-digit barcode whole.
    const double lx = 40, lw = 1090, bx = 1150, bw = 1530;
    label("Label4", QStringLiteral("Group"), lx, y, lw);
    Combo1 = comboBox(f, "Combo1", bx, y, bw - 330, true);
    // The picture beside the group box opens the group editor.
    Image12 = makeImage(f, "Image12", QStringLiteral("..."), bx + bw - 300, y, 300, 285);
    Image12->setToolTip(QStringLiteral("Opens the group editor to add or change the group titles."));
    connect(Image12, &QToolButton::clicked, this, [this] { Image12_Click(); });
    const std::tuple<const char*, QString, const char*, QLineEdit**> leftRows[] = {
        {"Label6", QStringLiteral("Item Name"), "Text1", &Text1},
        {"Label8", QStringLiteral("Script"), "Text3", &Text3},
        {"Label29", QStringLiteral("Category"), "Text28", &Text28},
        {"Label12", QStringLiteral("Barcode No"), "Text8", &Text8},
        {"Label5", QStringLiteral("Stock No"), "Text2", &Text2},
        {"Label14", QStringLiteral("Supplier"), nullptr, nullptr},
        {"Label9", QStringLiteral("Unit"), "Text5", &Text5},
        {"Label24", QStringLiteral("Notes"), "Text20", &Text20},
        {"Label48", QStringLiteral("New Stock"), "Text9", &Text9}};
    for (const auto& [name, caption, boxName, box] : leftRows) {
        y += rowH;
        label(name, caption, lx, y, lw);
        if (box)
            *box = entryBox(f, boxName, bx, y, bw);
        else
            Combo9 = comboBox(f, "Combo9", bx, y, bw, true);
    }
    y += rowH;
    Check1 = checkBox(f, "Check1", QStringLiteral("Auto Stock No"), lx, y, 1400);
    Check17 = checkBox(f, "Check17", QStringLiteral("Reorder"), 1500, y, 880);
    y += rowH;
    Check19 = checkBox(f, "Check19", QStringLiteral("Force Auto"), lx, y, 1200);
    Check20 = checkBox(f, "Check20", QStringLiteral("Force Man"), 1300, y, 1080);
    y += rowH;
    Command27 = makeButton(f, "Command27", QStringLiteral("&Links"), lx, y, 1100, 330);
    Label46 = makeLabel(f, "Label46", QStringLiteral("Linked"), 1250, y + 30, 800, 255);
    Label46->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    Label46->hide();
    HelpPicture[0] = helpPicture(f, "HelpPicture1", 4340, y);

    // Right column: stock, ordering and the user texts.
    y = kTitleRoom;
    const double rx = 2720, rw = 1390, rbx = 4130, rbw = 620;
    const std::tuple<const char*, QString, const char*, QLineEdit**> rightRows[] = {
        {"Label3", QStringLiteral("Cost"), "Text4", &Text4},
        {"Label13", QStringLiteral("Stock"), "Text12", &Text12},
        {"Label15", QStringLiteral("Min Stock"), "Text13", &Text13},
        {"Label39", QStringLiteral("Reorder Level"), "Text37", &Text37},
        {"Label7", QStringLiteral("Reorder Qty"), "Text16", &Text16},
        {"Label40", QStringLiteral("Stock Value"), "Text38", &Text38},
        {"Label33", QStringLiteral("Price Category"), nullptr, nullptr}};
    for (const auto& [name, caption, boxName, box] : rightRows) {
        label(name, caption, rx, y, rw);
        if (box)
            *box = entryBox(f, boxName, rbx, y, rbw);
        else
            Combo2 = comboBox(f, "Combo2", rbx, y, rbw, true);
        y += rowH;
    }
    Text38->setReadOnly(true);
    for (int i = 1; i <= 5; ++i)
        Combo2->addItem(QString::number(i));
    const char* titleNames[5] = {"Text31", "Text32", "Text33", "Text34", "Text35"};
    const char* userNames[5] = {"Text30", "Text42", "Text43", "Text44", "Text45"};
    for (int i = 0; i < 5; ++i) {
        UserTitle[i] = entryBox(f, titleNames[i], rx, y, rw - 20);
        UserText[i] = entryBox(f, userNames[i], rbx, y, rbw);
        y += rowH;
    }

    // Touch-screen button frame; the links frame lies over it while shown.
    const double lowerY = 3940;
    Frame10 = frame(this, "Frame10", QStringLiteral("TouchScreen Buttons"), 4880, lowerY, 4660, 960);
    makeLabel(Frame10, "Label58", QStringLiteral("Picture"), 60, kTitleRoom + 30, 700, 255);
    Text47 = entryBox(Frame10, "Text47", 780, kTitleRoom, 2500);
    Text48 = entryBox(Frame10, "Text48", 780, kTitleRoom, 2500);
    Text48->hide();
    Check18 = checkBox(Frame10, "Check18", QStringLiteral("Image On"), 3350, kTitleRoom + 15, 1300);
    const double colourY = kTitleRoom + 320;
    makeLabel(Frame10, "Label57", QStringLiteral("Button Color"), 60, colourY + 30, 1200, 255);
    Combo10 = comboBox(Frame10, "Combo10", 1280, colourY, 720, false);
    makeLabel(Frame10, "Label59", QStringLiteral("Text Color"), 2080, colourY + 30, 1000, 255);
    Combo11 = comboBox(Frame10, "Combo11", 3100, colourY, 700, false);
    Command33 = makeButton(Frame10, "Command33", QStringLiteral("&Browse"), 3820, colourY, 800, 300);
    Combo10->addItem(QString());
    Combo11->addItem(QString());
    for (int i = 0; i <= 15; ++i) {
        Combo10->addItem(QString::number(i));
        Combo11->addItem(QString::number(i));
    }
    Combo10->addItem(QStringLiteral("100"));

    Frame5 = frame(this, "Frame5", QStringLiteral("Data Links"), 4880, lowerY, 4660, 1580);
    Frame5->setAutoFillBackground(true);
    const double linkY = kTitleRoom;
    makeLabel(Frame5, "Label43", QStringLiteral("Parent Item Name"), 60, linkY + 30, 1700, 255);
    Parent1 = entryBox(Frame5, "Parent1", 1800, linkY, 1900);
    makeLabel(Frame5, "Label44", QStringLiteral("Parent Qty"), 60, linkY + 350, 1700, 255);
    ParentQty1 = entryBox(Frame5, "ParentQty1", 1800, linkY + 320, 800);
    ActivateLink = checkBox(Frame5, "ActivateLink", QStringLiteral("Activate Link"), 2700, linkY + 335, 1500);
    CommonBC = checkBox(Frame5, "CommonBC", QStringLiteral("Common Barcode?"), 60, linkY + 655, 1700);
    Combo7 = comboBox(Frame5, "Combo7", 1800, linkY + 640, 2000, false);
    Combo7->hide();
    Label45 = makeLabel(Frame5, "Label45", QStringLiteral("Links Listbox unfilled"), 1800, linkY + 670, 2000, 255);
    Command18 = makeButton(Frame5, "Command18", QStringLiteral("Fill Lin&ks listbox"), 60, linkY + 960, 1900, 300);
    Command28 = makeButton(Frame5, "Command28", QStringLiteral("&Close"), 3700, linkY + 960, 900, 300);
    Frame5->hide();

    // Navigation and the record buttons, below the entry frame.
    const double navY = 4370;
    Frame1 = frame(this, "Frame1", QStringLiteral("Navigation"), 60, navY, 2460, 700);
    auto button = [](QWidget* parent, const char* name, const QString& text, double x, double y, double w) {
        return makeButton(parent, name, text, x, y, w, 360);
    };
    Command7 = button(Frame1, "Command7", QStringLiteral("&First"), 60, kTitleRoom, 560);
    Command8 = button(Frame1, "Command8", QStringLiteral("P&rev"), 640, kTitleRoom, 560);
    Command9 = button(Frame1, "Command9", QStringLiteral("&Next"), 1220, kTitleRoom, 560);
    Command6 = button(Frame1, "Command6", QStringLiteral("&Last"), 1800, kTitleRoom, 560);
    AddNew = button(this, "AddNew", QStringLiteral("&Add [F12]"), 2580, navY + 30, 1080);
    CancelAdd = button(this, "CancelAdd", QStringLiteral("Ed&it [F2]"), 3680, navY + 30, 1080);
    CommandDelete = button(this, "CommandDelete", QStringLiteral("&Delete [F3]"), 2580, navY + 410, 1080);
    CommandQuit = button(this, "CommandQuit", QStringLiteral("Cl&ose"), 3680, navY + 410, 1080);
    const double moreY = navY + 780;
    Command29 = button(this, "Command29", QStringLiteral("&Repeat Previous"), 60, moreY, 1300);
    Command23 = button(this, "Command23", QStringLiteral("In&wards Goods"), 1380, moreY, 1140);
    Command24 = button(this, "Command24", QStringLiteral("&Grid"), 2580, moreY, 1080);
    Check7 = checkBox(this, "Check7", QStringLiteral("Cycle Add Item"), 3680, moreY + 50, 1080);
    Check16 = checkBox(this, "Check16", QStringLiteral("Total values"), 1600, 5220, 1400);
    Command16 = button(this, "Command16", QStringLiteral("&Update [F5]"), 0, 7600, 100);
    Command16->hide();
    Command17 = button(this, "Command17", QString(), 0, 7600, 100);
    Command17->hide();
    Command29->setEnabled(false);

    connect(AddNew, &QPushButton::clicked, this, [this] { AddNew_Click(); });
    connect(CancelAdd, &QPushButton::clicked, this, [this] { CancelAdd_Click(); });
    connect(CommandDelete, &QPushButton::clicked, this, [this] { CommandDelete_Click(); });
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command29, &QPushButton::clicked, this, [this] { Command29_Click(); });
    connect(Command23, &QPushButton::clicked, this, [this] { Command23_Click(); });
    connect(CommandQuit, &QPushButton::clicked, this, [this] { CommandQuit_Click(); });
    connect(Command17, &QPushButton::clicked, this, [this] { focusNextChild(); });
    connect(Command27, &QPushButton::clicked, this, [this] { Frame5->show(); Frame5->raise(); });
    connect(Command28, &QPushButton::clicked, this, [this] { Frame5->hide(); });
    connect(Command18, &QPushButton::clicked, this, [this] { FillLinksList(); });
    connect(Command33, &QPushButton::clicked, this, [this] { showPictureChooser(); });
    connect(Check17, &QCheckBox::clicked, this, [this] { Check17_Click(); });
    connect(Combo7, &QComboBox::activated, this, [this](int i) { Parent1->setText(Combo7->itemText(i)); });

    // Function keys work while their button does.
    auto key = [this](Qt::Key k, QPushButton* b) {
        auto* s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [b] {
            if (b->isEnabled())
                b->click();
        });
    };
    key(Qt::Key_F12, AddNew);
    key(Qt::Key_F2, CancelAdd);
    key(Qt::Key_F3, CommandDelete);
    key(Qt::Key_F5, Command16);

    // Typed texts refuse the characters that would break look-ups and exports.
    const std::pair<QLineEdit*, const char*> refusing[] = {{Text1, "Item"}, {Text28, "Category"}, {Text3, "LongDescript"},
                                                           {Text20, "Notes"}};
    for (const auto& [box, field] : refusing) {
        box->setProperty("qvField", QLatin1String(field));
        box->installEventFilter(this);
    }
    for (int i = 0; i < 5; ++i) {
        UserText[i]->setProperty("qvField", QLatin1String(kUserFields[i]));
        UserText[i]->installEventFilter(this);
    }
    for (QLineEdit* box : {Text12, Text13, Text37, Text16, ParentQty1})
        NumericKeyFilter::install(app(), box, NumericKeys::DigitsMinusDecimal);
    for (QWidget* box : {static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text20), static_cast<QWidget*>(Text4),
                         static_cast<QWidget*>(Combo1->lineEdit())})
        box->installEventFilter(this);

    // Emptied boxes stand for their values at once.
    auto zeroWhenEmptied = [this](QLineEdit* box) {
        connect(box, &QLineEdit::textChanged, this, [box](const QString& t) {
            if (t.isEmpty())
                box->setText(QStringLiteral("0"));
        });
    };
    zeroWhenEmptied(Text12);
    zeroWhenEmptied(Text13);
    zeroWhenEmptied(Text37);
    connect(Combo2, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.isEmpty() && !m_updating)
            Combo2->setEditText(QStringLiteral("1"));
    });
    connect(Combo2, &QComboBox::activated, this, [this] { profitAChanged(); });
    connect(Combo1, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.isEmpty() && !m_updating)
            Combo1->setEditText(a().state().GroupTitles[0]);
    });
    connect(Text12, &QLineEdit::textChanged, this, [this] {
        if (!m_updating)
            Text38->setText(money(cost() * num(Text12).value_or(0)));
        colourStock();
    });
    connect(Text38, &QLineEdit::textChanged, this, [this] { colourStock(); });
    connect(Text8, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (Check1->isChecked() && m_state != State::Browsing)
            Text2->setText(t);
    });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
        Text2->setEnabled(!on);
        if (on && m_state != State::Browsing)
            Text2->setText(Text8->text());
    });
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        const bool linked = m_list && !m_list->isEOF() && !m_list->isBOF() && variantFlag(m_list->field(QStringLiteral("ParentEnable1")));
        Label46->setVisible(m_state == State::Browsing ? linked : ActivateLink->isChecked());
    });
    // At most one of Force Auto and Force Man.
    connect(Check19, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Check20->setChecked(false);
    });
    connect(Check20, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Check19->setChecked(false);
    });
    // The link holds only with a parent and a quantity.
    connect(Parent1, &QLineEdit::textChanged, this, [this] { linkRule(); });
    connect(ParentQty1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            ParentQty1->setText(QStringLiteral("0"));
            return;
        }
        linkRule();
    });
    for (QLineEdit* box : {Parent1, ParentQty1})
        connect(box, &QLineEdit::textEdited, this, [this] { m_browseDirty = true; });
    for (QCheckBox* box : {ActivateLink, CommonBC})
        connect(box, &QCheckBox::clicked, this, [this] {
            m_browseDirty = true;
            linkRule();
        });
    connect(Combo10, &QComboBox::currentTextChanged, this, [this] { paintColourCombo(Combo10, false); });
    connect(Combo11, &QComboBox::currentTextChanged, this, [this] { paintColourCombo(Combo11, true); });

    // The picture chooser: folders from the user's home and the mounted volumes.
    Frame11 = frame(this, "Frame11", QStringLiteral("Choose Path"), 4880, 60, 4660, 3840);
    Frame11->setAutoFillBackground(true);
    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QString());
    Dir1 = named<QTreeView>(Frame11, "Dir1", 60, kTitleRoom, 2300, 3480);
    Dir1->setModel(m_dirs);
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    File1 = named<QListWidget>(Frame11, "File1", 2420, kTitleRoom, 2180, 1700);
    Image3 = named<QLabel>(Frame11, "Image3", 2420, kTitleRoom + 1760, 2180, 1720);
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setScaledContents(false);
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& i) { choosePictureFolder(m_dirs->filePath(i)); });
    connect(File1, &QListWidget::currentTextChanged, this, [this](const QString& f) {
        if (!f.isEmpty())
            previewPicture(f);
    });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { takePicture(item->text()); });
    Frame11->hide();
}

void Form60::paintColourCombo(QComboBox* combo, bool textColour)
{
    const QString t = combo->currentText();
    std::optional<QColor> c = paletteColourOf(t);
    if (!c) {
        if (textColour)
            c = paletteColour(0);
        else if (a().state().DefaultButtonBackColour != 0)
            c = QColor::fromRgb(QRgb(a().state().DefaultButtonBackColour));
    }
    combo->setStyleSheet(c ? QStringLiteral("QComboBox { background-color: %1; }").arg(c->name()) : QString());
}

void Form60::linkRule()
{
    if (!InventoryRecord::linkCanBeActive(Parent1->text(), num(ParentQty1).value_or(0)))
        ActivateLink->setChecked(false);
}

void Form60::Form_Load()
{
    App& ap = a();
    ScaleFormToScreen(ap, *this);
    m_previousItemHeld = false;
    if (!ap.state().LanguageIsDefault)
        applyCaptions();
    // The stock database of the station: remote when the settings say so.
    m_table = configuredTableNameFor(ap, QStringLiteral("Inventory"));
    refillSuppliers();
    refillGroups();
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("CurrencyLabel")))
        l->setText(ap.state().CurrencySymbol);
    Check1->setChecked(ap.settings().flag(QStringLiteral("AutoStockNumber")));
    Check12->setChecked(ap.settings().flag(QStringLiteral("InventoryCountRecords")));
    Check16->setChecked(ap.settings().flag(QStringLiteral("InventoryColumnTotals")));
    for (int i = 0; i < 5; ++i)
        UserTitle[i]->setText(ap.settings().text(QStringLiteral("ItemUserFieldTitles") + QString::number(i + 1)));
    m_sellPriceInstead = false;
    setSellPriceInstead(sellPriceInsteadOn());
}

void Form60::applyCaptions()
{
    App& ap = a();
    auto set = [&ap, this](const char* name, int n) {
        if (auto* b = findChild<QAbstractButton*>(QLatin1String(name)))
            b->setText(ap.text(n));
        else if (auto* l = findChild<QLabel*>(QLatin1String(name)))
            l->setText(ap.text(n));
    };
    setWindowTitle(ap.text(268));
    const std::pair<const char*, int> captions[] = {
        {"Label58", 915}, {"Check18", 956}, {"Command33", 135}, {"Label59", 957}, {"Label57", 959},
        {"Label3", 848}, {"Label4", 641}, {"Label7", 849}, {"Label6", 623}, {"Label29", 850}, {"Label8", 646},
        {"Label12", 644}, {"Label9", 647},
        {"Label5", 643}, {"Label14", 638}, {"Check1", 853}, {"Label13", 854}, {"Label15", 855}, {"Label39", 856},
        {"Label24", 637}, {"Label40", 858}, {"Label33", 859}, {"Option1", 627}, {"Option2", 604}, {"Label27", 865},
        {"Command16", 89}, {"Label21", 869}, {"Label37", 870}, {"Label36", 871}, {"Label28", 740}, {"Check14", 873},
        {"Command19", 90}, {"Check12", 881}, {"Command4", 91}, {"Command21", 92}, {"Command5", 94}, {"Command20", 95},
        {"Command15", 50}, {"Command10", 51}, {"Command24", 124}, {"Command7", 98}, {"Command25", 126},
        {"Command8", 99}, {"Command9", 100}, {"Command6", 101}, {"AddNew", 102}, {"CancelAdd", 103},
        {"CommandDelete", 104}, {"Command23", 105}, {"CommandQuit", 60}, {"Label47", 1134}, {"Label49", 629},
        {"Label51", 1004}, {"Label54", 1135}, {"Label50", 1024}, {"Label2", 434}, {"Label46", 1136}, {"Command30", 2}, {"Command32", 2}, {"Label43", 1138}, {"Label44", 1139}, {"ActivateLink", 1140},
        {"CommonBC", 1141}, {"Command18", 82}, {"Command27", 97}, {"Command29", 117}, {"Command31", 118},
        {"Check16", 1143}, {"Check17", 1137}, {"Check19", 2033}, {"Check20", 2034}};
    for (const auto& [name, n] : captions)
        step([&] { set(name, n); });
    const std::pair<QGroupBox*, int> frames[] = {{Frame10, 288}, {Frame11, 336}, {Frame4, 269}, {Frame6, 270},
                                                 {Frame7, 271},  {Frame3, 272},  {Frame2, 273}, {Frame1, 247},
                                                 {Frame8, 341},  {Frame5, 342}};
    for (const auto& [frame, n] : frames)
        step([&] { frame->setTitle(ap.text(n)); });
    for (int i = 0; i < 4; ++i) {
        if (TaxInPrice[i])
            TaxInPrice[i]->setText(ap.text(874));
    }
    for (QCheckBox* c : UseSpecial)
        c->setText(ap.text(876));
    step([&] { Image12->setToolTip(ap.text(1411)); });
    step([&] { Frame1000->Command1001->setText(ap.text(119)); });
    step([&] { Frame1000->Command1000->setText(ap.text(120)); });
}

void Form60::refillSuppliers()
{
    const QString keep = Combo9->currentText();
    QScopedValueRollback guard(m_updating, m_updating + 1);
    Combo9->clear();
    step([this] {
        Database& db = databaseFor(a(), QStringLiteral("Suppliers"));
        const QString t = quoteIdentifier(configuredTableNameFor(a(), QStringLiteral("Suppliers")));
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Company\" FROM %1 ORDER BY \"Company\"").arg(t));
        while (q.next())
            Combo9->addItem(q.value(0).toString());
    });
    Combo9->setEditText(keep);
}

void Form60::refillGroups()
{
    QScopedValueRollback guard(m_updating, m_updating + 1);
    const QString keep = Combo1->currentText();
    Combo1->clear();
    for (const QString& title : a().state().GroupTitles)
        Combo1->addItem(title);
    Combo1->setEditText(keep);
}

void Form60::Form_Activate()
{
    App& ap = a();
    RuntimeState& s = ap.state();
    ShowGuidePanel();
    Label11->setText(ap.settings().text(QStringLiteral("Tax1Name")));
    Label30->setText(ap.settings().text(QStringLiteral("Tax2Name")));
    const bool secondTax = ap.settings().flag(QStringLiteral("UseSecondTax"));
    for (QLineEdit* box : Tax2)
        box->setEnabled(secondTax);
    Label30->setEnabled(secondTax);
    clearAutomaticTicks(false);
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    const int helpTexts[3] = {2349, 2350, 2351};
    for (int i = 0; i < 3; ++i) {
        HelpPicture[i]->setToolTip(ap.text(helpTexts[i]));
        HelpPicture[i]->setVisible(s.TooltipsAllowed == 1);
    }
    setComboText(Combo3, ap.text(641));
    SortByGroup();
    if (!s.InventoryFormActivated) {
        setEntryLocked(true);
        s.InventoryFormActivated = 1;
    }
    Option1->setChecked(true);
    step([this] {
        if (m_list) {
            m_list->MoveFirst();
            showRecord();
        }
    });
    colourStock();
}

void Form60::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    if (m_flagHeld) {
        ReleaseInterlockFlag1(app());
        m_flagHeld = false;
    }
}

// ---- Entry keys -----------------------------------------------------------------------------

bool Form60::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString field = watched->property("qvField").toString();
        if (!field.isEmpty() && !key->text().isEmpty() && InventoryRecord::refusesCharacter(field, key->text().at(0)))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Boxes that stand for a value when left empty.
        if (watched == Text2 && Text2->text().isEmpty() && m_state != State::Browsing)
            Text2->setText(QStringLiteral("0"));
        else if (watched == Text20 && Text20->text().isEmpty() && m_state != State::Browsing)
            Text20->setText(QStringLiteral("."));
        else if (watched == Text4 && m_state != State::Browsing)
            costLeft();
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return Form::eventFilter(watched, event);
}

// Enabled again after a window it waited for (the group editor, inwards goods): a window
// whose keyboard went with the disabling keeps it at Add while browsing, so the operator's
// keys land here when it is handed the keyboard.
void Form60::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !isEnabled() || m_state != State::Browsing)
        return;
    QWidget* focus = focusWidget();
    if ((!focus || !focus->isEnabled()) && AddNew->isEnabled())
        AddNew->setFocus();
}

void Form60::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = QApplication::focusWidget();
        if (auto* b = qobject_cast<QPushButton*>(focus); b && b->isEnabled()) {
            b->click();
            return;
        }
        if (m_state != State::Browsing) {
            focusNextChild();
            return;
        }
        for (QPushButton* b : findChildren<QPushButton*>()) {
            if (b->isDefault() && b->isEnabled()) {
                b->click();
                return;
            }
        }
        return;
    }
    Form::keyPressEvent(event);
}

void Form60::setDefaultButton(QPushButton* button)
{
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setDefault(b == button);
}

// ---- Showing records ------------------------------------------------------------------------

void Form60::openList(const QString& filter, const QVariantList& params, const QString& orderBy)
{
    m_filter = filter;
    m_params = params;
    m_orderBy = orderBy;
    Database& db = databaseFor(a(), QStringLiteral("Inventory"));
    m_list.reset();
    m_list.emplace(Recordset::table(db, m_table, filter, params, orderBy));
    if (m_gridModel)
        Form60DBGrid1ColumnsStuff();
}

bool Form60::listIsEmpty()
{
    return !m_list || m_list->RecordCount() == 0;
}

void Form60::showRecord()
{
    ++m_updating;
    const bool none = !m_list || m_list->isEOF() || m_list->isBOF();
    auto field = [this, none](const char* name) { return none ? QVariant() : m_list->field(QLatin1String(name)); };
    auto text = [&field](const char* name) { return field(name).toString(); };
    auto number = [this, &field](const char* name) {
        const QVariant v = field(name);
        return v.isNull() || !v.isValid() ? QString() : plain(variantNumber(v));
    };
    setComboText(Combo1, text("Group"));
    Text1->setText(text("Item"));
    Text3->setText(text("LongDescript"));
    Text28->setText(text("Category"));
    Text8->setText(text("BarcodeNo"));
    Text2->setText(text("StockNo"));
    setComboText(Combo9, text("Supplier"));
    Text5->setText(text("Unit"));
    Text20->setText(text("Notes"));
    Text9->setText(text("T1"));
    Text4->setText(number("Cost"));
    Text12->setText(number("StockCount"));
    Text13->setText(number("LowStockAlarm"));
    Text37->setText(number("Reorder"));
    Text16->setText(number("BC3"));
    Text38->setText(none ? QString() : money(variantNumber(field("StockValue"))));
    setComboText(Combo2, number("PriceCat"));
    Text41->setText(number("BC1"));
    Text46->setText(number("BC2"));
    for (int i = 0; i < 5; ++i)
        UserText[i]->setText(text(kUserFields[i]));
    Check17->setChecked(variantFlag(field("YN3")));
    Check19->setChecked(variantFlag(field("ParentEnable9")));
    Check20->setChecked(variantFlag(field("ParentEnable10")));
    const char* exemptFields[4] = {"TaxExempt", "TaxExemptB", "TaxExemptC", "TaxExemptSpec"};
    const char* specialFields[3] = {"UseSpecial", "UseSpecialB", "UseSpecialC"};
    for (int l = 0; l < 4; ++l) {
        const auto& f = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
        Exempt[l]->setChecked(variantFlag(field(exemptFields[l])));
        Tax1[l]->setText(number(f.tax1));
        Tax2[l]->setText(number(f.tax2));
        if (l < 3)
            UseSpecial[l]->setChecked(variantFlag(field(specialFields[l])));
    }
    Check4->setChecked(variantFlag(field("Special")));
    Parent1->setText(text("Parent1"));
    ParentQty1->setText(number("ParentQty1"));
    ActivateLink->setChecked(variantFlag(field("ParentEnable1")));
    CommonBC->setChecked(variantFlag(field("CommonBC")));
    Text47->setText(text("T4"));
    Text48->setText(text("T3"));
    Check18->setChecked(variantFlag(field("YN1")));
    setComboText(Combo10, text("T2"));
    setComboText(Combo11, text("T5"));
    Label46->setVisible(variantFlag(field("ParentEnable1")));
    m_browseDirty = false;
    --m_updating;
    // The prices are not stored in the boxes above: the panel shows them from the record.
    if (!none)
        UpdatePricingPanel();
    colourStock();
}

void Form60::colourStock()
{
    const double value = num(Text38).value_or(0);
    Text38->setStyleSheet(value < 0 ? QStringLiteral("color: %1").arg(paletteColour(12).name())
                                    : QStringLiteral("color: %1").arg(paletteColour(9).name()));
    const double stock = num(Text12).value_or(0);
    const double low = num(Text13).value_or(0);
    Text12->setStyleSheet(stock < low ? QStringLiteral("background-color: %1").arg(paletteColour(14).name()) : QString());
}

void Form60::moveAndShow(const std::function<void()>& move)
{
    writeBrowseChanges();
    clearAutomaticTicks(false);
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    if (!m_list)
        return;
    move();
    showRecord();
}

void Form60::Command7_Click()
{
    try {
        moveAndShow([this] { m_list->MoveFirst(); });
    } catch (const DbError&) {
        SortByGroup();
    }
}

void Form60::Command6_Click()
{
    try {
        moveAndShow([this] { m_list->MoveLast(); });
    } catch (const DbError&) {
        SortByGroup();
    }
}

void Form60::Command8_Click()
{
    try {
        moveAndShow([this] {
            m_list->MovePrevious();
            if (m_list->isBOF())
                m_list->MoveFirst();
        });
    } catch (const DbError&) {
        SortByGroup();
    }
}

void Form60::Command9_Click()
{
    try {
        moveAndShow([this] {
            m_list->MoveNext();
            if (m_list->isEOF())
                m_list->MoveLast();
        });
    } catch (const DbError&) {
        OnErrMoveLast();
    }
}

void Form60::OnErrMoveLast()
{
    Label23->setText(a().text(641));
    Text14->clear();
    for (QPushButton* b : {Command6, Command7, Command8, Command9})
        b->setEnabled(true);
    a().state().InventoryListMode = 1;
    step([this] {
        openList({}, {}, QStringLiteral("\"Group\", \"Item\""));
        m_list->MoveLast();
        Label34->setText(QString::number(m_list->RecordCount()));
        showRecord();
    });
    Combo1->setFocus();
}

void Form60::Command16_Click()
{
    if (m_state != State::Browsing)
        return;
    clearAutomaticTicks(false);
    if (Combo1->currentText().isEmpty() || !m_list || m_list->isEOF() || m_list->isBOF()) {
        a().message(1283, Icon::Exclamation);
        SortByGroup();
        return;
    }
    Combo1->setFocus();
    step([this] {
        writeBrowseChanges();
        const qint64 id = m_list->currentRowId();
        openList(m_filter, m_params, m_orderBy);
        if (!m_list->moveToRowId(id))
            m_list->MoveLast();
        showRecord();
    });
}

// Changes made while browsing (the links frame stays editable) are written when the window
// moves on, under flag 1 like every other change of the inventory.
void Form60::writeBrowseChanges()
{
    if (!m_browseDirty || m_state != State::Browsing || !m_list || m_list->isEOF() || m_list->isBOF())
        return;
    m_browseDirty = false;
    if (!AcquireInterlockFlag1(a()))
        return;
    try {
        m_list->Edit();
        m_list->setField(QStringLiteral("Parent1"), Parent1->text());
        m_list->setField(QStringLiteral("ParentQty1"), num(ParentQty1).value_or(0));
        m_list->setField(QStringLiteral("ParentEnable1"), ActivateLink->isChecked() ? 1 : 0);
        m_list->setField(QStringLiteral("CommonBC"), CommonBC->isChecked() ? 1 : 0);
        m_list->Update();
    } catch (const DbError&) {
        m_list->CancelUpdate();
        a().message(1277, Icon::Exclamation);
    }
    ReleaseInterlockFlag1(a());
}

// ---- Locking ----------------------------------------------------------------------------------

void Form60::setEntryLocked(bool locked)
{
    const QList<QLineEdit*> texts{Text4, Text1, Text28, Text3, Text8, Text2, Text12, Text13, Text37, Text16, Text5,
                                  Text20, Text9, Text41, Text46};
    for (QLineEdit* box : texts)
        box->setReadOnly(locked);
    for (QLineEdit* box : UserText)
        box->setReadOnly(locked);
    for (QLineEdit* box : UserTitle)
        box->setReadOnly(locked);
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo9, Check1, Command27, Check17, Check19, Check20,
                                                      Frame6, Frame10})
        w->setEnabled(!locked);
    Text2->setEnabled(!locked && !Check1->isChecked());
    Check16->setEnabled(locked);
    if (locked) {
        Frame11->hide();
        // A store or a cancel with the order item cost frame still up gives the entry back.
        Frame8->hide();
        Frame4->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{AddNew, CancelAdd})
            w->setEnabled(true);
    }
}

void Form60::setBrowseControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Command18, Check16, AddNew, CommandDelete, Check7, Command24,
                                                      Command23, CommandQuit, Frame3, Frame2, Command16, Command7,
                                                      Command8, Command9, Command6, Image12})
        w->setEnabled(enabled);
}

void Form60::markEditing(bool editing)
{
    const QString sheet = editing ? QStringLiteral("background-color: %1").arg(paletteColour(14).name()) : QString();
    const QList<QWidget*> boxes{Text4, Text1, Text28, Text3, Text8, Text2, Text12, Text13, Text5, Text20, Text37,
                                Text16, Combo1, Combo9, Combo2};
    for (QWidget* w : boxes)
        w->setStyleSheet(sheet);
    for (QLineEdit* w : UserText)
        w->setStyleSheet(sheet);
}

// ---- Adding and editing ----------------------------------------------------------------------

void Form60::AddNew_Click()
{
    App& ap = a();
    Settings& st = ap.settings();
    if (m_state == State::Editing) {
        // Cancel the edit: nothing of it is stored.
        Check17->setEnabled(false);
        Check19->setEnabled(false);
        Check20->setEnabled(false);
        AddNew->setText(ap.text(102));
        CancelAdd->setText(ap.text(103));
        m_state = State::Browsing;
        setEntryLocked(true);
        setBrowseControlsEnabled(true);
        markEditing(false);
        Option1->setChecked(true);
        step([this] { showRecord(); });
        if (m_flagHeld) {
            ReleaseInterlockFlag1(ap);
            m_flagHeld = false;
        }
        setDefaultButton(CommandQuit);
        playType();
        return;
    }

    if (m_state == State::Browsing) {
        Check19->setEnabled(true);
        Check20->setEnabled(true);
        Command29->setEnabled(m_previousItemHeld);
        m_findMode = false;
        const bool priceEntry = st.flag(QStringLiteral("EnterSellingPriceAsPrice"));
        if (!AcquireInterlockFlag1(ap))
            return;
        m_flagHeld = true;
        m_rowBeforeAdd = m_list && !m_list->isEOF() && !m_list->isBOF() ? m_list->currentRowId() : -1;
        Check14->setChecked(false);
        m_state = State::Adding;
        setEntryLocked(false);
        (priceEntry ? static_cast<QRadioButton*>(Option2) : Option1)->setChecked(true);
        const bool taxIn = st.flag(QStringLiteral("PriceIncludesTaxByDefault")) && Option2->isChecked();
        for (QCheckBox* c : TaxInPrice)
            c->setChecked(taxIn);
        if (st.flag(QStringLiteral("AutoPriceByDefault")))
            Check14->setChecked(true);
        Command16->setEnabled(false);
        {
            // A new record: every box shows the table's default.
            QScopedValueRollback guard(m_updating, m_updating + 1);
            for (QLineEdit* box : findChildren<QLineEdit*>()) {
                if (box != Text14 && box != Text36 && !UserTitle.empty() &&
                    std::find(UserTitle.begin(), UserTitle.end(), box) == UserTitle.end() && box->parent() != Combo1 &&
                    box->parent() != Combo2 && box->parent() != Combo9 && box->parent() != Combo3 &&
                    box->parent() != Combo4 && box->parent() != Combo5 && box->parent() != Combo6)
                    box->clear();
            }
            for (QCheckBox* c : {Check17, Check19, Check20, ActivateLink, CommonBC, Check18, Check4})
                c->setChecked(false);
            for (QCheckBox* c : Exempt)
                c->setChecked(false);
            for (QCheckBox* c : UseSpecial)
                c->setChecked(false);
            Combo10->setCurrentIndex(0);
            Combo11->setCurrentIndex(0);
            Text12->setText(QStringLiteral("0"));
            Text16->setText(QStringLiteral("0"));
            ParentQty1->setText(QStringLiteral("0"));
            Label46->hide();
        }
        if (Option2->isChecked()) {
            for (QLineEdit* box : Input)
                write(box, QStringLiteral("0"));
        }
        if (m_combo1Status.isEmpty())
            m_combo1Status = ap.state().GroupTitles[0];
        setComboText(Combo1, m_combo1Status);
        Text1->clear();
        CommandDelete->setEnabled(false);
        CommandQuit->setEnabled(false);
        setBrowseControlsEnabled(false);
        AddNew->setEnabled(true);
        CancelAdd->setEnabled(true);
        Command18->setEnabled(true);
        Check16->setEnabled(false);
        Check7->setEnabled(true);

        write(Profit[0], plain(st.number(QStringLiteral("DefaultProfitPercent"))));
        for (int l = 0; l < 4; ++l) {
            write(Tax1[l], plain(st.number(QStringLiteral("DefaultTax1Rates") + QString::number(l + 1))));
            write(Tax2[l], plain(st.number(QStringLiteral("DefaultTax2Rates") + QString::number(l + 1))));
        }
        Text13->setText(plain(st.number(QStringLiteral("DefaultMinStock"))));
        Text37->setText(plain(st.number(QStringLiteral("DefaultReorderLevel"))));
        Text5->setText(ap.text(InventoryRecord::NewItemUnitText));
        refillSuppliers();
        setComboText(Combo9, !m_tempSupplier.isEmpty() ? m_tempSupplier : Combo9->itemText(0));
        AddNew->setText(ap.text(123));
        setComboText(Combo2, m_combo2Temp.toDouble() > 0 ? m_combo2Temp : QStringLiteral("1"));
        Combo1->setStyleSheet(QStringLiteral("color: %1").arg(paletteColour(9).name()));
        CancelAdd->setText(ap.text(121));
        write(Text4, money(1));
        const double c = cost();
        writeNumber(Excl[0], PriceFormulas::priceFromProfit(c, num(Profit[0]).value_or(0)));
        if (Option1->isChecked() && !priceEntry)
            DuplicateText6Change();
        for (int l = 1; l < 4; ++l) {
            writeNumber(Excl[l], PriceFormulas::priceFromProfit(c, num(Profit[l]).value_or(0)));
            if (auto e = num(Excl[l]))
                writeNumber(Incl[l], PriceFormulas::inclFromExcl(*e, rate(Tax1[l]), rate(Tax2[l])));
        }
        Text4->setFocus();
        setDefaultButton(Command17);
        return;
    }

    // Storing the addition.
    Check19->setEnabled(false);
    Check20->setEnabled(false);
    holdForRepeat();
    Command29->setEnabled(false);
    m_previousItemHeld = true;
    m_combo1Status = Combo1->currentText();
    if (Text1->text().isEmpty()) {
        ap.message(1280, Icon::Information);
        Text1->setFocus();
        return;
    }
    bool allZero = true;
    for (QLineEdit* box : Incl)
        allZero = allZero && num(box).value_or(0) == 0;
    if (allZero && ap.state().TooltipsAllowed)
        ap.message(1281, Icon::Information);
    if (!storeCurrent(true))
        return;
    m_combo2Temp = Combo2->currentText();
    m_tempSupplier = Combo9->currentText();
    finishStore();
    AddNew->setText(ap.text(102));
    CancelAdd->setText(ap.text(103));
    step([this] {
        openList(m_filter, m_params, m_orderBy);
        m_list->MoveFirst();
        m_list->MoveNext();
        if (m_list->isEOF())
            m_list->MoveLast();
        showRecord();
    });
    if (Check7->isChecked()) {
        setDefaultButton(AddNew);
        AddNew->setFocus();
    } else {
        setDefaultButton(CommandQuit);
    }
    playType();
}

void Form60::CancelAdd_Click()
{
    App& ap = a();
    Command29->setEnabled(false);
    clearAutomaticTicks(true);
    if (m_state == State::Browsing) {
        AddNew->setText(ap.text(132));
        Check17->setEnabled(true);
        Check19->setEnabled(true);
        Check20->setEnabled(true);
        if (!m_list || m_list->isEOF() || m_list->isBOF()) {
            ap.message(1283, Icon::Exclamation);
            AddNew->setText(ap.text(102));
            return;
        }
        if (!AcquireInterlockFlag1(ap)) {
            AddNew->setText(ap.text(102));
            return;
        }
        m_flagHeld = true;
        CancelAdd->setText(ap.text(122));
        m_state = State::Editing;
        setEntryLocked(false);
        setBrowseControlsEnabled(false);
        markEditing(true);
        if (ap.settings().flag(QStringLiteral("AutoPriceByDefault")))
            Check14->setChecked(true);
        if (ap.settings().flag(QStringLiteral("EnterSellingPriceAsPrice")))
            Option2->setChecked(true);
        Text4->setFocus();
        setDefaultButton(Command17);
        AddNew->setEnabled(true);
        CancelAdd->setEnabled(true);
        return;
    }
    if (m_state == State::Adding) {
        // Cancel the addition: the record shown before comes back.
        Check19->setEnabled(false);
        Check20->setEnabled(false);
        m_findMode = false;
        Option1->setChecked(true);
        Check7->setChecked(false);
        Combo1->setStyleSheet(QString());
        m_state = State::Browsing;
        setBrowseControlsEnabled(true);
        CommandQuit->setEnabled(true);
        if (m_flagHeld) {
            ReleaseInterlockFlag1(ap);
            m_flagHeld = false;
        }
        step([this] {
            if (m_list && (m_rowBeforeAdd < 0 || !m_list->moveToRowId(m_rowBeforeAdd)))
                m_list->MoveFirst();
            showRecord();
        });
        AddNew->setText(ap.text(102));
        CancelAdd->setText(ap.text(103));
        setEntryLocked(true);
        setDefaultButton(CommandQuit);
        return;
    }
    // Storing the edit.
    if (Text1->text().isEmpty()) {
        Check17->setEnabled(false);
        Check19->setEnabled(false);
        Check20->setEnabled(false);
        ap.message(1277, Icon::Information);
        Text1->setFocus();
        return;
    }
    if (!storeCurrent(false))
        return;
    Check17->setEnabled(false);
    Check19->setEnabled(false);
    Check20->setEnabled(false);
    m_findMode = false;
    m_combo1Status = Combo1->currentText();
    AddNew->setText(ap.text(102));
    CancelAdd->setText(ap.text(103));
    markEditing(false);
    finishStore();
    step([this] { showRecord(); });
    setDefaultButton(CommandQuit);
    playType();
}

// The boxes into the record, stored as one row. False (with the message shown and the
// window left as it was) when the database refuses it: nothing typed is lost.
bool Form60::storeCurrent(bool adding)
{
    if (Check1->isChecked())
        Text2->setText(Text8->text());
    if (auto c = num(Text4))
        write(Text4, money(*c));
    Text38->setText(money(cost() * num(Text12).value_or(0)));
    try {
        Recordset& rs = *m_list;
        if (adding)
            rs.AddNew();
        else
            rs.Edit();
        writeBoxesInto(rs, adding);
        writePriceFields(rs);
        rs.setField(QStringLiteral("YN4"), 1);
        rs.Update();
        if (adding)
            rs.moveToRowId(rs.LastModified());
    } catch (const DbError&) {
        step([this] { m_list->CancelUpdate(); });
        a().message(1277, Icon::Exclamation);
        return false;
    }
    return true;
}

void Form60::finishStore()
{
    clearAutomaticTicks(true);
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    Combo1->setStyleSheet(QString());
    Command16->setEnabled(true);
    m_state = State::Browsing;
    setEntryLocked(true);
    setBrowseControlsEnabled(true);
    CancelAdd->setEnabled(true);
    Option1->setChecked(true);
    if (m_flagHeld) {
        ReleaseInterlockFlag1(a());
        m_flagHeld = false;
    }
}

void Form60::writeBoxesInto(Recordset& rs, bool adding)
{
    const QString group1 = a().state().GroupTitles[0];
    auto text = [&rs](const char* f, const QString& v) { rs.setField(QLatin1String(f), v); };
    auto number = [&rs, this](const char* f, const QLineEdit* box, std::optional<double> emptied) {
        if (box->text().isEmpty()) {
            rs.setField(QLatin1String(f), emptied ? QVariant(*emptied) : QVariant());
            return;
        }
        // A box whose text is no number leaves the field as it was.
        if (auto v = num(box))
            rs.setField(QLatin1String(f), *v);
    };
    const QString group = Combo1->currentText().isEmpty() ? group1 : Combo1->currentText();
    text("Group", group);
    text("Item", Text1->text());
    text("LongDescript", Text3->text());
    text("Category", Text28->text());
    text("BarcodeNo", Text8->text());
    if (!Text2->text().isEmpty() || !adding)
        text("StockNo", Text2->text());
    text("Supplier", Combo9->currentText());
    text("Unit", Text5->text());
    if (!Text20->text().isEmpty() || !adding)
        text("Notes", Text20->text());
    text("T1", Text9->text());
    number("Cost", Text4, std::nullopt);
    number("StockCount", Text12, 0);
    number("LowStockAlarm", Text13, 0);
    number("Reorder", Text37, 0);
    number("BC3", Text16, std::nullopt);
    number("BC1", Text41, std::nullopt);
    number("BC2", Text46, std::nullopt);
    number("ParentQty1", ParentQty1, 0);
    rs.setField(QStringLiteral("StockValue"), cost() * num(Text12).value_or(0));
    bool catOk = false;
    const double cat = Combo2->currentText().toDouble(&catOk);
    rs.setField(QStringLiteral("PriceCat"), catOk ? cat : 1.0);
    for (int i = 0; i < 5; ++i)
        text(kUserFields[i], UserText[i]->text());
    auto flag = [&rs](const char* f, const QCheckBox* c) { rs.setField(QLatin1String(f), c->isChecked() ? 1 : 0); };
    flag("YN3", Check17);
    flag("ParentEnable9", Check19);
    flag("ParentEnable10", Check20);
    const char* exemptFields[4] = {"TaxExempt", "TaxExemptB", "TaxExemptC", "TaxExemptSpec"};
    const char* specialFields[3] = {"UseSpecial", "UseSpecialB", "UseSpecialC"};
    for (int l = 0; l < 4; ++l) {
        const auto& f = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
        flag(exemptFields[l], Exempt[l]);
        number(f.tax1, Tax1[l], 0);
        number(f.tax2, Tax2[l], 0);
        if (l < 3)
            flag(specialFields[l], UseSpecial[l]);
    }
    flag("Special", Check4);
    text("Parent1", Parent1->text());
    const bool link = ActivateLink->isChecked() && InventoryRecord::linkCanBeActive(Parent1->text(), num(ParentQty1).value_or(0));
    rs.setField(QStringLiteral("ParentEnable1"), link ? 1 : 0);
    flag("CommonBC", CommonBC);
    text("T4", Text47->text());
    text("T3", Text48->text());
    flag("YN1", Check18);
    text("T2", Combo10->currentText());
    text("T5", Combo11->currentText());
}

void Form60::writePriceFields(Recordset& rs)
{
    const double c = cost();
    for (int l = 0; l < 4; ++l) {
        const auto& f = PriceFormulas::fieldsOf(PriceFormulas::Level(l));
        const std::optional<double> excl = num(Excl[l]);
        if (excl)
            rs.setField(QLatin1String(f.excl), *excl);
        if (auto incl = num(Incl[l]))
            rs.setField(QLatin1String(f.incl), *incl);
        if (excl) {
            if (auto p = PriceFormulas::profit(*excl, c))
                rs.setField(QLatin1String(f.margin), *p);
        }
    }
}

void Form60::holdForRepeat()
{
    m_held.clear();
    auto keep = [this](const QString& key, const QString& v) { m_held.insert(key, v); };
    keep(QStringLiteral("group"), Combo1->currentText());
    keep(QStringLiteral("cost"), Text4->text());
    keep(QStringLiteral("item"), Text1->text());
    keep(QStringLiteral("category"), Text28->text());
    keep(QStringLiteral("script"), Text3->text());
    keep(QStringLiteral("barcode"), Text8->text());
    keep(QStringLiteral("stockno"), Text2->text());
    keep(QStringLiteral("supplier"), Combo9->currentText());
    keep(QStringLiteral("stock"), Text12->text());
    keep(QStringLiteral("min"), Text13->text());
    keep(QStringLiteral("reorder"), Text37->text());
    keep(QStringLiteral("pricecat"), Combo2->currentText());
    keep(QStringLiteral("unit"), Text5->text());
    keep(QStringLiteral("notes"), Text20->text());
    for (int i = 0; i < 5; ++i)
        keep(QStringLiteral("user%1").arg(i), UserText[i]->text());
    for (int l = 0; l < 4; ++l) {
        keep(QStringLiteral("profit%1").arg(l), Profit[l]->text());
        keep(QStringLiteral("input%1").arg(l), Input[l]->text());
        keep(QStringLiteral("tax1%1").arg(l), Tax1[l]->text());
        keep(QStringLiteral("tax2%1").arg(l), Tax2[l]->text());
    }
}

void Form60::Command29_Click()
{
    if (m_held.isEmpty())
        return;
    for (QCheckBox* c : TaxInPrice)
        c->setChecked(false);
    auto held = [this](const QString& key) { return m_held.value(key).toString(); };
    setComboText(Combo1, held(QStringLiteral("group")));
    write(Text4, held(QStringLiteral("cost")));
    Text1->setText(held(QStringLiteral("item")));
    Text28->setText(held(QStringLiteral("category")));
    Text3->setText(held(QStringLiteral("script")));
    Text8->setText(held(QStringLiteral("barcode")));
    Text2->setText(held(QStringLiteral("stockno")));
    setComboText(Combo9, held(QStringLiteral("supplier")));
    Text12->setText(held(QStringLiteral("stock")));
    Text13->setText(held(QStringLiteral("min")));
    Text37->setText(held(QStringLiteral("reorder")));
    setComboText(Combo2, held(QStringLiteral("pricecat")));
    Text5->setText(held(QStringLiteral("unit")));
    Text20->setText(held(QStringLiteral("notes")));
    for (int i = 0; i < 5; ++i)
        UserText[i]->setText(held(QStringLiteral("user%1").arg(i)));
    for (int l = 0; l < 4; ++l) {
        write(Tax1[l], held(QStringLiteral("tax1%1").arg(l)));
        write(Tax2[l], held(QStringLiteral("tax2%1").arg(l)));
    }
    // Prices follow the held profits (or the held input prices when prices are typed).
    for (int l = 0; l < 4; ++l) {
        write(Profit[l], held(QStringLiteral("profit%1").arg(l)));
        write(Input[l], held(QStringLiteral("input%1").arg(l)));
        const double c = cost();
        if (Option1->isChecked()) {
            writeNumber(Excl[l], PriceFormulas::priceFromProfit(c, num(Profit[l]).value_or(0)));
        } else if (auto in = num(Input[l])) {
            writeNumber(Excl[l], *in);
        }
        if (auto e = num(Excl[l]))
            writeNumber(Incl[l], PriceFormulas::inclFromExcl(*e, rate(Tax1[l]), rate(Tax2[l])));
    }
    Command29->setEnabled(false);
    a().message(1355, Icon::Information, Buttons::Ok, a().text(1356));
}

void Form60::playType()
{
    auto* sound = findChild<Sound*>();
    if (!sound)
        sound = new Sound(a().dataFolder(), this);
    sound->play(QStringLiteral("type.wav"));
}

// ---- Deleting ---------------------------------------------------------------------------------

void Form60::CommandDelete_Click()
{
    App& ap = a();
    if (m_state != State::Browsing || !m_list)
        return;
    if (Label23->text() == ap.text(641) && m_list->RecordCount() == 1) {
        ap.message(1329, Icon::Critical, Buttons::Ok, ap.text(1330));
        return;
    }
    m_findMode = false;
    clearAutomaticTicks(false);
    setDefaultButton(CommandQuit);
    Check7->setChecked(false);
    if (m_list->isEOF() || m_list->isBOF()) {
        ap.message(1283, Icon::Exclamation);
        return;
    }
    if (ap.message(1247, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        step([this] {
            m_list->MoveFirst();
            showRecord();
        });
        return;
    }
    if (!AcquireInterlockFlag1(ap))
        return;
    Database& db = m_list->database();
    qint64 placeholder = -1;
    try {
        // The delete and, when it empties the list, the placeholder: both or neither.
        Transaction tx(db);
        const qint64 id = m_list->currentRowId();
        db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {id});
        openList(m_filter, m_params, m_orderBy);
        if (m_list->RecordCount() == 0)
            placeholder = InventoryRecord::addPlaceholder(db, ap.state().GroupTitles[0],
                                                          ap.text(InventoryRecord::PlaceholderNotesAfterDelete), m_table);
        tx.commit();
    } catch (const DbError&) {
        ReleaseInterlockFlag1(ap);
        step([this] { openList(m_filter, m_params, m_orderBy); });
        ap.message(1283, Icon::Exclamation);
        step([this] {
            m_list->MoveFirst();
            showRecord();
        });
        return;
    }
    ReleaseInterlockFlag1(ap);
    setBrowseControlsEnabled(true);
    step([this, placeholder] {
        if (placeholder >= 0) {
            // The placeholder belongs to no query list: it shows in the whole inventory.
            openList(m_filter, m_params, m_orderBy);
            if (!m_list->moveToRowId(placeholder)) {
                openList({}, {}, QStringLiteral("\"Group\", \"Item\""));
                m_list->moveToRowId(placeholder);
            }
        } else {
            m_list->MoveFirst();
        }
        showRecord();
    });
}

// ---- Inwards goods and closing ------------------------------------------------------------

void Form60::Command23_Click()
{
    m_findMode = false;
    EnterStock& goods = a().form<EnterStock>();
    a().show(goods);
    goods.takeKeyboard(goods.Combo1);
    setEnabled(false);
}

void Form60::CommandQuit_Click()
{
    App& ap = a();
    RuntimeState& s = ap.state();
    s.GroupsEditorFromInventory = 0;
    s.WizardActive = 0;
    if (m_flagHeld) {
        ReleaseInterlockFlag1(ap);
        m_flagHeld = false;
    }
    m_findMode = false;
    s.SaleGridVisible = 0;
    clearAutomaticTicks(false);
    sellPriceInsteadOn() = false;
    m_sellPriceInstead = false;
    if (Form* screen = s.ActiveTouchScreen) {
        screen->setEnabled(true);
        ap.show(*screen);
        if (auto* touch = qobject_cast<TouchScreen*>(screen))
            ap.handOver(*screen, touch->Text18);
    }
    s.GroupJustLoaded = 1;
    ap.unload(*this);
}

// ---- Links and pictures ----------------------------------------------------------------------

void Form60::FillLinksList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Combo7->show();
    Combo7->clear();
    step([this] {
        const QString where = m_filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_filter;
        const QString order = m_orderBy.isEmpty() ? QStringLiteral("rowid") : m_orderBy;
        QSqlQuery q = m_list->database().exec(
            QStringLiteral("SELECT \"Item\" FROM %1%2 ORDER BY %3").arg(quoteIdentifier(m_table), where, order), m_params);
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        Combo7->addItems(names);
    });
    Combo7->setCurrentIndex(Combo7->count() > 0 ? 0 : -1);
    Command18->setEnabled(false);
    Label45->hide();
    m_linksFilled = true;
    QApplication::restoreOverrideCursor();
    if (m_state == State::Browsing) {
        step([this] {
            m_list->MoveFirst();
            showRecord();
        });
    }
}

void Form60::showPictureChooser()
{
    Command33->setEnabled(false);
    Frame11->show();
    Frame11->raise();
    QString folder = Text48->text();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QModelIndex i = m_dirs->index(folder);
    Dir1->setCurrentIndex(i);
    Dir1->scrollTo(i);
    choosePictureFolder(folder);
}

void Form60::choosePictureFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        a().messageText(QStringLiteral("Please insert image file disk or choose alternative path."), Icon::Exclamation,
                        Buttons::Ok, QStringLiteral("No Media Installed"));
        return;
    }
    Text48->setText(dir.absolutePath());
    File1->clear();
    File1->addItems(dir.entryList({QStringLiteral("*.gif"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"),
                                   QStringLiteral("*.wmf"), QStringLiteral("*.bmp"), QStringLiteral("*.png")},
                                  QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void Form60::previewPicture(const QString& file)
{
    const QString path = QDir(Text48->text()).filePath(file);
    QPixmap picture(path);
    if (picture.isNull()) {
        // A picture Qt cannot read (a Windows metafile, a damaged file) shows as such.
        Image3->setPixmap({});
        Image3->setText(QStringLiteral("?"));
        return;
    }
    Image3->setText(QString());
    Image3->setPixmap(picture.scaled(Image3->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Form60::takePicture(const QString& file)
{
    Text47->setText(QDir(Text48->text()).filePath(file));
    Check18->setChecked(true);
    Frame11->hide();
    Command33->setEnabled(true);
}

int Form60::recordCountShown() const
{
    return Label34->text().toInt();
}

// ---- Order item cost ------------------------------------------------------------------------

void Form60::buildOrderCostFrame()
{
    // Over the links frame while shown; the entry frames wait until Apply.
    Frame8 = frame(this, "Frame8", QStringLiteral("Order Item Cost"), 4880, 3940, 4660, 1580);
    Frame8->setAutoFillBackground(true);
    QWidget* f = Frame8;
    const double y1 = kTitleRoom, y2 = kTitleRoom + 340, y3 = kTitleRoom + 680;
    makeLabel(f, "Label47", QStringLiteral("Unit cost"), 60, y1 + 30, 1100, 255);
    makeLabel(f, "CurrencyLabel", QString(), 1180, y1 + 30, 220, 255);
    Text41 = named<QLineEdit>(f, "Text41", 1420, y1, 1000, 285);
    makeLabel(f, "Label49", QStringLiteral("Tax %"), 60, y2 + 30, 1100, 255);
    Text46 = named<QLineEdit>(f, "Text46", 1420, y2, 1000, 285);
    makeLabel(f, "Label51", QStringLiteral("Tax"), 2550, y1 + 30, 1150, 255);
    makeLabel(f, "CurrencyLabel", QString(), 3700, y1 + 30, 220, 255);
    Label53 = makeLabel(f, "Label53", QString(), 3920, y1 + 30, 680, 255);
    makeLabel(f, "Label50", QStringLiteral("Order value"), 2550, y2 + 30, 1150, 255);
    makeLabel(f, "CurrencyLabel", QString(), 3700, y2 + 30, 220, 255);
    Label56 = makeLabel(f, "Label56", QString(), 3920, y2 + 30, 680, 255);
    // The quantity the order form prints, from the Reorder Qty box.
    makeLabel(f, "Label54", QStringLiteral("Quantity to order"), 60, y3 + 30, 1700, 255);
    Label55 = makeLabel(f, "Label55", QString(), 1800, y3 + 30, 620, 255);
    Command30 = makeButton(f, "Command30", QStringLiteral("&Apply"), 3400, y3 - 20, 1200, 330);
    Frame8->hide();
    for (QLineEdit* box : {Text41, Text46}) {
        NumericKeyFilter::install(app(), box, NumericKeys::DigitsMinusDecimal);
        box->installEventFilter(this); // the whole text selected on entry
        connect(box, &QLineEdit::textChanged, this, [this] { orderCostChanged(); });
    }
    connect(Command30, &QPushButton::clicked, this, [this] { Command30_Click(); });
}

void Form60::orderCostChanged()
{
    const double unitCost = num(Text41).value_or(0);
    const double tax = NumberText::roundToFormat(unitCost * num(Text46).value_or(0) / 100, a().state().NormalFormat);
    Label53->setText(money(tax));
    Label56->setText(money(unitCost + tax));
}

// Reorder ticked while an item is added or edited: the order's unit cost and tax rate are
// asked for before anything else, starting from the item's cost and rates.
void Form60::Check17_Click()
{
    if (!Check17->isChecked() || m_state == State::Browsing || !Frame4->isEnabled())
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{Frame4, Frame6, AddNew, CancelAdd})
        w->setEnabled(false);
    Frame8->show();
    Frame8->raise();
    for (QLabel* l : Frame8->findChildren<QLabel*>(QStringLiteral("CurrencyLabel")))
        l->setText(a().state().CurrencySymbol);
    Label55->setText(Text16->text());
    setDefaultButton(Command30);
    const std::optional<double> unitCost = num(Text41);
    const std::optional<double> rate = num(Text46);
    const bool unreadable = !unitCost || !rate;
    if (unreadable || *unitCost == 0)
        Text41->setText(money(cost()));
    if (unreadable || *rate == 0)
        Text46->setText(money(num(Tax1[0]).value_or(0) + num(Tax2[0]).value_or(0)));
    takeKeyboard(Text41);
    Text41->selectAll();
}

void Form60::Command30_Click()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Frame4, Frame6, AddNew, CancelAdd})
        w->setEnabled(true);
    Frame8->hide();
    setDefaultButton(Command17);
    takeKeyboard(CancelAdd);
}

// ---- Group editor, help ----------------------------------------------------------------------

// The group editor in use (the one the sale screen shows colours for when none is yet);
// its OK gives this window the new titles and the keyboard.
void Form60::Image12_Click()
{
    App& ap = a();
    RuntimeState& s = ap.state();
    s.GroupsEditorFromInventory = 1;
    clearAutomaticTicks(true);
    {
        // The list empties; the box keeps the group shown until the editor gives the titles.
        QScopedValueRollback guard(m_updating, m_updating + 1);
        const QString shown = Combo1->currentText();
        Combo1->clear();
        Combo1->setEditText(shown);
    }
    Form* editor = s.ActiveGroupsForm.data();
    if (!editor)
        editor = s.ColourTouchScreen == 1 ? static_cast<Form*>(&ap.form<GroupsColor>())
                                          : static_cast<Form*>(&ap.form<GroupsNoColor>());
    setEnabled(false);
    ap.show(*editor);
    ap.handOver(*editor);
}

void Form60::addHelpTooltips()
{
    m_tooltips = new HelpTooltips(app(), this);
    const std::pair<const char*, int> named[] = {{"Label6", 1424}, {"Label5", 1423}, {"Label12", 1419},
                                                 {"Label33", 1422}, {"Label27", 1420}, {"Label11", 1418},
                                                 {"Label30", 1421}};
    for (const auto& [name, text] : named)
        m_tooltips->add(findChild<QWidget*>(QLatin1String(name)), text);
    m_tooltips->add(Text38, 1431);
    for (QLineEdit* box : UserTitle)
        m_tooltips->add(box, 1429);
    m_tooltips->add(Option1, 1426);
    m_tooltips->add(Option2, 1427);
    for (QCheckBox* box : UseSpecial)
        m_tooltips->add(box, 1553);
    m_tooltips->add(Check14, 1554);
    m_tooltips->add(Command18, 1557);
    m_tooltips->add(Command23, 1560);
    m_tooltips->add(Command29, 1564);
    m_tooltips->add(Frame5, 1417);
    m_tooltips->add(Command27, 1417);
    m_tooltips->add(Check19, 2033, 1566);
    m_tooltips->add(Check20, 2034, 1566);
}

void Form60::ShowGuidePanel()
{
    App& ap = a();
    qv::ShowWizardPanel(ap, *Frame1000, WizardTopicEnds([](const QString&) { return false; }),
                        [&ap](const QString& topic, int) -> std::optional<QString> {
                            if (wizardTopicIs(ap, topic, {1614})) {
                                QStringList paragraphs;
                                for (int n = 1682; n <= 1704; ++n) {
                                    if (n == 1688)
                                        paragraphs.last() += ap.text(n); // one sentence in two texts
                                    else
                                        paragraphs << ap.text(n);
                                }
                                return wizardParagraphs(paragraphs);
                            }
                            if (wizardTopicIs(ap, topic, {1624}))
                                return wizardParagraphs(ap, {1705, 1706, 1707, 1708, 1709, 1710, 1898, 1711, 1712, 1713});
                            if (wizardTopicIs(ap, topic, {1636, 1642, 1714}))
                                return QString();
                            return std::nullopt;
                        });
}

} // namespace qv
