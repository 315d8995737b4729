#include "utility/Form1.h"
#include "utility/UtilityStart.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "platform/ScriptedDialogs.h"
#include "support/DataFileDamage.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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

    // A file broken between runs, its size and time kept, is named in the shop's language
    // wherever the maintenance program's checks meet it: at its start (with the sentence
    // that it restores the file), when it is backed up and when it is compacted. Nothing
    // of what SQLite's check found ("Page 3: btreeInitPage() returns error code 11") or said
    // ("database disk image is malformed") is in a message: it goes to the log. The file stays as it was, and no copy of it is kept.
    void damageIsNamedInTheShopsLanguageWithTheFindingsInTheLog()
    {
        qvtest::TestApp t;
        t.chooseLanguage(QStringLiteral("German"));
        qvtest::fillSalesPages(t);
        const QString path = t.app().data().localPath(DataFile::Sales);
        qvtest::damagePagesKeepingStamp(path, 0.35, 0.55);
        const QString backups = t.path(QStringLiteral("backups/"));
        Form1::writeBUPath(t.path(QStringLiteral("BUPath")), backups);
        const QByteArray damaged = qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db"));
        // What the checks found, page by page.
        const QRegularExpression findings(QStringLiteral("Sales\\.db: .*btreeInitPage\\(\\) returns error code"),
                                          QRegularExpression::DotMatchesEverythingOption);

        ScriptedDialogs* dialogs = nullptr;
        std::unique_ptr<App> app = qvtest::programOn(t.folder(), dialogs);
        UtilityStart::TwoSteps start(*app);
        QVERIFY(start.settings().isEmpty());
        Form1 window(*app);
        window.closeWaitMs = 0;
        window.playSound = {};
        window.checkOnceShown([&] { QCOMPARE(start.rest().size(), 1); });
        QTest::ignoreMessage(QtWarningMsg, findings);
        window.show();
        QTRY_VERIFY(window.isEnabled());
        const QString named = app->text(2160) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ')
                              + app->text(2162);
        QCOMPARE(app->text(2162), QStringLiteral("ist beschädigt."));
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->calls.first().message.text, named + QStringLiteral("\n\n") + app->text(2167));

        const auto onlySales = [&] {
            for (QCheckBox* box : window.findChildren<QCheckBox*>())
                box->setChecked(box == window.Check4);
        };
        // The backup copies the damaged pages as they are; the copy's check refuses it.
        onlySales();
        dialogs->clear();
        QTest::ignoreMessage(QtWarningMsg, findings);
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(dialogs->messageNumbers(), (QList<int>{2078, 2080}));
        QCOMPARE(dialogs->calls.last().message.text, app->text(2080) + QStringLiteral("\n\n") + named);
        QVERIFY(!QFileInfo::exists(QDir(backups).filePath(QStringLiteral("Sales.db"))));

        // "Compact data before backup?" ticked, as it is by default: the rebuild meets the
        // damage itself and names it the same way, SQLite's words going to the log.
        onlySales();
        window.Check10->setChecked(true);
        dialogs->clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Sales\\.db: database disk image is malformed")));
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(dialogs->messageNumbers(), (QList<int>{2078, 2080}));
        QCOMPARE(dialogs->calls.last().message.text, app->text(2080) + QStringLiteral("\n\n") + named);
        QVERIFY(!QFileInfo::exists(QDir(backups).filePath(QStringLiteral("Sales.db"))));
        QCOMPARE(QDir(backups).entryList({QStringLiteral(".*partial*")}, QDir::Files | QDir::Hidden), QStringList());

        // A damaged file is not compacted over itself.
        onlySales();
        dialogs->clear();
        QTest::ignoreMessage(QtWarningMsg, findings);
        QTest::mouseClick(window.Command4, Qt::LeftButton);
        QCOMPARE(dialogs->messageNumbers(), (QList<int>{2090, 2302}));
        QCOMPARE(dialogs->calls.last().message.text, app->text(2997) + QStringLiteral("\n\n") + app->text(2302)
                                                         + QLatin1Char('\n') + named);
        window.hide();
        app.reset();
        QCOMPARE(qvtest::fingerprints(t.folder()).value(QStringLiteral("Sales.db")), damaged);
    }
};

QV_TEST(UtilityStartTest)
#include "UtilityStartTest.moc"
