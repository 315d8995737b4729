/*
 * Runs the back office's work on the inventory as a whole: recomputing the prices, emptying the
 * table and opening its window. The two database jobs ask first, work under the wait cursor and
 * turn a DbError into a local flag, so the cursor is back to normal before the outcome is told.
 * Emptying also holds interlock flag 1 for the database work alone and ends by opening the
 * inventory window through the same function the menu uses.
 */
#include "inventory/InventoryMaintenance.h"

#include "core/AdminGuard.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "inventory/Form60.h"
#include "inventory/InventoryRecord.h"
#include "inventory/PriceFormulas.h"
#include "platform/Sound.h"
#include "core/ports/SaleScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QWidget>

namespace qv {

void UpdateInventoryDatabase(App& app)
{
    if (app.message(1335, Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PriceFormulas::UpdateResult result;
    // The failure is only noted here, so one path restores the cursor before any message waits for
    // an answer.
    bool failed = false;
    try {
        result = PriceFormulas::recomputeAllPrices(databaseFor(app, QStringLiteral("Inventory")),
                                                   QStringLiteral("Inventory"));
    } catch (const DbError&) {
        failed = true;
    }
    QApplication::restoreOverrideCursor();
    Sound::beep();
    if (failed) {
        app.message(2343, Icon::Exclamation);
        return;
    }
    QString text = app.text(2538).arg(result.updated);
    // The passed-over counts are added only when above zero: 120 updated, 3 without cost and 0
    // failed gives texts 2538 and 2344, not 2345.
    if (result.withoutCost > 0)
        text += QStringLiteral(" ") + app.text(2344).arg(result.withoutCost);
    if (result.failed > 0)
        text += QStringLiteral(" ") + app.text(2345).arg(result.failed);
    app.messageText(text, Icon::Information, Buttons::Ok, {}, 2538);
}

void OpenInventoryWindow(App& app)
{
    app.state().InventoryFormActivated = 0;
    Form60& inventory = app.form<Form60>();
    app.show(inventory);
    // Browsing: Add (F12) is where the operator starts; the entry boxes are locked.
    inventory.takeKeyboard(inventory.AddNew);
}

void TrashInventoryDatabase(App& app, QWidget* menu)
{
    // Each exit before the menu is hidden goes through here; with a null `menu` it does nothing.
    auto backToMenu = [menu] {
        if (menu) {
            menu->show();
            menu->setEnabled(true);
        }
    };
    if (!AdminGuard(app, menu)) {
        backToMenu();
        return;
    }
    if (app.message(1247, Icon::Question, Buttons::YesNo) != Answer::Yes) {
        app.message(1248, Icon::Information);
        backToMenu();
        return;
    }
    if (app.message(1339, Icon::Critical, Buttons::YesNo) != Answer::Yes) {
        backToMenu();
        app.message(1248, Icon::Information);
        return;
    }
    // Taken after both confirmations, so the flag is not held while a question waits for the
    // operator.
    InterlockHold flag1(app, 1);
    if (!flag1) {
        app.message(1248, Icon::Information);
        backToMenu();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        // The inventory is emptied and the placeholder added together, or nothing happens.
        Database& db = databaseFor(app, QStringLiteral("Inventory"));
        const QString table = QStringLiteral("Inventory");
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(table)));
        InventoryRecord::addPlaceholder(db, app.state().GroupTitles[0], app.text(InventoryRecord::PlaceholderNotesAfterEmptying),
                                        table);
        tx.commit();
        // Reached only once the commit has returned; an exception in any step above leaves it
        // false.
        done = true;
    } catch (const DbError& e) {
        logDroppedFailure(e);
    }
    // Released by hand, not at the end of the function: messages and the inventory window follow,
    // and that window needs flag 1 itself.
    flag1.release();
    QApplication::restoreOverrideCursor();
    if (!done) {
        app.message(2346, Icon::Exclamation);
        backToMenu();
        return;
    }
    if (SaleScreen* screen = asSaleScreen(app.state().ActiveTouchScreen.data())) {
        screen->SelectFirstGroup();
        screen->saleWindow().setEnabled(false);
    }
    if (menu)
        menu->hide();
    OpenInventoryWindow(app);
    app.messageText(app.text(1249) + QStringLiteral(". ") + app.text(1250), Icon::Information, Buttons::Ok, {}, 1249);
    // Looked up again because the window may have been closed while the message stood open.
    if (Form60* inventory = app.loadedForm<Form60>()) {
        inventory->CommandDelete->setEnabled(false);
        inventory->ResetInventoryList();
    }
}

} // namespace qv
