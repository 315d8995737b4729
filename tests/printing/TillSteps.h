#pragma once

// What the printing tests take from the till, reached as the operator reaches it: the
// printers chosen in Transaction Details with its Toggle Printers button, a stored sale
// regenerated from the Main Menu.

#include "checkout/Form17.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "sale/items/Form55.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/MenuSteps.h"
#include "support/TestApp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace printfix {

// A sale of one mug rung up on the touch screen and taken to Transaction Details, which
// opens on printer A with sales printing on; its Toggle Printers button is then pressed
// until `destination` (1 printer A, 2 printer B, 3 both) is chosen. The window stays up.
// The start clears the run: call it before the rest of the test's run-time state is set.
inline void choosePrinters(qvtest::TestApp& t, int destination)
{
    qv::App& a = t.app();
    touchwin::prepare(t);
    touchwin::storeSetting(t, QStringLiteral("SalesPrintingOn"), 1);
    // The Price Computer gives the screen back after each line.
    t.db(qv::DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"AutoReturn\" = 1"));
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Mug")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 5.0},
               {QStringLiteral("PriceInclTax"), 5.5},
               {QStringLiteral("TaxRate"), 10.0}});
    qv::Touch2& screen = touchwin::open<qv::Touch2>(t);
    QTest::mouseClick(screen.itemButton(0), Qt::LeftButton);
    qv::Form55* pc = a.loadedForm<qv::Form55>();
    if (!pc || !pc->isVisible())
        qFatal("the item button did not bring up the Price Computer");
    pc->LineQuantity->setText(QStringLiteral("1"));
    QTest::mouseClick(pc->Image1, Qt::LeftButton);
    if (pc->isVisible())
        qFatal("the Price Computer did not take the line");
    QTest::keyClick(screen.Text18, Qt::Key_F12);
    qv::Form17* details = a.loadedForm<qv::Form17>();
    if (!details || !details->isVisible())
        qFatal("F12 did not bring up Transaction Details");
    for (int presses = 0; a.state().PrintDestination != destination; ++presses) {
        if (presses > 3)
            qFatal("Toggle Printers never chose destination %d", destination);
        QTest::mouseClick(details->Command9, Qt::LeftButton);
    }
    t.dialogs().calls.clear();
}

// The touch screen started for the first sale of a run, then on the Main Menu Regenerate
// Transaction, the stored sale `ref` chosen in the list and its OK: the sale's lines are
// posted again and Transaction Details takes it over to print it again. The start clears
// the run: call it before the rest of the test's run-time state is set.
inline void regenerate(qvtest::TestApp& t, qint32 ref)
{
    qv::App& a = t.app();
    touchwin::prepare(t);
    touchwin::open<qv::Touch2>(t);
    if (!qvtest::regenerateFromTheMenu(a, ref))
        qFatal("the regenerated sale did not reach Transaction Details");
    t.dialogs().calls.clear();
}

} // namespace printfix
