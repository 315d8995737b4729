#include "shell/Form3.h"
#include "shell/ShellWiring.h"
#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "support/DataFileDamage.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace qv;

namespace {

// The program's start as main() runs it: the settings checked, the start-up window shown
// before the other files are checked, and the event loop until the program ends or the
// window is usable.
struct Start
{
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<App> app;
    std::unique_ptr<DataFolderStart::TwoStepStart> start;
    Form3* window = nullptr;
    bool settingsOk = false;

    explicit Start(const QString& folder)
    {
        app = qvtest::programOn(folder, dialogs);
        start = std::make_unique<DataFolderStart::TwoStepStart>(*app);
        settingsOk = start->settings();
        if (settingsOk) {
            window = &Form3::showBeforeChecks(*app, [this] { return start->rest(); });
            window->setAutoOkDelay(-1);
        }
    }
    // Runs the program's event loop until the program ends (its code) or the window is
    // usable (2).
    int run()
    {
        QTimer usable;
        QObject::connect(&usable, &QTimer::timeout, [&] {
            if (window->isEnabled() && window->stage() == Form3::Stage::Access)
                QCoreApplication::exit(2);
        });
        usable.start(10);
        QTimer late;
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        late.start(20000);
        return QCoreApplication::exec();
    }
    QString shownText() const { return dialogs->calls.isEmpty() ? QString() : dialogs->calls.first().message.text; }
};

} // namespace

class StartBeforeChecksTest : public QObject
{
    Q_OBJECT

private slots:

