#pragma once

#include "core/IPBox.h"
#include "core/data/App.h"
#include "settings/Form5.h"
#include "settings/PreferencePage.h"
#include "shell/ShellWiring.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace pagetest {

// Types `password` into the administrator prompt as soon as a guard shows it, and presses
// OK. A prompt that never comes is forgotten after a while.
inline void answerAdminPrompt(qv::App& app, const QString& password)
{
    auto* timer = new QTimer(&app);
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [&app, timer, password, tries] {
        if (qv::IPBox* box = app.loadedForm<qv::IPBox>(); box && box->isVisible()) {
            timer->stop();
            QTest::keyClicks(box->Text1, password);
            QTest::mouseClick(box->Command1, Qt::LeftButton);
            timer->deleteLater();
        } else if (++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Replaces what a box shows by typed text, as a person selects it and types over it.
inline void typeOver(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// A number as the operator types it under `symbol`: `text` written with "." as its decimal
// symbol. (QString::arg would read "12%13" as placeholder 13 and drop the digits after it.)
inline QString typedNumber(QString text, const QString& symbol)
{
    return text.replace(QLatin1Char('.'), symbol);
}

// A page as a person reaches it: the preferences open on General, then the page's button.
template<class P>
P& openPage(qv::App& app, qv::PreferencePage::Page page)
{
    qv::OpenGeneralPreferences(app);
    if (page != qv::PreferencePage::Page::Form5)
        QTest::mouseClick(app.loadedForm<qv::Form5>()->pageButton(page), Qt::LeftButton);
    P* shown = app.loadedForm<P>();
    Q_ASSERT(shown && shown->isVisible());
    return *shown;
}

// Shows the tab that holds `w`.
inline void showTabOf(qv::PreferencePage& page, QWidget* w)
{
    for (int i = 0; i < page.TabStrip1->count(); ++i) {
        page.TabStrip1->setCurrentIndex(i);
        if (w->isVisible())
            return;
    }
}

// A click on a check box's box.
inline void tick(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
}

// A second App on the same data folder: what a restart of the program reads.
inline std::unique_ptr<qv::App> restarted(qvtest::TestApp& t)
{
    auto app = std::make_unique<qv::App>(t.folder(), std::make_unique<qv::ScriptedDialogs>());
    qv::provideShellPorts(*app);
    return app;
}

// Enters a value as the operator does: a check box is ticked ("tick"), a box or an
// editable combo box is typed over.
inline void enter(QWidget* w, const QString& typed)
{
    if (auto* c = qobject_cast<QCheckBox*>(w))
        tick(c);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        typeOver(combo->lineEdit(), typed);
    else
        typeOver(qobject_cast<QLineEdit*>(w), typed);
}

// A stored value in the form `expected` is given in: text, or a number (flags 0 or 1).
inline QVariant asExpected(const QVariant& stored, const QVariant& expected)
{
    if (expected.typeId() == QMetaType::QString)
        return stored.toString();
    return stored.toDouble();
}

} // namespace pagetest
