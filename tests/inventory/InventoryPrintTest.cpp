/*
 * Runs the inventory window's print, view and order form commands and checks the texts that reach
 * the canvas. Paper prints are caught by replacing the application's printer chooser, while viewed
 * lists and order previews are read from the canvas of the form that shows them. A test prepares
 * the shop, stores records and settings, opens the window, clicks its buttons and then reads the
 * canvas, the dialogs shown and the stored rows. Settings come before the window opens, and dialog
 * answers before the click that needs them. The word-wrap cases call their function directly.
 */
#include "InventoryFixture.h"

#include "core/data/DataFiles.h"
#include "inventory/InventoryPrinting.h"
#include "printing/PrintPreview.h"
#include "platform/PrintCanvas.h"
#include "printing/Form61.h"
#include "support/DataFileDamage.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace qv;
using namespace qvtest;
using namespace invtest;

namespace {

// Paper prints go to recording canvases, kept for the test.
struct Paper
{
    std::vector<std::shared_ptr<PrintCanvas>> canvases;
    bool cancel = false;
    // The chooser keeps a pointer to this object, so a Paper has to stay where it was built and
    // outlive the last print of its test. Build it after the TestApp whose application it hooks
    // into.
    explicit Paper(TestApp& t)
    {
        inventoryPrinterChooser(t.app()) = [this](App&) -> std::shared_ptr<PrintCanvas> {
            if (cancel)
                return nullptr;
            canvases.push_back(std::make_shared<PrintCanvas>(PrintCanvas::recording()));
            return canvases.back();
        };
    }
};

QStringList texts(const PrintCanvas& c)
{
    QStringList out;
    for (const CanvasItem& i : c.items())
        if (i.kind == CanvasItem::Kind::Text && !i.text.isEmpty())
            out << i.text;
    return out;
}

// Counts finished documents: 1 means that a print ran to its end, 0 that a canvas was handed out
// but its document was never completed.
int documentsEnded(const PrintCanvas& c)
{
    int n = 0;
    for (const CanvasItem& i : c.items())
        n += i.kind == CanvasItem::Kind::DocumentEnd;
    return n;
}

// The last order number used; the next form takes this value plus one. An empty field reads as 0.
qint64 orderNumber(TestApp& t)
{
    return t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"N5\" FROM \"Global\"")).toLongLong();
}

void orderLayout(TestApp& t)
{
    t.writeSettingsRow(QStringLiteral("PrintSettings3"),
                       {{QStringLiteral("OrderNoX"), 150}, {QStringLiteral("OrderNoY"), 20},
                        {QStringLiteral("SCompanyX"), 15}, {QStringLiteral("SCompanyY"), 27},
                        {QStringLiteral("SCityX"), 15},   {QStringLiteral("SCityY"), 55},
                        {QStringLiteral("ItemNameX"), 40}, {QStringLiteral("QuantityOrderedX"), 100},
                        {QStringLiteral("PricePerUnitX"), 115}, {QStringLiteral("TaxPerUnitX"), 130},
                        {QStringLiteral("PPUInclTaxX"), 145}, {QStringLiteral("SubTotInclTaxX"), 165},
                        {QStringLiteral("FirstItemY"), 100}, {QStringLiteral("LastItemY"), 240},
                        {QStringLiteral("DeliveryHandlingY"), 250}, {QStringLiteral("TotalPriceInclTaxY"), 260},
                        {QStringLiteral("TotalTaxY"), 270}, {QStringLiteral("YN1"), 1}});
}

} // namespace

