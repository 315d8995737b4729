/*
 * Builds the windows around the label writer's main window: the splash, the settings, the record
 * filter, the preview that also serves as a data grid, and the about box. The main window holds
 * the linked table, the settings and the run state, and the settings and filter windows read and
 * change those directly instead of keeping copies. The settings window opens the link and names
 * its fields; the filter window turns a query or a range into run flags that the print job obeys.
 * A window that closes hands control back to the one that opened it, so the hand-over calls must
 * stay paired. Screen scaling and the handling of Enter and Esc are shared by all of them or by
 * several.
 */
#include "labelwriter/LabelWindows.h"
#include "labelwriter/LabelWriterStart.h"

#include "core/data/App.h"
#include "core/data/BuildInfo.h"
#include "core/data/DataFiles.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/LanguageTexts.h"
#include "core/data/Settings.h"
#include "labelwriter/LinkedTable.h"
#include "labelwriter/QVBarcodeMain.h"
#include "platform/Controls.h"
#include "platform/Sound.h"
#include "platform/ReadableColours.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVersionNumber>

#include <cmath>

namespace qv {

namespace {

// The label writer has no Local or Remote of its own: when the station's Networking
// settings name the shop's database server, the tills keep their shared tables there, and
// a link to one of the data folder's files reads them there.
void takeShopServer(App& app, LinkedTable& linked)
{
    // Must run before openDatabase, as its callers do, so that the table is opened with the server
    // already known. If the settings cannot be read, the failure is logged and the link stays as
    // it was. The same holds when networking is off or the address is incomplete.
    try {
        Settings& set = app.settings();
        const auto local = [&set](const char* field) { return set.field(QStringLiteral("Local"), QLatin1String(field)); };
        if (!variantFlag(local("ServerNetwork")))
            return;
        // Only a carrier: serverAddress takes its values from a RuntimeState, so a local one is
        // filled with the station's fields and dropped again.
        RuntimeState s;
        s.ServerHost = local("ServerHost").toString();
        s.ServerPort = local("ServerPort").toInt();
        s.ServerDatabase = local("ServerDatabase").toString();
        s.ServerUser = local("ServerUser").toString();
        const ServerAddress server = serverAddress(s);
        if (server.isSet())
            linked.setShopServer(app.dataFolder(), server);
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
}

// An editable QComboBox adds typed text to its list on Enter by default; NoInsert keeps the lists
// to what the code puts there.
QComboBox* editableCombo(QWidget* parent, const char* name, double l, double t, double w)
{
    auto* c = named<QComboBox>(parent, name, l, t, w, 300);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Enter that no control took presses the focused button, else the window's default one;
// Esc presses `escape` where the window has such a button. False for any other key.
bool answerKey(QKeyEvent* event, QWidget& window, QPushButton* defaultButton, QPushButton* escape = nullptr)
{
    // Focus in a text box or a list fails the cast, so Enter falls to the default button there. A
    // hidden or disabled button is not pressed: the result is then false and the caller passes the
    // key on to Form.
    QPushButton* button = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        button = qobject_cast<QPushButton*>(window.focusWidget());
        if (!button || !button->isVisible())
            button = defaultButton;
    } else if (event->key() == Qt::Key_Escape) {
        button = escape;
    }
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace

void labelWarning(App& app, const QString& text, const QString& title)
{
    Message m;
    m.text = text;
    m.title = title;
    m.icon = Icon::Exclamation;
    app.dialogs().show(m, Buttons::Ok);
}

// Returns only when the sound has finished, so whatever the caller does next waits for it.
void playLaser(App& app)
{
    Sound sound(app.dataFolder());
    sound.play(QStringLiteral("laser.wav"), Sound::Wait::UntilEnd);
}

// ---- Screen scaling ----------------------------------------------------------------------------

LabelScale labelScaleFor(QSize screenPixels)
{
    // Twips of the screen (15 a pixel) against the 9600 x 7200 design.
    LabelScale s;
    // A 640 x 480 screen is 9600 x 7200 twips and gives 1 and 1. A 1920 x 1080 screen gives 28800
    // / 9600 = 3 across and 16200 / 7200 = 2.25 down. An empty size leaves the default scale.
    if (screenPixels.width() > 0 && screenPixels.height() > 0) {
        s.x = screenPixels.width() * 15.0 / 9600.0;
        s.y = screenPixels.height() * 15.0 / 7200.0;
    }
    return s;
}

namespace {

// Position and size are both scaled and rounded to whole pixels. At 3 by 2.25, a control at 8, 20
// of 160 x 20 pixels moves to 24, 45 and becomes 480 x 45; with keepHeight it stays 20 high.
QRect scaled(const QRect& g, const LabelScale& s, bool keepHeight = false)
{
    return QRect(int(std::lround(g.x() * s.x)), int(std::lround(g.y() * s.y)), int(std::lround(g.width() * s.x)),
                 keepHeight ? g.height() : int(std::lround(g.height() * s.y)));
}

void scaleControls(QWidget& parent, const LabelScale& s)
{
    for (QWidget* w : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only controls the program has named are moved. Child windows have a geometry of their
        // own, and Qt's internal parts are laid out by the widget they belong to.
        if (w->isWindow() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // A drop-down keeps the height its font gives it.
            QRect g = scaled(c->geometry(), s, true);
            // The row height of the design can be too low for the font in use, so the size hint
            // sets the least height.
            g.setHeight(std::max(g.height(), c->sizeHint().height()));
            c->setGeometry(g);
            continue;
        }
        w->setGeometry(scaled(w->geometry(), s));
        // Text in edits and labels grows with the horizontal factor; buttons and other controls
        // keep their font.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w)) {
            QFont f = w->font();
            f.setPointSizeF(f.pointSizeF() * s.x);
            w->setFont(f);
        }
        // Controls inside a container keep their place in it.
        if (w->metaObject() == &QWidget::staticMetaObject || qobject_cast<QGroupBox*>(w))
            scaleControls(*w, s);
    }
}

} // namespace

// The factors are applied to the present geometry, so a second call on the same window would
// enlarge it again. The windows here do it in Form_Load. At the design's own screen size nothing
// is touched.
void FitFormToScreen(QWidget& window, QSize screenPixels)
{
    const LabelScale s = labelScaleFor(screenPixels);
    if (s.x == 1 && s.y == 1)
        return;
    window.setGeometry(scaled(window.geometry(), s));
    scaleControls(window, s);
}

void FitFormToScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        FitFormToScreen(window, screen->size());
}

// ---- Splash ------------------------------------------------------------------------------------

LabelSplash::LabelSplash(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Quorvanta POS"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 224, 192));
    setPalette(p);
    setTwipGeometry(0, 0, 9600, 7200);
    // Each line is 9000 twips wide from 300, which leaves 300 at the right of the 9600 design, so
    // centring the text in its label centres it on the window.
    auto line = [this](const char* name, const QString& text, double top, double height, const QString& family,
                       double points, bool bold, const QColor& colour) {
        QLabel* l = makeLabel(this, name, text, 300, top, 9000, height);
        l->setAlignment(Qt::AlignCenter);
        QFont f(family);
        f.setPointSizeF(points);
        f.setBold(bold);
        l->setFont(f);
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, colour);
        l->setPalette(lp);
        return l;
    };
    // The design's point sizes stand for a 640 x 480 screen; the scaling enlarges them.
    Label1 = line("Label1", QStringLiteral("Barcode and Label Writer"), 1800, 900, QStringLiteral("Comic Sans MS"),
                  20.25, true, Qt::darkBlue);
    Label2 = line("Label2", QStringLiteral("for Linux and Qt 6"), 2800, 700, QStringLiteral("Times New Roman"),
                  20.25, true, Qt::darkRed);
    Label4 = line("Label4", AboutBox::versionText(), 3600, 360, QStringLiteral("Times New Roman"), 9.75, false,
                  Qt::black);
    Label5 = line("Label5", QStringLiteral("Up-to-date? Download the"), 4700, 320, QStringLiteral("Arial"), 9.75,
                  true, warningRed());
    Label6 = line("Label6", QStringLiteral("LATEST VERSION"), 5020, 320, QStringLiteral("Arial"), 9.75, true, warningRed());
    Label7 = line("Label7", QStringLiteral("with the Utility's web update"), 5340, 320, QStringLiteral("Arial"), 9.75,
                  true, warningRed());
    Label8 = line("Label8", QStringLiteral("Part of the Quorvanta point-of-sale system."), 6600, 300,
                  QStringLiteral("Arial"), 7, false, Qt::black);
    // The splash goes away only when startLabelWriter unloads it.
    refuseCloseBox();
}

void LabelSplash::Form_Load()
{
    // The web update installs a new version only with the key its updates are signed
    // with; without it the splash says where new versions come from.
    bool keySet = false;
    // A failure to read the preferences leaves keySet false, so the splash shows the texts for a
    // station without the key instead of stopping the start.
    try {
        keySet = webUpdateKeySet(app().data().local(DataFile::Prefs));
    } catch (const std::exception& e) {
        logDroppedFailure(e);
    }
    if (!keySet) {
        Label5->setText(LanguageTexts::builtInText(2440));
        Label6->setText(LanguageTexts::builtInText(2441));
        Label7->hide();
    }
    // The controls are scaled first, then the window takes the screen's full geometry. That also
    // gives it the right origin on a screen that does not begin at 0, 0.
    FitFormToScreen(*this);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
}

// Shows the splash, runs the checks and opens the main window. If a check fails the result is
// false, the main window has not been opened, and the splash is still loaded for the caller to
// deal with.
bool startLabelWriter(App& app, const std::function<bool()>& checks)
{
    LabelSplash& splash = app.form<LabelSplash>();
    app.show(splash);
    // Gives the splash a chance to paint before the checks and the sound hold up the program.
    QCoreApplication::processEvents();
    if (checks && !checks())
        return false;
    playLaser(app);
    QVBarcodeMain& main = app.form<QVBarcodeMain>();
    app.dialogs().setParentWidget(&main);
    // The main window is shown before the splash is unloaded, so the program is not left without a
    // window in between.
    app.show(main);
    app.unload(splash);
    app.handOver(main, main.Text1);
    return true;
}

// ---- Settings window ---------------------------------------------------------------------------

const QStringList& LabelSettingsWindow::mappingFields()
{
    // The order is shared: position k is the settings field, the box Combo(k + 1), the name in
    // m_stored[k] and the caption in the constructor. Position 3, for example, is PriceExclTax,
    // Combo4 and "Price excl tax". A change here must be made in all of them.
    static const QStringList fields{QStringLiteral("Item"),         QStringLiteral("StockNumber"),
                                    QStringLiteral("LongDescript"), QStringLiteral("PriceExclTax"),
                                    QStringLiteral("PriceInclTax"), QStringLiteral("SpecExcl"),
                                    QStringLiteral("SpecIncl"),     QStringLiteral("BarcodeNo")};
    return fields;
}

LabelSettingsWindow::LabelSettingsWindow(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Interface"));
    setWindowTitle(QStringLiteral("Settings"));
    setTwipGeometry(0, 0, 9000, 6600);
    auto* note = makeLabel(
        this, "Label1",
        QStringLiteral("QV Barcode needs to know the location of your data. Set the Database Path and Name (eg: "
                       "Stock.db in the shop's data folder) then your Table or Query Name. QV Barcode is shipped with "
                       "settings for the shop's own inventory (table Inventory). The user may overwrite the text Field "
                       "Identifiers to suit. Ensure Field Names match database field names."),
        120, 60, 8700, 900);
    note->setWordWrap(true);
    makeLabel(this, "Label2", QStringLiteral("Database Path and Name"), 120, 1050, 2400, 300);
    Text10 = named<QLineEdit>(this, "Text10", 2600, 1050, 4300, 300);
    Command2 = makeButton(this, "Command2", QStringLiteral("&Browse ..."), 7000, 1030, 1600, 340);
    makeLabel(this, "Label3", QStringLiteral("Table or Query Name"), 120, 1450, 2400, 300);
    Text11 = named<QLineEdit>(this, "Text11", 2600, 1450, 4300, 300);
    Command5 = makeButton(this, "Command5", QStringLiteral("&Refresh Field Names"), 7000, 1430, 1600, 340);

    makeLabel(this, "Label4", QStringLiteral("Field Identifiers"), 120, 1900, 2400, 300);
    makeLabel(this, "Label5", QStringLiteral("Field Names"), 2600, 1900, 2400, 300);
    // The first three rows have no fixed caption because the user can rename those fields: Text17,
    // Text16 and Text15 stand in their place. Rows are 360 twips apart from 2250, so k = 1 and 2
    // fall at 2610 and 2970, the heights given to those edits below.
    const char* captions[] = {nullptr, nullptr, nullptr, "Price excl tax", "Price incl tax",
                              "Special Price excl tax", "Special Price incl tax", "Barcode Number"};
    for (int k = 0; k < 8; ++k) {
        const double top = 2250 + k * 360;
        auto* c = editableCombo(this, "Combo", 2600, top, 2400);
        c->setObjectName(QStringLiteral("Combo%1").arg(k + 1));
        mapping[size_t(k)] = c;
        if (captions[k])
            makeLabel(this, "LabelMap", QLatin1String(captions[k]), 120, top, 2400, 300);
        // A pick or a typed name while the window is up is the stored name; the clearing
        // and refilling of the lists stores nothing.
        connect(c, &QComboBox::editTextChanged, this, [this, k](const QString& t) {
            if (!m_filling && isVisible())
                m_stored[size_t(k)] = t;
        });
    }
    Text17 = named<QLineEdit>(this, "Text17", 120, 2250, 2400, 300);
    Text16 = named<QLineEdit>(this, "Text16", 120, 2610, 2400, 300);
    Text15 = named<QLineEdit>(this, "Text15", 120, 2970, 2400, 300);

    makeLabel(this, "Label6", QStringLiteral("Currency symbol"), 5400, 2250, 1600, 300);
    Text9 = named<QLineEdit>(this, "Text9", 7100, 2250, 800, 300);
    makeLabel(this, "Label7", QStringLiteral("Currency Format"), 5400, 2610, 1600, 300);
    Combo9 = editableCombo(this, "Combo9", 7100, 2610, 1500);
    Combo9->addItems({QStringLiteral("###,##0.0000"), QStringLiteral("###,##0.000"), QStringLiteral("###,##0.00"),
                      QStringLiteral("###,##0.0"), QStringLiteral("###,##0"), QStringLiteral("0.000"),
                      QStringLiteral("0.00"), QStringLiteral("0.0"), QStringLiteral("0")});

    Command3 = makeButton(this, "Command3", QStringLiteral("Database &Editor"), 3600, 5600, 1700, 420);
    Command1 = makeButton(this, "Command1", QStringLiteral("&OK"), 5400, 5600, 1500, 420);
    Command4 = makeButton(this, "Command4", QStringLiteral("&Cancel"), 7000, 5600, 1500, 420);
    Command3->setDefault(true);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    // editingFinished comes on Enter and when the box loses the focus, so a typed path opens the
    // link and refills the field lists without the Refresh button.
    connect(Text10, &QLineEdit::editingFinished, this, [this] { openLink(); });
    setCloseBoxAction([this] { Command4_Click(); });
}

// Enter outside a button presses the Database Editor button, the default of this window, and not
// OK.
void LabelSettingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!answerKey(event, *this, Command3))
        Form::keyPressEvent(event);
}

