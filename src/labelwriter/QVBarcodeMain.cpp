/*
 * Runs the label writer's main window, from the settings record it starts with to the linked table
 * that fills its boxes. LabelSettings holds one database row in memory. A map from field name to
 * control copies that row into the window on loading and back out on unloading. Stepping through
 * the linked table moves a cursor and then fills the text boxes from the current record, and the
 * boxes' own change signals format prices and redraw the barcode sample. Colour names become
 * palette indexes kept per box, so the window has to map a box before it asks for its colour.
 */
#include "labelwriter/QVBarcodeMain.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Palette.h"
#include "core/data/Settings.h"
#include "labelwriter/LabelWindows.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

namespace qv {

namespace {

// Name of the dynamic property in which a box carries the characters it accepts. eventFilter reads
// it from the object it watches; a missing property reads as an empty string and means no
// filtering.
const char* kKeySet = "qvKeySet";
const QString kWhole = QStringLiteral("0123456789");
const QString kDecimal = QStringLiteral(",.0123456789");
const QString kPrice = QStringLiteral(",.-0123456789");

// Both ends are included: numbers(0, 30) gives 31 entries, from "0" to "30". A start above the end
// gives an empty list.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// Steps widen as the factor grows: 0.40 to 2.00 by 0.05, 2.10 to 3.00 by 0.10, 3.50 to 6.00 by
// 0.50, then 7.00 to 10.00 by 1. The loops count in whole numbers and divide, so no rounding error
// builds up: i = 45 gives "0.45". A range starts one step past the end of the one before, which
// keeps values from appearing twice.
QStringList multipliers()
{
    QStringList out;
    for (int i = 40; i <= 200; i += 5)
        out << QString::number(i / 100.0, 'f', 2);
    for (int i = 21; i <= 30; ++i)
        out << QString::number(i / 10.0, 'f', 2);
    for (int i = 7; i <= 12; ++i)
        out << QString::number(i / 2.0, 'f', 2);
    for (int i = 7; i <= 10; ++i)
        out << QString::number(double(i), 'f', 2);
    return out;
}

// The sizes are 8 and then the even numbers from 10 to 48. The first one is also what an emptied
// size box falls back to.
QStringList fontSizes()
{
    QStringList out{QStringLiteral("8")};
    for (int i = 10; i <= 48; i += 2)
        out << QString::number(i);
    return out;
}

// The sample of the barcode on the main window.
class BarcodeSample : public QWidget
{
public:
    explicit BarcodeSample(QWidget* parent)
        : QWidget(parent)
    {
    }
    // RefreshBarcodeSample writes these fields directly and then calls update(); changing a field
    // does not repaint by itself. The colours here stay in use until a colour box has a known
    // palette index.
    int type = BarcodeSymbol::DefaultType;
    QString text;
    BarcodeSymbol::Direction direction = BarcodeSymbol::Direction::LeftToRight;
    QColor fore = Qt::black;
    QColor back = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), back);
        // The symbol is built anew at each paint from the current fields, so there is no cached
        // symbol to keep in step with them.
        const BarcodeSymbol symbol(type, text, direction);
        // A valid symbol is drawn with a margin of 4 pixels on each side. Where there is none, the
        // message appears just for a non-empty text with a type other than 0; otherwise the plain
        // background is left.
        if (symbol.isValid())
            symbol.paint(p, QRectF(rect()).adjusted(4, 4, -4, -4), fore, back);
        else if (type != 0 && !text.isEmpty())
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Cannot encode this text"));
    }
};

} // namespace

// ---- The settings record -----------------------------------------------------------------------

LabelSettings::LabelSettings(App& app)
    : m_app(app)
{
}