// Qt Test runs each private slot in turn, once for every row of its _data partner if it has one.
// Slots that need an application build their own TestApp, so records, settings and queued answers
// do not carry over.
class InventoryPrintTest : public QObject
{
    Q_OBJECT

private slots:
    // The printed list: unit or value mode for the money columns; a tax rate stays a rate
    // in both; a record with empty numbers counts them as 0 and the list goes on; the
    // totals line is the same in both modes.
    void printedList_data()
    {
        // The expected texts are cost, price, and price less cost of the Bolt below: 2.00, 5.00
        // and 3.00 for one unit. Times its stock of 3 they become 6.00, 15.00 and 9.00.
        QTest::addColumn<bool>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unit") << false << QStringList{QStringLiteral("2.00"), QStringLiteral("5.00"), QStringLiteral("3.00")};
        QTest::newRow("value") << true << QStringList{QStringLiteral("6.00"), QStringLiteral("15.00"), QStringLiteral("9.00")};
    }
    void printedList()
    {
        QFETCH(bool, values);
        QFETCH(QStringList, expected);
        TestApp t;
        prepareShop(t, QStringLiteral("."), QStringLiteral("0.00"));
        Paper paper(t);
        t.writeSettingsRow(QStringLiteral("PrintSettings"),
                           {{QStringLiteral("PStock11"), 100}, {QStringLiteral("PStock12"), 120}, {QStringLiteral("PStock13"), 0},
                            {QStringLiteral("PStock15"), 140}, {QStringLiteral("PStock16"), 155}, {QStringLiteral("PStock18"), 0}});
        t.writeSettingsRow(QStringLiteral("Global3"), {{QStringLiteral("ColumnTotalsOn"), values ? 1 : 0}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("StockCount"), 3.0}, {QStringLiteral("Cost"), 2.0},
                   {QStringLiteral("PriceExclTax"), 5.0}, {QStringLiteral("TaxRate"), 12.0}});
        // With its count, cost and price empty, the Nut must add nothing to the totals and still
        // be printed, so the Bolt alone makes up the 6.00, 15.00 and 9.00.
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Nut")}, {QStringLiteral("StockCount"), QVariant()},
                   {QStringLiteral("Cost"), QVariant()}, {QStringLiteral("PriceExclTax"), QVariant()}, {QStringLiteral("TaxRate"), 12.0}});
        Form60& f = openInventory(t);
        QCOMPARE(f.Check16->isChecked(), values);
        QTest::mouseClick(f.Command10, Qt::LeftButton);
        QCOMPARE(paper.canvases.size(), size_t(1));
        const QStringList printed = texts(*paper.canvases.at(0));
        for (const QString& e : expected)
            QVERIFY2(printed.contains(e), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY(printed.contains(QStringLiteral("12.00"))); // the rate, not 36
        QVERIFY(!printed.contains(QStringLiteral("36.00")));
        QVERIFY(printed.contains(QStringLiteral("Nut")));
        // A missing label gives -1. Index 0 is refused as well, since the items are drawn before
        // the totals. The three amounts must be the very next texts drawn.
        const int totals = printed.indexOf(t.app().text(1020) + QStringLiteral(" $"));
        QVERIFY(totals > 0);
        QCOMPARE(printed.mid(totals + 1, 3), (QStringList{QStringLiteral("6.00"), QStringLiteral("15.00"), QStringLiteral("9.00")}));
        QCOMPARE(documentsEnded(*paper.canvases.at(0)), 1);
        QCOMPARE(f.Label23->text(), t.app().text(641));

        // Cancelled in the print dialog: nothing printed.
        paper.cancel = true;
        QTest::mouseClick(f.Command10, Qt::LeftButton);
        QCOMPARE(paper.canvases.size(), size_t(1));
    }

    // The stock file broken in the page of some items, its size and time kept. Print meets
    // the damage half way through the list: the message names the file as damaged and
    // Utility's restore, and nothing is printed, no list without those items passing for
    // the inventory; the window stays, and the next Print is refused alike.
    void listOverADamagedPageIsNotPrinted()
    {
        TestApp t;
        prepareShop(t);
        Paper paper(t);
        // One transaction around the 400 inserts spares a commit for each of them. It has to be
        // closed before the file is released and damaged.
        t.db(DataFile::Stock).begin();
        for (int i = 0; i < 400; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1 with a longer name to fill pages").arg(i, 3, 10, QLatin1Char('0'))},
                       {QStringLiteral("Cost"), 1.0}});
        t.db(DataFile::Stock).commit();
        const QString path = t.app().data().localPath(DataFile::Stock);
        // The application lets go of the file before its bytes are changed on disk, and the window
        // is opened only after that.
        t.app().data().release(path);
        // Item 200 sits in the middle of the 400, so the list is under way when the read fails. A
        // result above 0 proves that a page was really hit.
        QVERIFY(damageLeafHoldingKeepingStamp(path, QStringLiteral("Inventory"),
                                              QStringLiteral("Item 200 with a longer name to fill pages"))
                > 0);
        Form60& f = openInventory(t);
        for (int press = 0; press < 2; ++press) {
            t.dialogs().clear();
            QTest::mouseClick(f.Command10, Qt::LeftButton);
            QList<Message> shown;
            for (const ScriptedDialogs::Call& c : t.dialogs().calls)
                if (c.kind == ScriptedDialogs::Call::Show)
                    shown << c.message;
            QVERIFY(!shown.isEmpty());
            const QString file = t.app().text(2160) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QLatin1Char(' ')
                + t.app().text(2162);
            QVERIFY2(shown.last().text.contains(file) && shown.last().text.contains(t.app().text(2167)),
                     qPrintable(shown.last().text));
            // Each press does get a canvas, so there is 1 after the first and 2 after the second,
            // but the document on it is never ended.
            QCOMPARE(paper.canvases.size(), size_t(press + 1));
            QCOMPARE(documentsEnded(*paper.canvases.back()), 0);
            QVERIFY(f.isVisible());
        }
    }

    // View draws the same list on the report canvas, page by page while the operator
    // agrees; No ends it without totals; Close returns to the inventory window.
    void viewedList()
    {
        TestApp t;
        prepareShop(t);
        // 300 items need more than two pages, so the question comes up after the first page and
        // again after the second.
        for (int i = 0; i < 300; ++i)
            t.addItem({{QStringLiteral("Item"), QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        // The answers are queued first because the questions are asked while the click is still
        // being handled. Yes goes on to page two, No stops there.
        t.dialogs().answers.enqueue(Answer::Yes);
        t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(f.Command15, Qt::LeftButton);
        Form61& canvas = *t.app().loadedForm<Form61>();
        QVERIFY(canvas.isVisible());
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{1226, 1226}));
        // The canvas holds only the page drawn last. Item 000 went with page one, and the totals
        // label is absent because the list was stopped before its end.
        const QStringList drawn = texts(canvas.canvas());
        QVERIFY(!drawn.contains(QStringLiteral("Item 000"))); // the first page was cleared
        QVERIFY(!drawn.contains(t.app().text(1020) + QStringLiteral(" $")));
        QVERIFY(!f.isVisible());
        QTest::mouseClick(canvas.Command1, Qt::LeftButton);
        QVERIFY(f.isVisible());
        QVERIFY(f.isEnabled());
    }

    // The canvas the list is viewed on is captioned in the shop's language.
    void viewedListCaptionSpeaksTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English Default") << QStringLiteral("English Default") << QStringLiteral("Inventory Report");
        QTest::newRow("German") << QStringLiteral("German") << QStringLiteral("Bestandsbericht");
        QTest::newRow("French") << QStringLiteral("French") << QStringLiteral("Rapport d'inventaire");
        QTest::newRow("Spanish") << QStringLiteral("Spanish") << QStringLiteral("Informe de inventario");
    }
    void viewedListCaptionSpeaksTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        TestApp t;
        prepareShop(t, QStringLiteral("."), QStringLiteral("###,##0.00"), language);
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Cost"), 1.0}});
        Form60& f = openInventory(t);
        QTest::mouseClick(f.Command15, Qt::LeftButton);
        Form61* canvas = t.app().loadedForm<Form61>();
        QVERIFY(canvas && canvas->isVisible());
        // The caption is compared with fixed words for each language, the button with whatever the
        // application holds as text 7.
        QCOMPARE(canvas->windowTitle(), caption);
        QCOMPARE(canvas->Command1->text(), t.app().text(7));
        QTest::mouseClick(canvas->Command1, Qt::LeftButton);
        QVERIFY(f.isVisible());
    }

    // An order form for one supplier: the reorder list, the supplier chosen, the form on
    // the preview with its delivery information, then on paper with its number reserved
    // once; the printed items lose their reorder tick.
    void supplierOrder()
    {
        TestApp t;
        prepareShop(t);
        Paper paper(t);
        orderLayout(t);
        t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global\" SET \"N5\" = 41"));
        t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"),
                    {{QStringLiteral("Company"), QStringLiteral("Acme")}, {QStringLiteral("City"), QStringLiteral("Springfield")}});
        t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Zeta")}});
        // Each item is ticked for reorder in YN3 and gets a unit price of 10.00, a tax rate of 15
        // and an order quantity of 2 in BC1 to BC3. One unit then carries 1.50 tax and costs 11.50
        // with it, and a line of two comes to 23.00.
        auto item = [&t](const char* name, const char* supplier) {
            return t.addItem({{QStringLiteral("Item"), QLatin1String(name)}, {QStringLiteral("Supplier"), QLatin1String(supplier)},
                              {QStringLiteral("YN3"), 1}, {QStringLiteral("BC1"), 10.0}, {QStringLiteral("BC2"), 15.0},
                              {QStringLiteral("BC3"), 2.0}});
        };
        const qint64 bolt = item("Bolt", "Acme");
        item("Nut", "Acme");
        const qint64 other = item("Screw", "Zeta");
        Form60& f = openInventory(t);
        t.dialogs().answers.enqueue(Answer::Yes); // the items ticked for reorder
        QTest::mouseClick(f.Command31, Qt::LeftButton);
        QVERIFY(f.Frame9->isVisible());
        QVERIFY(!f.CommandQuit->isEnabled());
        f.Combo8->setCurrentIndex(f.Combo8->findText(QStringLiteral("Acme")));
        QTest::mouseClick(f.Command32, Qt::LeftButton);

        PrintPreview& p = *t.app().loadedForm<PrintPreview>();
        QVERIFY(p.Frame1->isVisible());
        QCOMPARE(p.Label6->text(), QStringLiteral("42"));
        // Two lines of 23.00 make 46, the goods with tax before delivery.
        QCOMPARE(p.Label8->text(), QStringLiteral("46"));
        // Closing the preview is held back until the form has been drawn; the same button is
        // enabled after Command3.
        QVERIFY(!p.Command1->isEnabled());
        // A delivery charge of 11.50 that includes tax at 15 holds 1.50 of tax. The total becomes
        // 46.00 + 11.50 = 57.50, and the tax 4 units x 1.50 + 1.50 = 7.50.
        typeInto(p.Text1, QStringLiteral("11.50"));
        typeInto(p.Text5, QStringLiteral("15"));
        QTest::mouseClick(p.Command3, Qt::LeftButton);
        const QStringList shownForm = texts(p.canvas());
        for (const char* e : {"42", "Acme", "Springfield", "Bolt", "Nut", "10.00", "1.50", "11.50", "23.00", "57.50", "7.50"})
            QVERIFY2(shownForm.contains(QLatin1String(e)), e);
        QVERIFY(!shownForm.contains(QStringLiteral("Screw")));
        QCOMPARE(orderNumber(t), 41); // viewing never advances it
        QVERIFY(p.Command1->isEnabled());

        QTest::mouseClick(p.Command4, Qt::LeftButton);
        QCOMPARE(paper.canvases.size(), size_t(1));
        const QStringList printed = texts(*paper.canvases.at(0));
        QVERIFY(printed.contains(QStringLiteral("42")));
        QVERIFY(printed.contains(QStringLiteral("57.50")));
        QCOMPARE(documentsEnded(*paper.canvases.at(0)), 1);
        QCOMPARE(orderNumber(t), 42);
        auto ticked = [&t](qint64 id) {
            return t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("rowid = ?"), {id}).value("YN3").toInt();
        };
        QCOMPARE(ticked(bolt), 0);
        QCOMPARE(ticked(other), 1);

        // A second print takes the next number.
        QTest::mouseClick(p.Command4, Qt::LeftButton);
        // The reorder ticks are already cleared by now, yet the form still open on the preview can
        // be printed again, under 43.
        QCOMPARE(orderNumber(t), 43);
        QVERIFY(texts(*paper.canvases.at(1)).contains(QStringLiteral("43")));

        QTest::mouseClick(p.Command1, Qt::LeftButton);
        QVERIFY(!t.app().isLoaded<PrintPreview>());
        QVERIFY(f.isEnabled());
        QVERIFY(f.CommandQuit->isEnabled());
        QCOMPARE(int(t.app().state().OrderFormOnPreview), 0);
    }

    // A company with no supplier record: message 1352 on the preview and nothing printed
    // or numbered on paper.
    void supplierThatCannotBeRead()
    {
        TestApp t;
        prepareShop(t);
        Paper paper(t);
        orderLayout(t);
        t.insertRow(DataFile::Customer, QStringLiteral("Suppliers"), {{QStringLiteral("Company"), QStringLiteral("Acme")}});
        t.addItem({{QStringLiteral("Item"), QStringLiteral("Bolt")}, {QStringLiteral("Supplier"), QStringLiteral("Acme")},
                   {QStringLiteral("YN3"), 1}});
        Form60& f = openInventory(t);
        t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(f.Command31, Qt::LeftButton);
        // An editable box lets the test enter a name that has no supplier record, which the list
        // would not offer.
        f.Combo8->setEditable(true);
        f.Combo8->setEditText(QStringLiteral("Nobody"));
        QTest::mouseClick(f.Command32, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers().last(), 1352);
        PrintPreview& p = *t.app().loadedForm<PrintPreview>();
        // Closing is allowed at once here, unlike in a normal order, so the operator is not held
        // on a preview that has no form.
        QVERIFY(p.Command1->isEnabled());
        QTest::mouseClick(p.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers().last(), 1352);
        // This test never sets N5, so 0 means that no number was taken. A canvas was handed out,
        // but no document was completed on it.
        QCOMPARE(orderNumber(t), 0);
        QCOMPARE(documentsEnded(*paper.canvases.at(0)), 0);
    }

    // The word-wrap rule of the order form.
    void wordWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("wraps");
        // At width 10, "the quick" takes 9 and adding "brown" would make 15, so a new line begins.
        // "jumps over" is exactly 10 and still fits on one line.
        QTest::newRow("sentence") << "the quick brown fox jumps over the lazy dog" << 10
                                  << QStringList{"the quick", "brown fox", "jumps over", "the lazy", "dog"} << true;
        QTest::newRow("short") << "bolts" << 10 << QStringList{"bolts"} << true;
        // The whole text is 17 wide, so it breaks at its only space; the rest is 14 wide, which
        // fits within 15.
        QTest::newRow("long last line") << "ab cdefghijklmnop" << 15 << QStringList{"ab", "cdefghijklmnop"} << true;
        // Sixteen letters without a space cannot be broken at width 10, so there is no result at
        // all, which differs from an empty list. The lines column is not compared for this row.
        QTest::newRow("no space") << "abcdefghijklmnop" << 10 << QStringList{} << false;
    }
    void wordWrap()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QFETCH(bool, wraps);
        const std::optional<QStringList> got = wrapOrderText(text, width);
        QCOMPARE(got.has_value(), wraps);
        if (wraps)
            QCOMPARE(*got, lines);
    }
};

// Registers the class with the test runner. The .moc include has to follow the class, because
// Q_OBJECT is used in a .cpp file here.
QV_TEST(InventoryPrintTest)
#include "InventoryPrintTest.moc"