QVBarcodeMain& LabelSettingsWindow::main() const
{
    return app().form<QVBarcodeMain>();
}

// The boxes are filled first because openLink takes the path and the table name from them. The
// link is opened at once only if the main window's Check28 is ticked.
void LabelSettingsWindow::Form_Load()
{
    FitFormToScreen(*this);
    showRecord();
    if (main().Check28->isChecked())
        openLink();
}

void LabelSettingsWindow::showRecord()
{
    const LabelSettings& s = main().settings();
    Text10->setText(s.text(QStringLiteral("Path")));
    Text11->setText(s.text(QStringLiteral("TableName")));
    Text17->setText(s.text(QStringLiteral("ItemID")));
    Text16->setText(s.text(QStringLiteral("IDStockNumber")));
    Text15->setText(s.text(QStringLiteral("IDLongDescript")));
    Text9->setText(s.text(QStringLiteral("CurrencySymbol")));
    Combo9->setEditText(s.text(QStringLiteral("CurrencyFormat")));
    for (int k = 0; k < 8; ++k) {
        // The stored name is set before the box, and m_filling keeps the box's change handler from
        // writing back while the text is put in.
        m_stored[size_t(k)] = s.text(mappingFields().at(k));
        m_filling = true;
        mapping[size_t(k)]->setEditText(m_stored[size_t(k)]);
        m_filling = false;
    }
}

