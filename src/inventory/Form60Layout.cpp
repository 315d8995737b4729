#include "inventory/Form60.h"

#include "core/GroupTitles.h"
#include "core/HelpTooltips.h"
#include "core/NumericGuards.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "inventory/Form60Shared.h"
#include "platform/Controls.h"
#include "platform/ReadableColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <tuple>

namespace qv {

using form60::kUserFields;

namespace {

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

} // namespace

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
    buildEntryFrame();
    buildButtonFrame();
    buildLinksFrame();
    buildRecordButtons();
    connectEntryBoxes();
    buildPictureChooser();
}

void Form60::buildEntryFrame()
{
    Frame4 = frame(this, "Frame4", QStringLiteral("Data Entry and Editing"), 60, 60, kEntryWidth, 4270);
    QWidget* f = Frame4;
    const double rowH = 300;
    auto label = [f](const char* name, const QString& text, double x, double y, double w) {
        return makeLabel(f, name, text, x, y + 30, w, 255);
    };
    // Left column: what the item is and how it is found.
    double y = kTitleRoom;
    // The name and barcode boxes show a usual item name and a 13-digit barcode whole.
    const double lx = 25, lw = 1105, bx = 1130, bw = 1570;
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
    // Two ticks a row, across the captions' and the boxes' width to the right column, so that
    // each has the room its longest translation needs.
    y += rowH;
    Check1 = checkBox(f, "Check1", QStringLiteral("Auto Stock No"), lx, y, 1550);
    Check17 = checkBox(f, "Check17", QStringLiteral("Reorder"), 1600, y, 1180);
    y += rowH;
    Check19 = checkBox(f, "Check19", QStringLiteral("Force Auto"), lx, y, 1380);
    Check20 = checkBox(f, "Check20", QStringLiteral("Force Man"), 1415, y, 1365);
    y += rowH;
    Command27 = makeButton(f, "Command27", QStringLiteral("&Links"), lx, y, 1100, 330);
    Label46 = makeLabel(f, "Label46", QStringLiteral("Linked"), 1250, y + 30, 800, 255);
    Label46->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    Label46->hide();
    HelpPicture[0] = helpPicture(f, "HelpPicture1", 4640, y);

    // Right column: stock, ordering and the user texts.
    y = kTitleRoom;
    // The boxes are wide enough for a usual stock value (an amount of money) whole.
    const double rx = 2790, rw = 1430, rbx = 4220, rbw = 720;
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
}

void Form60::buildButtonFrame()
{
    // Touch-screen button frame; the links frame lies over it while shown.
    Frame10
        = frame(this, "Frame10", QStringLiteral("TouchScreen Buttons"), kSideLeft, kLowerFramesTop, kSideWidth, 940);
    makeLabel(Frame10, "Label58", QStringLiteral("Picture"), 60, kTitleRoom + 30, 720, 255);
    Text47 = entryBox(Frame10, "Text47", 800, kTitleRoom, 2100);
    Text48 = entryBox(Frame10, "Text48", 800, kTitleRoom, 2100);
    Text48->hide();
    Check18 = checkBox(Frame10, "Check18", QStringLiteral("Image On"), 2960, kTitleRoom + 15, 1470);
    const double colourY = kTitleRoom + 320;
    makeLabel(Frame10, "Label57", QStringLiteral("Button Color"), 60, colourY + 30, 1190, 255);
    Combo10 = comboBox(Frame10, "Combo10", 1270, colourY, 560, false);
    makeLabel(Frame10, "Label59", QStringLiteral("Text Color"), 1890, colourY + 30, 1020, 255);
    Combo11 = comboBox(Frame10, "Combo11", 2930, colourY, 480, false);
    Command33 = makeButton(Frame10, "Command33", QStringLiteral("&Browse"), 3440, colourY, 1000, 300);
    Combo10->addItem(QString());
    Combo11->addItem(QString());
    for (int i = 0; i <= 15; ++i) {
        Combo10->addItem(QString::number(i));
        Combo11->addItem(QString::number(i));
    }
    Combo10->addItem(QStringLiteral("100"));
}

// The data links, over the touch-screen button frame while shown.
void Form60::buildLinksFrame()
{
    Frame5
        = frame(this, "Frame5", QStringLiteral("Data Links"), kSideLeft, kLowerFramesTop, kSideWidth, kLaidOverHeight);
    Frame5->setAutoFillBackground(true);
    const double linkY = kTitleRoom;
    makeLabel(Frame5, "Label43", QStringLiteral("Parent Item Name"), 60, linkY + 30, 1700, 255);
    Parent1 = entryBox(Frame5, "Parent1", 1800, linkY, 1900);
    makeLabel(Frame5, "Label44", QStringLiteral("Parent Qty"), 60, linkY + 320, 1700, 255);
    ParentQty1 = entryBox(Frame5, "ParentQty1", 1800, linkY + 290, 800);
    ActivateLink = checkBox(Frame5, "ActivateLink", QStringLiteral("Activate Link"), 2700, linkY + 305, 1720);
    CommonBC = checkBox(Frame5, "CommonBC", QStringLiteral("Common Barcode?"), 60, linkY + 595, 2200);
    Combo7 = comboBox(Frame5, "Combo7", 2320, linkY + 580, 2050, false);
    Combo7->hide();
    Label45 = makeLabel(Frame5, "Label45", QStringLiteral("Links Listbox unfilled"), 2320, linkY + 610, 2050, 255);
    Command18 = makeButton(Frame5, "Command18", QStringLiteral("Fill Lin&ks listbox"), 60, linkY + 870, 2060, 300);
    Command28 = makeButton(Frame5, "Command28", QStringLiteral("&Close"), 3440, linkY + 870, 1000, 300);
    Frame5->hide();
}

