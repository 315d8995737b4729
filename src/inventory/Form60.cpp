/*
 * Runs the stock window from construction to closing: its captions and lists, the keyboard, the
 * picture and order cost panels, and handing over to other windows. The constructor builds the
 * controls, Form_Load fills them from the settings and the database, and Form_Activate sorts the
 * list and shows its first record. After that m_state (Browsing, Adding or Editing) decides what
 * Enter, the close box and leaving a box do. Windows opened from here leave this one disabled, and
 * changeEvent finds a place for the keyboard once it is enabled again. CommandQuit_Click clears
 * the shared state and brings back the sale screen before unloading.
 */
#include "inventory/Form60.h"

#include "core/ScreenScaling.h"
#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "core/ports/GroupEditorWindow.h"
#include "core/ports/SaleScreen.h"
#include "inventory/EnterStock.h"
#include "inventory/Form60Shared.h"
#include "inventory/InventoryRecord.h"
#include "platform/Controls.h"
#include "platform/NumberText.h"
#include "platform/Sound.h"
#include "platform/MoneyRounding.h"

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
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeView>

#include <tuple>

namespace qv {

using form60::setComboText;

// MatchFixedString ignores case, so "drinks" finds "Drinks". An editable box takes the entry's
// index where there is one and then the text as given, so it keeps the caller's spelling and can
// hold a value the list lacks. A fixed list can only select, so an unknown text gives index -1 and
// an empty selection.
void form60::setComboText(QComboBox* c, const QString& text)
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

namespace {

// "Sell Price instead?" outlives the window while the program runs; Close clears it.
struct SellPriceInstead
{
    bool on = false;
};

} // namespace

// Gives a reference into the object the application keeps, so a caller can assign through it, as
// CommandQuit_Click does, and the next Form60 reads the same flag.
bool& Form60::sellPriceInsteadOn()
{
    return app().kept<SellPriceInstead>().on;
}

// The four build calls must come before setEntryTabOrder and addHelpTooltips, which work on the
// finished controls.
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
    setEntryTabOrder();
    addHelpTooltips();
    Frame1000 = new WizardPanel(app, this);
    Frame1000->setObjectName(QStringLiteral("Frame1000"));
    // Puts the panel at its large size in the lower right corner of the 9600 by 7200 design
    // screen, 60 units in from both edges.
    Frame1000->place(9600 - WizardPanel::LargeWidth - 60, 7200 - WizardPanel::LargeHeight - 60);
    Frame1000->hide();
    // The close box runs what the operator's Cancel or Close would.
    setCloseBoxAction([this] {
        // The state is read when the window is closed, not when the action is set. While editing,
        // CancelAdd is the button that stores, so the way out is AddNew; while adding it is the
        // other way round.
        if (m_state == State::Adding)
            CancelAdd_Click();
        else if (m_state == State::Editing)
            AddNew_Click();
        else
            CommandQuit_Click();
    });
}

Form60::~Form60() = default;

// Only ever takes the tick away: when the link becomes possible again the operator has to tick it.
// A parent quantity that cannot be read counts as 0.
void Form60::linkRule()
{
    if (!InventoryRecord::linkCanBeActive(Parent1->text(), num(ParentQty1).value_or(0)))
        ActivateLink->setChecked(false);
}

// m_table must be set here before the activation, as later queries such as the one in
// FillLinksList name their table from it.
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
    // The setting names count from 1 and the array from 0, so UserTitle[0] takes
    // ItemUserFieldTitles1 and UserTitle[4] takes ItemUserFieldTitles5.
    for (int i = 0; i < 5; ++i)
        UserTitle[i]->setText(ap.settings().text(QStringLiteral("ItemUserFieldTitles") + QString::number(i + 1)));
    // The window's own flag starts from false and the kept choice is then put back through the
    // setter. CommandQuit_Click clears both, so a choice does not outlast an ordinary close.
    m_sellPriceInstead = false;
    setSellPriceInstead(sellPriceInsteadOn());
}

