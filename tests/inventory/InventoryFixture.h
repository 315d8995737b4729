#pragma once

#include "core/GroupTitles.h"
#include "core/data/App.h"
#include "core/data/Interlock.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "inventory/Form60.h"
#include "inventory/InventoryMaintenance.h"
#include "platform/Database.h"
#include "support/Choosers.h"
#include "support/ShopSteps.h"
#include "support/StartNotices.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace invtest {

// A shop with two groups, the money format given ("###,##0.00") and the decimal symbol
// given, started as it starts: the start-up OK takes the format, "$" and the language
// given (the default one unless said, else one of the shipped language files); the group
// titles, stored as the group editor stores them, are read as the start reads them once
// Local is chosen. The start's own notices are taken as seen and answered there.
inline void prepareShop(qvtest::TestApp& t, const QString& symbol = QStringLiteral("."),
                        const QString& format = QStringLiteral("###,##0.00"),
                        const QString& language = QStringLiteral("English Default"))
{
    qv::App& a = t.app();
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), symbol}});
    t.db(qv::DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group01\" = 'Group 1', \"Group02\" = 'Group 2'"));
    qvtest::ShopLocale shop;
    shop.normalFormat = format;
    if (language != shop.language) {
        t.installLanguageFiles();
        shop.language = language;
    }
    qvtest::startAsTheShop(a, shop);
    if (!qv::LoadGroupTitles(a))
        qFatal("the group titles were not read");
    // What follows asks for the notices of the test's own steps.
    qvtest::startNoticesAnswered(t);
}

// Types into a box the way an operator does: click in, select what is there, type.
inline void typeInto(QWidget* box, const QString& text)
{
    box->setFocus();
    QLineEdit* e = qobject_cast<QLineEdit*>(box);
    if (auto* c = qobject_cast<QComboBox*>(box))
        e = c->lineEdit();
    if (!e)
        return;
    // The first key typed replaces the selected text, as it does for the operator.
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    else
        QTest::keyClicks(e, text);
}

// "1,234.50" under "." or "1.234,50" under ",": an amount as the window shows it.
inline QString shown(const QString& pointText, const QString& symbol)
{
    if (symbol == QStringLiteral("."))
        return pointText;
    QString s = pointText;
    s.replace(QLatin1Char(','), QLatin1Char('\x1f')).replace(QLatin1Char('.'), QLatin1Char(',')).replace(QLatin1Char('\x1f'), QLatin1Char('.'));
    return s;
}

inline qv::Form60& openInventory(qvtest::TestApp& t)
{
    qv::OpenInventoryWindow(t.app());
    qv::Form60& f = *t.app().loadedForm<qv::Form60>();
    QApplication::setActiveWindow(&f);
    return f;
}

// The window's close box, delivered as the window system does.
inline void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
    QCoreApplication::processEvents();
}

inline bool holdsFlag1(qvtest::TestApp& t)
{
    return qv::Interlock::of(t.app()).holds(1);
}

} // namespace invtest