void Form60::buildRecordButtons()
{
    // Navigation and the record buttons, below the entry frame: the four moves two by two
    // in their frame, and beside it three rows of buttons (add and edit, delete and close,
    // the previous item repeated), each as wide as its longest word needs.
    const double navY = 4370;
    const double buttonH = 340, pitch = 380;
    Frame1 = frame(this, "Frame1", QStringLiteral("Navigation"), 60, navY, 1580, kTitleRoom + pitch + buttonH + 40);
    auto button = [buttonH](QWidget* parent, const char* name, const QString& text, double x, double y, double w) {
        return makeButton(parent, name, text, x, y, w, buttonH);
    };
    const double navW = 740, nx1 = 40, nx2 = nx1 + navW + 20, ny1 = kTitleRoom, ny2 = kTitleRoom + pitch;
    Command7 = button(Frame1, "Command7", QStringLiteral("&First"), nx1, ny1, navW);
    Command8 = button(Frame1, "Command8", QStringLiteral("P&rev"), nx2, ny1, navW);
    Command9 = button(Frame1, "Command9", QStringLiteral("&Next"), nx1, ny2, navW);
    Command6 = button(Frame1, "Command6", QStringLiteral("&Last"), nx2, ny2, navW);
    const double x1 = 1670, x2 = 3015, right = 60 + kEntryWidth;
    const double y1 = navY + 20, y2 = y1 + pitch, y3 = y2 + pitch;
    AddNew = button(this, "AddNew", QStringLiteral("&Add [F12]"), x1, y1, 1310);
    CancelAdd = button(this, "CancelAdd", QStringLiteral("Ed&it [F2]"), x2, y1, 1310);
    Command24 = button(this, "Command24", QStringLiteral("&Grid"), x2 + 1345, y1, right - x2 - 1345);
    CommandDelete = button(this, "CommandDelete", QStringLiteral("&Delete [F3]"), x1, y2, 1310);
    CommandQuit = button(this, "CommandQuit", QStringLiteral("Cl&ose"), x2, y2, 740);
    Command23 = button(this, "Command23", QStringLiteral("In&wards Goods"), x2 + 775, y2, right - x2 - 775);
    Command29 = button(this, "Command29", QStringLiteral("&Repeat Previous"), x1, y3, 1635);
    Check7 = checkBox(this, "Check7", QStringLiteral("Cycle Add Item"), x1 + 1670, y3 + 45, right - x1 - 1670);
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
    connect(Command17, &QPushButton::clicked, this, [this] { enterToNextBox(); });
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
}

void Form60::connectEntryBoxes()
{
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
}