void Form60::refillSuppliers()
{
    const QString keep = Combo9->currentText();
    // A count and not a plain flag: the old value comes back when the method is left, so a refill
    // inside another update does not end the outer one early.
    QScopedValueRollback guard(m_updating, m_updating + 1);
    Combo9->clear();
    step([this] {
        Database& db = databaseFor(a(), QStringLiteral("Suppliers"));
        // A table name cannot be bound as a query value, so it goes into the text of the
        // statement, quoted as an identifier.
        const QString t = quoteIdentifier(configuredTableNameFor(a(), QStringLiteral("Suppliers")));
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"Company\" FROM %1 ORDER BY \"Company\"").arg(t));
        // A list cut short by a failed read is not shown as the whole.
        QStringList companies;
        while (nextRow(q))
            companies << q.value(0).toString();
        Combo9->addItems(companies);
    });
    // Clearing empties the box and the first item added to an empty list becomes current, so the
    // text is put back last. It may be a supplier the list does not hold.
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

// Can run again each time the window comes back, so it reads the tax names and switches afresh,
// clears the ticks and returns to the group order and the first record.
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
    // The entry is found by its data and not its caption, so a translated caption does not matter.
    // The order has to be chosen before SortByGroup and the move to the first record below.
    Combo3->setCurrentIndex(Combo3->findData(QStringLiteral("Group")));
    SortByGroup();
    // Entry is locked at the first activation only. The mark lives in the runtime state and not in
    // the window, so later activations leave the lock as it is.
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

// Releases the edit flag here as well, for an unload that does not come through CommandQuit_Click.
// It leaves cancel untouched, so it does not hold up the unloading.
void Form60::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    m_editFlag.release();
}

// ---- Entry keys -----------------------------------------------------------------------------

bool Form60::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString field = watched->property("qvField").toString();
        // Returning true swallows the key before the box sees it. Keys without text, such as the
        // arrows, and boxes without a qvField property pass through.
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
        // Queued, because a mouse click gives the focus first and then places the cursor, which
        // would undo a selection made at once.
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
    // The window's own focusWidget is asked, not the application's: it names the child that would
    // get the keys here even while another window is active.
    QWidget* focus = focusWidget();
    if ((!focus || !focus->isEnabled()) && AddNew->isEnabled())
        AddNew->setFocus();
}

