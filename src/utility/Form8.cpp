/*
 * Carries one table at a time between the shop's data and a comma-separated text file, using up to
 * twenty boxes that say which field stands at which position of a row. Choosing a table drives the
 * rest: its columns fill the field lists, its stored map fills the boxes, and the last filled box
 * sets how many positions a transfer takes. Export and import then read the same boxes, count and
 * file name and hand them to CsvTransfer with one callback for progress and one for stopping.
 * Changes made by code are bracketed by m_filling, so that they do not set off the handlers meant
 * for the user's typing.
 */
#include "utility/Form8.h"
#include "utility/UtilityServer.h"
#include "utility/FolderHold.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/Settings.h"
#include "platform/Controls.h"
#include "utility/CsvTransfer.h"
#include "utility/Form1.h"
#include "utility/Maintenance.h"
#include "utility/PricePanel.h"
#include "platform/ReadableColours.h"
#include "core/data/DatabaseFailure.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>

namespace qv {

namespace {

// Backgrounds of the field boxes: yellow marks the one box that the next pick from Combo1 will
// fill, white is the state RestoreColors puts back.
const QColor White(255, 255, 255);
const QColor Yellow(255, 255, 0);

} // namespace

// The order is part of the data. A table's position picks its file in fileOf and its row of
// "Interface" when the map is read or saved: Inventory is 0 and takes the first row, Suppliers is
// 2 and takes the third. A table put in between would shift the stored maps of all those after it.
QStringList Form8::mappedTables()
{
    return {QStringLiteral("Inventory"),    QStringLiteral("Customers"),    QStringLiteral("Suppliers"),
            QStringLiteral("InwardsGoods"), QStringLiteral("Summary"),      QStringLiteral("Transactions"),
            QStringLiteral("InvoiceRecord"), QStringLiteral("OrdersRecord")};
}

// Finds the data file a table lies in, or nothing for a name that is not in mappedTables. Spaces
// around the name and the case of its letters do not matter.
std::optional<DataFile> Form8::fileOf(const QString& table)
{
    const int i = int(mappedTables().indexOf(table.trimmed(), 0));
    if (i < 0) {
        // A name typed in another case is looked up again in its listed spelling, which the exact
        // search above then finds, so the call goes one level deep at most: "inventory" becomes
        // "Inventory". The 8 has to match the length of mappedTables.
        for (int k = 0; k < 8; ++k) {
            if (mappedTables()[k].compare(table.trimmed(), Qt::CaseInsensitive) == 0)
                return fileOf(mappedTables()[k]);
        }
        return std::nullopt;
    }
    // Runs parallel to mappedTables, entry for entry. InvoiceRecord, for example, is at 6 there,
    // and entry 6 here is the Customer file, not Sales.
    static const DataFile files[] = {DataFile::Stock,    DataFile::Customer, DataFile::Customer, DataFile::Stock,
                                     DataFile::Sales,    DataFile::Sales,    DataFile::Customer, DataFile::Customer};
    return files[i];
}

Form8::Form8(App& app, QWidget* parent)
    : UtilityWindow(app, parent)
{
    setObjectName(QStringLiteral("Form8"));
    buildControls();
}

Form8::~Form8() = default;

// Creates the controls and connects them. The object names matter beyond this method, as
// ApplyLanguageTexts finds the controls by them.
void Form8::buildControls()
{
    // A row below the design holds the progress of an import or export.
    setUpWindow(QStringLiteral("QV Utility - Import/Export Interface"), 7290, 7320);
    setFont(smallArial());

    auto* frame = named<QGroupBox>(this, "Frame1", 120, 0, 7095, 6975);
    Frame1 = frame;
    auto* label6 = makeLabel(frame, "Label6",
                             QStringLiteral("Quorvanta can import comma-separated variable (.csv) text files and can "
                                            "export data files as CSV. This will allow users to transfer databases to or "
                                            "from, for example, MS Excel or MS Access. In addition, data may be imported "
                                            "from or exported to accounting packages which are textfile-compatible. "
                                            "Refer Help for more information."),
                             240, 240, 6615, 855);
    label6->setWordWrap(true);
    makeLabel(frame, "Label2", QStringLiteral("Quorvanta Field Name"), 600, 1080, 1575, 255);
    makeLabel(frame, "Label3", QStringLiteral("Quorvanta Table"), 2280, 1080, 1455, 255);
    // Box k is named Text21 to Text40 and its number label Label121 to Label140, while the array
    // and the number shown run from 0 and from 1: Text[4] is Text25 and carries the number 5.
    for (int k = 0; k < 20; ++k) {
        const QByteArray boxName = "Text" + QByteArray::number(21 + k);
        const QByteArray labelName = "Label" + QByteArray::number(121 + k);
        Text[k] = named<QLineEdit>(frame, boxName.constData(), 600, 1320 + 240 * k, 1455, 270);
        // The filter lets eventFilter see the box gain the focus, which is how a box is chosen for
        // Combo1.
        Text[k]->installEventFilter(this);
        // Typing in a box recounts the fields at once. Code that fills many boxes sets m_filling
        // and counts once at the end instead.
        connect(Text[k], &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                CountFields();
        });
        auto* number = makeLabel(frame, labelName.constData(), QString::number(k + 1), 120, 1320 + 240 * k, 375, 255);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Combo21 = named<QComboBox>(frame, "Combo21", 2280, 1320, 1335, 300);
    Combo21->setEditable(true);
    // Leaves out the eighth table, OrdersRecord. The box is editable, so that name can still be
    // typed, and fileOf knows it.
    Combo21->addItems(mappedTables().mid(0, 7));
    // Connected after the items are added: the first item put into an empty combo box becomes the
    // current one, and the handler would then run before Text3, Combo1 and the other controls it
    // uses exist.
    connect(Combo21, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            Combo21_Change();
    });
    Command9 = makeButton(frame, "Command9", QStringLiteral("&Reset"), 3720, 1320, 855, 255);
    Command3 = makeButton(frame, "Command3", QStringLiteral("&Save Settings"), 5040, 1320, 1455, 375);
    Text3 = named<QLineEdit>(frame, "Text3", 2280, 1680, 1335, 270);
    Text3->setReadOnly(true);
    Label11 = makeLabel(frame, "Label11", QStringLiteral("0"), 3720, 1680, 735, 255);
    QFont counter = font();
    counter.setFamily(QStringLiteral("Arial"));
    counter.setPointSize(12);
    counter.setBold(true);
    Label11->setFont(counter);
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setStyleSheet(QStringLiteral("color: %1").arg(warningRed().name()));
    makeLabel(frame, "Label1", QStringLiteral("Textfile Name"), 2280, 2040, 1335, 255);
    Text1 = named<QLineEdit>(frame, "Text1", 2280, 2280, 1335, 270);
    auto* frame2 = named<QGroupBox>(frame, "Frame2", 2280, 2640, 2295, 2055);
    frame2->setTitle(QStringLiteral("Field Names"));
    auto* label4 = makeLabel(frame2, "Label4",
                             QStringLiteral("This listbox shows all available fields. To change any default Quorvanta "
                                            "Field Name in the textboxes to the left, click the textbox then select the "
                                            "required new name from below."),
                             120, 240, 2055, 1335);
    label4->setWordWrap(true);
    Combo1 = named<QComboBox>(frame2, "Combo1", 240, 1560, 1815, 300);
    // The activated signal comes from a pick by the user, not from the clearing and refilling in
    // Combo21_Change, so reloading the list never writes into a field box.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this] { Combo1_Click(); });
    auto* label5 = makeLabel(frame, "Label5",
                             QStringLiteral("To export, select your required Quorvanta fields names then type in the "
                                            "corresponding csv field names. When importing, ensure your selected Quorvanta "
                                            "Field Names match the positions of the CSV fields to be imported."),
                             2280, 4920, 2295, 1455);
    label5->setWordWrap(true);
    auto* frame6 = named<QGroupBox>(frame, "Frame6", 4680, 1800, 2175, 1215);
    frame6->setTitle(QStringLiteral("Export"));
    Command4 = makeButton(frame6, "Command4", QStringLiteral("&Export as CSV "), 360, 360, 1455, 375);
    Check2 = makeCheck(frame6, "Check2", QStringLiteral("Export Header row"), 360, 840, 1695, 255);
    auto* frame5 = named<QGroupBox>(frame, "Frame5", 4680, 3120, 2175, 3135);
    frame5->setTitle(QStringLiteral("Import"));
    Check4 = makeCheck(frame5, "Check4", QStringLiteral("Replace all records"), 240, 360, 1815, 255);
    Check1 = makeCheck(frame5, "Check1", QStringLiteral("Append to existing records"), 240, 600, 1815, 375);
    auto* frame7 = named<QGroupBox>(frame5, "Frame7", 120, 960, 1935, 1095);
    Check5 = makeCheck(frame7, "Check5", QStringLiteral("Replace selected records based on ..."), 120, 240, 1575, 375);
    Combo2 = named<QComboBox>(frame7, "Combo2", 120, 720, 1695, 300);
    Combo2->setEditable(true);
    Combo2->setEnabled(false);
    Command5 = makeButton(frame5, "Command5", QStringLiteral("&Import from CSV "), 360, 2160, 1455, 375);
    Check3 = makeCheck(frame5, "Check3", QStringLiteral("Import has Header row?"), 360, 2640, 1695, 375);
    makeLabel(frame, "Label12", QStringLiteral("Process first ..."), 600, 6240, 1455, 255);
    Text2 = named<QLineEdit>(frame, "Text2", 600, 6480, 375, 270);
    makeProgress(120, 7020, 7095, 240);
    makeTaskCancel("Command10", 6240, 7020, 975, 240);
    Text2->setText(QStringLiteral("20"));
    makeLabel(frame, "Label10", QStringLiteral("fields"), 1080, 6480, 615, 255);
    Command1 = makeButton(frame, "Command1", QStringLiteral("&Update Inventory Database"), 2280, 6480, 1935, 375);
    Frame3 = new PricePanel(app(), this);
    // Counterpart of Command1_Click, which disables Frame1 before it opens the panel. Without this
    // the window's controls would stay disabled after the panel is closed.
    connect(Frame3, &PricePanel::closed, this, [this] {
        Frame1->setEnabled(true);
        CommandButton3->setFocus();
    });
    connect(Command1, &QPushButton::clicked, this, &Form8::Command1_Click);
    Command8 = makeButton(frame, "Command8", QStringLiteral("&File Maintenance"), 4320, 6480, 1335, 375);
    CommandButton3 = makeButton(frame, "CommandButton3", QStringLiteral("&Close"), 5880, 6480, 975, 375);
    QFont bold = counter;
    bold.setPointSizeF(8.25);
    CommandButton3->setFont(bold);