// Changes the settings in memory only; Command1_Click stores them afterwards. The field names come
// from m_stored and not from the boxes, whose text changes while their lists are refilled.
void LabelSettingsWindow::takeIntoRecord()
{
    LabelSettings& s = main().settings();
    s.setValue(QStringLiteral("Path"), Text10->text());
    s.setValue(QStringLiteral("TableName"), Text11->text());
    s.setValue(QStringLiteral("ItemID"), Text17->text());
    s.setValue(QStringLiteral("IDStockNumber"), Text16->text());
    s.setValue(QStringLiteral("IDLongDescript"), Text15->text());
    s.setValue(QStringLiteral("CurrencySymbol"), Text9->text());
    s.setValue(QStringLiteral("CurrencyFormat"), Combo9->currentText());
    for (int k = 0; k < 8; ++k)
        s.setValue(mappingFields().at(k), m_stored[size_t(k)]);
}

// Puts the stored names back into the boxes whenever the window becomes active, with the change
// handler held off.
void LabelSettingsWindow::Form_Activate()
{
    m_filling = true;
    for (int k = 0; k < 8; ++k)
        mapping[size_t(k)]->setEditText(m_stored[size_t(k)]);
    m_filling = false;
}

// Gives the field name as it stands in this window, which may not have been saved yet. A field
// that is not in the list gives an empty string.
QString LabelSettingsWindow::mappingText(const QString& field) const
{
    const int k = mappingFields().indexOf(field);
    return k < 0 ? QString() : m_stored[size_t(k)];
}

