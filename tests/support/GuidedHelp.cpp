/*
 * Drives the transaction manager's guided help with mouse clicks and key strokes. Both starters
 * open the topic list the same way, then either pick an entry and press Next or type into the
 * list's box. Each drops the dialog calls recorded meanwhile, and a step that cannot be taken ends
 * the test program through qFatal.
 */
#include "support/GuidedHelp.h"

#include "core/WizardPanel.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"
#include "shell/Form7.h"
#include "support/TestApp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace qvtest {

namespace {

// The manager in front with its topic list open.
qv::Form7& openTopicList(qv::App& app)
{
    qv::Form7& manager = app.form<qv::Form7>();
    app.show(manager);
    // A topic still running is quit on the manager's panel first.
    if (manager.Frame1000->isVisible())
        QTest::mouseClick(manager.Frame1000->Command1001, Qt::LeftButton);
    if (!manager.Image101->isVisible())
        qFatal("the transaction manager offers no guided help");
    QTest::mouseClick(manager.Image101, Qt::LeftButton);
    return manager;
}

} // namespace

void startGuidedHelp(TestApp& t, int topicText)
{
    // Calls recorded before this point belong to the test and are kept; the erase at the end
    // removes only those added since.
    const qsizetype recorded = t.dialogs().calls.size();
    qv::App& app = t.app();
    qv::Form7& manager = openTopicList(app);
    // Entries are found by the text number they carry as data, not by their caption; -1 means
    // there is none.
    const int topic = manager.Combo2->findData(topicText);
    if (topic < 0)
        qFatal("the guided help offers no topic %d", topicText);
    manager.Combo2->setCurrentIndex(topic);
    QTest::mouseClick(manager.Command8, Qt::LeftButton);
    t.dialogs().calls.erase(t.dialogs().calls.begin() + recorded, t.dialogs().calls.end());
}

void startGuidedHelp(TestApp& t, const QString& typedTopic)
{
    const qsizetype recorded = t.dialogs().calls.size();
    qv::App& app = t.app();
    qv::Form7& manager = openTopicList(app);
    QLineEdit* box = manager.Combo2->lineEdit();
    // Selected so that the first key replaces what the box held.
    box->selectAll();
    QTest::keyClicks(box, typedTopic);
    if (app.state().WizardTopic != typedTopic)
        qFatal("the typed topic did not reach the guided help");
    t.dialogs().calls.erase(t.dialogs().calls.begin() + recorded, t.dialogs().calls.end());
}

} // namespace qvtest
