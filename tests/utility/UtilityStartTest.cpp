#include "utility/Form1.h"
#include "utility/UtilityStart.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "platform/ScriptedDialogs.h"
#include "support/DataFileDamage.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// The message of the maintenance program's look at every file before its window.
QString messageOfAWholeLook(const QString& folder)
{
    ScriptedDialogs* dialogs = nullptr;
    const std::unique_ptr<App> app = qvtest::programOn(folder, dialogs);
    UtilityStart::prepare(*app);
    return dialogs->calls.isEmpty() ? QString() : dialogs->calls.first().message.text;
}

} // namespace

class UtilityStartTest : public QObject
{
    Q_OBJECT

private slots:
    // The window comes up once the settings file is checked; the other files are checked
    // with it in sight and inert. A damaged one is named as the look at every file names
    // it, before what the window's activation says (here that no backup folder was
    // chosen), and the checks write nothing; the window is then usable.
    void filesCheckedWithTheWindowUp_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("how");
        QTest::newRow("sound files") << -1 << QString();
        QTest::newRow("Stock.db with damaged pages") << int(DataFile::Stock) << "pages";
        QTest::newRow("Sales.db not a database") << int(DataFile::Sales) << "garbage";
        QTest::newRow("LocalTmp.db emptied") << int(DataFile::LocalTmp) << "truncate";
    }

    void filesCheckedWithTheWindowUp()
    {
        QFETCH(int, file);
        QFETCH(QString, how);
        qvtest::DamagedFolder shop(file, how);
        auto& [t, path, before, dialogs, app] = shop;
        UtilityStart::TwoSteps start(*app);
        QVERIFY(start.settings().isEmpty());
        QString text;
        {
            Form1 window(*app);
            window.closeWaitMs = 0;
            window.playSound = {};
            bool inertWhileChecked = false;
            QMap<QString, QByteArray> afterChecks;
            window.checkOnceShown([&] {
                inertWhileChecked = window.isVisible() && !window.isEnabled();
                QCOMPARE(start.rest().isEmpty(), file < 0);
                afterChecks = qvtest::fingerprints(t.folder());
            });
            window.show();
            QVERIFY(!window.isEnabled());
            QVERIFY(!window.Command1->isEnabled());
            QVERIFY(dialogs->calls.isEmpty());

            QTRY_VERIFY(window.isEnabled());
            QVERIFY(inertWhileChecked);
            QCOMPARE(afterChecks, before);
            QCOMPARE(dialogs->calls.size(), file < 0 ? 1 : 2);
            QCOMPARE(dialogs->calls.last().message.text, app->text(2333));
            if (file >= 0) {
                text = dialogs->calls.first().message.text;
                QCOMPARE(dialogs->calls.first().message.icon, Icon::Exclamation);
                QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
            }
            QVERIFY(window.Command1->isEnabled());
            window.hide();
        }
        app.reset();
        if (file >= 0)
            QCOMPARE(text, messageOfAWholeLook(t.folder()));
    }
};

QV_TEST(UtilityStartTest)
#include "UtilityStartTest.moc"
