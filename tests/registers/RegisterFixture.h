#pragma once

// The registers driven as windows: a TestApp with a money format and currency, helpers to
// type into boxes, answer the administrator prompt and read the register's tables.

#include "core/IPBox.h"
#include "core/Passwords.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace regtest {

// The decimal symbol given, and the run started as the shop starts it: the start takes the
// money format "0.00", "$" and the default language.
inline void prepare(qvtest::TestApp& t, const QString& symbol = QStringLiteral("."))
{
    t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("DecimalType"), symbol}});
    qvtest::startAsTheShop(t.app());
}

// Types into a box the way an operator does: the whole text replaced.
inline void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text); // replaces the selection

}

inline qint64 addCustomer(qvtest::TestApp& t, const QString& number, const QString& surname, double balance = 0,
                          qint64 n10 = 0, const QVariantMap& more = {})
{
    QVariantMap fields{{QStringLiteral("CustNo"), number},
                       {QStringLiteral("Surname"), surname},
                       {QStringLiteral("Balance"), balance},
                       {QStringLiteral("N10"), n10}};
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        fields.insert(it.key(), it.value());
    return t.insertRow(qv::DataFile::Customer, QStringLiteral("Customers"), fields);
}

// Answers the next administrator prompt with `password` from inside its wait.
inline void answerAdminPrompt(qv::App& app, const QString& password)
{
    QTimer::singleShot(0, [&app, password] {
        if (qv::IPBox* box = app.loadedForm<qv::IPBox>()) {
            box->Text1->setText(password);
            box->Command1_Click();
        }
    });
}

// The window's close box, delivered as the window system does.
inline void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
    QCoreApplication::processEvents();
}

inline void setAdminPassword(qv::App& app, const QString& password)
{
    qv::storePassword(app, qv::StoredPassword::Admin, password);
}

inline int count(qvtest::TestApp& t, qv::DataFile file, const QString& table, const QString& where = {},
                 const QVariantList& params = {})
{
    return t.rows(file, table, where, params).size();
}

} // namespace regtest
