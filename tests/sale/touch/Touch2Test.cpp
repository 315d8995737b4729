#include "core/NumericGuards.h"
#include "platform/NumberText.h"
#include "support/TwipRect.h"
#include "checkout/Form17.h"
#include "core/ScreenScaling.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "shell/Form14.h"
#include "sale/touch/ItemButtonRecord.h"
#include "sale/touch/StatusBar.h"
#include "sale/touch/Touch2.h"
#include "support/ShopSteps.h"
#include "support/TestRegistry.h"
#include "TouchWindowFixture.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qv;
using namespace qvtest;
using namespace touchwin;

namespace {


QStringList names(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

} // namespace

class Touch2Test : public QObject
{
    Q_OBJECT

private slots:
    // The standard layout as designed: 9 rows of 7 item cells with Done in the last, the
    // pictures over their buttons, two rows of ten group buttons, the hidden default button
    // outside the window.
    void standardLayout()
    {
        TestApp t;
        prepare(t);
        Touch2 screen(t.app());
        QCOMPARE(screen.itemButtonCount(), 62);
        QCOMPARE(screen.groupButtonCount(), 20);
        QCOMPARE(screen.itemButton(0)->objectName(), QStringLiteral("Command1"));
        QCOMPARE(screen.itemButton(0)->geometry(), twipRect(120, 240, 1200, 600));
        QCOMPARE(screen.itemButton(7)->geometry(), twipRect(120, 840, 1200, 600)); // Command8 starts row 2
        QCOMPARE(screen.itemButton(56)->objectName(), QStringLiteral("Command57"));
        QCOMPARE(screen.itemButton(56)->geometry(), twipRect(120, 5040, 1200, 600));
        QCOMPARE(screen.itemButton(61)->objectName(), QStringLiteral("Command82"));
        QCOMPARE(screen.itemButton(61)->geometry(), twipRect(6120, 5040, 1200, 600));
        QCOMPARE(screen.Command83->geometry(), twipRect(7320, 5040, 1200, 600));
        QCOMPARE(screen.itemPicture(61)->objectName(), QStringLiteral("Image182"));
        QCOMPARE(screen.itemPicture(61)->geometry(), screen.itemButton(61)->geometry());
        QCOMPARE(screen.groupButton(0)->geometry(), twipRect(120, 120, 600, 360));
        QCOMPARE(screen.groupButton(1)->geometry(), twipRect(120, 480, 600, 360));
        QCOMPARE(screen.groupButton(19)->objectName(), QStringLiteral("Command79"));
        QCOMPARE(screen.groupButton(19)->geometry(), twipRect(5520, 480, 600, 360));
        QVERIFY(screen.Command101->mapTo(&screen, QPoint(0, 0)).y() > screen.height());
        QVERIFY(screen.Frame7->isHidden());
        QVERIFY(screen.Frame8->isHidden());
        QVERIFY(screen.DBGrid1->isHidden());
        QCOMPARE(screen.Command100->text(), QStringLiteral("&1"));
        QCOMPARE(screen.commandButton(70), screen.groupButton(10));
        QCOMPARE(screen.commandButton(81), screen.itemButton(60));
    }

    // The first activation puts group page 1 on the group buttons and loads group 1; a
    // group button loads its group, bold, from the inventory; the arrows page through it.
    void groupButtonsFillItemButtons()
    {
        TestApp t;
        prepare(t);
        addItems(t, QStringLiteral("G01"), 3, QStringLiteral("a"));
        addItems(t, QStringLiteral("G02"), 70, QStringLiteral("b"));
        Touch2& s = openAtTable<Touch2>(t);
        RuntimeState& st = t.app().state();

        QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G01"));
        QCOMPARE(s.groupButton(19)->caption(), QStringLiteral("G20"));
        QCOMPARE(shownItems(s), names(QStringLiteral("a"), 1, 3));
        QVERIFY(!s.Command88->isEnabled());
        QCOMPARE(st.TouchScreenSetUpDone, qint16(1));

        QTest::mouseClick(s.groupButton(1), Qt::LeftButton); // Command61: group 2
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G02"));
        QCOMPARE(shownItems(s), names(QStringLiteral("b"), 1, 62));
        QCOMPARE(s.itemButton(61)->caption(), QStringLiteral("b062"));
        QVERIFY(s.groupButton(1)->font().bold());
        QVERIFY(!s.groupButton(0)->font().bold());
        QVERIFY(s.Command87->isEnabled() && s.Command88->isEnabled());
        QCOMPARE(s.windowTitle(),
                 QStringLiteral("Quorva - G02. Price A. Inventory levels not maintained. Trans No 1 ... Table 4"));
        QCOMPARE(st.ButtonLoadMode, qint16(0));
        QCOMPARE(st.GroupJustLoaded, qint16(0));

        QTest::mouseClick(s.Command88, Qt::LeftButton);
        QCOMPARE(shownItems(s), names(QStringLiteral("b"), 63, 70));
        QVERIFY(!s.Command88->isEnabled());
        QTest::mouseClick(s.Command87, Qt::LeftButton);
        QCOMPARE(s.itemButton(0)->caption(), QStringLiteral("b070"));
        QCOMPARE(s.itemButton(61)->caption(), QStringLiteral("b009"));

        // A group without items leaves the page empty.
        QTest::mouseClick(s.groupButton(4), Qt::LeftButton);
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G05"));
        QVERIFY(shownItems(s).isEmpty());
    }

