/*
 * Takes the Main Menu's way to regenerating a stored sale, returning null when the sale is not
 * listed or Transaction Details is not up.
 */
#include "support/MenuSteps.h"

#include "checkout/Form17.h"
#include "core/data/App.h"
#include "shell/Form14.h"

#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTest>

namespace qvtest {

qv::Form17* regenerateFromTheMenu(qv::App& app, qint32 ref)
{
    qv::Form14& menu = app.form<qv::Form14>();
    app.show(menu);
    QTest::mouseClick(menu.Command4, Qt::LeftButton);
    // Looked up after the click, by exact text, so that 12 does not find 112.
    const QList<QListWidgetItem*> listed = menu.List1->findItems(QString::number(ref), Qt::MatchExactly);
    if (listed.isEmpty())
        return nullptr;
    menu.List1->setCurrentItem(listed.first());
    QTest::mouseClick(menu.Command22, Qt::LeftButton);
    qv::Form17* details = app.loadedForm<qv::Form17>();
    return details && details->isVisible() ? details : nullptr;
}

} // namespace qvtest