// Enter is tried in three steps: a focused button is clicked, during entry the keyboard moves on,
// and while browsing the default button is clicked. The button has to come first: enterToNextBox
// ends on the storing button, and the next Enter must press it. With no enabled default button the
// key is used up without effect.
void Form60::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = QApplication::focusWidget();
        if (auto* b = qobject_cast<QPushButton*>(focus); b && b->isEnabled()) {
            b->click();
            return;
        }
        if (m_state != State::Browsing) {
            enterToNextBox();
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

// The one order that both Tab and Enter follow, through setEntryTabOrder and enterToNextBox. A new
// entry box has to be added here to be reached by Enter in its place.
QList<QWidget*> Form60::entryOrder() const
{
    QList<QWidget*> order{Text4,  Combo1, Text1,  Text3,  Text28, Text8,  Text2,  Combo9, Text5,
                          Text20, Text9,  Text12, Text13, Text37, Text16, Combo2};
    for (QLineEdit* box : UserText)
        order << box;
    // Goes across one price level before the next: Input[0], Profit[0], Tax1[0], Tax2[0], then
    // Input[1] and so on.
    for (int l = 0; l < 4; ++l)
        order << Input[l] << Profit[l] << Tax1[l] << Tax2[l];
    return order;
}

void Form60::setEntryTabOrder()
{
    QList<QWidget*> order = entryOrder();
    order << AddNew << CancelAdd;
    // Links each widget to the one after it, from the front, as each call builds on the chain the
    // earlier ones made. The loop stops one short of the end because the last has no successor.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void Form60::enterToNextBox()
{
    // The order cost frame over the entry boxes takes its own two boxes and Apply.
    if (Frame8->isVisible()) {
        // Check17_Click has disabled the entry frames and both main buttons, and focusNextChild
        // passes over disabled widgets.
        focusNextChild();
        return;
    }
    // AddNew stores a new item and CancelAdd stores an edited one, so Enter after the last box
    // ends on the button that keeps the work.
    QPushButton* store = m_state == State::Adding ? AddNew : CancelAdd;
    // Leaves out boxes that cannot be typed in at the moment, such as the Tax2 boxes while the
    // second tax is off.
    const auto takesKeys = [](QWidget* w) {
        return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
    };
    const QList<QWidget*> order = entryOrder();
    // The focus may be on a widget inside an entry, like the line edit of an editable combo box,
    // so an ancestor in the order counts as a match. Gives -1 for a widget outside the order or
    // for none.
    const auto placeOf = [&order](const QWidget* w) {
        for (qsizetype i = 0; i < order.size(); ++i)
            if (w && (order.at(i) == w || order.at(i)->isAncestorOf(w)))
                return i;
        return qsizetype(-1);
    };
    QWidget* focus = QApplication::focusWidget();
    qsizetype at = placeOf(focus);
    if (at < 0) {
        // From a box off the order (a tick, the links), on to the next box of the order
        // the keyboard would reach, or to the store.
        for (QWidget* w = focus ? focus->nextInFocusChain() : nullptr; w && w != focus; w = w->nextInFocusChain()) {
            if (w == store && takesKeys(w))
                break;
            // Follows the window's focus chain, which is a ring, so the loop ends at the storing
            // button or back at its start.
            const qsizetype place = placeOf(w);
            if (place >= 0 && takesKeys(order.at(place))) {
                order.at(place)->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        // A place past the end skips the search below and leaves the storing button as the target.
        // It is also reached when nothing has the focus.
        at = order.size();
    }
    // From Text4 at place 0 the search starts with Combo1 at 1; if that is disabled it goes on to
    // Text1 at 2.
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        if (takesKeys(order.at(i))) {
            order.at(i)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (takesKeys(store))
        store->setFocus(Qt::TabFocusReason);
}

// Clears the mark on the other buttons, since keyPressEvent clicks the first enabled default
// button it finds and two marks would make the result depend on the order of the children.
void Form60::setDefaultButton(QPushButton* button)
{
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setDefault(b == button);
}

// The player is made at the first use as a child of the window, so findChild returns the same one
// next time and it is destroyed with the window.
void Form60::playType()
{
    auto* sound = findChild<Sound*>();
    if (!sound)
        sound = new Sound(a().dataFolder(), this);
    sound->play(QStringLiteral("type.wav"));
}

// ---- Inwards goods and closing ------------------------------------------------------------

void Form60::Command23_Click()
{
    m_findMode = false;
    EnterStock& goods = a().form<EnterStock>();
    a().show(goods);
    goods.takeKeyboard(goods.Combo1);
    // Blocks this window while goods are received, so the two are not worked at once. When it is
    // enabled again, changeEvent sees to the keyboard.
    setEnabled(false);
}

// Lets go of the edit flag and resets the shared state first, then enables the sale screen before
// showing it and handing it the keyboard. The unload stays last, so nothing here uses the window
// after it.
void Form60::CommandQuit_Click()
{
    App& ap = a();
    RuntimeState& s = ap.state();
    s.GroupsEditorFromInventory = 0;
    s.WizardActive = 0;
    m_editFlag.release();
    m_findMode = false;
    s.SaleGridVisible = 0;
    clearAutomaticTicks(false);
    sellPriceInsteadOn() = false;
    m_sellPriceInstead = false;
    if (Form* screen = s.ActiveTouchScreen) {
        screen->setEnabled(true);
        ap.show(*screen);
        // The active screen may be a form without the sale interface; it is then shown without the
        // keyboard being handed to an entry box.
        if (SaleScreen* touch = asSaleScreen(screen))
            ap.handOver(*screen, touch->entryBox());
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
        // Uses the filter and sort order in force, with rowid when no order is set. Values in the
        // filter are bound from m_params, so the filter text and the parameters have to be changed
        // together.
        const QString where = m_filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_filter;
        const QString order = m_orderBy.isEmpty() ? QStringLiteral("rowid") : m_orderBy;
        QSqlQuery q = m_list->database().exec(
            QStringLiteral("SELECT \"Item\" FROM %1%2 ORDER BY %3").arg(quoteIdentifier(m_table), where, order), m_params);
        QStringList names;
        while (nextRow(q))
            names << q.value(0).toString();
        Combo7->addItems(names);
    });
    Combo7->setCurrentIndex(Combo7->count() > 0 ? 0 : -1);
    Command18->setEnabled(false);
    Label45->hide();
    m_linksFilled = true;
    QApplication::restoreOverrideCursor();
    // The combo box now stands on its first item, so the shown record goes to the first as well.
    // During an entry the record must stay, or the boxes would be overwritten.
    if (m_state == State::Browsing) {
        step([this] {
            m_list->MoveFirst();
            showRecord();
        });
    }
}

void Form60::showPictureChooser()
{
    // Stays disabled while the chooser is open; takePicture enables it again.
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
        a().message(2534, Icon::Exclamation, Buttons::Ok, a().text(2535));
        return;
    }
    // Changed only after the folder proved readable, together with the file list. previewPicture
    // and takePicture join the listed names to this path, so the two must belong together. A
    // refused folder leaves both as they were.
    Text48->setText(dir.absolutePath());
    File1->clear();
    // These filters ignore case, so PHOTO.JPG is listed as well.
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
        // A label holds either a picture or a text and the later call wins, so the mark has to be
        // set after the picture is cleared.
        Image3->setText(QStringLiteral("?"));
        return;
    }
    Image3->setText(QString());
    Image3->setPixmap(picture.scaled(Image3->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Puts the full path in the box and ticks the picture option; it writes nothing to the database
// itself.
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

void Form60::orderCostChanged()
{
    const double unitCost = num(Text41).value_or(0);
    const double tax = MoneyRounding::toFormat(unitCost * num(Text46).value_or(0) / 100, a().state().NormalFormat);
    Label53->setText(money(tax));
    Label56->setText(money(unitCost + tax));
}

// Reorder ticked while an item is added or edited: the order's unit cost and tax rate are
// asked for before anything else, starting from the item's cost and rates.
void Form60::Check17_Click()
{
    // Frame4 is disabled while the order cost frame is open, so a second click does not start it
    // again and overwrite the figures.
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
    // If either box cannot be read, both are filled again; otherwise only a box at 0 is. With a
    // cost of 12 and a rate of 0 the cost stays, and the rate becomes the sum of the first level's
    // two rates, say 10 + 5 = 15.
    if (unreadable || *unitCost == 0)
        Text41->setText(money(cost()));
    if (unreadable || *rate == 0)
        Text46->setText(money(num(Tax1[0]).value_or(0) + num(Tax2[0]).value_or(0)));
    takeKeyboard(Text41);
    Text41->selectAll();
}

// The figures stay in Text41 and Text46. The controls are enabled first because a disabled button
// cannot take the keyboard.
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
        editor = &port<GroupEditorWindow>(ap).editorWindow();
    setEnabled(false);
    ap.show(*editor);
    ap.handOver(*editor);
}

// The window is enabled before it is handed the keyboard, as a disabled one cannot receive it.
// While browsing, enabling also runs changeEvent, which may move the focus to AddNew.
void Form60::takeBackFromGroupEditor()
{
    App& ap = a();
    Combo1->clear();
    for (const QString& title : ap.state().GroupTitles)
        Combo1->addItem(title);
    setEnabled(true);
    ap.handOver(*this);
    repaint();
}

void Form60::ShowGuidePanel()
{
    App& ap = a();
    // The callback has three kinds of answer: the paragraphs of a topic, an empty text for topics
    // that have none here, and nullopt for a topic it does not handle.
    qv::ShowWizardPanel(ap, *Frame1000, WizardTopicEnds([](const QString&) { return false; }),
                        [&ap](const QString& topic, int) -> std::optional<QString> {
                            if (wizardTopicIs(ap, topic, {1614})) {
                                QStringList paragraphs;
                                for (int n = 1682; n <= 1704; ++n) {
                                    // Text 1688 is joined to the paragraph of 1687, so the 23
                                    // texts make 22 paragraphs. The list is not empty by then, as
                                    // 1682 comes first.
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