// Works on the main window's own link, so the change is felt there even before OK. The results are
// not checked here: if the table does not open, the lists simply stay empty, and OK makes the test
// that the user hears about.
void LabelSettingsWindow::openLink()
{
    QVBarcodeMain& m = main();
    takeShopServer(app(), m.linked());
    m.linked().openDatabase(Text10->text(), app().dataFolder());
    m.linked().openTable(Text11->text());
    PopulateInterfaceCombos();
}

// Clearing a list empties its text, and filling an empty one selects its first entry. Without
// m_filling the handler would take both for the user's choice and overwrite the stored names. The
// names are put back last, so a name that is not in the table stays visible too.
void LabelSettingsWindow::PopulateInterfaceCombos()
{
    LinkedTable& linked = main().linked();
    m_filling = true;
    for (QComboBox* c : mapping)
        c->clear();
    linked.moveFirst();
    if (linked.isOpen()) {
        for (QComboBox* c : mapping)
            c->addItems(linked.fieldNames());
    }
    for (int k = 0; k < 8; ++k)
        mapping[size_t(k)]->setEditText(m_stored[size_t(k)]);
    m_filling = false;
}

void LabelSettingsWindow::Command5_Click()
{
    openLink();
}

void LabelSettingsWindow::Command2_Click()
{
    // Setting the text from code does not emit editingFinished, so picking a file does not open it
    // yet; Refresh or OK does. A cancelled dialog returns an empty name and leaves the path alone.
    const QString file = app().dialogs().openFileName(
        QStringLiteral("Database"), app().dataFolder(),
        QStringLiteral("Database files (*.db *.sqlite *.mdb);;All files (*)"));
    if (!file.isEmpty())
        Text10->setText(file);
}

void LabelSettingsWindow::Command1_Click()
{
    // The database and then the table must open before anything is taken over. On a failure the
    // window stays up with the focus on the box at fault, and the settings record is unchanged.
    QVBarcodeMain& m = main();
    App& a = app();
    takeShopServer(a, m.linked());
    if (!m.linked().openDatabase(Text10->text(), a.dataFolder())) {
        labelWarning(a, QStringLiteral("Please select a valid database."), QStringLiteral("Path Not Set Up"));
        Text10->setFocus();
        return;
    }
    if (!m.linked().openTable(Text11->text())) {
        labelWarning(a, QStringLiteral("Please select a valid table Name for your database."), QStringLiteral("Invalid Table"));
        Text11->setFocus();
        return;
    }
    takeIntoRecord();
    // The print job takes its currency symbol from the run state and not from the settings, so the
    // run state has to be updated along with the record.
    m.run().LabelCurrencySymbol = Text9->text();
    m.run().LabelCurrencyFormat = Combo9->currentText();
    // The link settings are kept at once: the program may be ended from either window.
    if (!m.settings().store())
        labelWarning(a, QStringLiteral("The settings could not be stored in QVBarcode.db."));
    m.Command8_Click();
    hide();
    m.takeBack();
}

