#include "support/TwipRect.h"
#include "core/data/RuntimeState.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/Touch2LB.h"
#include "support/TestRegistry.h"
#include "TouchWindowFixture.h"

#include <QTest>

using namespace qv;
using namespace qvtest;
using namespace touchwin;

class Touch2LBTest : public QObject
{
    Q_OBJECT

private slots:
    // 5 rows of 5 large cells with Done in the 25th, two rows of five group buttons.
    void largeButtonLayout()
    {
        TestApp t;
        prepare(t);
        Touch2LB screen(t.app());
        QCOMPARE(screen.itemButtonCount(), 24);
        QCOMPARE(screen.groupButtonCount(), 10);
        QCOMPARE(screen.itemButton(0)->geometry(), twipRect(120, 240, 1680, 1080));
        QCOMPARE(screen.itemButton(5)->geometry(), twipRect(120, 1320, 1680, 1080)); // Command6 starts row 2
        QCOMPARE(screen.itemButton(23)->objectName(), QStringLiteral("Command24"));
        QCOMPARE(screen.itemButton(23)->geometry(), twipRect(5160, 4560, 1680, 1080));
        QCOMPARE(screen.Command83->geometry(), twipRect(6840, 4560, 1680, 1080));
        QCOMPARE(screen.itemPicture(23)->objectName(), QStringLiteral("Image124"));
        QCOMPARE(screen.groupButton(9)->objectName(), QStringLiteral("Command69"));
        QCOMPARE(screen.groupButton(8)->geometry(), twipRect(4920, 120, 1200, 360));
        QCOMPARE(screen.groupButton(9)->geometry(), twipRect(4920, 480, 1200, 360));
        QCOMPARE(screen.Command100->geometry(), twipRect(6240, 120, 375, 735));
    }

    // Ten groups a page: page 2 shows titles 11 to 20 with their colours, and its tenth
    // button selects group 20. Titles 21 to 40 never appear.
    void tenGroupsAPage()
    {
        TestApp t;
        prepare(t);
        // Group 20's colours as the group editor stores them; the start reads them.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"ButtonColor20\" = 9, \"TextColor20\" = 14"));
        addItems(t, QStringLiteral("G06"), 1, QStringLiteral("f"));
        addItems(t, QStringLiteral("G16"), 1, QStringLiteral("p"));
        addItems(t, QStringLiteral("G20"), 2, QStringLiteral("t"));
        Touch2LB& s = touchwin::open<Touch2LB>(t);
        RuntimeState& st = t.app().state();
        QCOMPARE(s.groupButton(9)->caption(), QStringLiteral("G10"));

        QTest::mouseClick(s.groupButton(5), Qt::LeftButton); // Command65, page 1
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G06"));
        QCOMPARE(shownItems(s), QStringList{QStringLiteral("f001")});

        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QCOMPARE(s.Command100->text(), QStringLiteral("&2"));
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G11"));
        QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G11"));
        QCOMPARE(s.groupButton(9)->caption(), QStringLiteral("G20"));
        QCOMPARE(s.groupButton(9)->backColour(), QColor(0, 0, 255));
        QCOMPARE(s.groupButton(9)->textColour(), QColor(255, 255, 0));
        QTest::mouseClick(s.groupButton(5), Qt::LeftButton); // Command65, page 2
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G16"));
        QTest::mouseClick(s.groupButton(9), Qt::LeftButton); // Command69, page 2
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G20"));
        QCOMPARE(shownItems(s), (QStringList{QStringLiteral("t001"), QStringLiteral("t002")}));
        for (int k = 0; k < s.groupButtonCount(); ++k)
            QVERIFY(s.groupButton(k)->caption() <= QLatin1String("G20"));
    }

    // A group of 30 items: 24 on the first page, 6 on the next with buttons 7 to 24 empty.
    void thirtyItemsPageByTwentyFour()
    {
        TestApp t;
        prepare(t);
        const QStringList items = addItems(t, QStringLiteral("G01"), 30, QStringLiteral("i"));
        Touch2LB& s = open<Touch2LB>(t);
        QCOMPARE(shownItems(s), items.mid(0, 24));
        QVERIFY(s.Command88->isEnabled());
        QTest::mouseClick(s.Command88, Qt::LeftButton);
        QCOMPARE(shownItems(s), items.mid(24));
        for (int slot = 6; slot < 24; ++slot)
            QVERIFY(s.itemCaption(slot).isEmpty());
        QVERIFY(!s.Command88->isEnabled());

        // A press hands over the button's own slot.
        QTest::mouseClick(s.itemButton(2), Qt::LeftButton);
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("i027"));
    }

    // A member or control that only the standard layout has is passed over on this screen.
    void standardOnlyMembersAreHarmless()
    {
        TestApp t;
        prepare(t);
        addItems(t, QStringLiteral("G01"), 3, QStringLiteral("a"));
        Touch2LB& s = open<Touch2LB>(t);
        const QStringList before = shownItems(s);
        // a002 pressed and put back first: it stays the current item.
        QTest::mouseClick(s.itemButton(1), Qt::LeftButton);
        Form55* pc = t.app().loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QTest::mouseClick(pc->Command2, Qt::LeftButton); // Back
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("a002"));
        for (int number : {25, 59, 70, 79, 80, 82}) {
            QVERIFY(!s.commandButton(number));
            QVERIFY(!s.findChild<QWidget*>(QStringLiteral("Command%1").arg(number)));
            s.CommandClick(number);
        }
        QVERIFY(!s.itemButton(24));
        QVERIFY(!s.itemPicture(24));
        QVERIFY(!s.groupButton(10));
        s.setItemCaption(30, QStringLiteral("x"));
        s.setItemLook(30, ItemButtonLook{});
        QTest::ignoreMessage(QtWarningMsg, "QMetaObject::invokeMethod: No such method qv::Touch2LB::Command70_Click()");
        QVERIFY(!QMetaObject::invokeMethod(&s, "Command70_Click"));
        QCOMPARE(shownItems(s), before);
        QCOMPARE(t.app().state().CurrentItem.name, QStringLiteral("a002"));
        QVERIFY(!pc->isVisible());
        QVERIFY(t.dialogs().calls.isEmpty());

        // The large-button names of the shared members answer.
        QVERIFY(QMetaObject::invokeMethod(&s, "TSItemFontNamesLB"));
        QVERIFY(QMetaObject::invokeMethod(&s, "TSGroupsFontNamesLB"));
        QVERIFY(QMetaObject::invokeMethod(&s, "Command60_Click"));
    }

    // The activation sizes the 24 item buttons and 10 group buttons of this layout.
    void activationSizesItsOwnButtons()
    {
        TestApp t;
        prepare(t);
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("Group01"), QStringLiteral("16"));
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("Group02"), QStringLiteral("11"));
        Touch2LB& s = open<Touch2LB>(t);
        for (int slot = 0; slot < 24; ++slot)
            QCOMPARE(s.itemButton(slot)->font().pointSizeF(), 16.0);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(s.groupButton(k)->font().pointSizeF(), 11.0);
    }
};

QV_TEST(Touch2LBTest)
#include "Touch2LBTest.moc"