    // The page button shows group titles 21 to 40 and selects group 21; again, page 1 and
    // group 1. A group button on page 2 selects the title 20 further on.
    void pageButtonTogglesGroupPages()
    {
        TestApp t;
        prepare(t);
        addItems(t, QStringLiteral("G01"), 2, QStringLiteral("a"));
        addItems(t, QStringLiteral("G21"), 2, QStringLiteral("u"));
        addItems(t, QStringLiteral("G26"), 1, QStringLiteral("z"));
        Touch2& s = open<Touch2>(t);
        RuntimeState& st = t.app().state();

        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QCOMPARE(s.Command100->text(), QStringLiteral("&2"));
        QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G21"));
        QCOMPARE(s.groupButton(19)->caption(), QStringLiteral("G40"));
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G21"));
        QCOMPARE(shownItems(s), names(QStringLiteral("u"), 1, 2));
        QVERIFY(s.groupButton(0)->font().bold());

        QTest::mouseClick(s.groupButton(5), Qt::LeftButton); // Command65 on page 2
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G26"));
        QCOMPARE(shownItems(s), QStringList{QStringLiteral("z001")});

        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QCOMPARE(s.Command100->text(), QStringLiteral("&1"));
        QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G01"));
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G01"));
        QCOMPARE(shownItems(s), names(QStringLiteral("a"), 1, 2));
        QTest::mouseClick(s.groupButton(5), Qt::LeftButton); // Command65 on page 1
        QCOMPARE(st.CurrentTouchGroup, QStringLiteral("G06"));
    }

    // Group colours by page: 100 is the default button colour, a value outside the
    // palette leaves the colour, an empty text colour is black where black reads; on a
    // dark button (dark red, purple) the caption is white.
    void groupCaptionColours()
    {
        TestApp t;
        prepare(t);
        // The colours as the group editor stores them; the start reads them.
        t.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"ButtonColor1\" = '100', \"ButtonColor2\" = '4', "
                                                  "\"ButtonColor3\" = '99', \"TextColor1\" = '12', \"TextColor2\" = NULL, "
                                                  "\"TextColor3\" = '100', \"ButtonColor21\" = '2', "
                                                  "\"ButtonColor4\" = '5', \"ButtonColor5\" = '14'"));
        Touch2& s = open<Touch2>(t);
        // The default button colour: the start-up window's back colour, taken as it showed.
        const QColor standard = QApplication::palette().color(QPalette::Window);