    // The three import modes exclude each other.
    for (QCheckBox* box : {Check1, Check4, Check5}) {
        // Ticking one box unticks the other two, whose own handlers then run with on false and
        // stop early, so the calls do not go round in circles. With Check5 ticked, a click on
        // Check1 unticks Check5, which disables Combo2. All three may be off, a state that
        // Command5_Click turns away.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (!on) {
                if (box == Check5)
                    Combo2->setEnabled(false);
                return;
            }
            for (QCheckBox* other : {Check1, Check4, Check5}) {
                if (other != box)
                    other->setChecked(false);
            }
            Combo2->setEnabled(box == Check5);
        });
    }
    // Choosing to replace records by a key warns what the mode does and leads on to the
    // key field.
    connect(Check5, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            return;
        app().message(2101, Icon::Exclamation, Buttons::Ok, app().text(2102));
        Combo2->setFocus();
    });
    connect(Command9, &QPushButton::clicked, this, &Form8::Command9_Click);
    connect(Command3, &QPushButton::clicked, this, &Form8::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form8::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form8::Command5_Click);
    connect(Command8, &QPushButton::clicked, this, &Form8::Command8_Click);
    connect(CommandButton3, &QPushButton::clicked, this, &Form8::CommandButton3_Click);
}

// Puts the texts of the loaded language on the controls. A number without a text is passed over,
// so that control keeps the English caption from buildControls.
void Form8::ApplyLanguageTexts()
{
    const std::pair<const char*, int> captions[] = {
        {"Label6", 2062},  {"Label2", 2063},  {"Label12", 2066}, {"Label10", 2067}, {"Label3", 2064},
        {"Label1", 2065},  {"Frame2", 2043},  {"Label4", 2044},  {"Label5", 2045},  {"Command9", 36},
        {"Command3", 84},  {"Frame6", 29},    {"Command4", 1229}, {"Check2", 2037}, {"Frame5", 231},
        {"Check4", 2038},  {"Check1", 2039},  {"Check5", 2040},  {"Command5", 2041}, {"Check3", 2042},
        {"Command1", 2035}, {"Command8", 2036}, {"CommandButton3", 7}};
    for (const auto& [name, n] : captions) {
        const QString t = app().text(n);
        if (t.isEmpty())
            continue;
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            setCaption(w, t);
    }
    if (!app().text(2061).isEmpty())
        setWindowTitle(app().text(2061));
}