// Reads the first row by rowid, whatever its columns are, and keeps the column names in order for
// store(). The old names and values are cleared only after a row was found, so a failed query or
// an empty table returns false and leaves them as they were.
bool LabelSettings::load()
{
    try {
        Database& db = m_app.data().local(DataFile::QVBarcode);
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"TicketSettings\" ORDER BY rowid LIMIT 1"));
        if (!q.next())
            return false;
        const QSqlRecord r = q.record();
        m_fields.clear();
        m_values.clear();
        for (int i = 0; i < r.count(); ++i) {
            m_fields << r.fieldName(i);
            m_values[r.fieldName(i)] = q.value(i);
        }
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Writes the columns that load() found back to the row load() picks, the one with the lowest
// rowid. A value set under a name that is not in m_fields is not written.
bool LabelSettings::store()
{
    // Without a loaded row the SET list would be empty and the statement invalid.
    if (m_fields.isEmpty())
        return false;
    try {
        Database& db = m_app.data().local(DataFile::QVBarcode);
        QStringList sets;
        QVariantList values;
        // Names and values are gathered in one pass, because the placeholders are bound by
        // position: the nth "?" belongs to the nth column.
        for (const QString& f : m_fields) {
            sets << quoteIdentifier(f) + QStringLiteral(" = ?");
            values << m_values.value(f);
        }
        db.exec(QStringLiteral("UPDATE \"TicketSettings\" SET %1 WHERE rowid = "
                               "(SELECT rowid FROM \"TicketSettings\" ORDER BY rowid LIMIT 1)")
                    .arg(sets.join(QStringLiteral(", "))),
                values);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// A null value and a field that is not in the record both come back as an empty string, so callers
// cannot tell the two apart here.
QString LabelSettings::text(const QString& field) const
{
    const QVariant v = m_values.value(field);
    return v.isNull() ? QString() : v.toString();
}

// ---- Main window -------------------------------------------------------------------------------

const QStringList& QVBarcodeMain::colourNames()
{
    // A name's position is its palette index, the number handed to paletteColour: "Black" is 0,
    // "Red" is 4, "Bright White" is 15. Reordering the list would change the colour that a stored
    // name stands for.
    static const QStringList names{
        QStringLiteral("Black"),      QStringLiteral("Blue"),        QStringLiteral("Green"),
        QStringLiteral("Cyan"),       QStringLiteral("Red"),         QStringLiteral("Magenta"),
        QStringLiteral("Yellow"),     QStringLiteral("White"),       QStringLiteral("Gray"),
        QStringLiteral("Light Blue"), QStringLiteral("Light Green"), QStringLiteral("Light Cyan"),
        QStringLiteral("Light Red"),  QStringLiteral("Light Magenta"), QStringLiteral("Light Yellow"),
        QStringLiteral("Bright White")};
    return names;
}

// The match is exact, letter case included. A half-typed name such as "Light" gives no index,
// while "Light Red" gives 12.
std::optional<int> QVBarcodeMain::colourIndex(const QString& name)
{
    const int i = colourNames().indexOf(name);
    if (i < 0)
        return std::nullopt;
    return i;
}

QVBarcodeMain::QVBarcodeMain(App& app, QWidget* parent)
    : Form(app, parent)
    , m_settings(std::make_unique<LabelSettings>(app))
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("QV Barcode"));
    // No close box: the quit picture is the way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    refuseCloseBox();
    QFont f = font();
    f.setFamily(QStringLiteral("Arial"));
    f.setPointSizeF(6.75);
    setFont(f);
    setTwipGeometry(0, 0, 9510, 6930);
    // The controls must exist before they are bound, since bindControls stores their pointers in
    // the map.
    buildControls();
    bindControls();
    // The data folder is asked for when the factory is called, not now. The constructor's
    // parameter hides the method of the same name, hence this->app().
    printerFactory = [this] { return PrintCanvas::printer(-1, this->app().dataFolder()); };
}

QVBarcodeMain::~QVBarcodeMain() = default;

