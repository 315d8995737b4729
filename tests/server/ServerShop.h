#pragma once

// A demo shop on the shop's database server driven through its real windows: the start by
// Remote, the log-in, scans, the Price Computer, Transaction Details and Transaction
// Complete, the transaction manager, and what the till shows and stores.

#include "road/RoadFixture.h"
#include "sale/items/Form55.h"
#include "sale/touch/Touch2.h"
#include "sale/touch/TouchWindowFixture.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"

#include "checkout/Form17.h"
#include "checkout/TransComplete.h"
#include "core/data/App.h"
#include "core/data/DataPaths.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "printing/TransactionPrinting.h"
#include "shell/Form7.h"
#include "utility/ServerMove.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

namespace qvtest {

using namespace qv;

inline QWidget* keyboard()
{
    QCoreApplication::processEvents();
    return QApplication::focusWidget();
}

inline QString describe(QWidget* w)
{
    return w ? w->objectName() + QStringLiteral(" in ") + QString::fromLatin1(w->window()->metaObject()->className())
             : QStringLiteral("nothing");
}

// The demo shop on the shop's database server `server`, with the decimal symbol given,
// printing every sale (to the recording printer), and the presses of its day.
struct ServerShop
{
    TestApp t;
    App& a = t.app();

    ServerShop(const ServerAddress& server, const QString& symbol)
    {
        useServer(a, server);
        road::fillShop(t);
        road::setDecimalSymbol(t, symbol);
        Settings& set = a.settings();
        const auto [table, field] = set.location(QStringLiteral("PrintByDefault"));
        set.storeField(table, field, 1);
        printingSession(a).recordOnly = true;
        // A demo shop written into the folder's files is moved onto the server as Utility
        // moves a shop's data there.
        if (databaseFor(a, QStringLiteral("Inventory")).scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt() == 0) {
            const ServerMove::Outcome moved = ServerMove::toServer(a, server);
            if (!moved.ok)
                qFatal("the demo shop was not moved onto the server: %s", qPrintable(moved.detail));
        }
    }

    template<class W>
    W* shown()
    {
        QCoreApplication::processEvents();
        W* w = a.loadedForm<W>();
        return w && w->isVisible() ? w : nullptr;
    }
    Touch2* screen() { return qobject_cast<Touch2*>(a.state().ActiveTouchScreen.data()); }

    int number(const QString& table, const QString& sql)
    {
        return databaseFor(a, table).scalar(sql).toInt();
    }
    int openLines() { return number(QStringLiteral("Temporary"), QStringLiteral("SELECT count(*) FROM \"Temporary\"")); }
    // What the sale screen shows of the sale: the grid's rows, then the running total.
    QStringList shownSale()
    {
        QStringList out;
        Touch2* s = screen();
        if (!s)
            return {QStringLiteral("(no sale screen)")};
        QStandardItemModel* grid = s->Data2();
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        out << s->Text16->text();
        return out;
    }
    // Every window up, by class.
    QStringList windowsUp()
    {
        QCoreApplication::processEvents();
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                names << QString::fromLatin1(w->metaObject()->className());
        names.sort();
        return names;
    }

    // The start of the day: the start-up window, Remote, and the transaction manager up
    // for the log-in.
    void startUp() { touchwin::startUp<Touch2>(t, touchwin::Data::Remote); }
    Form7* manager()
    {
        Form7* m = shown<Form7>();
        if (m)
            m->noticePauses = false;
        return m;
    }
    void logIn()
    {
        Form7* m = manager();
        QVERIFY(m);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
    }
    // The float's OK after the first log-in.
    void confirmFloat() { QVERIFY(road::confirmFloat(t)); }
    void scan(const QString& code)
    {
        Touch2* s = screen();
        QVERIFY(s);
        road::scan(*s, code);
    }
    void enterOnPriceComputer()
    {
        Form55* pc = shown<Form55>();
        QVERIFY(pc);
        QTest::keyClick(pc->LineQuantity, Qt::Key_Return);
    }
    // A scan and Enter on the Price Computer: one line more.
    void sell(const QString& code)
    {
        const int before = openLines();
        scan(code);
        enterOnPriceComputer();
        QVERIFY(!shown<Form55>());
        QCOMPARE(openLines(), before + 1);
    }
    // A scan typed into whatever holds the keyboard and Enter on the Price Computer: one
    // line more.
    void sellWhereTheKeyboardIs(const QString& code)
    {
        const int before = openLines();
        QWidget* entry = keyboard();
        QVERIFY(qobject_cast<QLineEdit*>(entry));
        QTest::keyClicks(entry, code);
        QTest::keyClick(entry, Qt::Key_Return);
        enterOnPriceComputer();
        QVERIFY(!shown<Form55>());
        QCOMPARE(openLines(), before + 1);
    }
    Form17* done()
    {
        QTest::keyClick(keyboard(), Qt::Key_F12);
        return shown<Form17>();
    }
    // Cash typed on Transaction Details and Enter there.
    void payInCash(Form17& details)
    {
        details.CashTendered->setFocus();
        details.CashTendered->selectAll();
        QTest::keyClicks(details.CashTendered, QStringLiteral("100"));
        QTest::keyClick(details.CashTendered, Qt::Key_Return);
    }
    // Enter on Transaction Complete; the number its caption gives the sale.
    int closeComplete()
    {
        TransComplete* box = shown<TransComplete>();
        if (!box)
            return -1;
        int number = -1;
        for (const QString& w : box->windowTitle().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = w.toInt(&ok);
            if (ok)
                number = n;
        }
        QTest::keyClick(keyboard(), Qt::Key_Return);
        return number;
    }
    // The number `stn` picked from the manager's number list by clicks, as the operator
    // picks a parked sale; false when the list did not open or does not hold it.
    bool pick(Form7& m, int stn)
    {
        QTest::mouseClick(m.Combo1, Qt::LeftButton, {}, QPoint(m.Combo1->width() - 6, m.Combo1->height() / 2));
        QAbstractItemView* view = m.Combo1->view();
        const int row = m.Combo1->findText(QString::number(stn));
        if (!view->isVisible() || row < 0)
            return false;
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        return !view->isVisible() && m.Combo1->currentText() == QString::number(stn);
    }
    // F5, New and the manager's OK: the sale in hand parked, the next begun.
    void park()
    {
        QTest::keyClick(keyboard(), Qt::Key_F5);
        Form7* m = manager();
        QVERIFY(m);
        QTest::mouseClick(m->Command4, Qt::LeftButton);
        QTest::mouseClick(m->Command1, Qt::LeftButton);
    }
};


} // namespace qvtest