// Nothing is left to do at load: the constructor has built the controls, and the stored state is
// read at activation.
void Form8::Form_Load()
{
}

// Frame1 stays disabled until the panel signals closed, so the table and its fields cannot be
// changed behind the panel.
void Form8::Command1_Click()
{
    RestoreColors();
    Frame1->setEnabled(false);
    Frame3->open();
}

// Reads the stored state from the first row of "Global4" and then loads the lists and the map for
// the table it names.
void Form8::Form_Activate()
{
    if (mainWindow && !mainWindow->languageIsDefault()) {
        ApplyLanguageTexts();
        Frame3->applyLanguageTexts();
    }
    // Without the flag, setting Combo21 would run Combo21_Change halfway through the loading,
    // before Combo2 holds its stored key. It is run once below, when the values are in.
    m_filling = true;
    step([&] {
        Database& prefs = app().data().local(DataFile::Prefs);
        QSqlQuery q = prefs.exec(QStringLiteral("SELECT \"N1\", \"T1\", \"T2\", \"T3\", \"YN1\", \"YN2\", \"YN3\", \"YN4\", "
                                                "\"YN5\" FROM \"Global4\" ORDER BY rowid LIMIT 1"));
        // This return leaves the lambda, not the method: with no stored row the flag is still
        // cleared and the lists still load for the table that Combo21 shows.
        if (!q.next())
            return;
        // A missing number counts as all twenty fields, the same figure count() falls back to.
        Text2->setText(q.value(0).isNull() ? QStringLiteral("20") : q.value(0).toString());
        Combo21->setCurrentText(q.value(3).toString().isEmpty() ? QStringLiteral("Inventory") : q.value(3).toString());
        Text1->setText(q.value(1).toString());
        Combo2->setCurrentText(q.value(2).toString());
        Check1->setChecked(q.value(4).toBool());
        Check2->setChecked(q.value(5).toBool());
        Check3->setChecked(q.value(6).toBool());
        Check4->setChecked(q.value(7).toBool());
        Check5->setChecked(q.value(8).toBool());
    });
    m_filling = false;
    Combo21_Change();
    Combo21->setFocus();
}

