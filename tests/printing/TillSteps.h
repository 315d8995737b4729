#pragma once

// What the printing tests take from the till, reached as the operator reaches it: the
// printers chosen in Transaction Details with its Toggle Printers button, a stored sale
// regenerated from the Main Menu.

#include "PrintingFixture.h"

#include "checkout/Form17.h"
#include "shell/Form7.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "platform/Database.h"
#include "sale/items/Form56.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/LogInSteps.h"
#include "support/MenuSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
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
    touchwin::storeAutoReturn(t);
    t.addItem({{QStringLiteral("Item"), QStringLiteral("Mug")},
               {QStringLiteral("Group"), QStringLiteral("G01")},
               {QStringLiteral("PriceExclTax"), 5.0},
               {QStringLiteral("PriceInclTax"), 5.5},
               {QStringLiteral("TaxRate"), 10.0}});
    qv::Touch2& screen = touchwin::open<qv::Touch2>(t);
    if (!touchwin::sellOnButton(t, screen, 0))
        qFatal("the mug was not sold through the Price Computer");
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

// The open sale of the fixture's lines: an earlier run left it in slot 1 under "Table 4"
// (beside one line of slot 2) as the open-sale file holds it. The shop logs in by user
// name, with simultaneous transactions on; the start comes up on the transaction manager
// with slot 1 and its table shown, Ann is chosen in the list and OK takes the sale back:
// its lines are posted again (the running totals are theirs) on the sales schedule, and
// its TouchScreen key (F11) gives the touch screen the keyboard. The start clears the run:
// call it before the rest of the test's run-time state is set.
inline qv::Touch2& resumeOpenSaleAsAnn(qvtest::TestApp& t)
{
    qv::App& a = t.app();
    for (const Line& l : lines) {
        QVariantMap f = lineFields(l);
        f[QStringLiteral("STN")] = Stn;
        f[QStringLiteral("SimulDetail")] = QStringLiteral("Table 4");
        f[QStringLiteral("Gross_")] = l.price; // the unit price without tax, as a line is stored
        f[QStringLiteral("TotalPriceTaxed")] = l.qty * l.price + l.tax1 + l.tax2;
        f[QStringLiteral("PriceTaxed")] = (l.qty * l.price + l.tax1 + l.tax2) / l.qty;
        f[QStringLiteral("N4")] = l.n4;
        f[QStringLiteral("N3")] = l.n3;
        t.insertRow(qv::DataFile::LocalTmp, QStringLiteral("Temporary"), f);
    }
    t.insertRow(qv::DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), 2}, {QStringLiteral("Description"), QStringLiteral("Other station")},
                 {QStringLiteral("Quantity"), 1.0}});
    touchwin::prepare(t);
    qvtest::storeLogInByName(t, QStringLiteral("Ann"));
    qv::Touch2& screen = touchwin::open<qv::Touch2>(t, [](qv::Form7& manager) {
        if (!manager.Frame3->isVisible() || manager.Combo1->currentText() != QString::number(Stn)
            || manager.Text3->text() != QStringLiteral("Table 4"))
            qFatal("the transaction manager did not offer the open sale of slot %d", Stn);
        qvtest::chooseUser(manager, QStringLiteral("Ann"));
    });
    if (a.loadedForm<qv::Form7>() && a.loadedForm<qv::Form7>()->isVisible())
        qFatal("the log-in as Ann was refused");
    qv::Form56* schedule = a.loadedForm<qv::Form56>();
    QCoreApplication::processEvents();
    if (!schedule || !schedule->isVisible() || QApplication::focusWidget() != schedule->ScheduleScanBox)
        qFatal("the resumed sale did not come up on the sales schedule");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != screen.Text18)
        qFatal("the resumed sale did not come back to the touch screen");
    t.dialogs().calls.clear();
    return screen;
}

} // namespace printfix