// Creates the controls first and connects their signals at the end, because filling an editable
// combo box already changes its text and would otherwise run handlers on a half-built window.
// Positions and sizes are in twips, 1440 to the inch.
void QVBarcodeMain::buildControls()
{
    auto check = [this](const char* name, const QString& text, double l, double t, double w) {
        auto* c = named<QCheckBox>(this, name, l, t, w, 300);
        c->setText(text);
        return c;
    };
    auto edit = [this](const char* name, double l, double t, double w, const QString& keys = {}) {
        auto* e = named<QLineEdit>(this, name, l, t, w, 300);
        if (!keys.isEmpty()) {
            // The allowed characters and the filter that enforces them go on together; a box
            // without a key set gets neither.
            e->setProperty(kKeySet, keys);
            e->installEventFilter(this);
        }
        return e;
    };
    auto combo = [this](const char* name, double l, double t, double w, const QStringList& items,
                        const QString& keys = {}, bool editable = true) {
        auto* c = named<QComboBox>(this, name, l, t, w, 300);
        c->setEditable(editable);
        // By default Qt adds a typed entry to the list when Enter is pressed; NoInsert keeps the
        // offered items fixed.
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        // A combo box that is not editable has no line edit, so the pointer is tested. The
        // property goes on the inner edit because the filter looks for it on the very object it
        // watches.
        if (!keys.isEmpty() && c->lineEdit()) {
            c->lineEdit()->setProperty(kKeySet, keys);
            c->lineEdit()->installEventFilter(this);
        }
        return c;
    };
    auto label = [this](const char* name, const QString& text, double l, double t, double w) {
        return makeLabel(this, name, text, l, t, w, 300);
    };

    // Top bar: links and record stepping.
    Check28 = check("Check28", QStringLiteral("Allow Links?"), 60, 60, 1200);
    Command3 = makeButton(this, "Command3", QStringLiteral("&Settings"), 1300, 40, 900, 340);
    Command10 = makeButton(this, "Command10", QStringLiteral("&About"), 2250, 40, 900, 340);
    Command2 = makeButton(this, "Command2", QStringLiteral("&Filter"), 3200, 40, 900, 340);
    Command11 = makeButton(this, "Command11", QStringLiteral("&All Items"), 4150, 40, 900, 340);
    {
        QLabel* l = makeLabel(this, "Label27", QStringLiteral("Inventory item count before auto-change"), 5100, 20, 1500, 400);
        l->setWordWrap(true);
    }
    Combo27 = combo("Combo27", 6650, 60, 550, numbers(0, 30), kWhole);
    Check26 = check("Check26", QStringLiteral("Auto-fill?"), 7250, 60, 1000);
    Command8 = makeButton(this, "Command8", QStringLiteral("<<"), 8280, 40, 300, 340);
    Command5 = makeButton(this, "Command5", QStringLiteral("<"), 8580, 40, 300, 340);
    Command6 = makeButton(this, "Command6", QStringLiteral(">"), 8880, 40, 300, 340);
    Command9 = makeButton(this, "Command9", QStringLiteral(">>"), 9180, 40, 300, 340);

    // Print settings.
    label("Label20", QStringLiteral("Print Settings"), 60, 450, 2300);
    const char* layoutCaptions[] = {"Left Start Margin (mm)", "Top Start Margin (mm)", "Column width (mm)",
                                    "Row width (mm)", "# Impressions across", "# Impressions down"};
    // The captions step down by 330 from 780, and the boxes below are placed by hand on the same
    // grid: k = 3 gives 1770, the top of Text25. A new row has to be added in both places.
    for (int k = 0; k < 6; ++k)
        label("LabelLayout", QLatin1String(layoutCaptions[k]), 60, 780 + k * 330, 1550);
    Text28 = edit("Text28", 1650, 780, 700, kWhole);
    Text27 = edit("Text27", 1650, 1110, 700, kWhole);
    Text26 = edit("Text26", 1650, 1440, 700, kWhole);
    Text25 = edit("Text25", 1650, 1770, 700, kWhole);
    Combo2 = combo("Combo2", 1650, 2100, 700, numbers(1, 24), kWhole);
    Combo4 = combo("Combo4", 1650, 2430, 700, numbers(1, 24), kWhole);
    Label13 = label("Label13", QStringLiteral("Number of print pages"), 60, 2760, 1550);
    Combo6 = combo("Combo6", 1650, 2760, 700,
                   numbers(1, 10) + QStringList{QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30"),
                                                QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60"),
                                                QStringLiteral("70"), QStringLiteral("80"), QStringLiteral("90"),
                                                QStringLiteral("100")},
                   kWhole);
    label("Label14", QStringLiteral("Orientation"), 60, 3090, 1550);
    List1 = named<QListWidget>(this, "List1", 1650, 3090, 700, 700);
    // These texts are data as well as captions: they are stored in the record, matched exactly
    // when it is loaded, and "Roll" is compared in applyOrientationRule.
    List1->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape"), QStringLiteral("Roll")});

    // Label information: a row per text line. The captions are wide enough for the
    // linked table's field names the links show in them ("Inventory Number").
    constexpr double kCaptionWidth = 1180, kBoxLeft = 3700, kBoxWidth = 5100 - kBoxLeft;
    // Two half boxes share the width of a full one: the left one runs from 3700 to 4370, the right
    // one from 4430 to 5100, with a gap of 60 between them.
    constexpr double kHalfWidth = 670, kSecondLeft = 5100 - kHalfWidth;
    label("Label9", QStringLiteral("Label Information"), 2500, 450, 1700);
    label("LabelFS", QStringLiteral("Font Size"), 5150, 450, 600);
    label("LabelFC", QStringLiteral("Font Color"), 5800, 450, 1200);
    label("LabelFN", QStringLiteral("Font Name"), 7050, 450, 1290);
    label("LabelBF", QStringLiteral("Bold?"), 8350, 450, 540);
    label("LabelIF", QStringLiteral("Italic?"), 8900, 450, 550);
    struct Row
    {
        int line;
        const char* caption;
    };
    const Row rows[] = {{0, "Company"}, {1, "Item Name"}, {2, "Inventory No"}, {3, "Normal Price"},
                        {4, "Special Price"}, {6, "Script"}};
    QLabel* captions[7] = {};
    for (int k = 0; k < 6; ++k) {
        const int i = rows[k].line;
        const double top = 780 + k * 330;
        captions[i] = label("LabelLine", QLatin1String(rows[k].caption), 2500, top, kCaptionWidth);
        fontSize[i] = combo("FontSize", 5150, top, 600, fontSizes(), kDecimal);
        fontColour[i] = combo("FontColour", 5800, top, 1200, colourNames());
        fontName[i] = combo("FontName", 7050, top, 1350, {});
        fontBold[i] = check("FontBold", {}, 8450, top, 350);
        fontItalic[i] = check("FontItalic", {}, 9000, top, 350);
    }
    Label17 = captions[1];
    Label34 = captions[2];
    Label19 = captions[6];
    // Line 5 is carried in the record but never shown.
    fontName[5] = combo("Combo1", 0, 0, 100, {});
    // Unlike the shown lines, this one holds its colour as a number from 0 to 15, not as a name,
    // so it is kept out of the colour mapping. It also gets no font size box, which is why
    // bindControls tests that pointer.
    fontColour[5] = combo("Combo3", 0, 0, 100, numbers(0, 15), kWhole);
    fontBold[5] = check("Check1", {}, 0, 0, 100);
    fontItalic[5] = check("Check21", {}, 0, 0, 100);
    for (QWidget* w : std::initializer_list<QWidget*>{fontName[5], fontColour[5], fontBold[5], fontItalic[5]})
        w->hide();

    Text16 = edit("Text16", kBoxLeft, 780, kBoxWidth);
    Text2 = edit("Text2", kBoxLeft, 1110, kBoxWidth);
    Text4 = edit("Text4", kBoxLeft, 1440, kBoxWidth);
    // Giving the price boxes a key set also installs the event filter on them, and the filter is
    // what notices the focus entering and leaving. Without the key set the formatting on leaving
    // would stop too.
    Text9 = edit("Text9", kBoxLeft, 1770, kHalfWidth, kPrice);
    Text10 = edit("Text10", kSecondLeft, 1770, kHalfWidth, kPrice);
    Text11 = edit("Text11", kBoxLeft, 2100, kHalfWidth, kPrice);
    Text12 = edit("Text12", kSecondLeft, 2100, kHalfWidth, kPrice);
    Text5 = edit("Text5", kBoxLeft, 2430, kBoxWidth);
    Text14 = edit("Text14", kBoxLeft, 2760, kHalfWidth);
    Text15 = edit("Text15", kSecondLeft, 2760, kHalfWidth);
    label("Label15", QStringLiteral("Price Prefix"), 2500, 3090, kCaptionWidth);
    Combo23 = combo("Combo23", kBoxLeft, 3090, kBoxWidth,
                    {QStringLiteral("Retail Price"), QStringLiteral("Trade Price"), QStringLiteral("Standard Price"),
                     QStringLiteral("Normal Price")});
    Combo10 = combo("Combo10", 5150, 3090, 1700,
                    {QStringLiteral("Reduced Price"), QStringLiteral("Special Price"), QStringLiteral("Limited Price")});

    // Print options.
    label("Label16", QStringLiteral("Print Options"), 2500, 3450, 1700);
    const double optTop = 3780;
    Check25 = check("Check25", QStringLiteral("Company"), 2500, optTop, 1700);
    Check3 = check("Check3", QStringLiteral("Item Name"), 2500, optTop + 330, 1700);
    Check4 = check("Check4", QStringLiteral("Stock No"), 2500, optTop + 660, 1700);
    Check11 = check("Check11", QStringLiteral("Script"), 2500, optTop + 990, 1700);
    Check6 = check("Check6", QStringLiteral("Normal Price Excl Tax"), 4250, optTop, 1800);
    Check7 = check("Check7", QStringLiteral("Normal Price Incl Tax"), 4250, optTop + 330, 1800);
    Check8 = check("Check8", QStringLiteral("Special Price Excl Tax"), 4250, optTop + 660, 1800);
    Check9 = check("Check9", QStringLiteral("Special Price Incl Tax"), 4250, optTop + 990, 1800);
    Check16 = check("Check16", QStringLiteral("Strike-thru Normal Price?"), 6100, optTop, 2000);
    Check10 = check("Check10", QStringLiteral("Special Price Text"), 6100, optTop + 330, 2000);
    Check5 = check("Check5", QStringLiteral("Barcode"), 6100, optTop + 660, 2000);

    // Barcode.
    label("Label18", QStringLiteral("Barcode"), 60, 3900, 2300);
    label("Label26", QStringLiteral("Type and Text"), 60, 4230, 2300);
    // The position in this list is used directly as the barcode type, so it is left uneditable and
    // its order must stay that of the type numbers.
    ComboBCType = combo("ComboBCType", 60, 4560, 2300, BarcodeSymbol::typeNames(), {}, false);
    Text1 = edit("Text1", 60, 4890, 2300);
    const double bcTop = 5300;
    label("Label30", QStringLiteral("Direction"), 2500, bcTop, 900);
    label("Label31", QStringLiteral("BarWidth"), 3450, bcTop, 600);
    label("Label32", QStringLiteral("x Width"), 4100, bcTop, 700);
    label("Label33", QStringLiteral("x Height"), 4850, bcTop, 700);
    label("Label35", QStringLiteral("Forecolor"), 5600, bcTop, 1200);
    label("Label36", QStringLiteral("Backcolor"), 6850, bcTop, 1200);
    Combo32 = combo("Combo32", 2500, bcTop + 300, 900,
                    {QStringLiteral("L to R"), QStringLiteral("R to L"), QStringLiteral("T to B"),
                     QStringLiteral("B to T")});
    Combo31 = combo("Combo31", 3450, bcTop + 300, 600, numbers(0, 30));
    Combo5 = combo("Combo5", 4100, bcTop + 300, 700, multipliers(), kDecimal);
    Combo30 = combo("Combo30", 4850, bcTop + 300, 700, multipliers());
    Combo28 = combo("Combo28", 5600, bcTop + 300, 1200, colourNames());
    Combo29 = combo("Combo29", 6850, bcTop + 300, 1200, colourNames());
    Check27 = check("Check27", QStringLiteral("Human readable"), 8100, bcTop + 300, 1400);
    auto* sample = new BarcodeSample(this);
    sample->setObjectName(QStringLiteral("Barcode1"));
    setTwipGeometry(sample, 60, 5300, 2300, 1500);
    Barcode1 = sample;

    Command7 = makeButton(this, "Command7", QStringLiteral("Fill &Fonts"), 2500, 6350, 1300, 420);
    Command4 = makeButton(this, "Command4", QStringLiteral("Pre&view"), 3900, 6350, 1300, 420);
    Command1 = makeButton(this, "Command1", QStringLiteral("&Print"), 5300, 6350, 1300, 420);
    Image4 = makeImage(this, "Image4", QStringLiteral("Quit"), 8700, 6250, 700, 560);

    // Events.
    connect(Check28, &QCheckBox::clicked, this, [this] { Check28_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { PreviewLabelSheet(); });
    connect(Command1, &QPushButton::clicked, this, [this] { PrintLabelSheets(); });
    connect(Image4, &QToolButton::clicked, this, [this] { Image4_Click(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // sets the box must set m_symbology itself, as Form_Load does.
    connect(ComboBCType, &QComboBox::activated, this, [this](int index) {
        m_symbology = index;
        RefreshBarcodeSample();
    });
    connect(Text1, &QLineEdit::textChanged, this, [this] { RefreshBarcodeSample(); });
    connect(Combo32, &QComboBox::editTextChanged, this, [this](const QString& t) {
        m_direction = BarcodeSymbol::directionFromText(t, m_direction);
        RefreshBarcodeSample();
    });
    connect(Combo31, &QComboBox::editTextChanged, this, [this] { RefreshBarcodeSample(); });
    // The index is mapped before the redraw, which reads it. While a name is half typed the
    // mapping keeps the last known index, so the sample holds its colour until the name is
    // complete.
    for (QComboBox* c : {Combo28, Combo29}) {
        connect(c, &QComboBox::editTextChanged, this, [this, c] {
            mapColour(c);
            RefreshBarcodeSample();
        });
    }
    for (int i : {0, 1, 2, 3, 4, 6}) {
        QComboBox* c = fontColour[i];
        connect(c, &QComboBox::editTextChanged, this, [this, c](const QString& t) {
            // Setting the text sends this signal again with "Black", and that inner call does the
            // mapping, so the outer one just returns. An empty field loaded from the record ends
            // up as "Black" in the same way.
            if (t.isEmpty()) {
                c->setEditText(QStringLiteral("Black"));
                return;
            }
            mapColour(c);
        });
        QComboBox* s = fontSize[i];
        connect(s, &QComboBox::editTextChanged, this, [s](const QString& t) {
            if (t.isEmpty())
                s->setEditText(QStringLiteral("8"));
        });
    }
    connect(fontColour[5], &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            fontColour[5]->setEditText(QStringLiteral("0"));
    });
    connect(Combo5, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            Combo5->setEditText(QStringLiteral("1"));
    });
    // Ticking either special price turns on the strike-through of the normal price, and clearing
    // both turns it off. The clicked signal is not sent by setChecked, so loading a record can
    // show a stored strike-through that differs from this rule, and the user can still change it
    // by hand.
    for (QCheckBox* c : {Check8, Check9}) {
        connect(c, &QCheckBox::clicked, this,
                [this] { Check16->setChecked(Check8->isChecked() || Check9->isChecked()); });
    }
    connect(List1, &QListWidget::itemClicked, this, [this] { applyOrientationRule(); });
    // Price boxes: a text the program puts there is formatted at once; what the user
    // types is formatted when the box is left.
    QLineEdit* prices[4] = {Text9, Text10, Text11, Text12};
    for (int k = 0; k < 4; ++k) {
        QLineEdit* box = prices[k];
        // The textChanged signal also fires for the setText below, so the handler runs again on
        // its own result. It stops when formatting no longer changes the text, which is what the
        // comparison is for.
        connect(box, &QLineEdit::textChanged, this, [this, box, k](const QString& t) {
            if (m_priceEditing[k])
                return;
            const QString formatted = formatPrice(t);
            if (formatted != t)
                box->setText(formatted);
        });
    }
}

// Pairs a field of the settings record with the control that shows it. loadControls and
// storeControls both walk this map, so a new setting of a known control kind needs one entry here
// and no other code.
void QVBarcodeMain::bindControls()
{
    const QMap<QString, QWidget*> bound{
        {QStringLiteral("LSM"), Text28},       {QStringLiteral("TSM"), Text27},
        {QStringLiteral("GBC"), Text26},       {QStringLiteral("GBR"), Text25},
        {QStringLiteral("Across"), Combo2},    {QStringLiteral("Down"), Combo4},
        {QStringLiteral("NoOfPages"), Combo6}, {QStringLiteral("AutoCount"), Combo27},
        {QStringLiteral("LorP"), List1},       {QStringLiteral("Coy"), Check25},
        {QStringLiteral("ItemName"), Check3},  {QStringLiteral("StockNo"), Check4},
        {QStringLiteral("NPET"), Check6},      {QStringLiteral("NPIT"), Check7},
        {QStringLiteral("SPET"), Check8},      {QStringLiteral("SPIT"), Check9},
        {QStringLiteral("ScriptOn"), Check11}, {QStringLiteral("Company"), Text16},
        {QStringLiteral("ExclTax"), Text14},   {QStringLiteral("InclTax"), Text15},
        {QStringLiteral("NormalPP"), Combo23}, {QStringLiteral("SpecialPP"), Combo10},
        {QStringLiteral("Strikeout"), Check16}, {QStringLiteral("SPText"), Check10},
        {QStringLiteral("BC"), Check5},        {QStringLiteral("Direction"), Combo32},
        {QStringLiteral("BarWidth"), Combo31}, {QStringLiteral("WidthMult"), Combo5},
        {QStringLiteral("HeightMult"), Combo30}, {QStringLiteral("BCForecolor"), Combo28},
        {QStringLiteral("BCBackcolor"), Combo29},
    };
    m_bound = bound;
    for (int i = 0; i <= 6; ++i) {
        m_bound[QStringLiteral("FN%1").arg(i)] = fontName[i];
        if (fontSize[i])
            m_bound[QStringLiteral("FS%1").arg(i)] = fontSize[i];
        m_bound[QStringLiteral("FC%1").arg(i)] = fontColour[i];
        m_bound[QStringLiteral("BF%1").arg(i)] = fontBold[i];
        m_bound[QStringLiteral("IF%1").arg(i)] = fontItalic[i];
    }
}

// Fills the bound controls, converting by kind of control: text for edits and combo boxes,
// non-zero as ticked, an exact match in the list. Changed texts send their signals, so the
// handlers for colours and empty boxes run during loading.
void QVBarcodeMain::loadControls()
{
    const LabelSettings& s = *m_settings;
    for (auto it = m_bound.begin(); it != m_bound.end(); ++it) {
        const QVariant v = s.value(it.key());
        QWidget* w = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(s.text(it.key()));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(s.text(it.key()));
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(v.toInt() != 0);
        else if (auto* l = qobject_cast<QListWidget*>(w)) {
            const auto found = l->findItems(s.text(it.key()), Qt::MatchExactly);
            // A stored text that is not in the list leaves no current item, which
            // applyOrientationRule treats as not being a roll.
            l->setCurrentItem(found.isEmpty() ? nullptr : found.first());
        }
    }
    // One field behind two boxes.
    const bool autoFill = s.value(QStringLiteral("ScriptAuto")).toInt() != 0;
    Check26->setChecked(autoFill);
    Check27->setChecked(autoFill);
    // Kept so that storeControls can tell which of the two boxes was changed.
    m_scriptAutoShown = autoFill;
}

// Copies the controls into the record in memory only; LabelSettings::store() must follow to reach
// the database.
void QVBarcodeMain::storeControls()
{
    LabelSettings& s = *m_settings;
    for (auto it = m_bound.begin(); it != m_bound.end(); ++it) {
        QWidget* w = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            s.setValue(it.key(), e->text());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            s.setValue(it.key(), c->currentText());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            s.setValue(it.key(), b->isChecked() ? 1 : 0);
        else if (auto* l = qobject_cast<QListWidget*>(w))
            s.setValue(it.key(), l->currentItem() ? l->currentItem()->text() : QString());
    }
    // The box the user changed decides.
    const bool a = Check26->isChecked();
    const bool b = Check27->isChecked();
    // When Check26 differs from the loaded state it wins, otherwise Check27 decides. Loaded as
    // ticked with Check26 now clear, 0 is stored; with Check26 untouched and Check27 clear, 0 is
    // stored as well. If both were changed they hold the same state, so there is no conflict.
    s.setValue(QStringLiteral("ScriptAuto"), (a != m_scriptAutoShown ? a : b) ? 1 : 0);
}

void QVBarcodeMain::Form_Load()
{
    qv::FitFormToScreen(*this);
    // The record has to be read before the controls are filled. If this first read fails, the
    // fields stay unknown, the controls are filled with empty values, and store() later writes
    // nothing.
    m_settings->load();
    loadControls();
    // The barcode type is not among the bound fields, so it starts at the default. Both the box
    // and m_symbology are set, since setting the box does not send the signal that would update
    // the other.
    ComboBCType->setCurrentIndex(BarcodeSymbol::DefaultType);
    m_symbology = BarcodeSymbol::DefaultType;
    setLinkControlsEnabled(false);
    m_loaded = true;
}

void QVBarcodeMain::Form_Activate()
{
    // The currency format has to be in place before FillLinkedTexts runs further down: putting a
    // text in a price box formats it at once with this value.
    m_run.LabelCurrencySymbol = m_settings->text(QStringLiteral("CurrencySymbol"));
    m_run.LabelCurrencyFormat = m_settings->text(QStringLiteral("CurrencyFormat"));
    m_direction = BarcodeSymbol::directionFromText(Combo32->currentText(), m_direction);
    setLinkControlsEnabled(Check28->isChecked());
    // A box whose loaded text equals what it already showed sent no change signal, as with a
    // stored "Black", the first entry. Mapping the boxes here gives those an index too.
    for (QComboBox* c : {Combo28, Combo29, fontColour[4], fontColour[3], fontColour[6], fontColour[2],
                         fontColour[1], fontColour[0]})
        mapColour(c);
    if (m_run.FilteredRun == 0)
        applyOrientationRule();
    Text1->setFocus();
    // With links on, the captions and print options show the linked table's field names from the
    // record in place of the built-in wording.
    if (Check28->isChecked()) {
        const QString itemId = m_settings->text(QStringLiteral("ItemID"));
        const QString stockId = m_settings->text(QStringLiteral("IDStockNumber"));
        const QString scriptId = m_settings->text(QStringLiteral("IDLongDescript"));
        Label17->setText(itemId);
        Check3->setText(itemId);
        Label34->setText(stockId);
        Check4->setText(stockId);
        Label19->setText(scriptId);
        Check11->setText(scriptId);
        FillLinkedTexts();
        Text1->setFocus();
    }
    RefreshBarcodeSample();
}

// Saves in two steps, controls to record and record to database, then drops the cursor's rows. The
// cancel flag is left alone, so unloading is not refused here.
void QVBarcodeMain::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    storeControls();
    m_settings->store();
    m_linked.close();
}

// Check28 is not in this list: it is the switch itself and must stay usable to turn the links on
// again.
void QVBarcodeMain::setLinkControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Command3, Command2, Command5, Command6, Command8, Command9,
                                                      Command11, Combo27, Check26})
        w->setEnabled(on);
}