// Gives the database that holds the chosen table, or null when the name is unknown or the database
// cannot be reached. Callers need one test for all these cases. The pointer refers to a connection
// kept elsewhere and is not to be deleted.
Database* Form8::tableDatabase()
{
    const std::optional<DataFile> f = fileOf(Combo21->currentText());
    if (!f)
        return nullptr;
    try {
        // A table the tills share is on the shop's database server where the settings
        // name one: that is where the shop's data is.
        if (const std::optional<ServerAddress> server = UtilityServer::named(app());
            server && sharedByTills(Combo21->currentText().trimmed()))
            return &UtilityServer::connect(app(), *server);
        return &app().data().local(*f);
    } catch (const DbError&) {
        return nullptr;
    }
}

void Form8::Command2_Click()
{
    // FillQuorvaTexts: the map row of the chosen table into the twenty boxes.
    const int row = int(mappedTables().indexOf(Combo21->currentText().trimmed()));
    if (row < 0)
        return;
    m_filling = true;
    step([&] {
        Database& prefs = app().data().local(DataFile::Prefs);
        // The map has no table name to search by: the row is found by its position in rowid order.
        // For Customers the offset is 1, the second row, and Command3_Click must address it in the
        // same way.
        QSqlQuery q = prefs.exec(QStringLiteral("SELECT * FROM \"Interface\" ORDER BY rowid LIMIT 1 OFFSET ?"), {row});
        if (!q.next())
            return;
        for (int k = 0; k < 20; ++k)
            Text[k]->setText(q.value(QStringLiteral("F%1").arg(k + 1)).toString());
    });
    m_filling = false;
}

