#include "groups/GroupsEditor.h"

#include "core/GroupTitles.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/Palette.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/InventoryWindow.h"
#include "core/ports/SaleScreen.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/ReadableColours.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace qv {

namespace {

// Rows of the two columns, in twips.
constexpr double kRowPitch = 240;
constexpr double kFirstRow = 1800;
constexpr int kRowsPerColumn = 20;
constexpr double kColourWidth = 6200;

// The message shown when the record cannot be written at OK.
constexpr int kStoreFailedText = 2420;
// A new title that another group button already holds.
constexpr int kTitleTakenText = 2494;

QString shownText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString selectFirstRow(App& app)
{
    return QStringLiteral("SELECT rowid AS qv_rowid, * FROM %1 ORDER BY rowid LIMIT 1")
        .arg(quoteIdentifier(QStringLiteral("Groups")));
}

} // namespace

// ---- Both editors ------------------------------------------------------------------------------

GroupsEditor::GroupsEditor(App& app, bool colours)
    : Form(app)
    , m_colours(colours)
{
    setWindowTitle(QStringLiteral("Inventory Group Titles"));
    // The window keeps its size: it is not scaled to the screen. It is a little larger
    // than the forms of old so that the notes and the colour numbers show in full in
    // today's screen fonts.
    const double width = colours ? kColourWidth : 5200;
    const double height = colours ? 7140 : 7215;
    setFixedSize(twipsToPixels(width), twipsToPixels(height));

    Label21 = makeLabel(this, "Label21",
                        QStringLiteral("All items entered below must appear as Groups in your Inventory database. "
                                       "Enter in Column order starting top left."),
                        120, 40, width - 720, 640);
    Label21->setWordWrap(true);
    Label1 = makeLabel(this, "Label1",
                       QStringLiteral("Note: If your computer is networked, these Groups are set Globally - ie: Groups "
                                      "are maintained only through the server assigned under Preferences."),
                       120, 690, width - 240, 700);
    Label1->setWordWrap(true);
    Image3 = makeImage(this, "Image3", QStringLiteral("i"), width - 540, 60, 420, 420);
    connect(Image3, &QToolButton::clicked, this, [this] { Image3_Click(); });

    const double columnWidth = width / 2;
    const double titleWidth = colours ? 1500 : columnWidth - 240;
    Label5 = makeLabel(this, "Label5", QStringLiteral("Group"), 120, kFirstRow - 260, titleWidth, 240);
    Label7 = makeLabel(this, "Label7", QStringLiteral("Group"), columnWidth + 60, kFirstRow - 260, titleWidth, 240);
    for (int i = 0; i < GroupCount; ++i) {
        const double left = (i < kRowsPerColumn ? 120 : columnWidth + 60);
        const double top = kFirstRow + (i % kRowsPerColumn) * kRowPitch;
        auto* box = named<QLineEdit>(this, "Text1", left, top, titleWidth, kRowPitch);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setMaxLength(TitleLength);
        // Enter in a title box is OK, the window's default button.
        connect(box, &QLineEdit::returnPressed, this, [this] { Command1_Click(); });
        Text1[size_t(i)] = box;
    }

    Command1 = makeButton(this, "Command1", QStringLiteral("&OK"), width - 1320,
                          kFirstRow + kRowsPerColumn * kRowPitch + 60, 1200, 400);
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    WizardPanelOptions panelOptions;
    panelOptions.hideEndsWizard = true; // Hide and Quit do the same here
    Frame1000 = new WizardPanel(app, this, panelOptions);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    Frame1000->place(0, height - WizardPanel::LargeHeight);
    Frame1000->hide();

    // OK is the designed exit: the close box does what OK does, so nothing typed is lost.
    setCloseBoxAction([this] { Command1_Click(); });
}