// Opens the grid on the path and table typed here, whether or not they have been saved. If that
// fails, the preview window just created is unloaded again before the warning.
void LabelSettingsWindow::Command3_Click()
{
    App& a = app();
    LabelPreview& grid = a.form<LabelPreview>();
    if (!grid.openGrid(Text10->text(), Text11->text(), a.dataFolder())) {
        a.unload(grid);
        labelWarning(a, QStringLiteral("Please select a valid Path to your database or table Name."),
             QStringLiteral("Invalid Database or Table"));
        a.handOver(*this, Text10);
        return;
    }
    // Over these settings, which wait for it, as they are over the main window.
    grid.waitedForBy(*this);
    a.show(grid);
    // This window stays disabled while the grid is up; LabelPreview::Command2_Click enables it
    // again.
    setEnabled(false);
    a.handOver(grid, grid.DBGrid1);
}

// The boxes are not taken into the settings record. setChecked does not emit clicked, so
// Check28_Click is called by hand for the main window to act on the change.
void LabelSettingsWindow::Command4_Click()
{
    QVBarcodeMain& m = main();
    m.Command8_Click();
    m.Check28->setChecked(false);
    m.Check28_Click();
    hide();
    m.takeBack();
}

// ---- Record filter -----------------------------------------------------------------------------

RecordFilter::RecordFilter(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Record Filter"));
    setTwipGeometry(0, 0, 7200, 5400);
    makeLabel(this, "Label1", QStringLiteral("QV Barcode can limit its print range to selected items."), 120, 60,
              6900, 300);
    makeLabel(this, "Label2", QStringLiteral("Field Name to query by"), 120, 450, 2200, 300);
    Combo3 = editableCombo(this, "Combo3", 2400, 450, 2400);
    Option1 = named<QRadioButton>(this, "Option1", 120, 850, 3300, 300);
    Option1->setText(QStringLiteral("Limit results to this query"));
    Option2 = named<QRadioButton>(this, "Option2", 3600, 850, 3300, 300);
    Option2->setText(QStringLiteral("Select a range of items to print"));
    Option1->setChecked(true);
    Combo6 = editableCombo(this, "Combo6", 120, 1250, 1000);
    Combo6->addItems({QStringLiteral("="), QStringLiteral("like"), QStringLiteral("<>")});
    Combo5 = editableCombo(this, "Combo5", 1200, 1250, 2200);
    makeLabel(this, "Label3", QStringLiteral("START"), 3600, 1250, 700, 300);
    Combo1 = editableCombo(this, "Combo1", 4300, 1250, 2700);
    makeLabel(this, "Label4", QStringLiteral("FINISH"), 3600, 1650, 700, 300);
    Combo2 = editableCombo(this, "Combo2", 4300, 1650, 2700);
    // Never shown: it holds the field that BuildFilterQuery puts after ORDER BY.
    Combo4 = editableCombo(this, "Combo4", 0, 0, 100);
    Combo4->hide();
    Frame1 = named<QWidget>(this, "Frame1", 120, 2100, 6900, 2500);
    makeLabel(Frame1, "Label5", QStringLiteral("SQL"), 0, 0, 1000, 300);
    Text1 = named<QPlainTextEdit>(Frame1, "Text1", 0, 300, 6900, 2100);
    Command1 = makeButton(this, "Command1", QStringLiteral("&OK"), 3900, 4800, 1400, 420);
    Command2 = makeButton(this, "Command2", QStringLiteral("&Cancel"), 5500, 4800, 1400, 420);
    Command1->setDefault(true);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // activated comes only when the user picks an entry, and then the value lists are read again
    // from the records. Typing a field name only rewrites the query. The lists are filled before
    // the query is built because the query quotes the value in Combo5.
    connect(Combo3, &QComboBox::activated, this, [this] {
        PopulateCombos();
        BuildFilterQuery();
    });
    connect(Combo3, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            BuildFilterQuery();
    });
    for (QComboBox* c : {Combo5, Combo6, Combo4})
        connect(c, &QComboBox::editTextChanged, this, [this] {
            if (!m_loading)
                BuildFilterQuery();
        });
    // FINISH may not lie before START, so a new START cuts down the FINISH list.
    connect(Combo1, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            RefillFinishList();
    });
    // The two options exclude each other, so watching one is enough to switch the query's controls
    // on and off.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        Frame1->setVisible(on);
        Combo6->setEnabled(on);
        Combo5->setEnabled(on);
    });
    setCloseBoxAction([this] { Command2_Click(); });
}

void RecordFilter::keyPressEvent(QKeyEvent* event)
{
    if (!answerKey(event, *this, Command1))
        Form::keyPressEvent(event);
}

QVBarcodeMain& RecordFilter::main() const
{
    return app().form<QVBarcodeMain>();
}

void RecordFilter::Form_Load()
{
    QVBarcodeMain& m = main();
    LinkedTable& linked = m.linked();
    // Filling the boxes would fire their change handlers again and again on half-filled lists. The
    // flag holds them off, and the query is built once at the end.
    m_loading = true;
    Combo4->clear();
    // Takes only fields that hold something in the current record. The first of them becomes the
    // sort field of the query.
    for (const QString& f : linked.fieldNames()) {
        const QVariant v = linked.value(f);
        if (!v.isNull() && !v.toString().isEmpty())
            Combo4->addItem(f);
    }
    if (Combo4->count() > 0)
        Combo4->setCurrentIndex(0);
    Combo6->setEditText(QStringLiteral("="));
    // The field list comes with the first refill.
    Combo3->clear();
    for (const QString& f : linked.fieldNames())
        Combo3->addItem(f);
    // The third field is the usual starting choice; a table with fewer fields starts with none
    // chosen.
    if (Combo3->count() >= 3)
        Combo3->setCurrentIndex(2);
    else
        Combo3->setEditText(QString());
    m_loading = false;
    PopulateCombos();
    BuildFilterQuery();
}