// Reloads what depends on the chosen table: the file name, both field lists, the twenty boxes and
// the count.
void Form8::Combo21_Change()
{
    Check5->setChecked(false);
    const QString table = Combo21->currentText().trimmed();
    const std::optional<DataFile> f = fileOf(table);
    // An unknown name leaves the file name blank, and as tableDatabase gives null for it too, the
    // field lists stay empty.
    Text3->setText(f ? canonicalFileName(*f) : QString());
    Combo1->clear();
    // Clearing an editable combo box also clears its text, and the first item added would become
    // the current one. The key is therefore kept aside and put back once the list is filled.
    const QString key = Combo2->currentText();
    Combo2->clear();
    if (Database* db = tableDatabase()) {
        step([&] {
            const QStringList fields = db->columns(table);
            Combo1->addItems(fields);
            Combo2->addItems(fields);
        });
    }
    Combo2->setCurrentText(key);
    // The map must be in the boxes before they are counted, as Command2_Click fills them with the
    // counting held back.
    Command2_Click();
    CountFields();
    Text1->setText(table);
}

// Takes the position of the last filled box, not how many are filled: with boxes 1, 2 and 5 filled
// the answer is 5, since the gap is a position in the file too. When no box is filled, Text2 keeps
// its number.
void Form8::CountFields()
{
    int last = 0;
    for (int k = 0; k < 20; ++k) {
        if (!Text[k]->text().trimmed().isEmpty())
            last = k + 1;
    }
    if (last > 0)
        Text2->setText(QString::number(last));
}

// Forces what the user typed into 1 to 20: "0" gives 1, "25" gives 20, and text that is not a
// whole number, or none, gives 20. Callers can cut the list of boxes with it without further
// tests.
int Form8::count() const
{
    bool ok = false;
    const int n = Text2->text().trimmed().toInt(&ok);
    return ok ? qBound(1, n, 20) : 20;
}

// Returns all twenty entries, blank ones included, because an entry's index is its position in the
// row. The callers cut the list to count().
QStringList Form8::AssignImportFieldNames() const
{
    QStringList out;
    for (int k = 0; k < 20; ++k)
        out << Text[k]->text().trimmed();
    return out;
}

// Clears the former highlight first, so one box at most is yellow. The index is kept apart from
// the focus, because the focus leaves the box as soon as the user turns to Combo1 to pick a name.
void Form8::highlight(int index)
{
    RestoreColors();
    m_highlighted = index;
    QPalette p = Text[index]->palette();
    p.setColor(QPalette::Base, Yellow);
    Text[index]->setPalette(p);
}

// Changes the colours alone. A caller that also wants to end the choice of a box sets
// m_highlighted to -1 itself.
void Form8::RestoreColors()
{
    for (QLineEdit* box : Text) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, White);
        box->setPalette(p);
    }
}