void QVBarcodeMain::mapColour(QComboBox* box)
{
    if (!box)
        return;
    // A text that is not a colour name leaves the box's earlier index standing.
    if (const auto i = colourIndex(box->currentText()))
        m_colourIndex[box] = *i;
}

// Gives no value until the box has once held a known colour name; callers then keep the colour
// they have.
std::optional<int> QVBarcodeMain::paletteIndexOf(const QComboBox* colourBox) const
{
    const auto it = m_colourIndex.find(colourBox);
    if (it == m_colourIndex.end())
        return std::nullopt;
    return *it;
}

// A roll is printed as one page, so the page count is set to 1 and locked. Choosing another
// orientation unlocks it but does not bring back the earlier number.
void QVBarcodeMain::applyOrientationRule()
{
    const bool roll = List1->currentItem() && List1->currentItem()->text() == QLatin1String("Roll");
    if (roll) {
        Combo6->setEditText(QStringLiteral("1"));
        Combo6->setEnabled(false);
    } else {
        Combo6->setEnabled(true);
    }
}

bool QVBarcodeMain::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key before the box sees it: in a box limited to whole numbers
    // "7" passes and "a" is dropped.
    if (event->type() == QEvent::KeyPress) {
        const QString keys = watched->property(kKeySet).toString();
        if (!keys.isEmpty()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString t = key->text();
            // Only typed characters are filtered: Backspace, arrows and the like pass.
            if (!t.isEmpty() && t.at(0).isPrint() && !keys.contains(t.at(0)))
                return true;
        }
    }
    // The editing flag keeps the textChanged handler from reformatting a price while it is being
    // typed. On leaving, the flag is cleared first and the finished text is formatted once. The
    // event still goes on to the base class, so the box handles its focus as usual.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        QLineEdit* prices[4] = {Text9, Text10, Text11, Text12};
        for (int k = 0; k < 4; ++k) {
            if (watched != prices[k])
                continue;
            if (event->type() == QEvent::FocusIn) {
                m_priceEditing[k] = true;
            } else {
                m_priceEditing[k] = false;
                const QString f = formatPrice(prices[k]->text());
                if (f != prices[k]->text())
                    prices[k]->setText(f);
            }
        }
    }
    return Form::eventFilter(watched, event);
}

