/*
 * Runs the label writer's start on a data folder that is sound or has one damaged file. The
 * settings step runs first by itself; the remaining checks run inside the callback given to
 * startLabelWriter, which also records whether the splash is visible. The outcome then splits: a
 * sound folder must reach the main window, a damaged one must stop with one critical message.
 */
#include "labelwriter/LabelWindows.h"
#include "labelwriter/LabelWriterStart.h"
#include "labelwriter/QVBarcodeMain.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "platform/ScriptedDialogs.h"
#include "support/DataFileDamage.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace qv;

class LabelWriterStartTest : public QObject
{
    Q_OBJECT

private slots:
    // The data files other than the settings are checked with the splash in sight. A
    // damaged one ends the start as a start that checks every file first does: named in
    // the message, no main window, nothing written. Sound files go on to the main window.
    void filesCheckedWithTheSplashInSight_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("how");
        // -1 means no file is damaged; the test expects a start exactly when file < 0.
        QTest::newRow("sound files") << -1 << QString();
        QTest::newRow("Stock.db with damaged pages") << int(DataFile::Stock) << "pages";
        QTest::newRow("QVBarcode.db not a database") << int(DataFile::QVBarcode) << "garbage";
        QTest::newRow("Customer.db missing") << int(DataFile::Customer) << "missing";
    }

    void filesCheckedWithTheSplashInSight()
    {
        QFETCH(int, file);
        QFETCH(QString, how);
        qvtest::DamagedFolder shop(file, how);
        auto& [t, path, before, dialogs, app] = shop;
        DataFolderStart::TwoStepStart start(*app);
        QVERIFY(start.settings());
        // Stays false if the callback is never called, so the check after the start also proves
        // that it ran.
        bool splashInSight = false;
        const bool started = startLabelWriter(*app, [&] {
            const LabelSplash* splash = app->loadedForm<LabelSplash>();
            splashInSight = splash && splash->isVisible();
            return start.rest();
        });
        QVERIFY(splashInSight);
        QCOMPARE(started, file < 0);
        QVBarcodeMain* main = app->loadedForm<QVBarcodeMain>();
        if (started) {
            QVERIFY(dialogs->calls.isEmpty());
            QVERIFY(main && main->isVisible());
            QVERIFY(main->holdsKeyboard() && main->focusWidget() == main->Text1);
            main->hide();
            return;
        }
        QVERIFY(!main);
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->calls.first().message.icon, Icon::Critical);
        const QString text = dialogs->calls.first().message.text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        // The application goes before the fingerprints are taken, so writes made while it closes
        // count too. main must not be used after this.
        app.reset();
        QCOMPARE(qvtest::fingerprints(t.folder()), before);
        // Runs after the fingerprint comparison, so this second check cannot affect it.
        QCOMPARE(text, qvtest::messageOfAWholeCheck(t.folder()));
    }
};

QV_TEST(LabelWriterStartTest)
#include "LabelWriterStartTest.moc"