// Watches the focus without consuming the event, which goes on to the base class.
bool Form8::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int k = 0; k < 20; ++k) {
            if (watched == Text[k])
                highlight(k);
        }
    }
    return Form::eventFilter(watched, event);
}

void Form8::Combo1_Click()
{
    // A pick fills the one highlighted box and takes its highlight away: the next pick
    // waits for the user to choose a box again.
    if (m_highlighted < 0)
        return;
    // The change of text also runs the box's own handler, so the number of fields follows without
    // a call here.
    Text[m_highlighted]->setText(Combo1->currentText());
    RestoreColors();
    m_highlighted = -1;
}

// Replaces the map in the boxes with the table's own columns in their order. A table of 12 columns
// fills boxes 1 to 12, blanks the rest and gives a count of 12; of a longer table the first twenty
// are taken. Nothing is stored until Command3_Click.
void Form8::Command9_Click()
{
    RestoreColors();
    m_highlighted = -1;
    const QStringList fields = Combo1->count() ? [this] {
        QStringList l;
        for (int i = 0; i < Combo1->count(); ++i)
            l << Combo1->itemText(i);
        return l;
    }() : QStringList();
    m_filling = true;
    for (int k = 0; k < 20; ++k)
        Text[k]->setText(k < fields.size() ? fields[k] : QString());
    m_filling = false;
    CountFields();
}

void Form8::Command3_Click()
{
    RestoreColors();
    const int row = int(mappedTables().indexOf(Combo21->currentText().trimmed()));
    try {
        Database& prefs = app().data().local(DataFile::Prefs);
        // Without its state table the window still keeps the map; the user is told that
        // the switches cannot be kept.
        const bool hasState = prefs.hasTable(QStringLiteral("Global4"));
        if (!hasState)
            app().message(2105, Icon::Information, Buttons::Ok, app().text(2106));
        // The map and the switches are committed together, so a failure in the second update does
        // not leave a new map beside old switches.
        Transaction t(prefs);
        // For a table without a listed position there is no map row to write, but the switches
        // below are still saved.
        if (row >= 0) {
            const QVariant id = prefs.scalar(QStringLiteral("SELECT rowid FROM \"Interface\" ORDER BY rowid LIMIT 1 OFFSET ?"), {row});
            if (id.isValid()) {
                QStringList sets;
                QVariantList values;
                for (int k = 0; k < 20; ++k) {
                    sets << QStringLiteral("\"F%1\" = ?").arg(k + 1);
                    values << Text[k]->text().trimmed();
                }
                // The row's id is bound last because its placeholder follows the twenty of the SET
                // list.
                values << id;
                prefs.exec(QStringLiteral("UPDATE \"Interface\" SET %1 WHERE rowid = ?").arg(sets.join(QLatin1Char(','))), values);
            }
        }
        // Columns and values pair up as Form_Activate reads them, YN1 to YN5 being Check1 to
        // Check5, so a change here needs the same change there. The number stored is the bounded
        // one from count(): a typed 25 is kept as 20.
        if (hasState)
            prefs.exec(QStringLiteral("UPDATE \"Global4\" SET \"N1\" = ?, \"T1\" = ?, \"T2\" = ?, \"T3\" = ?, \"YN1\" = ?, "
                                  "\"YN2\" = ?, \"YN3\" = ?, \"YN4\" = ?, \"YN5\" = ?"),
                   {count(), Text1->text(), Combo2->currentText(), Combo21->currentText().trimmed(),
                    int(Check1->isChecked()), int(Check2->isChecked()), int(Check3->isChecked()),
                    int(Check4->isChecked()), int(Check5->isChecked())});
        t.commit();
    } catch (const DbError& e) {
        app().messageText(describeFailure(app(), app().text(2105), e), Icon::Exclamation, Buttons::Ok,
                          app().text(2106), 2105);
    }
}

// Export writes and import reads this one path, so a table exported under a name can be imported
// again under it. The name "Stock" gives Stock.txt in the export folder.
QString Form8::transferFile() const
{
    const QString folder = findCaseInsensitive(app().dataFolder(), Maintenance::exportFolderName());
    return QDir(folder).filePath(Text1->text().trimmed() + QStringLiteral(".txt"));
}