QChar QVBarcodeMain::decimalSymbol() const
{
    // The setting is asked for at each call. If reading it throws, a point is used, so formatting
    // a price does not fail for want of a setting.
    try {
        return NumberText::decimalSymbolFrom(app().settings().text(QStringLiteral("DecimalSymbol")));
    } catch (const std::exception&) {
        return QLatin1Char('.');
    }
}

// An empty text, or one that does not read as a number, comes back unchanged. Callers compare the
// result with the input, so such a text stays in the box as typed.
QString QVBarcodeMain::formatPrice(const QString& text) const
{
    if (text.isEmpty())
        return text;
    const QChar symbol = decimalSymbol();
    const auto value = NumberText::read(text, symbol);
    if (!value)
        return text;
    return NumberText::format(*value, m_run.LabelCurrencyFormat, symbol);
}

void QVBarcodeMain::RefreshBarcodeSample()
{
    // Barcode1 is declared as a plain widget because BarcodeSample is known only in this source
    // file. The cast relies on buildControls having put a BarcodeSample there.
    auto* sample = static_cast<BarcodeSample*>(Barcode1);
    sample->type = m_symbology;
    sample->text = Text1->text();
    sample->direction = m_direction;
    if (const auto i = paletteIndexOf(Combo28))
        sample->fore = paletteColour(*i);
    if (const auto i = paletteIndexOf(Combo29))
        sample->back = paletteColour(*i);
    sample->update();
}