void Form60::buildPictureChooser()
{
    // The picture chooser: folders from the user's home and the mounted volumes.
    Frame11 = frame(this, "Frame11", QStringLiteral("Choose Path"), kSideLeft, 60, kSideWidth, kPriceHeight);
    Frame11->setAutoFillBackground(true);
    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QString());
    Dir1 = named<QTreeView>(Frame11, "Dir1", 60, kTitleRoom, 2300, 3600);
    Dir1->setModel(m_dirs);
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    File1 = named<QListWidget>(Frame11, "File1", 2420, kTitleRoom, 2010, 1700);
    Image3 = named<QLabel>(Frame11, "Image3", 2420, kTitleRoom + 1760, 2010, 1720);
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
        {"Command16", 89}, {"Label21", 869}, {"Label37", 870}, {"Label36", 871}, {"Label28", 740},
        {"TickLevel1", 869}, {"TickLevel2", 870}, {"TickLevel3", 871}, {"TickLevel4", 740}, {"Check14", 873},
        {"Command19", 90}, {"Check12", 881}, {"Command4", 91}, {"Command21", 92}, {"Command5", 94}, {"Command20", 95},
        {"Command15", 50}, {"Command10", 51}, {"Command24", 124}, {"Command7", 98}, {"Command25", 126},
        {"Command8", 99}, {"Command9", 100}, {"Command6", 101}, {"AddNew", 102}, {"CancelAdd", 103},
        {"CommandDelete", 104}, {"Command23", 105}, {"CommandQuit", 60}, {"Label47", 1134}, {"Label49", 629},
        {"Label51", 1004}, {"Label54", 1135}, {"Label50", 1024}, {"Label2", 434}, {"Label46", 1136}, {"Command30", 2}, {"Command32", 2}, {"Label43", 1138}, {"Label44", 1139}, {"ActivateLink", 1140},
        {"CommonBC", 1141}, {"Command18", 82}, {"Command27", 97}, {"Command29", 117}, {"Command31", 118},
        {"Check16", 1143}, {"Check17", 1137}, {"Check19", 2033}, {"Check20", 2034},
        {"Label10", 864}, {"Label16", 685}, {"Label17", 686}, {"Label32", 877}, {"Label23", 641},
        {"Label25", 766}, {"Label35", 879}, {"Label22", 880},
        // A built-in caption the window had no text for.
        {"Label45", 486}};
    for (const auto& [name, n] : captions)
        step([&] { set(name, n); });
    // Built-in captions the window had no texts for. The sort and list buttons' texts
    // carry no key: in a translation the window's other captions take every letter of them.
    const std::pair<QAbstractButton*, int> buttons[] = {
        {Check7, 2554},   {Command13, 2555}, {Command2, 2556}, {Command1, 2557}, {Command12, 2558},
        {Command3, 2559}, {Command11, 2560}, {Command22, 2561}, {Command28, 2551}};
    for (const auto& [button, n] : buttons)
        step([&] { button->setText(ap.text(n)); });
    step([&] { set("Label48", 2569); });
    const std::pair<QGroupBox*, int> frames[] = {{Frame10, 288}, {Frame11, 336}, {Frame4, 269}, {Frame6, 270},
                                                 {Frame7, 271},  {Frame3, 272},  {Frame2, 273}, {Frame1, 247},
                                                 {Frame8, 341},  {Frame5, 342}};
    for (const auto& [frame, n] : frames)
        step([&] { frame->setTitle(ap.text(n)); });
    for (QCheckBox* c : TaxInPrice)
        c->setText(ap.text(874));
    for (QCheckBox* c : UseSpecial)
        c->setText(ap.text(876));
    for (QCheckBox* c : Exempt)
        c->setText(ap.text(487));
    step([&] { Image12->setToolTip(ap.text(1411)); });
    step([&] { Frame1000->Command1001->setText(ap.text(119)); });
    step([&] { Frame1000->Command1000->setText(ap.text(120)); });
}

// ---- Order item cost ------------------------------------------------------------------------

void Form60::buildOrderCostFrame()
{
    // Over the links frame while shown; the entry frames wait until Apply.
    Frame8 = frame(this, "Frame8", QStringLiteral("Order Item Cost"), kSideLeft, kLowerFramesTop, kSideWidth,
                   kLaidOverHeight);
    Frame8->setAutoFillBackground(true);
    QWidget* f = Frame8;
    const double y1 = kTitleRoom, y2 = kTitleRoom + 340, y3 = kTitleRoom + 680;
    makeLabel(f, "Label47", QStringLiteral("Unit cost"), 60, y1 + 30, 1100, 255);
    makeLabel(f, "CurrencyLabel", QString(), 1180, y1 + 30, 220, 255);
    Text41 = named<QLineEdit>(f, "Text41", 1420, y1, 900, 285);
    makeLabel(f, "Label49", QStringLiteral("Tax %"), 60, y2 + 30, 1100, 255);
    Text46 = named<QLineEdit>(f, "Text46", 1420, y2, 900, 285);
    makeLabel(f, "Label51", QStringLiteral("Tax"), 2400, y1 + 30, 1160, 255);
    makeLabel(f, "CurrencyLabel", QString(), 3570, y1 + 30, 200, 255);
    Label53 = makeLabel(f, "Label53", QString(), 3790, y1 + 30, 630, 255);
    makeLabel(f, "Label50", QStringLiteral("Order value"), 2400, y2 + 30, 1160, 255);
    makeLabel(f, "CurrencyLabel", QString(), 3570, y2 + 30, 200, 255);
    Label56 = makeLabel(f, "Label56", QString(), 3790, y2 + 30, 630, 255);
    // The quantity the order form prints, from the Reorder Qty box.
    makeLabel(f, "Label54", QStringLiteral("Quantity to order"), 60, y3 + 30, 1700, 255);
    Label55 = makeLabel(f, "Label55", QString(), 1800, y3 + 30, 620, 255);
    Command30 = makeButton(f, "Command30", QStringLiteral("&Apply"), 3220, y3 - 20, 1200, 330);
    Frame8->hide();
    for (QLineEdit* box : {Text41, Text46}) {
        NumericKeyFilter::install(app(), box, NumericKeys::DigitsMinusDecimal);
        box->installEventFilter(this); // the whole text selected on entry
        connect(box, &QLineEdit::textChanged, this, [this] { orderCostChanged(); });
    }
    connect(Command30, &QPushButton::clicked, this, [this] { Command30_Click(); });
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

} // namespace qv