        QCOMPARE(s.groupButton(0)->backColour(), standard);
        QCOMPARE(s.groupButton(1)->backColour(), QColor(128, 0, 0));
        QVERIFY(!s.groupButton(2)->backColour().isValid());
        QCOMPARE(s.groupButton(0)->textColour(), QColor(255, 0, 0));
        QCOMPARE(s.groupButton(1)->textColour(), QColor(255, 255, 255));
        QVERIFY(!s.groupButton(2)->textColour().isValid());
        QCOMPARE(s.groupButton(3)->backColour(), QColor(128, 0, 128));
        QCOMPARE(s.groupButton(3)->textColour(), QColor(255, 255, 255));
        QCOMPARE(s.groupButton(4)->textColour(), QColor(0, 0, 0)); // on light yellow

        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QCOMPARE(s.groupButton(0)->backColour(), QColor(0, 128, 0));
        QCOMPARE(s.groupButton(0)->caption(), QStringLiteral("G21"));
        QTest::mouseClick(s.Command100, Qt::LeftButton);
        QCOMPARE(s.groupButton(0)->backColour(), standard);
        QCOMPARE(s.groupButton(1)->backColour(), QColor(128, 0, 0));
    }

    // F6 steps A, B, C, Special and back to A: the station's level is stored, the page is
    // reloaded at the new level and the level is flashed.
    void priceLevelKeyCycles()
    {
        TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 1.0},
                   {QStringLiteral("PriceInclTax"), 1.1},
                   {QStringLiteral("PriceExclTaxB"), 2.0},
                   {QStringLiteral("PriceInclTaxB"), 2.2},
                   {QStringLiteral("PriceExclTaxC"), 3.0},
                   {QStringLiteral("PriceInclTaxC"), 3.3},
                   {QStringLiteral("SpecExcl"), 4.0},
                   {QStringLiteral("SpecIncl"), 4.4}});
        Touch2& s = open<Touch2>(t);
        App& a = t.app();
        const ItemButtonSlot& slot0 = ItemButtonTable::of(a).slot(0);
        QCOMPARE(slot0.record.ButtonPriceInclTax, QStringLiteral("1.10"));

        bool flashed = false;
        QTimer::singleShot(100, this, [&] { flashed = s.Frame8->isVisible(); });
        const std::pair<const char*, const char*> steps[] = {
            {"Price B", "2.20"}, {"Price C", "3.30"}, {"Special", "4.40"}, {"Price A", "1.10"}};
        for (const auto& [level, price] : steps) {
            QTest::keyClick(s.Text18, Qt::Key_F6);
            QCOMPARE(a.state().CurrentPriceGroup, QString::fromLatin1(level));
            QCOMPARE(s.Label3->text(), QString::fromLatin1(level));
            QCOMPARE(a.settings().text(QStringLiteral("StationPriceGroup")), QString::fromLatin1(level));
            QCOMPARE(slot0.record.ButtonPriceInclTax, QString::fromLatin1(price));
            QCOMPARE(s.itemCaption(0), QStringLiteral("Tea"));
            QVERIFY(s.Frame8->isHidden());
        }
        QVERIFY(flashed);

        // A station level that is none of the four stays, and the page is still reloaded.
        const auto [table, field] = a.settings().location(QStringLiteral("StationPriceGroup"));
        a.settings().storeField(table, field, QStringLiteral("Staff"));
        s.setItemCaption(0, QString());
        QTest::keyClick(s.Text18, Qt::Key_F6);
        QCOMPARE(a.state().CurrentPriceGroup, QStringLiteral("Staff"));
        QCOMPARE(s.Label3->text(), QStringLiteral("Price A"));
        QCOMPARE(s.itemCaption(0), QStringLiteral("Tea"));
        QCOMPARE(slot0.record.ButtonPriceInclTax, QStringLiteral("1.10"));
    }

    // A button or its picture sells the item through the Price Computer; a group button
    // takes the pictures off and empties the page, and an empty button sells nothing.
    void itemButtonsAndPicturesSell()
    {
        TestApp t;
        prepare(t);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(t.path(QStringLiteral("tea.png"))));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("T4"), QStringLiteral("tea.png")},
                   {QStringLiteral("YN1"), 1},
                   {QStringLiteral("PriceExclTax"), 1.0},
                   {QStringLiteral("PriceInclTax"), 1.1},
                   {QStringLiteral("TaxRate"), 10.0},
                   {QStringLiteral("StockCount"), 5}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Fish & Chips")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("T2"), 12},
                   {QStringLiteral("PriceExclTax"), 3.0},
                   {QStringLiteral("PriceInclTax"), 3.3},
                   {QStringLiteral("StockCount"), 7}});
        Touch2& s = open<Touch2>(t);
        App& a = t.app();
        RuntimeState& st = a.state();

        // Fish & Chips comes first by name; its "&" is shown, not taken for a mnemonic.
        QCOMPARE(s.itemCaption(0), QStringLiteral("Fish & Chips"));
        QCOMPARE(s.itemButton(0)->text(), QStringLiteral("Fish && Chips"));
        QCOMPARE(s.itemButton(0)->backColour(), QColor(255, 0, 0));
        ItemPicture* picture = s.itemPicture(1);
        QVERIFY(picture->hasPicture());
        QVERIFY(picture->inFront());
        QVERIFY(!s.itemPicture(0)->inFront());

        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Tea"));
        QCOMPARE(formatMoney(a, st.CurrentItem.priceInclTax), QStringLiteral("1.10"));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Tea"));

        // The screen waits while the Price Computer holds the line; Back returns to it.
        QVERIFY(!s.isEnabled());
        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Tea"));
        QTest::mouseClick(pc->Command2, Qt::LeftButton);
        QVERIFY(s.isEnabled());
        QVERIFY(!pc->isVisible());

        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Fish & Chips"));
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Fish & Chips"));
        pc->PriceComputerBack();

        // Hovering shows the slot's tooltip text.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(s.itemButton(0), &enter);
        QCOMPARE(s.itemButton(0)->toolTip(), ItemButtonTable::of(a).slot(0).ButtonTooltipTexts);
        QVERIFY(s.itemButton(0)->toolTip().contains(QStringLiteral("Fish & Chips $3.30")));

        QTest::mouseClick(s.groupButton(1), Qt::LeftButton); // an empty group
        QVERIFY(!picture->hasPicture());
        QVERIFY(!picture->inFront());
        // The default button colour: the start-up window's back colour, taken as it showed.
        QCOMPARE(s.itemButton(0)->backColour(), QApplication::palette().color(QPalette::Window));
        QVERIFY(shownItems(s).isEmpty());
        // An empty button leaves the item put back before as the current one.
        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Fish & Chips"));
        QVERIFY(!pc->isVisible());
        QApplication::sendEvent(s.itemButton(0), &enter);
        QVERIFY(s.itemButton(0)->toolTip().isEmpty());
    }

    // Enter in the entry box presses the hidden default button: the code is looked up, the
    // Price Computer opens on the item, the box is emptied and the totals are shown. A code
    // that is not in the inventory gives message 1297 and stays selected.
    void enterInEntryBoxRunsLookup()
    {
        TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Milk")},
                   {QStringLiteral("Group"), QStringLiteral("G05")},
                   {QStringLiteral("BarcodeNo"), QStringLiteral("9300")},
                   {QStringLiteral("StockNo"), QStringLiteral("M1")},
                   {QStringLiteral("PriceExclTax"), 2.0},
                   {QStringLiteral("PriceInclTax"), 2.2},
                   {QStringLiteral("TaxRate"), 10.0},
                   {QStringLiteral("Cost"), 1.5},
                   {QStringLiteral("StockCount"), 40}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Wine")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 10.0},
                   {QStringLiteral("PriceInclTax"), 12.5},
                   {QStringLiteral("TaxRate"), 25.0}});
        storeAutoReturn(t);
        Touch2& s = open<Touch2>(t);
        App& a = t.app();
        RuntimeState& st = a.state();
        // A line sold first: the sale stands at 12.50, 10.00 without tax.
        QVERIFY(sellOnButton(t, s, 0));

        // An empty box does nothing.
        QTest::keyClick(s.Text18, Qt::Key_Return);
        QVERIFY(t.dialogs().calls.isEmpty());
        QVERIFY(!a.loadedForm<Form55>() || !a.loadedForm<Form55>()->isVisible());

        s.Text18->setFocus();
        QTest::keyClicks(s.Text18, QStringLiteral("9300"));
        QTest::keyClick(s.Text18, Qt::Key_Return);
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Milk"));
        QCOMPARE(st.CurrentItem.cost, 1.5);
        QVERIFY(s.Text18->text().isEmpty());
        QCOMPARE(s.Text16->text(), QStringLiteral("12.50"));
        QCOMPARE(s.Text17->text(), QStringLiteral("10.00"));
        Form55* pc = a.loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QCOMPARE(pc->LineItem->text(), QStringLiteral("Milk"));
        QVERIFY(t.dialogs().calls.isEmpty());

        pc->PriceComputerBack();
        s.Text18->setText(QStringLiteral("nope"));
        QTest::keyClick(s.Text18, Qt::Key_Return);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1297});
        QCOMPARE(s.Text18->text(), QStringLiteral("nope"));
        QCOMPARE(s.Text18->selectedText(), QStringLiteral("nope"));
        QVERIFY(!pc->isVisible());
    }

    // Several items on one barcode: the chooser waits with the rest of the screen locked
    // (log-in excepted, function keys ignored) and sells the item shown at OK.
    void chooserPicksAmongSharedBarcode()
    {
        TestApp t;
        prepare(t);
        for (const auto& [name, group] : {std::pair{"Apple red", "G01"}, std::pair{"Apple green", "G01"},
                                          std::pair{"Apple yellow", "G02"}})
            t.addItem({{QStringLiteral("Item"), QString::fromLatin1(name)},
                       {QStringLiteral("Group"), QString::fromLatin1(group)},
                       {QStringLiteral("BarcodeNo"), QStringLiteral("777")},
                       {QStringLiteral("CommonBC"), 1}});
        Touch2& s = open<Touch2>(t);
        RuntimeState& st = t.app().state();

        bool shown = false, locked = false, loginFree = false;
        QString first, last, pastLast;
        QTimer::singleShot(0, this, [&] {
            shown = s.Frame7->isVisible();
            locked = !s.Frame3->isEnabled() && !s.Frame1->isEnabled() && !s.Command84->isEnabled()
                && !s.Image4->isEnabled() && !s.Frame5->isEnabled();
            loginFree = s.Frame9->isEnabled() && s.Image15->isEnabled();
            first = s.SelectName->text();
            QTest::keyClick(s.SelectOK, Qt::Key_F12); // ignored while choosing
            s.SelectLast->click();
            last = s.SelectName->text();
            s.SelectNext->click();
            pastLast = s.SelectName->text();
            s.SelectOK->click();
        });
        s.Text18->setText(QStringLiteral("777"));
        QTest::keyClick(s.Text18, Qt::Key_Return);

        QVERIFY(shown);
        QVERIFY(locked);
        QVERIFY(loginFree);
        QCOMPARE(first, QStringLiteral("Apple green"));
        QCOMPARE(last, QStringLiteral("Apple yellow"));
        QCOMPARE(pastLast, QStringLiteral("Apple yellow"));
        QCOMPARE(st.CurrentItem.name, QStringLiteral("Apple yellow"));
        QVERIFY(t.dialogs().calls.isEmpty());
        QVERIFY(s.Frame7->isHidden());
        // The locks are off again; the screen itself waits for the Price Computer.
        QVERIFY(s.Frame3->isEnabledTo(&s) && s.Command84->isEnabledTo(&s) && s.Frame5->isEnabledTo(&s));
        QVERIFY(!s.isEnabled());
        QCOMPARE(st.SelectItemChosen, qint16(0));
        QVERIFY(!s.chooserOpen());
    }

    // The chooser holds the keyboard: OK has it when the chooser opens and again after a
    // step, so Enter sells the item shown.
    void chooserConfirmsWithEnter()
    {
        TestApp t;
        prepare(t);
        for (const char* name : {"Pear red", "Pear green"})
            t.addItem({{QStringLiteral("Item"), QString::fromLatin1(name)},
                       {QStringLiteral("Group"), QStringLiteral("G01")},
                       {QStringLiteral("BarcodeNo"), QStringLiteral("555")},
                       {QStringLiteral("CommonBC"), 1}});
        Touch2& s = open<Touch2>(t);

        bool okHadKeyboard = false, okKeptKeyboard = false;
        QString shown;
        QTimer::singleShot(0, this, [&] {
            okHadKeyboard = s.focusWidget() == s.SelectOK;
            QTest::mouseClick(s.SelectNext, Qt::LeftButton);
            okKeptKeyboard = s.focusWidget() == s.SelectOK;
            shown = s.SelectName->text();
            QTest::keyClick(s.focusWidget(), Qt::Key_Return);
        });
        s.Text18->setText(QStringLiteral("555"));
        QTest::keyClick(s.Text18, Qt::Key_Return);

        QVERIFY(okHadKeyboard);
        QVERIFY(okKeptKeyboard);
        QVERIFY(s.Frame7->isHidden());
        QVERIFY(!s.chooserOpen());
        QCOMPARE(t.app().state().CurrentItem.name, shown);
    }

    // The Grid button shows the lines of the sale in hand, nine read-only columns, the
    // last line current; again, it hides them. The lines of another sale in the shared
    // open-sale file (another till's, or one parked) are not listed.
    void gridShowsOpenLines()
    {
        TestApp t;
        prepare(t);
        Touch2& s = open<Touch2>(t);
        RuntimeState& st = t.app().state();
        const int inHand = st.CurrentStn;
        addOpenLine(t, inHand, QStringLiteral("Tea"), 2, 1);
        addOpenLine(t, inHand + 1, QStringLiteral("Bread"), 1, 4);
        addOpenLine(t, inHand, QStringLiteral("Cake"), 1, 3);
        QVERIFY(s.DBGrid1->isHidden());

        QTest::mouseClick(s.Command85, Qt::LeftButton);
        QVERIFY(!s.DBGrid1->isHidden());
        QCOMPARE(st.SaleGridVisible, qint16(1));
        QStandardItemModel* lines = s.Data2();
        QCOMPARE(lines->rowCount(), 2);
        QStringList visible;
        for (int c = 0; c < lines->columnCount(); ++c)
            if (!s.DBGrid1->isColumnHidden(c))
                visible << lines->headerData(c, Qt::Horizontal).toString();
        // The operator reads short captions, never the table's field names.
        QCOMPARE(visible, (QStringList{QStringLiteral("No"), QStringLiteral("Code"), QStringLiteral("Item"),
                                       QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Incl tax"),
                                       QStringLiteral("Total"), QStringLiteral("Total incl"), QStringLiteral("Ref")}));
        QCOMPARE(s.DBGrid1->currentIndex().row(), 1);
        QCOMPARE(lines->index(1, 5).data().toString(), QStringLiteral("Cake"));
        auto* money = dynamic_cast<QStyledItemDelegate*>(s.DBGrid1->itemDelegateForColumn(7));
        QVERIFY(money);
        QCOMPARE(money->displayText(lines->index(1, 7).data(), QLocale()), QStringLiteral("$3.00"));
        QVERIFY(!(lines->flags(lines->index(0, 5)) & Qt::ItemIsEditable));
        QCOMPARE(s.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);

        // A line accepted meanwhile shows at the next refresh.
        addOpenLine(t, inHand, QStringLiteral("Jam"), 1, 2);
        s.RefreshSaleGrid();
        QCOMPARE(lines->rowCount(), 3);
        QCOMPARE(s.DBGrid1->currentIndex().row(), 2);

        QTest::mouseClick(s.Command85, Qt::LeftButton);
        QVERIFY(s.DBGrid1->isHidden());
        QCOMPARE(st.SaleGridVisible, qint16(0));
    }

    void shiftGridMovesBetweenItsPlaces_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("raised"); // left, top, width, height in twips
        QTest::addColumn<QRectF>("normal");
        QTest::addColumn<bool>("firstRaises");
        QTest::newRow("9600 twips") << 1.0 << QRectF(360, 3360, 8195, 2175) << QRectF(120, 5760, 7455, 975) << true;
        QTest::newRow("factor 1.25") << 1.25 << QRectF(450, 4200, 10243.75, 2718.75)
                                     << QRectF(150, 7200, 9318.75, 1218.75) << true;
        QTest::newRow("factor 1.3 takes the last band")
            << 1.3 << QRectF(360, 3360, 8195, 2175) << QRectF(120, 5760, 7455, 975) << true;
        QTest::newRow("factor 1.6") << 1.6 << QRectF(576, 5376, 13112, 3480) << QRectF(192, 9216, 11928, 1560) << true;
        QTest::newRow("factor 1.8") << 1.8 << QRectF(648, 6048, 14751, 3915) << QRectF(216, 10368, 13419, 1755) << true;
        // On the widest band a grid anywhere outside 12280 to 12290 counts as raised.
        QTest::newRow("factor 2") << 2.0 << QRectF(767.88, 7166.88, 16390, 4639.275)
                                  << QRectF(255.96, 12286.08, 14910, 2079.675) << false;
    }

    void shiftGridMovesBetweenItsPlaces()
    {
        QFETCH(double, scale);
        QFETCH(QRectF, raised);
        QFETCH(QRectF, normal);
        QFETCH(bool, firstRaises);
        TestApp t;
        prepare(t);
        Touch2& s = open<Touch2>(t);
        // The station's screen, as the start-up window measures it when it scales itself:
        // 640 pixels across is the design width.
        QWidget startUpWindow;
        ScaleFormToScreen(t.app(), startUpWindow, QSize(qRound(640 * scale), qRound(480 * scale)));
        const auto px = [](const QRectF& r) { return twipRect(r.left(), r.top(), r.width(), r.height()); };
        const QRect first = px(firstRaises ? raised : normal);
        const QRect second = px(firstRaises ? normal : raised);

        s.ToggleSaleGrid();
        QTest::mouseClick(s.DBGrid1->viewport(), Qt::LeftButton); // a click on the grid
        QCOMPARE(s.DBGrid1->geometry(), first);
        s.ShiftGrid();
        QCOMPARE(s.DBGrid1->geometry(), second);
        s.ShiftGrid();
        QCOMPARE(s.DBGrid1->geometry(), first);
    }

    // Auto/Man: the caption, the stored mode, the Price Computer's place (parked in Auto
    // without display time) and the mode panel while the transaction set is shown.
    void autoManToggle()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        Touch2& s = openAtTable<Touch2>(t);
        RuntimeState& st = a.state();
        Form55& pc = a.form<Form55>();
        QCOMPARE(s.Command84->text(), QStringLiteral("&Man"));
        QCOMPARE(st.TransManagerMode, QStringLiteral("Man"));
        QVERIFY(!pc.isParked());
        // No number is taken before the sale's first line.
        QCOMPARE(s.StatusBar1->panelText(1), QStringLiteral("Ref No: 0 - Price A"));
        QCOMPARE(s.StatusBar1->panelText(2), QStringLiteral("Mode: MAN"));

        QTest::mouseClick(s.Command84, Qt::LeftButton);
        QCOMPARE(s.Command84->text(), QStringLiteral("&Auto"));
        QCOMPARE(st.TransManagerMode, QStringLiteral("Auto"));
        QVERIFY(a.settings().flag(QStringLiteral("AutoEntryMode")));
        QVERIFY(pc.isParked());
        QCOMPARE(s.StatusBar1->panelText(2), QStringLiteral("Mode: AUTO"));

        // With the station set shown the mode panel is left alone.
        QTest::mouseClick(s.StatusBar1, Qt::LeftButton);
        QCOMPARE(s.StatusBar1->panelText(1), QStringLiteral("STN: 1 - Table 4"));
        QTest::mouseClick(s.Command84, Qt::LeftButton);
        QCOMPARE(s.Command84->text(), QStringLiteral("&Man"));
        QVERIFY(!a.settings().flag(QStringLiteral("AutoEntryMode")));
        QVERIFY(!pc.isParked());
        QCOMPARE(s.StatusBar1->panelText(2), QStringLiteral("Printer: A4"));
    }

    // Every activation shows the other panel set; the station set and the transaction set
    // as the settings and the sale state say.
    void statusBarTakesTurns()
    {
        TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("Group"), QStringLiteral("G01")}});
        // Each line's default quantity as the Price Computer keeps it; cash rounding off.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = '2'"));
        storeSetting(t, QStringLiteral("CashRoundingOff"), 1);
        // Started on the server's data, Ann logged in on a new transaction at "Table 4" with
        // job costing chosen; stock levels then ticked on the settings page.
        storeLogInByName(t, QStringLiteral("Ann"));
        const auto atManager = [](Form7& manager) {
            chooseUserForNewTransaction(manager, QStringLiteral("Ann"), QStringLiteral("Table 4"));
            QTest::mouseClick(manager.Option4, Qt::LeftButton);
        };
        Touch2& s = open<Touch2>(t, atManager, Data::Remote);
        t.app().settings().storeField(QStringLiteral("Global3"), QStringLiteral("StockCon1"), 1);
        // The Price Computer takes up the default quantity as it comes up for an item; Back.
        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        Form55* pc = t.app().loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        QTest::mouseClick(pc->Command2, Qt::LeftButton);
        StatusBar* bar = s.StatusBar1;
        const auto panels = [bar] {
            return QStringList{bar->panelText(1), bar->panelText(2), bar->panelText(3), bar->panelText(4),
                               bar->panelText(5)};
        };
        const QStringList stationSet{QStringLiteral("STN: 1 - Table 4"), QStringLiteral("Printer: A4"),
                                     QStringLiteral("Stock levels: On"), QStringLiteral("Mode: Job Costing"),
                                     QStringLiteral("Quantity: 2")};
        // The screen came back from the Price Computer: the station set.
        QCOMPARE(panels(), stationSet);
        t.app().show(s);
        // The job took the first quotation number as the Price Computer came up for it.
        QCOMPARE(panels(), (QStringList{QStringLiteral("Ref No: 1 - Price A"), QStringLiteral("Mode: MAN"),
                                        QStringLiteral("Data: Remote"), QStringLiteral("Rounding: Off"),
                                        QStringLiteral("Quick sell: Off")}));
        t.app().show(s);
        QCOMPARE(panels(), stationSet);
        QVERIFY(!bar->panelText(6).isEmpty()); // the clock
        QCOMPARE(bar->panel(3)->toolTip(), QStringLiteral("Current Settings - click for more"));
    }

    // The side captions over the Main Menu and log-in pictures, the Main Menu's Close and
    // the Price Computer's Auto tick speak the shop's language: German reads "Menü",
    // "Zugang" and "Schließen" (Close, not Beenden, which is Quit); the tick reads the
    // entry mode's word however the shop's file words it (here German "Automatisch").
    void sideCaptionsCloseAndAutoTickSpeakTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("autoMode");     // text 27 as the shop's file gives it
        QTest::addColumn<QStringList>("captions"); // menu frame, log-in frame, Main Menu's Close, Auto tick
        const auto row = [](const char* language, const char* autoMode, const char* menu, const char* login,
                            const char* close, const char* tick) {
            QTest::newRow(language) << QString::fromUtf8(language) << QString::fromUtf8(autoMode)
                                    << QStringList{QString::fromUtf8(menu), QString::fromUtf8(login),
                                                   QString::fromUtf8(close), QString::fromUtf8(tick)};
        };
        row("English", "&Auto", "Menu", "Login", "&Close", "Auto");
        row("French", "&Auto", "Menu", "Accès", "&Fermer", "Auto");
        row("German", "Auto&matisch", "Menü", "Zugang", "Schli&eßen", "Automatisch");
        row("Italian", "&Auto", "Menu", "Accesso", "C&hiudi", "Auto");
        row("Portuguese", "&Auto", "Menu", "Acesso", "&Fechar", "Auto");
        row("Spanish", "&Auto", "Menú", "Acceso", "&Cerrar", "Auto");
    }
    void sideCaptionsCloseAndAutoTickSpeakTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, autoMode);
        QFETCH(QStringList, captions);
        TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")}, {QStringLiteral("Group"), QStringLiteral("G01")}});
        t.chooseLanguage(language);
        t.app().language().setText(27, autoMode); // the start reads the shop's file, written with it
        Touch2& s = open<Touch2>(t);
        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        Form55* pc = t.app().loadedForm<Form55>();
        QVERIFY(pc && pc->isVisible());
        const QString autoTick = pc->AutoEntryMode->text();
        QTest::mouseClick(pc->Command2, Qt::LeftButton);
        QTest::keyClick(s.Text18, Qt::Key_F4);
        Form14* menu = t.app().loadedForm<Form14>();
        QVERIFY(menu && menu->isVisible());
        QCOMPARE((QStringList{s.Frame10->title(), s.Frame9->title(), menu->Command1->text(), autoTick}), captions);
    }

    // The status bar's clock reads the date as the receipts and reports print it, in the
    // month names of the shop's language, when the screen comes up and at every tick.
    void clockSpeaksTheShopsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown"); // 16 December 2026, 10:57
        QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("16 Dec 2026 10:57");
        QTest::newRow("French") << QStringLiteral("French") << QStringLiteral("16 d\u00e9c. 2026 10:57");
        QTest::newRow("German") << QStringLiteral("German") << QStringLiteral("16 Dez. 2026 10:57");
        QTest::newRow("Italian") << QStringLiteral("Italian") << QStringLiteral("16 dic 2026 10:57");
        QTest::newRow("Portuguese") << QStringLiteral("Portuguese") << QStringLiteral("16 dez. 2026 10:57");
        QTest::newRow("Spanish") << QStringLiteral("Spanish") << QStringLiteral("16 dic 2026 10:57");
    }
    void clockSpeaksTheShopsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        TestApp t;
        prepare(t);
        t.chooseLanguage(language);
        Touch2& s = open<Touch2>(t);
        App& a = t.app();
        QCOMPARE(clockPanelText(a, QDateTime(QDate(2026, 12, 16), QTime(10, 57, 30))), shown);
        // The clock as it reads now: written within the last seconds, so a minute may
        // have turned since.
        const auto readsNow = [&](const QString& panel) {
            const QDateTime now = QDateTime::currentDateTime();
            return panel == clockPanelText(a, now) || panel == clockPanelText(a, now.addSecs(-3));
        };
        QVERIFY2(readsNow(s.StatusBar1->panelText(6)), qPrintable(s.StatusBar1->panelText(6)));
        // The next tick writes it again.
        s.StatusBar1->setPanelText(6, QString());
        QTRY_VERIFY(!s.StatusBar1->panelText(6).isEmpty());
        QVERIFY2(readsNow(s.StatusBar1->panelText(6)), qPrintable(s.StatusBar1->panelText(6)));
    }

    // Activation: totals, the Price Computer parked in Auto mode without display time, the
    // button font sizes once, and the till's first-start flags.
    void activationBringsTheScreenUpToDate()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("Group01"), QStringLiteral("12"));
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("Group02"), QStringLiteral("9"));
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("AutoBarCode"), 1);
        storeAutoReturn(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Soup")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 10.0},
                   {QStringLiteral("PriceInclTax"), 11.0},
                   {QStringLiteral("TaxRate"), 10.0}});
        Touch2& s = open<Touch2>(t);
        RuntimeState& st = a.state();
        QCOMPARE(s.Command84->text(), QStringLiteral("&Auto"));
        QCOMPARE(st.TransManagerMode, QStringLiteral("Auto"));
        QVERIFY(a.form<Form55>().isParked());
        // In Auto mode the item button sells the line at once; the screen comes back with
        // the sale's totals.
        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        QCOMPARE(s.Text16->text(), QStringLiteral("11.00"));
        QCOMPARE(s.Text17->text(), QStringLiteral("10.00"));
        QCOMPARE(s.itemButton(61)->font().pointSizeF(), 12.0);
        QCOMPARE(s.groupButton(19)->font().pointSizeF(), 9.0);
        QCOMPARE(st.TouchFontsApplied, qint16(1));
        // The first activation brought the till up for the float (confirmed on the way in).
        QCOMPARE(st.SaleScreenStarted, qint16(1));
        QCOMPARE(st.CurrencySymbol, QStringLiteral("$"));

        // The sizes are applied again only after a visit to the preferences: here from the
        // transaction manager, whose OK then brings the screen back.
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("Group01"), QStringLiteral("14"));
        a.show(s);
        QCOMPARE(s.itemButton(0)->font().pointSizeF(), 12.0);
        Form5& general = preferencesFromManager(t, s);
        QTest::mouseClick(general.OkButton, Qt::LeftButton);
        Form7* manager = road::manager(t);
        QVERIFY(manager);
        QTest::mouseClick(manager->Command1, Qt::LeftButton);
        QVERIFY(s.isEnabled());
        QCOMPARE(s.itemButton(0)->font().pointSizeF(), 14.0);
    }

    // Done without an accepted line shows message 1277 and opens nothing.
    void doneWithoutLineRefuses()
    {
        TestApp t;
        prepare(t);
        Touch2& s = open<Touch2>(t);
        QTest::keyClick(s.Text18, Qt::Key_F12);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{1277});
        QVERIFY(s.isEnabled());
    }

    // Done with an accepted line hands the sale to Transaction Details with the running
    // totals, the schedule staying behind as the journal without its scan box: the
    // current item and the quantity go, and the touch screen waits.
    void doneHandsTheSaleToTransactionDetails()
    {
        TestApp t;
        prepare(t);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 2.0},
                   {QStringLiteral("PriceInclTax"), 2.2},
                   {QStringLiteral("TaxRate"), 10.0}});
        storeAutoReturn(t);
        Touch2& s = open<Touch2>(t);
        App& a = t.app();
        RuntimeState& st = a.state();
        // Five teas sold: 10.00, 11.00 with tax.
        QVERIFY(sellOnButton(t, s, 0, QStringLiteral("5")));
        Form55& pc = a.form<Form55>();

        QTest::keyClick(s.Text18, Qt::Key_F12);
        QVERIFY(t.dialogs().messageNumbers().isEmpty());
        Form17* details = a.loadedForm<Form17>();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->SaleTotalInclTax->text(), QStringLiteral("11.00"));
        QCOMPARE(details->SaleTotalExclTax->text(), QStringLiteral("10.00"));
        Form56* schedule = a.loadedForm<Form56>();
        QVERIFY(schedule && schedule->isVisible());
        QVERIFY(schedule->ScheduleScanBox->isHidden());
        QCOMPARE(st.SuppressAutoReturn, qint16(1));
        QCOMPARE(st.OpenTenderKeypad, qint16(1));
        QCOMPARE(st.TransDetailsFilled, qint16(0));
        QCOMPARE(st.CurrentItem.name, QStringLiteral("0"));
        QCOMPARE(pc.LineQuantity->text(), QStringLiteral("0"));
        QVERIFY(!s.isEnabled());
    }

    void exitAsks_data()
    {
        QTest::addColumn<bool>("lineOpen");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("open sale, Yes") << true << false << true << true << QList<int>{1302};
        // No runs Done, which has no accepted line of this station to hand over.
        QTest::newRow("open sale, No") << true << false << false << false << QList<int>{1302, 1277};
        QTest::newRow("no sale, Yes") << false << false << true << true << QList<int>{1302};
        QTest::newRow("no sale, No") << false << false << false << false << QList<int>{1302};
        // Open-sale lines that cannot be read may be there: the warning of an open sale.
        QTest::newRow("unreadable lines, Yes") << true << true << true << true << QList<int>{1302};
    }

    // The exit picture asks before leaving; with a line of any station open it warns with
    // No as the default, and No finishes the sale first.
    void exitAsks()
    {
        QFETCH(bool, lineOpen);
        QFETCH(bool, unreadable);
        QFETCH(bool, yes);
        QFETCH(bool, leaves);
        QFETCH(QList<int>, messages);
        TestApp t;
        prepare(t);
        Touch2& s = open<Touch2>(t);
        // Another till's open line, in the shared open-sale file.
        if (lineOpen && !unreadable)
            addOpenLine(t, 2, QStringLiteral("Tea"), 1, 1);
        if (unreadable)
            t.db(DataFile::LocalTmp).exec(QStringLiteral("DROP TABLE \"Temporary\""));
        bool left = false;
        s.exitProgram = [&] { left = true; };
        t.dialogs().answers.enqueue(yes ? Answer::Yes : Answer::No);
        QTest::mouseClick(s.Image4, Qt::LeftButton);
        QCOMPARE(left, leaves);
        QCOMPARE(t.dialogs().messageNumbers(), messages);
        const Message& asked = t.dialogs().calls.first().message;
        QCOMPARE(asked.icon, lineOpen ? Icon::Critical : Icon::Question);
        QCOMPARE(asked.defaultNo, lineOpen);
        QCOMPARE(asked.text, lineOpen ? QStringLiteral("Leave the program? A sale is open.")
                                      : QStringLiteral("Leave the program?"));
        QCOMPARE(asked.title, QStringLiteral("Quorva"));
    }

    // The guided-help panel shows on the touch screen while the wizard runs, goes when
    // another window takes the operator, and comes back when the screen is active again.
    void helpPanelGivesWayToTheWindowThatTakesOver()
    {
        TestApp t;
        prepare(t);
        App& a = t.app();
        a.language().setText(1601, QStringLiteral("Selling"));
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Tea")},
                   {QStringLiteral("Group"), QStringLiteral("G01")},
                   {QStringLiteral("PriceExclTax"), 1.0},
                   {QStringLiteral("PriceInclTax"), 1.1}});
        Touch2& s = open<Touch2>(t);
        startGuidedHelpFrom(t, s, 1601);
        QVERIFY(s.Frame1000->isVisible());

        QTest::mouseClick(s.itemButton(0), Qt::LeftButton);
        Form55& pc = a.form<Form55>();
        QVERIFY(pc.isVisible());
        QVERIFY(!s.isEnabled());
        QVERIFY(s.Frame1000->isHidden());

        pc.PriceComputerBack();
        QVERIFY(s.isEnabled());
        a.show(s);
        QVERIFY(s.Frame1000->isVisible());

        QTest::keyClick(s.Text18, Qt::Key_F4); // the Main Menu takes the operator
        QVERIFY(!s.isEnabled());
        QVERIFY(s.Frame1000->isHidden());
    }

    // Help tooltips of Auto/Man, Grid and the grid only while they are allowed; the entry
    // box's focus is tracked.
    void helpTooltipsAndEntryFocus()
    {
        TestApp t;
        prepare(t);
        Touch2& s = open<Touch2>(t);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(s.Command84, &enter);
        QVERIFY(s.Command84->toolTip().isEmpty());
        qvtest::switchTooltips(t.app(), true);
        QApplication::sendEvent(s.Command84, &enter);
        QApplication::sendEvent(s.Command85, &enter);
        QApplication::sendEvent(s.DBGrid1, &enter);
        QCOMPARE(s.Command84->toolTip(), QStringLiteral("Auto or Man help"));
        QCOMPARE(s.Command85->toolTip(), QStringLiteral("Grid help"));
        QCOMPARE(s.DBGrid1->toolTip(), QStringLiteral("Grid tip"));

        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(s.Text18, &in);
        QCOMPARE(t.app().state().EntryBoxHasFocus, qint16(1));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(s.Text18, &out);
        QCOMPARE(t.app().state().EntryBoxHasFocus, qint16(0));
    }
};

QV_TEST(Touch2Test)
#include "Touch2Test.moc"