// ---- Buttons -------------------------------------------------------------------------------

void QVBarcodeMain::Check28_Click()
{
    if (Check28->isChecked()) {
        setLinkControlsEnabled(true);
        // Turning the links on leads straight to the window where the table and its fields are
        // chosen.
        Command3_Click();
    } else {
        setLinkControlsEnabled(false);
    }
}

void QVBarcodeMain::Command3_Click()
{
    LabelSettingsWindow& w = app().form<LabelSettingsWindow>();
    openOver(w, w.Command1);
}

void QVBarcodeMain::Command10_Click()
{
    AboutBox& about = app().form<AboutBox>();
    openOver(about, about.cmdOK);
}

// Loads the whole table again and puts the cursor on its first row, replacing the rows of a
// filter's query. If the table cannot be opened, the cursor keeps the rows and position it had.
bool QVBarcodeMain::reopenLinkedTable()
{
    return m_linked.openTable(m_settings->text(QStringLiteral("TableName")));
}

// Starts a filter from a clean state: the whole table, the run flags at zero and the first record
// in the boxes, before the filter window opens. FilterActive makes Command6_Click watch for the
// end of the range from here on.
void QVBarcodeMain::Command2_Click()
{
    reopenLinkedTable();
    Combo6->setEnabled(true);
    Label13->setEnabled(true);
    m_run.FilterActive = 1;
    m_run.FilterEndReached = 0;
    m_run.FilterEndValue = QStringLiteral("0");
    m_run.FilteredRun = m_run.QueryFilterOn = m_run.RangeFilterOn = 0;
    Command8_Click();
    if (Check28->isChecked()) {
        RecordFilter& filter = app().form<RecordFilter>();
        openOver(filter, filter.Combo3);
    }
}