// Refills START, FINISH and the query value with what the chosen field holds, one entry per
// record, so repeated values appear repeatedly. The table is reopened first because an earlier
// filter may have left the link on its query result, and the lists are meant to cover the whole
// table.
void RecordFilter::PopulateCombos()
{
    QVBarcodeMain& m = main();
    LinkedTable& linked = m.linked();
    m.reopenLinkedTable();
    m_loading = true;
    Combo1->clear();
    Combo2->clear();
    Combo5->clear();
    const QString field = Combo3->currentText();
    for (linked.moveFirst(); !linked.eof(); linked.moveNext()) {
        bool found = false;
        const QVariant v = linked.value(field, &found);
        if (!found || v.isNull())
            continue;
        Combo1->addItem(v.toString());
        Combo2->addItem(v.toString());
        Combo5->addItem(v.toString());
    }
    for (QComboBox* c : {Combo1, Combo2, Combo5})
        c->setEditText(c->count() ? c->itemText(0) : QString());
    m_loading = false;
    // Reached with no records, with a field that is not in the table, or when the first value is
    // an empty string.
    if (Combo1->currentText().isEmpty() || Combo2->currentText().isEmpty() || Combo5->currentText().isEmpty())
        labelWarning(app(), QStringLiteral("Data error. Please check your selections."), QStringLiteral("Data Error"));
}

// Makes an SQL text literal: quotes inside the value are doubled, and the wildcards * and ? become
// % and _, which LIKE understands. The entry O'Br* gives 'O''Br%'.
QString RecordFilter::quotedValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    v.replace(QLatin1Char('*'), QLatin1Char('%'));
    v.replace(QLatin1Char('?'), QLatin1Char('_'));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// With the table Inventory, the field Item, the operator = and the value Tea, the text is SELECT *
// FROM Inventory WHERE Item = 'Tea' ORDER BY followed by the sort field. Table, field and operator
// go in as typed; only the value is quoted. The user may edit the result, but the next change in
// one of the boxes writes it anew.
void RecordFilter::BuildFilterQuery()
{
    const QString table = main().settings().text(QStringLiteral("TableName"));
    Text1->setPlainText(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + Combo3->currentText() +
                        QLatin1Char(' ') + Combo6->currentText() + QLatin1Char(' ') +
                        quotedValue(Combo5->currentText()) + QStringLiteral(" ORDER BY ") + Combo4->currentText());
}

// Offers the values from the START record onwards in the order of the records, not of the values.
// For records A, C, B and START C the list is C, B. If START is not found the list stays empty.
void RecordFilter::RefillFinishList()
{
    LinkedTable& linked = main().linked();
    const QString field = Combo3->currentText();
    const QString start = Combo1->currentText();
    m_loading = true;
    Combo2->clear();
    bool from = false;
    for (linked.moveFirst(); !linked.eof(); linked.moveNext()) {
        bool found = false;
        const QVariant v = linked.value(field, &found);
        if (!found)
            continue;
        if (!from && v.toString() == start)
            from = true;
        if (from && !v.isNull())
            Combo2->addItem(v.toString());
    }
    // Clearing the list emptied the text, so FINISH begins as START, a range of one item. An empty
    // START takes the first listed value instead.
    Combo2->setEditText(start);
    if (Combo2->currentText().isEmpty() && Combo2->count())
        Combo2->setEditText(Combo2->itemText(0));
    m_loading = false;
}