    // A start after an end that was not clean reads every file whole; the clean end of
    // that run records each file with that reading, and so does the clean end of the run
    // after it, which only trusted the files: the starts after one clean end and after two
    // in a row read no file whole (the window usable at once), and a file nothing wrote
    // since keeps the first run's reading, so that nothing is due to be read again.
    void startsAfterCleanEndsKeepTheLastReadingOfEveryFile()
    {
        qvtest::TestApp t;
        qvtest::fillInventoryPages(t);
        const QString stock = t.app().data().localPath(DataFile::Stock);
        QStringList names;
        for (DataFile f : DataFolderStart::allDataFiles())
            names << canonicalFileName(f).toLower();
        names.sort();
        // The record as the next start reads it: each file's reading (its change counter
        // then and when it began), by name.
        const auto recorded = [&] {
            QMap<QString, QStringList> readings;
            QFile f(t.path(QStringLiteral(".clean-end")));
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : f.readAll().split('\n')) {
                    const QList<QByteArray> parts = line.split('\t');
                    if (parts.size() == 7)
                        readings.insert(QString::fromUtf8(parts[0]), {QString::fromUtf8(parts[5]), QString::fromUtf8(parts[6])});
                }
            }
            return readings;
        };
        QVERIFY(!QFileInfo::exists(t.path(QStringLiteral(".clean-end"))));
        QMap<QString, QStringList> first;
        const QStringList kinds{QStringLiteral("an end that was not clean"), QStringLiteral("a clean end"),
                                QStringLiteral("two clean ends")};
        for (const QString& kind : kinds) {
            {
                Start s(t.folder());
                QVERIFY2(s.settingsOk, qPrintable(kind));
                QCOMPARE(s.run(), 2);
                QVERIFY(s.dialogs->calls.isEmpty());
                const bool afterCleanEnd = kind != QLatin1String("an end that was not clean");
                for (DataFile f : DataFolderStart::allDataFiles())
                    QVERIFY2(DataFolderStart::readWholeInThisRun(s.app->data().localPath(f)) != afterCleanEnd,
                             qPrintable(kind + QStringLiteral(": ") + canonicalFileName(f)));
                // Nothing has written the stock file since the first run read it.
                QVERIFY2(DataFolderStart::readingWholeDueIn(stock) > 0, qPrintable(kind));
            }
            // The program gone, its clean end as main() records it.
            DataFolderStart::recordCleanEnd(t.folder());
            const QMap<QString, QStringList> record = recorded();
            QCOMPARE(record.keys(), names);
            if (first.isEmpty())
                first = record;
            QCOMPARE(record, first);
            for (const QStringList& reading : record)
                QVERIFY(reading.last().toLongLong() > 0);
        }
    }
    // A data file other than the settings that is damaged, empty or missing is found once
    // the start-up window is up: the window stays inert, the program names the file as a
    // start that checks every file first does, ends with 1, and nothing was written.
    void damagedFileFoundWithTheWindowUpEndsTheProgram_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("afterCleanEnd");
        QTest::newRow("Stock.db with damaged pages") << int(DataFile::Stock) << "pages" << false;
        QTest::newRow("Sales.db not a database, after a clean end") << int(DataFile::Sales) << "garbage" << true;
        QTest::newRow("Customer.db without tables") << int(DataFile::Customer) << "no tables" << false;
        QTest::newRow("LocalTmp.db emptied") << int(DataFile::LocalTmp) << "truncate" << true;
        QTest::newRow("QVBarcode.db missing") << int(DataFile::QVBarcode) << "missing" << false;
    }

    void damagedFileFoundWithTheWindowUpEndsTheProgram()
    {
        QFETCH(int, file);
        QFETCH(QString, how);
        QFETCH(bool, afterCleanEnd);
        qvtest::TestApp t;
        qvtest::fillInventoryPages(t);
        const QString path = t.app().data().localPath(DataFile(file));
        if (afterCleanEnd)
            DataFolderStart::recordCleanEnd(t.folder());
        qvtest::damageDataFile(path, how);
        // Kept aside: the start takes it, and the whole check below reads the same one.
        const QByteArray cleanEnd = [&] {
            QFile f(t.path(QStringLiteral(".clean-end")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The record of the clean end is taken by the start, before anything is written.
        QMap<QString, QByteArray> before = qvtest::fingerprints(t.folder());
        before.remove(QStringLiteral(".clean-end"));

        Start s(t.folder());
        QVERIFY(s.settingsOk);
        QVERIFY(s.window->isVisible());
        // Inert until the files are checked: nothing to press, no close.
        QVERIFY(!s.window->isEnabled());
        QVERIFY(!s.window->Command1->isEnabled());
        QVERIFY(!s.window->Command4->isEnabled());
        QVERIFY(!s.window->close());
        QVERIFY(s.window->isVisible());
        QVERIFY(s.dialogs->calls.isEmpty());

        QCOMPARE(s.run(), 1);
        QCOMPARE(s.dialogs->calls.size(), 1);
        QCOMPARE(s.dialogs->calls.first().message.icon, Icon::Critical);
        const QString text = s.shownText();
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
        QVERIFY(text.contains(s.app->text(2169)));
        // Never usable: not loaded, not enabled.
        QVERIFY(!s.window->isEnabled());
        QCOMPARE(s.window->stage(), Form3::Stage::Loaded);
        s.app.reset();

        QCOMPARE(qvtest::fingerprints(t.folder()), before);
        if (!cleanEnd.isEmpty()) {
            QFile f(t.path(QStringLiteral(".clean-end")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cleanEnd);
        }
        QCOMPARE(text, qvtest::messageOfAWholeCheck(t.folder()));
    }

    // A file broken between runs, its size and time kept, is named in the shop's language
    // with the sentence that Utility restores it, and nothing of what SQLite's check found
    // ("Page 3: btreeInitPage() returns error code 11"): that goes to the log. The program
    // ends and the folder is as it was.
    void damageIsNamedInTheShopsLanguageWithTheFindingsInTheLog()
    {
        qvtest::TestApp t;
        t.chooseLanguage(QStringLiteral("German"));
        qvtest::fillSalesPages(t);
        const QString path = t.app().data().localPath(DataFile::Sales);
        qvtest::damagePagesKeepingStamp(path, 0.35, 0.55);
        const QMap<QString, QByteArray> before = qvtest::fingerprints(t.folder());

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Sales\\.db: .*btreeInitPage\\(\\) returns error code"),
                                            QRegularExpression::DotMatchesEverythingOption));
        Start s(t.folder());
        QVERIFY(s.settingsOk);
        QCOMPARE(s.run(), 1);
        const App& a = *s.app;
        QCOMPARE(a.text(2162), QStringLiteral("ist beschädigt."));
        QCOMPARE(s.shownText(), a.text(2160) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ')
                                    + a.text(2162) + QStringLiteral("\n\n") + a.text(2167) + QStringLiteral("\n\n")
                                    + a.text(2169));
        s.app.reset();
        QCOMPARE(qvtest::fingerprints(t.folder()), before);
    }

    // A damaged settings file stops the start before any window, with the message of a
    // start that checks every file: a second damaged file is named as well.
    void damagedSettingsStopTheStartBeforeAnyWindow()
    {
        qvtest::TestApp t;
        qvtest::fillInventoryPages(t);
        qvtest::damageDataFile(t.app().data().localPath(DataFile::Prefs), QStringLiteral("garbage"));
        qvtest::damageDataFile(t.app().data().localPath(DataFile::Stock), QStringLiteral("pages"));
        const QMap<QString, QByteArray> before = qvtest::fingerprints(t.folder());

        Start s(t.folder());
        QVERIFY(!s.settingsOk);
        QVERIFY(s.app->loadedForms().isEmpty());
        QCOMPARE(s.dialogs->calls.size(), 1);
        const QString text = s.shownText();
        QVERIFY2(text.contains(QDir::toNativeSeparators(t.app().data().localPath(DataFile::Prefs))), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(t.app().data().localPath(DataFile::Stock))), qPrintable(text));
        s.app.reset();
        QCOMPARE(qvtest::fingerprints(t.folder()), before);
        QCOMPARE(text, qvtest::messageOfAWholeCheck(t.folder()));
    }

    // Sound files: the window becomes usable, laid out, scaled and in the language as a
    // start-up window loaded after every check, with the screen's layout scale stored as
    // that load stores it; its OK then goes on to the connection.
    void soundFilesMakeTheWindowUsableAsAWindowLoadedAfterTheChecks()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("Group07"), QStringLiteral("French")}});
        qvtest::fillInventoryPages(t);

        // The reference: every file checked, then the window loaded and shown.
        QMap<QString, QRect> laidOut;
        QMap<QString, QString> texts;
        QString storedScale;
        QString local;
        {
            auto d = std::make_unique<ScriptedDialogs>();
            App app(t.folder(), std::move(d));
            provideShellPorts(app);
            QVERIFY(DataFolderStart::prepare(app));
            Form3& f = qvtest::showStartUp(app);
            for (QWidget* w : f.findChildren<QWidget*>()) {
                if (!w->objectName().isEmpty())
                    laidOut.insert(w->objectName(), w->geometry());
                if (auto* l = qobject_cast<QLabel*>(w))
                    texts.insert(l->objectName(), l->text());
            }
            laidOut.insert(QStringLiteral("Form3"), QRect(QPoint(), f.size()));
            local = f.Command5->text();
            storedScale = app.settings().text(QStringLiteral("ScreenLayoutScale"));
            f.hide();
        }
        QVERIFY(storedScale != QStringLiteral("1"));
        QVERIFY(local != LanguageTexts::builtInText(6));
        {
            // The stored scale made unlike the screen's, to see it stored again.
            auto d = std::make_unique<ScriptedDialogs>();
            App app(t.folder(), std::move(d));
            provideShellPorts(app);
            const auto [table, field] = app.settings().location(QStringLiteral("ScreenLayoutScale"));
            app.settings().storeField(table, field, QStringLiteral("1"));
        }

        Start s(t.folder());
        QVERIFY(s.settingsOk);
        // Shown already in its language and at its size, before the checks.
        QCOMPARE(s.window->Command5->text(), local);
        QCOMPARE(s.window->size(), laidOut.value(QStringLiteral("Form3")).size());
        QCOMPARE(s.run(), 2);
        QVERIFY(s.dialogs->calls.isEmpty());
        QVERIFY(s.start->passed());
        QVERIFY(s.window->holdsKeyboard());
        QCOMPARE(QRect(QPoint(), s.window->size()), laidOut.value(QStringLiteral("Form3")));
        for (QWidget* w : s.window->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty())
                continue;
            QCOMPARE(w->geometry(), laidOut.value(w->objectName()));
            if (auto* l = qobject_cast<QLabel*>(w))
                QCOMPARE(l->text(), texts.value(l->objectName()));
        }
        QCOMPARE(s.app->settings().text(QStringLiteral("ScreenLayoutScale")), storedScale);

        s.window->Command1_Click();
        QCOMPARE(s.window->stage(), Form3::Stage::Waiting);
        QVERIFY(s.window->Command4->isEnabled());
        s.window->hide();
    }
};

QV_TEST(StartBeforeChecksTest)
#include "StartBeforeChecksTest.moc"