// Repaints at once, because a transfer runs inside a click handler and an ordinary update would
// wait for the event loop.
void Form8::setCounter(qint64 rows)
{
    Label11->setText(QString::number(rows));
    Label11->repaint();
}

// Checks the name, asks, writes the file and reports one of three ends: stopped, failed or done.
// Each end sets the counter back to 0 once its message is answered, so the count stays readable
// beside the message.
void Form8::Command4_Click()
{
    const QString name = Text1->text().trimmed();
    // An empty name would give a file called just ".txt", and a separator would lead out of the
    // export folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        app().messageText(app().text(2307) + QLatin1Char(' ') + name, Icon::Exclamation, Buttons::Ok, {}, 2307);
        return;
    }
    if (app().messageText(app().text(2107) + QLatin1Char(' ') + name + QLatin1Char(' ') + app().text(2108),
                          Icon::Question, Buttons::YesNo, app().text(1304), 2107)
        != Answer::Yes)
        return;
    const QStringList fields = AssignImportFieldNames().mid(0, count());
    Database* db = tableDatabase();
    CsvTransfer::Result r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors are stacked, so each one set needs one restored, also when an exception
        // ends the block. The block closes before the messages below, which therefore appear
        // without the hourglass.
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (db) {
            QDir().mkpath(findCaseInsensitive(app().dataFolder(), Maintenance::exportFolderName()));
            // Has to be a named object: a temporary would be destroyed at the end of this
            // statement, before the transfer starts.
            const Task task(*this, {Frame1});
            r = CsvTransfer::exportTable(
                *db, Combo21->currentText().trimmed(), fields, transferFile(), Check2->isChecked(),
                [this](qint64 rows, qint64 done, qint64 total) {
                    setCounter(rows);
                    showProgress(done, total);
                },
                [this] { return going(); });
        } else {
            r.error = Combo21->currentText();
        }
    }
    // Tested ahead of the failure below, so that a stop asked for by the user gets its own
    // message.
    if (r.stopped) {
        // The file of an earlier export, if any, is as it was.
        app().messageText(app().text(StoppedText) + QLatin1Char(' ') + app().text(ExportStoppedText) + QLatin1Char('\n')
                              + transferFile(),
                          Icon::Information, Buttons::Ok, {}, StoppedText);
        setCounter(0);
        return;
    }
    if (!r.ok) {
        app().messageText(app().text(2307) + QLatin1Char(' ') + transferFile() + QStringLiteral("\n\n") + r.error,
                          Icon::Exclamation, Buttons::Ok, {}, 2307);
        setCounter(0);
        return;
    }
    setCounter(r.rows);
    sound();
    app().messageText(app().text(2109) + QStringLiteral("\n") + app().text(2311) + QLatin1Char(' ')
                          + QString::number(r.rows),
                      Icon::Information, Buttons::Ok, {}, 2109);
    setCounter(0);
}

