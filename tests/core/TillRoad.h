#pragma once

// A till on the road driven at the keyboard, as a cashier and a scanner drive it: scans
// typed at whatever holds the keys, Done [F12], the cash typed, OK, Enter on Transaction
// Complete and the transaction manager up for the next sale.

#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "shell/Form7.h"
#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/touch/ColourTouchScreen.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace tillroad {

inline const QString kEspresso = QStringLiteral("4000000000013");
inline const QString kEarlGrey = QStringLiteral("4000000000129");
inline const QString kCroissant = QStringLiteral("4000000000211");

inline QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

// A code scanned at whatever holds the keyboard, its line accepted with Enter on the
// Price Computer. False when no line was taken.
inline bool sellAtKeyboard(qvtest::TestApp& t, const QString& code)
{
    auto* entry = qobject_cast<QLineEdit*>(keyboard());
    if (!entry)
        return false;
    QTest::keyClicks(entry, code);
    QTest::keyClick(entry, Qt::Key_Return);
    qv::Form55* pc = road::priceComputer(t);
    if (!pc)
        return false;
    QTest::keyClick(keyboard(), Qt::Key_Return);
    return !road::priceComputer(t);
}

// Done [F12] at the keyboard, `cash` typed into Transaction Details, its OK, then Enter on
// Transaction Complete: the transaction manager is up for the next sale. False when a
// window on the way did not come.
inline bool payCash(qvtest::TestApp& t, const QString& cash)
{
    QWidget* entry = keyboard();
    if (!entry)
        return false;
    QTest::keyClick(entry, Qt::Key_F12);
    qv::Form17* details = t.app().loadedForm<qv::Form17>();
    if (!details || !details->isVisible())
        return false;
    details->CashTendered->setFocus();
    details->CashTendered->selectAll();
    QTest::keyClicks(details->CashTendered, cash);
    QTest::mouseClick(details->Command3, Qt::LeftButton);
    qv::TransComplete* done = t.app().loadedForm<qv::TransComplete>();
    if (!done || !done->isVisible())
        return false;
    QTest::keyClick(done, Qt::Key_Return);
    if (qv::Form7* m = road::manager(t))
        m->noticePauses = false;
    return road::manager(t) != nullptr;
}

// A till started on the demo shop as a shop starts one: start-up, Local, the transaction
// manager's OK, the float.
inline qv::ColourTouchScreen& startTill(qvtest::TestApp& t)
{
    qv::ColourTouchScreen& screen = road::startUp(t);
    if (qv::Form7* m = road::manager(t)) {
        m->noticePauses = false;
        QTest::mouseClick(m->Command1, Qt::LeftButton);
    }
    road::confirmFloat(t);
    return screen;
}

} // namespace tillroad
