/*
 * Prepares a log-in by user name and takes it on the transaction manager. storeLogInByName writes
 * settings and shop records and has to run before the station starts; the two choose functions
 * then work the manager's window with clicks and keys.
 */
#include "support/LogInSteps.h"

#include "core/data/App.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "shell/Form7.h"
#include "support/TestApp.h"

#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVariant>

#include <utility>

namespace qvtest {

void storeLogInByName(TestApp& t, const QString& name)
{
    qv::Settings& set = t.app().settings();
    // Just one of the three modes is switched on; the other two are written as 0 so that an
    // earlier choice does not stay beside it.
    const std::pair<const char*, int> access[] = {
        {"AccessModeUserName", 1}, {"AccessModePassword", 0}, {"AccessModeFree", 0}};
    for (const auto& [setting, on] : access) {
        const auto [table, field] = set.location(QLatin1String(setting));
        set.storeField(table, field, on);
    }
    // The shop's records, where the station reads them (on the shop's server where the tills
    // keep their shared tables there).
    t.dbOf(qv::DataFile::Prefs, QStringLiteral("Users")).exec(QStringLiteral("UPDATE \"Users\" SET \"Name1\" = ?"), {name});
    t.dbOf(qv::DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"YN8\" = 1"));
}

void chooseUser(qv::Form7& manager, const QString& name)
{
    QListWidget* users = manager.List1;
    const QList<QListWidgetItem*> found = users->findItems(name, Qt::MatchExactly);
    // A disabled list would ignore the click, so that ends the test here instead of in a later
    // step.
    if (found.isEmpty() || !users->isEnabled())
        qFatal("the transaction manager does not offer the user %s", qPrintable(name));
    // The item's rectangle is in the viewport's coordinates, so the click goes to the viewport and
    // not to the list itself.
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(found.first()).center());
}

void chooseUserForNewTransaction(qv::Form7& manager, const QString& name, const QString& details)
{
    chooseUser(manager, name);
    QTest::mouseClick(manager.Command7, Qt::LeftButton);
    QTest::mouseClick(manager.Command4, Qt::LeftButton);
    QTest::keyClicks(manager.Text3, details);
}

} // namespace qvtest