// Needs a mode, then the hold on the folder, then the user's consent, before anything is read or
// written. The results are tested from the most specific to the most general: stopped, file
// unreadable, any other failure, done.
void Form8::Command5_Click()
{
    if (!Check1->isChecked() && !Check4->isChecked() && !Check5->isChecked()) {
        app().message(2110, Icon::Exclamation, Buttons::Ok, app().text(2111));
        return;
    }
    // An import writes into the shop's tables: never while a program has them open, whose
    // sales and stock counts would cross it.
    const auto hold = FolderHold::take(app());
    if (!hold)
        return;
    const QString table = Combo21->currentText().trimmed();
    if (app().messageText(app().text(2112) + QLatin1Char(' ') + table + QLatin1Char(' ') + app().text(2113),
                          Icon::Question, Buttons::YesNo, app().text(1304), 2112)
        != Answer::Yes)
        return;
    const QStringList fields = AssignImportFieldNames().mid(0, count());
    // The tick boxes exclude each other and one is known to be ticked here, so Append is what
    // remains when neither replacing mode is chosen.
    const CsvTransfer::Mode mode = Check5->isChecked() ? CsvTransfer::Mode::ReplaceSelected
        : Check4->isChecked()                          ? CsvTransfer::Mode::ReplaceAll
                                                       : CsvTransfer::Mode::Append;
    Database* db = tableDatabase();
    CsvTransfer::Result r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (db) {
            // The number of records is known only once the file is read: the bar shows
            // how much of the file is read, with the count of rows stored so far.
            const Task task(*this, {Frame1});
            r = CsvTransfer::importTable(
                app().language(), *db, table, fields, transferFile(), mode, Combo2->currentText(), Check3->isChecked(),
                [this](qint64 rows, qint64 done, qint64 total) {
                    setCounter(rows);
                    showProgress(done, total, QString::number(rows));
                },
                [this] { return going(); });
        } else
            r.error = table;
    }
    if (r.stopped) {
        app().messageText(app().text(StoppedText) + QLatin1Char(' ') + app().text(2308), Icon::Information,
                          Buttons::Ok, {}, StoppedText);
        setCounter(0);
        return;
    }
    if (r.fileUnreadable) {
        app().messageText(app().text(2116) + QLatin1Char(' ') + Text1->text() + QLatin1Char(' ') + app().text(2117),
                          Icon::None, Buttons::Ok, app().text(2118), 2116);
        setCounter(0);
        return;
    }
    if (!r.ok) {
        // Adds just the details the import could give. A failure at record 12 in field Price with
        // the value abc gets three lines, one for each; with record 0, meaning no particular
        // record, the first and the last are left out.
        QString text = app().text(2308);
        if (r.record > 0)
            text += QStringLiteral("\n%1 %2").arg(app().text(2309)).arg(r.record);
        if (!r.field.isEmpty())
            text += QStringLiteral("\n%1 %2").arg(app().text(2310), r.field);
        // The value is shown only beside its record and field. Both texts go into a single arg
        // call, which fills them in one pass, so a value that itself contains "%2" is printed as
        // it stands.
        if (r.record > 0 && !r.field.isEmpty())
            text += QStringLiteral("\n%1 \"%2\"").arg(app().text(2312), r.value);
        text += QStringLiteral("\n\n") + r.error;
        app().messageText(text, Icon::Exclamation, Buttons::Ok, app().text(2111), 2308);
        setCounter(0);
        return;
    }
    setCounter(r.rows);
    sound();
    // The number serves twice, for the closing text and as the message's own number, so both
    // follow the table: 2115 for Inventory in any case of letters, 2114 for the others.
    const int done = table.compare(QLatin1String("Inventory"), Qt::CaseInsensitive) == 0 ? 2115 : 2114;
    app().messageText(app().text(done) + QStringLiteral("\n") + app().text(2313) + QLatin1Char(' ')
                          + QString::number(r.rows) + QStringLiteral("\n") + app().text(2330) + QLatin1Char(' ')
                          + r.encoding,
                      Icon::Information, Buttons::Ok, {}, done);
    setCounter(0);
}

// Goes back to the main window without ending the program. The flag is true only while hide()
// runs, so that what reacts to the hiding can tell this change of window from a close.
void Form8::Command8_Click()
{
    m_leaving = true;
    hide();
    m_leaving = false;
    if (Form1* main = mainWindow.data()) {
        app().show(*main);
    }
}

// Ends the program through the main window, whose own closing steps run from its close(), and then
// hides this one. The pointer is tested because the main window may not be there.
void Form8::CommandButton3_Click()
{
    if (Form1* main = mainWindow.data())
        main->close();
    hide();
}

// Leaves cancel as it was handed in, so this window does not itself hold up the closing.
void Form8::Form_Unload(bool& cancel)
{
    // The close box ends the program as Close does.
    Q_UNUSED(cancel);
    if (Form1* main = mainWindow.data())
        main->close();
}

} // namespace qv