// Goes back to the full table with the run flags cleared and shows its first record. No window is
// opened.
void QVBarcodeMain::Command11_Click()
{
    reopenLinkedTable();
    Combo6->setEnabled(true);
    Label13->setEnabled(true);
    m_run.FilterEndValue = QStringLiteral("0");
    m_run.FilterEndReached = 0;
    m_run.FilteredRun = m_run.QueryFilterOn = m_run.RangeFilterOn = 0;
    Command8_Click();
}

void QVBarcodeMain::Command7_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList families = QFontDatabase::families();
    for (QComboBox* c : fontName) {
        // Clearing the box loses its text and adding items selects the first of them, so the
        // chosen font is saved and put back. It survives even when that font is not installed
        // here.
        const QString keep = c->currentText();
        c->clear();
        c->addItems(families);
        c->setEditText(keep);
    }
    QApplication::restoreOverrideCursor();
}

// The four stepping buttons share one pattern: move the cursor, then fill the boxes. With no
// cursor open the move does nothing and no field is found, so the boxes keep their texts.
void QVBarcodeMain::Command8_Click()
{
    m_linked.moveFirst();
    FillLinkedTexts();
}

void QVBarcodeMain::Command5_Click()
{
    // The cursor can step to just before the first row, position -1, but no further. The boxes
    // keep the first record's texts there, and the next step forward lands on row 0.
    m_linked.movePrevious();
    FillLinkedTexts();
}