void RecordFilter::Command1_Click()
{
    QVBarcodeMain& m = main();
    LinkedTable& linked = m.linked();
    LabelRunState& r = m.run();
    // Searching for START runs the main window's own stepping, which works with the same run
    // state. The copy lets a failed choice put the earlier filter back.
    const LabelRunState before = r;
    if (m_running)
        return; // the query is still running: its Cancel stops it
    bool ok = true;
    if (Option1->isChecked()) {
        // The user's own query runs, on the read-only link and as one SELECT only, within
        // the limits of rows and time; its Cancel (or the close box) stops it.
        m_running = true;
        m_stopAsked = false;
        // Everything but Cancel is locked while the query runs, so a click on it is the one way to
        // set m_stopAsked. The function given to openQuery reports that flag. Frame1 carries the
        // SQL box with it.
        const QList<QWidget*> inputs{Combo3, Option1, Option2, Combo6, Combo5, Combo1, Combo2, Frame1, Command1};
        for (QWidget* w : inputs)
            w->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = linked.openQuery(Text1->toPlainText(), [this] { return m_stopAsked; });
        QApplication::restoreOverrideCursor();
        for (QWidget* w : inputs)
            w->setEnabled(true);
        // The loop switched on all the inputs alike; these two belong to the query option and
        // follow it again.
        Combo6->setEnabled(Option1->isChecked());
        Combo5->setEnabled(Option1->isChecked());
        m_running = false;
        // A stopped query returns before any run flag is set, so the filter state stays as it was
        // and the window stays open for a narrower query.
        if (linked.stopped() != LinkedTable::Stopped::No) {
            const LinkedTable::QueryLimits& limits = linked.queryLimits();
            QString text;
            int number = 2326;
            if (linked.stopped() == LinkedTable::Stopped::RowLimit) {
                number = 2324;
                text = app().text(number).arg(limits.rows);
            } else if (linked.stopped() == LinkedTable::Stopped::TimeLimit) {
                number = 2325;
                // The limit is kept in milliseconds and shown in seconds: 2500 would read as 2.5.
                text = app().text(number).arg(limits.milliseconds / 1000.0);
            } else {
                text = app().text(number);
            }
            app().messageText(text, Icon::Exclamation, Buttons::Ok, QStringLiteral("Record Filter"), number);
            Text1->setFocus();
            return;
        }
        if (ok) {
            r.FilterEndValue = Combo5->currentText();
            r.QueryFilterOn = 1;
        }
    } else {
        const QString field = Combo3->currentText();
        // Steps the main window to the START record, which is where startOfJob then expects to
        // find it. Only START is checked here; a FINISH that never turns up is reported by
        // drawSheet during the job.
        m.Command8_Click();
        for (;;) {
            bool found = false;
            const QVariant v = linked.value(field, &found);
            if (!found) {
                ok = false;
                break;
            }
            if (v.toString() == Combo1->currentText())
                break;
            m.Command6_Click();
        }
        if (ok) {
            r.FilterEndValue = Combo2->currentText();
            r.RangeFilterOn = 1;
            r.FilterEndReached = 0;
            r.RangeRanOut = false;
        }
    }
    if (!ok) {
        r.RangeFilterOn = before.RangeFilterOn;
        r.QueryFilterOn = before.QueryFilterOn;
        r.FilteredRun = before.FilteredRun;
        r.FilterEndValue = before.FilterEndValue;
        labelWarning(app(), QStringLiteral("The item selected does not exist. Select a valid item."),
             QStringLiteral("Invalid Item"));
        if (Option1->isChecked())
            Combo5->setFocus();
        else
            Combo1->setFocus();
        return;
    }
    // PrintLabelSheets does not read the number of pages for a filtered run, so its box and label
    // are switched off.
    m.Combo6->setEnabled(false);
    m.Label13->setEnabled(false);
    r.FilteredRun = 1;
    // Hidden and not unloaded: startOfJob still reads START from this window, and Form_Unload
    // would clear the flags just set.
    hide();
    m.takeBack();
}

void RecordFilter::Command2_Click()
{
    if (m_running) {
        // Stops the query; the window stays, with the records as they were.
        m_stopAsked = true;
        return;
    }
    // Cancel does more than close the window: it lifts a filter that was already in force. The
    // page count is available again, the run flags go back to zero, and the window is unloaded, so
    // it starts afresh next time.
    QVBarcodeMain& m = main();
    m.Combo6->setEnabled(true);
    m.Label13->setEnabled(true);
    LabelRunState& r = m.run();
    r.FilterActive = 0;
    m.Command8_Click();
    r.FilterEndValue = QStringLiteral("0");
    r.FilteredRun = r.QueryFilterOn = r.RangeFilterOn = 0;
    app().unload(*this);
    m.takeBack();
}

void RecordFilter::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    // Asks for the main window only if it is loaded, so closing this one while the program ends
    // does not bring a new one into being. `cancel` is left alone and the unloading goes ahead.
    if (QVBarcodeMain* m = app().loadedForm<QVBarcodeMain>()) {
        LabelRunState& r = m->run();
        r.FilterEndValue = QStringLiteral("0");
        r.FilteredRun = r.QueryFilterOn = r.RangeFilterOn = 0;
    }
}

// ---- Preview -----------------------------------------------------------------------------------

namespace {

// The records of a linked table as the grid shows them, read from the cursor's rows.
class LinkedRowsModel : public QAbstractTableModel
{
public:
    // Keeps a reference and not a copy, so the table must live as long as a view uses the model.
    // openGrid takes care of that order.
    explicit LinkedRowsModel(const LinkedTable& data, QObject* parent)
        : QAbstractTableModel(parent)
        , m_data(data)
    {
    }
    // The table is flat: Qt also asks for the children of a cell, and for those the count must be
    // 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_data.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_data.fieldNames().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const QVariant v = m_data.valueAt(index.row(), index.column());
        return v.isNull() ? QVariant() : v;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Columns carry the field names, and rows are numbered from 1.
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return m_data.fieldNames().value(section);
        return section + 1;
    }

private:
    const LinkedTable& m_data;
};

} // namespace

LabelPreview::LabelPreview(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("Form61"));
    setWindowTitle(QStringLiteral("QV Barcode Preview"));
    // A tool window over the screen, with no buttons of its own.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The design fills a 640 x 480 screen within its frame and title bar; the scaling
    // fills any other.
    setTwipGeometry(0, 0, 9520, 6800);
    // The window has two uses that share one area: the canvas with Command1 for a label sheet, and
    // the grid with Command2 for table data. beginPreview and openGrid switch between them, and
    // which Close button is visible tells the rest of the class which use is on.
    View = new CanvasView(this);
    View->setObjectName(QStringLiteral("Canvas"));
    setTwipGeometry(View, 0, 0, 9520, 6300);
    DBGrid1 = named<QTableView>(this, "DBGrid1", 60, 60, 9400, 6180);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->hide();
    Command1 = makeButton(this, "Command1", QStringLiteral("&Close"), 7900, 6340, 1500, 420);
    Command1->hide();
    Command2 = makeButton(this, "Command2", QStringLiteral("&Close"), 7900, 6340, 1500, 420);
    Command2->setDefault(true);
    Command2->hide();
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // The close box closes whichever use the window is in.
    setCloseBoxAction([this] {
        if (Command2->isVisible())
            Command2_Click();
        else
            Command1_Click();
    });
}

