#include "settings/Form5.h"
#include "settings/MorePrefs.h"
#include "settings/PageFixture.h"
#include "settings/PageTest.h"
#include "settings/Prefs2.h"
#include "support/TestRegistry.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTabBar>
#include <QtTest/qtestspontaneevent.h>

using namespace qv;
using namespace pagetest;
using Page = PreferencePage::Page;

// The close box of a preference page is its OK: the page stores its row and returns, or,
// when a box does not convert, says so and stays with everything typed.
class PageCloseBoxTest : public pagetest::PageTest
{
    Q_OBJECT

    // The operator's close box, delivered as the window system delivers it.
    static void closeBox(QWidget& window)
    {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(&window, &close);
        QCoreApplication::processEvents();
    }

    // The page as a person reaches it: the preferences open on General, then its button.
    PreferencePage& openPage(Page page)
    {
        OpenGeneralPreferences(app());
        auto* general = app().loadedForm<Form5>();
        if (page != Page::Form5)
            QTest::mouseClick(general->pageButton(page), Qt::LeftButton);
        PreferencePage* shown = preferencePages(app()).loaded(page);
        Q_ASSERT(shown && shown->isVisible());
        return *shown;
    }

private slots:
    void closeBoxStoresAndReturns_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::newRow("General, point") << "." << int(Page::Form5) << 3 << "Text16" << "ProfitDef";
        QTest::newRow("General, comma") << "," << int(Page::Form5) << 3 << "Text16" << "ProfitDef";
        QTest::newRow("POS, point") << "." << int(Page::Prefs2) << 1 << "Text11" << "Fee";
        QTest::newRow("POS, comma") << "," << int(Page::Prefs2) << 1 << "Text11" << "Fee";
        QTest::newRow("Printing 1, point") << "." << int(Page::Prefs3) << 1 << "Text207" << "RollSize";
        QTest::newRow("Printing 1, comma") << "," << int(Page::Prefs3) << 1 << "Text207" << "RollSize";
    }

    void closeBoxStoresAndReturns()
    {
        QFETCH(QString, decimal);
        QFETCH(int, page);
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, field);
        t->writeSettingsRow(QStringLiteral("Global3"), {{"DecimalType", decimal}});
        PreferencePage& shown = openPage(Page(page));
        shown.TabStrip1->setCurrentIndex(tab);
        auto* edit = shown.findChild<QLineEdit*>(box);
        QVERIFY(edit && edit->isVisible());

        // Not a number: the close box says so and the page stays with what was typed.
        typeOver(edit, typedNumber(QStringLiteral("4.5.6"), decimal));
        const QString typed = edit->text();
        closeBox(shown);
        QCOMPARE(t->dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(shown.isVisible());
        QCOMPARE(edit->text(), typed);

        typeOver(edit, typedNumber(QStringLiteral("4.5"), decimal));
        closeBox(shown);
        QVERIFY(shown.isHidden());
        QCOMPARE(t->row(DataFile::Prefs, QStringLiteral("Global3")).value(field).toDouble(), 4.5);
    }

    // Pages whose boxes always convert: the close box returns at once.
    void closeBoxReturnsWithoutAQuestion_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Networking") << int(Page::MorePrefs);
        QTest::newRow("Printing 3") << int(Page::Prefs5);
    }

    void closeBoxReturnsWithoutAQuestion()
    {
        QFETCH(int, page);
        PreferencePage& shown = openPage(Page(page));
        QPointer<PreferencePage> alive(&shown);
        closeBox(shown);
        QVERIFY(!alive || alive->isHidden());
        QVERIFY(t->dialogs().messageNumbers().isEmpty());
    }
};

QV_TEST(PageCloseBoxTest)
#include "PageCloseBoxTest.moc"