void QVBarcodeMain::Command9_Click()
{
    m_linked.moveLast();
    FillLinkedTexts();
}

// Empty when the filter window is not loaded.
QString QVBarcodeMain::filterField() const
{
    if (RecordFilter* f = app().loadedForm<RecordFilter>())
        return f->Combo3->currentText();
    return {};
}

void QVBarcodeMain::Command6_Click()
{
    // The move comes first because the tests below are about the record arrived at, not the one
    // left.
    m_linked.moveNext();
    if (m_run.FilterActive == 1) {
        RecordFilter* f = app().loadedForm<RecordFilter>();
        if (f && f->Option2->isChecked()) {
            bool found = false;
            const QVariant v = m_linked.value(filterField(), &found);
            // The end of a range is reached on the record whose field reads the same as Combo2,
            // compared as text, or when nothing could be read. With "120" as the end, arriving at
            // "120" sets FilterEndReached alone; running past the last row sets RangeRanOut as
            // well.
            m_run.FilterEndReached = (!found || v.toString() == f->Combo2->currentText()) ? 1 : 0;
            m_run.RangeRanOut = !found;
        } else {
            m_run.FilterEndReached = m_linked.eof() ? 1 : 0;
        }
    }
    FillLinkedTexts();
}

// Copies the current record into the boxes. Writing to them has further effects through their
// signals: prices are formatted and a new barcode text redraws the sample.
void QVBarcodeMain::FillLinkedTexts()
{
    if (!Check28->isChecked())
        return;
    LabelSettingsWindow* links = app().loadedForm<LabelSettingsWindow>();
    // While the settings window is loaded its mapping counts, even where the record holds another;
    // otherwise the record's does.
    auto mapping = [&](const QString& field) {
        if (links)
            return links->mappingText(field);
        return m_settings->text(field);
    };
    struct Fill
    {
        QLineEdit* box;
        const char* field;
    };
    // The names here are settings, not columns: the mapping turns "Item" into the name of a column
    // in the linked table, and that column is then read.
    const Fill fills[] = {{Text2, "Item"},          {Text4, "StockNumber"},   {Text5, "LongDescript"},
                          {Text9, "PriceExclTax"},  {Text10, "PriceInclTax"}, {Text11, "SpecExcl"},
                          {Text12, "SpecIncl"},     {Text1, "BarcodeNo"}};
    for (const Fill& f : fills) {
        // The script is replaced only with auto-fill on, so a text typed by hand stays while
        // stepping through the records.
        if (f.box == Text5 && !Check26->isChecked())
            continue;
        bool found = false;
        const QVariant v = m_linked.value(mapping(QLatin1String(f.field)), &found);
        if (!found)
            continue; // no current record or no such field: the box keeps its text
        // An empty field empties the box: an item without a special price never shows
        // the previous item's. Numbers are shown with the system's decimal symbol.
        QString text;
        if (!v.isNull()) {
            const int type = v.typeId();
            // QVariant would write a fraction with a point. formatPrice reads the text back with
            // the configured symbol, so the number has to be written with that same symbol.
            if (type == QMetaType::Double || type == QMetaType::Float)
                text = NumberText::general(v.toDouble(), decimalSymbol());
            else
                text = v.toString();
        }
        f.box->setText(text);
    }
}

void QVBarcodeMain::openOver(Form& window, QWidget* focus)
{
    // Over this window, which waits for it, whatever the window manager does with a click
    // on this one meanwhile.
    window.waitedForBy(*this);
    app().show(window);
    // Stays disabled until takeBack() enables it again; a window opened this way has to lead back
    // there.
    setEnabled(false);
    app().handOver(window, focus);
}

// Undoes openOver. Enabling comes first because a disabled window's controls cannot take the
// focus. The barcode text is selected so that the next entry replaces it.
void QVBarcodeMain::takeBack()
{
    setEnabled(true);
    app().show(*this);
    app().handOver(*this, Text1);
    Text1->selectAll();
}

void QVBarcodeMain::Image4_Click()
{
    Message m;
    m.text = QStringLiteral("Are you sure you wish to quit?");
    m.title = QStringLiteral("QV Barcode");
    m.icon = Icon::Question;
    // Any answer other than Yes returns to the barcode text and leaves the window open.
    if (app().dialogs().show(m, Buttons::YesNo) != Answer::Yes) {
        Text1->setFocus();
        return;
    }
    playLaser(app());
    // The window is unloaded while the application is still running; quit() then tells the event
    // loop to end.
    app().unload(*this);
    QCoreApplication::quit();
}

} // namespace qv