QString GroupsEditor::titleField(int i)
{
    return QStringLiteral("Group%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

QString GroupsEditor::textColourField(int i)
{
    return QStringLiteral("TextColor%1").arg(i + 1);
}

QString GroupsEditor::buttonColourField(int i)
{
    return QStringLiteral("ButtonColor%1").arg(i + 1);
}

void GroupsEditor::Form_Load()
{
    App& a = app();
    // The editor that is loaded is the one in use.
    a.state().ActiveGroupsForm = this;
    if (!a.state().LanguageIsDefault)
        applyLanguageTexts();
    if (!loadRecord())
        a.message(kStoreFailedText + 1, Icon::Exclamation);
}

void GroupsEditor::applyLanguageTexts()
{
    App& a = app();
    auto textOr = [&a](int n, QPushButton* w) {
        const QString t = a.text(n);
        if (!t.isEmpty() && w)
            w->setText(t);
    };
    const QString title = a.text(209);
    if (!title.isEmpty())
        setWindowTitle(title);
    for (auto [n, label] : {std::pair{407, Label21}, {408, Label1}, {641, Label5}, {641, Label7}}) {
        const QString t = a.text(n);
        if (!t.isEmpty())
            label->setText(t);
    }
    // The colour columns' heads, on the editor that has them.
    for (auto [n, name] : {std::pair{957, "Label2"}, {957, "Label6"}, {959, "Label57"}, {959, "Label3"}}) {
        const QString t = a.text(n);
        if (auto* label = findChild<QLabel*>(QLatin1String(name)); label && !t.isEmpty())
            label->setText(t);
    }
    textOr(1, Command1);
    textOr(119, Frame1000->Command1001);
    textOr(120, Frame1000->Command1000);
}

bool GroupsEditor::loadRecord()
{
    App& a = app();
    try {
        Database& db = databaseFor(a, QStringLiteral("Groups"));
        QSqlQuery q = db.exec(selectFirstRow(a));
        if (!q.next()) {
            // A record every reader expects: an empty one stands for 40 unused groups.
            db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES")
                        .arg(quoteIdentifier(QStringLiteral("Groups"))));
            q = db.exec(selectFirstRow(a));
            if (!q.next())
                return false;
        }
        showRecord(q.record());
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void GroupsEditor::showRecord(const QSqlRecord& record)
{
    for (int i = 0; i < GroupCount; ++i) {
        m_shownTitles[size_t(i)] = shownText(record.value(titleField(i)));
        Text1[size_t(i)]->setText(m_shownTitles[size_t(i)]);
    }
}

void GroupsEditor::collectChanges(QStringList& fields, QVariantList& values) const
{
    for (int i = 0; i < GroupCount; ++i) {
        const QString typed = Text1[size_t(i)]->text();
        if (typed != m_shownTitles[size_t(i)]) {
            fields << titleField(i);
            values << (typed.isEmpty() ? QVariant() : QVariant(typed));
        }
    }
}

QList<std::pair<QString, QString>> GroupsEditor::renamedGroups() const
{
    QList<std::pair<QString, QString>> renamed;
    for (int i = 0; i < GroupCount; ++i) {
        const QString was = m_shownTitles[size_t(i)];
        const QString now = Text1[size_t(i)]->text();
        if (was.isEmpty() || now.isEmpty() || was == now)
            continue;
        // A title that another button carried and still carries keeps its items there.
        bool kept = false;
        for (int j = 0; j < GroupCount; ++j)
            kept = kept || (j != i && m_shownTitles[size_t(j)] == was && Text1[size_t(j)]->text() == was);
        if (!kept)
            renamed.append({was, now});
    }
    return renamed;
}

int GroupsEditor::titleTakenByAnother() const
{
    for (int i = 0; i < GroupCount; ++i) {
        const QString now = Text1[size_t(i)]->text();
        if (now.isEmpty() || now == m_shownTitles[size_t(i)])
            continue;
        for (int j = 0; j < GroupCount; ++j) {
            if (j != i && Text1[size_t(j)]->text().compare(now, Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

bool GroupsEditor::storeRecord()
{
    QStringList fields;
    QVariantList values;
    collectChanges(fields, values);
    if (fields.isEmpty())
        return true;
    App& a = app();
    // A renamed group takes its items along: an item belongs to the button whose title its
    // group names. The items change under the stock flag, in the commit of the titles.
    const QList<std::pair<QString, QString>> renamed = renamedGroups();
    const InterlockHold flag1 = renamed.isEmpty() ? InterlockHold() : InterlockHold(a, 1);
    if (!renamed.isEmpty() && !flag1)
        return false;
    bool stored = false;
    try {
        Database& db = databaseFor(a, QStringLiteral("Groups"));
        Database& stock = databaseFor(a, QStringLiteral("Inventory"));
        const QString table = quoteIdentifier(QStringLiteral("Groups"));
        Transaction tx(db);
        // One transaction where both tables live in one file, as they do unless the shared
        // titles come from the server and the items from elsewhere.
        std::optional<Transaction> items;
        if (!renamed.isEmpty() && &stock != &db)
            items.emplace(stock);
        QStringList sets;
        for (const QString& f : fields)
            sets << quoteIdentifier(f) + QStringLiteral(" = ?");
        // Only the changed fields: a station that edits other groups at the same time keeps
        // its own changes.
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT rowid FROM %1 ORDER BY rowid LIMIT 1)")
                    .arg(table, sets.join(QStringLiteral(", "))),
                values);
        if (!renamed.isEmpty()) {
            // One statement for all renames, so that two groups that swap titles swap items.
            QString cases;
            QStringList olds;
            QVariantList params;
            for (const auto& [was, now] : renamed) {
                cases += QStringLiteral(" WHEN ? THEN ?");
                params << was << now;
            }
            for (const auto& [was, now] : renamed) {
                olds << QStringLiteral("?");
                params << was;
            }
            stock.exec(QStringLiteral("UPDATE %1 SET \"Group\" = CASE \"Group\"%2 END WHERE \"Group\" IN (%3)")
                           .arg(quoteIdentifier(configuredTableNameFor(a, QStringLiteral("Inventory"))), cases,
                                olds.join(QStringLiteral(", "))),
                       params);
        }
        if (items)
            items->commit();
        tx.commit();
        stored = true;
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    return stored;
}

void GroupsEditor::Form_Activate()
{
    if (m_closed) {
        m_closed = false;
        if (!loadRecord())
            app().message(kStoreFailedText + 1, Icon::Exclamation);
    }
    ShowWizardPanel();
}

void GroupsEditor::Form_Unload(bool& cancel)
{
    cancel = true;
    hide();
    m_closed = true;
}

void GroupsEditor::ShowWizardPanel()
{
    App& a = app();
    qv::ShowWizardPanel(a, *Frame1000, WizardTopicEnds{}, [&a](const QString&, int) -> std::optional<QString> {
        return wizardParagraphs(a, {1779, 1780, 1781, 1782, 1783});
    });
}

void GroupsEditor::Image3_Click()
{
    app().message(1255, Icon::Information);
}

void GroupsEditor::Command1_Click()
{
    App& a = app();
    RuntimeState& s = a.state();
    // A title another button holds would merge the two groups: refused, with the box to
    // correct holding the keyboard.
    if (const int taken = titleTakenByAnother(); taken >= 0) {
        QLineEdit* box = Text1[size_t(taken)];
        a.messageText(a.text(kTitleTakenText).arg(box->text()), Icon::Exclamation, Buttons::Ok, {}, kTitleTakenText);
        takeKeyboard(box);
        box->selectAll();
        return;
    }
    MakeBlanks100();
    s.WizardActive = 0;
    Frame1000->hide();
    // Stored before anything shows the new titles: a record that cannot be written is
    // said so, and the window stays with everything typed.
    if (!storeRecord()) {
        a.message(kStoreFailedText, Icon::Exclamation);
        takeKeyboard(Command1);
        return;
    }
    hide();
    SaleScreen* screen = asSaleScreen(s.ActiveTouchScreen.data());
    if (screen)
        step([&] { screen->saleWindow().setEnabled(true); });
    step([&] { LoadGroupTitles(a); });
    MenuCaptions();
    if (s.GroupsEditorFromInventory == 1) {
        if (InventoryWindow* inventory = loadedPort<InventoryWindow>(a))
            step([&] { inventory->takeBackFromGroupEditor(); });
        if (screen)
            step([&] { screen->saleWindow().setEnabled(false); });
    } else if (screen) {
        step([&] { a.handOver(screen->saleWindow(), screen->entryBox()); });
    }
}

void GroupsEditor::MenuCaptions()
{
    App& a = app();
    RuntimeState& s = a.state();
    if (SaleScreen* screen = asSaleScreen(s.ActiveTouchScreen.data())) {
        step([&] {
            if (screen->groupPageButton() && screen->groupPageButton()->text() == QLatin1String("&2"))
                screen->MenuCaptionsModule2();
            else
                screen->MenuCaptionsModule1();
        });
        // The keyboard goes to the touch screen's entry box, where a scan lands.
        step([&] {
            if (screen->saleWindow().isVisible() && screen->entryBox())
                screen->entryBox()->setFocus();
        });
    }
    a.unload(*this);
}

// ---- Colour editor -----------------------------------------------------------------------------

GroupsColor::GroupsColor(App& app)
    : GroupsEditor(app, true)
{
    setObjectName(QStringLiteral("GroupsColor"));
    const double width = kColourWidth;
    const double columnWidth = width / 2;
    // A whole number of pixels (15 twips each), so that the two lists of a row meet edge to
    // edge whatever column they stand in.
    const double comboWidth = 690;
    QStringList textItems;
    for (int n = 0; n <= 15; ++n)
        textItems << QString::number(n);
    const QStringList buttonItems = textItems + QStringList{QStringLiteral("100")};

    const double headTop = kFirstRow - 200;
    Label2 = makeLabel(this, "Label2", QStringLiteral("Text Color"), 120 + 1500, headTop - 200, comboWidth, 400);
    Label57 = makeLabel(this, "Label57", QStringLiteral("Button Color"), 120 + 1500 + comboWidth, headTop - 200,
                        comboWidth, 400);
    Label6 = makeLabel(this, "Label6", QStringLiteral("Text Color"), columnWidth + 60 + 1500, headTop - 200,
                       comboWidth, 400);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Button Color"), columnWidth + 60 + 1500 + comboWidth,
                       headTop - 200, comboWidth, 400);
    for (QLabel* l : {Label2, Label57, Label6, Label3}) {
        l->setWordWrap(true);
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        l->setFont(f);
    }

    for (int i = 0; i < GroupCount; ++i) {
        const double left = (i < kRowsPerColumn ? 120 : columnWidth + 60) + 1500;
        const double top = kFirstRow + (i % kRowsPerColumn) * kRowPitch;
        auto makeCombo = [&](const char* name, double l, const QStringList& items) {
            auto* box = named<QComboBox>(this, name, l, top, comboWidth, kRowPitch);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(items);
            // Each entry shows its colour beside its number.
            for (int k = 0; k < box->count(); ++k) {
                const int n = box->itemText(k).toInt();
                box->setItemData(k, paletteColour(n == 100 ? 7 : n), Qt::DecorationRole);
            }
            box->setCurrentIndex(-1);
            box->setEditText({});
            return box;
        };
        Combo1[size_t(i)] = makeCombo("Combo1", left, textItems);
        Combo101[size_t(i)] = makeCombo("Combo101", left + comboWidth, buttonItems);
        // Typing or picking in any box of a family repaints the whole family.
        connect(Combo1[size_t(i)], &QComboBox::editTextChanged, this, [this] { repaintTextColours(); });
        connect(Combo1[size_t(i)], &QComboBox::activated, this, [this] { repaintTextColours(); });
        connect(Combo101[size_t(i)], &QComboBox::editTextChanged, this, [this] { repaintButtonColours(); });
        connect(Combo101[size_t(i)], &QComboBox::activated, this, [this] { repaintButtonColours(); });
    }
    // Tab order: title, text colour, button colour of group 1, then of group 2 ...
    QWidget* previous = nullptr;
    for (int i = 0; i < GroupCount; ++i) {
        for (QWidget* w : {static_cast<QWidget*>(Text1[size_t(i)]), static_cast<QWidget*>(Combo1[size_t(i)]),
                           static_cast<QWidget*>(Combo101[size_t(i)])}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    setTabOrder(previous, Command1);
    repaintTextColours();
    repaintButtonColours();
}

std::optional<QColor> GroupsColor::textColourFor(const QString& text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok)
        return paletteColour(0);
    if (n >= 0 && n <= 15 && n == double(int(n)))
        return paletteColour(int(n));
    return std::nullopt;
}

std::optional<QColor> GroupsColor::buttonColourFor(const QString& text)
{
    if (text.isEmpty())
        return paletteColour(7);
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok)
        return paletteColour(0);
    if (n >= 0 && n <= 15 && n == double(int(n)))
        return paletteColour(int(n));
    if (n == 100)
        return paletteColour(7);
    return std::nullopt;
}

void GroupsColor::paintBox(QComboBox* box, const QColor& colour)
{
    // The box takes the colour; its number is written in black or white, whichever reads
    // on it (one red for every colour could not be read on red or green).
    QPalette p = box->palette();
    for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
        p.setColor(role, colour);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(role, textColourOn(colour));
    box->setPalette(p);
    if (QLineEdit* edit = box->lineEdit()) {
        edit->setPalette(p);
        edit->setAutoFillBackground(true);
    }
}

void GroupsColor::PaintTextColorCombo(int i)
{
    if (i >= 0 && i < GroupCount)
        paintFromText(Combo1[size_t(i)], textColourFor);
}

void GroupsColor::PaintButtonColorCombo(int i)
{
    if (i >= 0 && i < GroupCount)
        paintFromText(Combo101[size_t(i)], buttonColourFor);
}

void GroupsColor::paintFromText(QComboBox* box, std::optional<QColor> (*colourFor)(const QString&))
{
    if (const auto c = colourFor(box->currentText()))
        paintBox(box, *c);
}

void GroupsColor::repaintTextColours()
{
    for (int i = 0; i < GroupCount; ++i)
        PaintTextColorCombo(i);
}

void GroupsColor::repaintButtonColours()
{
    for (int i = 0; i < GroupCount; ++i)
        PaintButtonColorCombo(i);
}

void GroupsColor::MakeBlanks100()
{
    // A title of blanks is a title; only an empty one frees the button of its colour. A
    // button given no colour takes the default colours too, rather than none (black).
    for (int i = 0; i < GroupCount; ++i) {
        if (Text1[size_t(i)]->text().isEmpty() || Combo101[size_t(i)]->currentText().trimmed().isEmpty())
            Combo101[size_t(i)]->setEditText(QStringLiteral("100"));
    }
}

void GroupsColor::showRecord(const QSqlRecord& record)
{
    GroupsEditor::showRecord(record);
    for (int i = 0; i < GroupCount; ++i) {
        m_shownText[size_t(i)] = shownText(record.value(textColourField(i)));
        m_shownButton[size_t(i)] = shownText(record.value(buttonColourField(i)));
        Combo1[size_t(i)]->setEditText(m_shownText[size_t(i)]);
        Combo101[size_t(i)]->setEditText(m_shownButton[size_t(i)]);
    }
}

void GroupsColor::collectChanges(QStringList& fields, QVariantList& values) const
{
    GroupsEditor::collectChanges(fields, values);
    for (int i = 0; i < GroupCount; ++i) {
        const QString t = Combo1[size_t(i)]->currentText();
        if (t != m_shownText[size_t(i)]) {
            fields << textColourField(i);
            values << (t.isEmpty() ? QVariant() : QVariant(t));
        }
        const QString b = Combo101[size_t(i)]->currentText();
        if (b != m_shownButton[size_t(i)]) {
            fields << buttonColourField(i);
            values << (b.isEmpty() ? QVariant() : QVariant(b));
        }
    }
}

// ---- Titles-only editor ------------------------------------------------------------------------

GroupsNoColor::GroupsNoColor(App& app)
    : GroupsEditor(app, false)
{
    setObjectName(QStringLiteral("GroupsNoColor"));
    for (int i = 1; i < GroupCount; ++i)
        setTabOrder(Text1[size_t(i - 1)], Text1[size_t(i)]);
    setTabOrder(Text1[GroupCount - 1], Command1);
}

} // namespace qv