void LabelPreview::keyPressEvent(QKeyEvent* event)
{
    if (!answerKey(event, *this, (Command2->isVisible() ? Command2 : Command1)))
        Form::keyPressEvent(event);
}

LabelPreview::~LabelPreview() = default;

void LabelPreview::Form_Load()
{
    FitFormToScreen(*this);
}

// Opens a link of its own, so browsing the grid does not move the main window's records. Nothing
// in the window is changed until both the database and the table are open, so a false result
// leaves it as it was.
bool LabelPreview::openGrid(const QString& path, const QString& table, const QString& folder)
{
    auto data = std::make_unique<LinkedTable>();
    takeShopServer(app(), *data);
    if (!data->openDatabase(path, folder) || !data->openTable(table))
        return false;
    // The old model refers to the table that the next line replaces, so it is taken off the view
    // first. Otherwise the view could read from a table that no longer exists.
    DBGrid1->setModel(nullptr);
    m_gridData = std::move(data);
    auto* model = new LinkedRowsModel(*m_gridData, DBGrid1);
    DBGrid1->setModel(model);
    DBGrid1->resizeColumnsToContents();
    // Every field name shows in full above its column.
    QHeaderView* header = DBGrid1->horizontalHeader();
    const QFontMetrics fm(header->font());
    // A column keeps its width if the contents need more. Otherwise a name 90 pixels wide gets
    // 106, the 16 being room around the text.
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(c, std::max(header->sectionSize(c), fm.horizontalAdvance(m_gridData->fieldNames().value(c)) + 16));
    setWindowTitle(QStringLiteral("Inventory Data"));
    View->hide();
    Command1->hide();
    DBGrid1->show();
    Command2->show();
    return true;
}

// The application and the settings window are fetched before the unload, so nothing after it needs
// a member of this window. If the settings window is loaded, it is enabled again and gets the
// focus on its first field box.
void LabelPreview::Command2_Click()
{
    App& a = app();
    LabelSettingsWindow* settings = a.loadedForm<LabelSettingsWindow>();
    a.unload(*this);
    if (settings) {
        settings->setEnabled(true);
        a.handOver(*settings, settings->mapping[0]);
    }
}

// Must be called before the sheet is drawn, since Cls wipes the canvas. It also turns the window
// back from its grid use.
void LabelPreview::beginPreview()
{
    DBGrid1->hide();
    Command2->hide();
    View->show();
    Command1->setDefault(true);
    Command1->show();
    View->canvas().Cls();
    setWindowTitle(QStringLiteral("QV Barcode Preview"));
}

PrintCanvas& LabelPreview::canvas()
{
    return View->canvas();
}

// Closes a label sheet and gives control back to the main window, the counterpart of the hand-over
// in PreviewLabelSheet.
void LabelPreview::Command1_Click()
{
    App& a = app();
    QVBarcodeMain& m = a.form<QVBarcodeMain>();
    a.unload(*this);
    m.takeBack();
}

// ---- About -------------------------------------------------------------------------------------

AboutBox::AboutBox(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About QVBarcode"));
    setTwipGeometry(0, 0, 5700, 3600);
    lblTitle = makeLabel(this, "lblTitle", QStringLiteral("QV Barcode"), 1200, 240, 4200, 420);
    QFont f = lblTitle->font();
    f.setPointSize(12);
    f.setBold(true);
    lblTitle->setFont(f);
    lblTitle->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    lblVersion = makeLabel(this, "lblVersion", versionText(), 1200, 720, 4200, 300);
    lblDescription = makeLabel(this, "lblDescription",
                               QStringLiteral("Prints shelf labels and barcodes from the inventory or any other "
                                              "table, on sheets or rolls."),
                               1200, 1100, 4200, 700);
    lblDescription->setWordWrap(true);
    lblDisclaimer = makeLabel(this, "lblDisclaimer", QStringLiteral("Part of the Quorvanta point-of-sale system."),
                              240, 2300, 3600, 600);
    lblDisclaimer->setWordWrap(true);
    cmdOK = makeButton(this, "cmdOK", QStringLiteral("&OK"), 4000, 2200, 1400, 400);
    cmdSysInfo = makeButton(this, "cmdSysInfo", QStringLiteral("&System Info..."), 4000, 2700, 1400, 400);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    setCloseBoxAction([this] { cmdOK_Click(); });
}

void AboutBox::keyPressEvent(QKeyEvent* event)
{
    // OK is given for Esc as well, so Esc closes this window. The other windows here name no
    // button for it.
    if (!answerKey(event, *this, cmdOK, cmdOK))
        Form::keyPressEvent(event);
}

// Always shows three parts, with 0 for one that is absent: "2.1" becomes "Version 2.1.0", and text
// after the numbers is dropped. The splash shows the same line.
QString AboutBox::versionText()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

void AboutBox::cmdOK_Click()
{
    App& a = app();
    QVBarcodeMain& m = a.form<QVBarcodeMain>();
    a.unload(*this);
    m.takeBack();
}

void AboutBox::cmdSysInfo_Click()
{
    Message m;
    m.text = QStringLiteral("System Information Is Unavailable At This Time");
    app().dialogs().show(m, Buttons::Ok);
}

} // namespace qv
