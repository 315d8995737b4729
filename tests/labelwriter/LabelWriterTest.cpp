#include "core/data/App.h"
#include "core/data/Settings.h"
#include "inventory/DemoShop.h"
#include "labelwriter/LabelWindows.h"
#include "labelwriter/LabelWriterStart.h"
#include "labelwriter/QVBarcodeMain.h"
#include "platform/Database.h"
#include "support/DecimalSymbols.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QTableView>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qvtest;

namespace {

QVariantMap ticketRow(TestApp& t)
{
    return t.row(DataFile::QVBarcode, QStringLiteral("TicketSettings"));
}

// The demo shop, and the label writer's main window opened as the program opens it.
struct Writer
{
    TestApp t;
    QVBarcodeMain* main = nullptr;

    // `stored`: values of the label settings record as the file holds them when the
    // program starts.
    explicit Writer(const QString& decimalSymbol = QStringLiteral("."), const QVariantMap& stored = {})
    {
        Settings& settings = t.app().settings();
        const auto [table, field] = settings.location(QStringLiteral("DecimalSymbol"));
        settings.storeField(table, field, decimalSymbol);
        fillDemoShop(t.app());
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            t.db(DataFile::QVBarcode)
                .exec(QStringLiteral("UPDATE \"TicketSettings\" SET \"%1\" = ?").arg(it.key()), {it.value()});
        }
        main = &t.app().form<QVBarcodeMain>();
        t.app().show(*main);
        main->printerFactory = [] { return PrintCanvas::recording(); };
    }

    void type(QWidget* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    // "Allow Links?" ticked by a click: the settings window comes up; its OK links the
    // inventory.
    LabelSettingsWindow& allowLinks()
    {
        QTest::mouseClick(main->Check28, Qt::LeftButton);
        LabelSettingsWindow& w = t.app().form<LabelSettingsWindow>();
        return w;
    }

    void design(int across, int down, int perRecord)
    {
        main->Combo2->setEditText(QString::number(across));
        main->Combo4->setEditText(QString::number(down));
        main->Combo27->setEditText(QString::number(perRecord));
        main->Text28->setText(QStringLiteral("5"));
        main->Text27->setText(QStringLiteral("10"));
        main->Text26->setText(QStringLiteral("60"));
        main->Text25->setText(QStringLiteral("35"));
        main->Check3->setChecked(true);
        main->Check7->setChecked(true);
        main->Combo23->setEditText(QStringLiteral("Retail Price"));
        QTest::mouseClick(main->Check9, Qt::LeftButton); // special price incl tax
        main->Combo10->setEditText(QStringLiteral("Special Price"));
        main->Check5->setChecked(true);
        main->Check27->setChecked(true);
    }

    const PrintCanvas& printed() { return *main->lastPrintCanvas(); }
};

QStringList textsOf(const PrintCanvas& canvas, int document = 0)
{
    QStringList out;
    for (const CanvasItem& item : canvas.items()) {
        if (item.kind == CanvasItem::Kind::Text && (document == 0 || item.document == document) &&
            !item.text.isEmpty())
            out << item.text;
    }
    return out;
}

int documentsEnded(const PrintCanvas& canvas)
{
    int n = 0;
    for (const CanvasItem& item : canvas.items())
        n += item.kind == CanvasItem::Kind::DocumentEnd ? 1 : 0;
    return n;
}

QString makeShelfFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/shelf.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shelf_maker"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE Shelf (Code TEXT, Name TEXT, Price REAL)"));
        q.exec(QStringLiteral("INSERT INTO Shelf VALUES ('9638507', 'Soap', 3.5), ('5901234123457', 'Sponge', 1.25)"));
        q.exec(QStringLiteral("CREATE VIEW Cheap AS SELECT * FROM Shelf WHERE Price < 2"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shelf_maker"));
    return path;
}

// The operator's close box: a spontaneous close event, as the window system sends it.
void closeBox(QWidget& window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(&window, &close);
}

// The operator works in the main window again: enabled, holding the keyboard in the
// barcode box.
bool backInBarcodeBox(QVBarcodeMain& main)
{
    return main.isEnabled() && main.holdsKeyboard() && main.focusWidget() == main.Text1;
}

} // namespace

class LabelWriterTest : public QObject
{
    Q_OBJECT

private slots:
    // The design typed on the main window is stored when the program quits and shown
    // again at the next start; the symbology starts on "Code 3 of 9" every time.
    void designStoredAndReloaded()
    {
        Writer w;
        QCOMPARE(w.main->ComboBCType->count(), 22);
        QCOMPARE(w.main->ComboBCType->currentText(), QStringLiteral("Code 3 of 9"));
        w.main->Text28->clear();
        w.type(w.main->Text28, QStringLiteral("a1x2")); // letters are refused
        QCOMPARE(w.main->Text28->text(), QStringLiteral("12"));
        QTest::keyClick(w.main->Text28, Qt::Key_Backspace);
        QCOMPARE(w.main->Text28->text(), QStringLiteral("1"));
        w.main->List1->setCurrentRow(2);
        QTest::mouseClick(w.main->List1->viewport(), Qt::LeftButton, {},
                          w.main->List1->visualItemRect(w.main->List1->item(2)).center());
        QCOMPARE(w.main->Combo6->currentText(), QStringLiteral("1"));
        QVERIFY(!w.main->Combo6->isEnabled());
        w.main->fontColour[1]->setEditText(QStringLiteral("Light Red"));
        QCOMPARE(w.main->paletteIndexOf(w.main->fontColour[1]), std::optional<int>(12));
        w.main->fontColour[1]->setEditText(QStringLiteral("light red")); // names compare exactly
        QCOMPARE(w.main->paletteIndexOf(w.main->fontColour[1]), std::optional<int>(12));
        w.main->fontColour[1]->setEditText(QString()); // an emptied colour is black again
        QCOMPARE(w.main->fontColour[1]->currentText(), QStringLiteral("Black"));
        w.main->fontSize[0]->setEditText(QString());
        QCOMPARE(w.main->fontSize[0]->currentText(), QStringLiteral("8"));
        w.main->Text16->setText(QStringLiteral("Corner Shop"));
        w.main->ComboBCType->setCurrentIndex(13);
        w.t.dialogs().answers.enqueue(Answer::No);
        QTest::mouseClick(w.main->Image4, Qt::LeftButton);
        QVERIFY(w.main->isVisible()); // No: nothing happens
        w.t.dialogs().answers.enqueue(Answer::Yes);
        QTest::mouseClick(w.main->Image4, Qt::LeftButton);
        const QVariantMap row = ticketRow(w.t);
        QCOMPARE(row.value(QStringLiteral("LSM")).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("LorP")).toString(), QStringLiteral("Roll"));
        QCOMPARE(row.value(QStringLiteral("Company")).toString(), QStringLiteral("Corner Shop"));
        QCOMPARE(row.value(QStringLiteral("FC1")).toString(), QStringLiteral("Black"));

        QVBarcodeMain again(w.t.app());
        again.Form_Load();
        QCOMPARE(again.Text28->text(), QStringLiteral("1"));
        QCOMPARE(again.Text16->text(), QStringLiteral("Corner Shop"));
        QCOMPARE(again.List1->currentItem()->text(), QStringLiteral("Roll"));
        QCOMPARE(again.ComboBCType->currentText(), QStringLiteral("Code 3 of 9"));
    }

    void demoSheet_data()
    {
        qvtest::bothDecimalSymbols("decimalSymbol");
    }
    // A sheet of the demo shop's items: names, prices with the special price and the
    // normal price struck through, barcodes with their readable line; labels placed at
    // the margins and pitches in millimetres; one record per label.
    void demoSheet()
    {
        QFETCH(QString, decimalSymbol);
        Writer w(decimalSymbol);
        LabelSettingsWindow& links = w.allowLinks();
        QVERIFY(links.isVisible());
        QVERIFY(!w.main->isEnabled());
        QTest::mouseClick(links.Command1, Qt::LeftButton);
        QVERIFY(!links.isVisible());
        QVERIFY(w.main->isEnabled());
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Espresso"));
        QCOMPARE(w.main->Text1->text(), QStringLiteral("4000000000013"));
        w.design(3, 2, 1);
        w.main->ComboBCType->setCurrentIndex(18);
        emit w.main->ComboBCType->activated(18);
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        const PrintCanvas& c = w.printed();
        QCOMPARE(documentsEnded(c), 1);
        const QStringList texts = textsOf(c);
        const QString sep = decimalSymbol;
        QVERIFY2(texts.contains(QStringLiteral("Espresso")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("Cappuccino")));
        QVERIFY(texts.contains(QStringLiteral("Flat White")));
        QVERIFY(texts.contains(QStringLiteral("Americano")));
        QVERIFY(!texts.contains(QStringLiteral("English Breakfast"))); // six labels: six records
        // Label tops and left edges from the millimetres at 57 twips each.
        QList<QPointF> names;
        for (const CanvasItem& item : c.items()) {
            if (item.kind == CanvasItem::Kind::Text && item.text == QLatin1String("Double Espresso"))
                names << item.pos;
        }
        QCOMPARE(names.size(), 1);
        QCOMPARE(names.first().x(), 285.0 + 3420.0);
        // The special price line, and the normal price struck through.
        bool struck = false;
        bool special = false;
        for (const CanvasItem& item : c.items()) {
            if (item.kind != CanvasItem::Kind::Text)
                continue;
            if (item.text.startsWith(QLatin1String("Retail Price")))
                struck = struck || item.font().strikethrough;
            if (item.text.startsWith(QLatin1String("Special Price")))
                special = special || !item.font().strikethrough;
        }
        QVERIFY(struck);
        QVERIFY(special);
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QStringLiteral("$2") + sep), qPrintable(texts.join('|')));
        // Barcodes drawn with their readable line.
        int paths = 0;
        for (const CanvasItem& item : c.items())
            paths += item.kind == CanvasItem::Kind::Path ? 1 : 0;
        QCOMPARE(paths, 6);
        QVERIFY(texts.contains(QStringLiteral("4000000000020")));
        // The job leaves the cursor on the record after the last printed.
        QCOMPARE(w.main->Text2->text(), QStringLiteral("English Breakfast"));
    }

    void newFolderPrintsNamePriceAndBarcode_data()
    {
        qvtest::bothDecimalSymbols("decimalSymbol");
    }
    // A new data folder's first Print, with the inventory linked and nothing else set:
    // the label carries the item's name, its price including tax and its barcode, not a
    // blank sheet. The next item prints the same way.
    void newFolderPrintsNamePriceAndBarcode()
    {
        QFETCH(QString, decimalSymbol);
        Writer w(decimalSymbol);
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        for (int label = 0; label < 2; ++label) {
            const QString item = w.main->Text2->text();
            const QString price = QStringLiteral("$") + w.main->Text10->text();
            QVERIFY(!item.isEmpty() && !w.main->Text10->text().isEmpty());
            QTest::mouseClick(w.main->Command1, Qt::LeftButton);
            const PrintCanvas& c = w.printed();
            const QStringList texts = textsOf(c);
            QVERIFY2(texts.contains(item), qPrintable(item + QStringLiteral(" in ") + texts.join(QLatin1Char('|'))));
            QVERIFY2(texts.join(QLatin1Char('|')).contains(price), qPrintable(price + QStringLiteral(" in ") + texts.join(QLatin1Char('|'))));
            int paths = 0;
            for (const CanvasItem& it : c.items())
                paths += it.kind == CanvasItem::Kind::Path ? 1 : 0;
            QCOMPARE(paths, 1);
            if (w.main->Text2->text() == item)
                QTest::mouseClick(w.main->Command6, Qt::LeftButton); // the next record
            QVERIFY(w.main->Text2->text() != item);
        }
    }

    // An item without a special price never gets the previous item's on its label.
    void emptyFieldEmptiesItsBox()
    {
        Writer w;
        w.t.db(DataFile::Stock).exec(QStringLiteral(
            "UPDATE \"Inventory\" SET \"SpecExcl\" = NULL, \"SpecIncl\" = NULL WHERE \"Item\" = 'Double Espresso'"));
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        QVERIFY(!w.main->Text11->text().isEmpty());
        QTest::mouseClick(w.main->Command6, Qt::LeftButton);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Double Espresso"));
        QCOMPARE(w.main->Text11->text(), QString());
        QTest::mouseClick(w.main->Command9, Qt::LeftButton);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Cola Zero Can"));
        QTest::mouseClick(w.main->Command6, Qt::LeftButton); // past the last: texts stay
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Cola Zero Can"));
        QTest::mouseClick(w.main->Command8, Qt::LeftButton);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Espresso"));
    }

    // Preview: one sheet on the preview window, the main window disabled until Close,
    // which gives the keyboard back to the barcode box.
    void previewAndPdf()
    {
        Writer w;
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        w.design(2, 2, 2);
        QTest::mouseClick(w.main->Command4, Qt::LeftButton);
        LabelPreview* preview = w.t.app().loadedForm<LabelPreview>();
        QVERIFY(preview && preview->isVisible());
        QVERIFY(!w.main->isEnabled());
        const QStringList texts = textsOf(preview->canvas());
        QCOMPARE(texts.count(QStringLiteral("Espresso")), 2);
        QCOMPARE(texts.count(QStringLiteral("Double Espresso")), 2);
        QVERIFY(preview->width() <= 1024 && preview->height() <= 768);
        QTest::mouseClick(preview->Command1, Qt::LeftButton);
        QVERIFY(w.main->isEnabled());
        QCOMPARE(w.main->focusWidget(), static_cast<QWidget*>(w.main->Text1));

        const QString pdf = w.t.path(QStringLiteral("labels.pdf"));
        w.main->printerFactory = [pdf] { return PrintCanvas::pdf(pdf); };
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(4) == "%PDF");
        QVERIFY(w.t.dialogs().messageNumbers().isEmpty());
    }

    // Field links to another database: the settings window lists its fields, fills the
    // labels from it and keeps the links in the record at its OK; a bad path or table is
    // said so and the window stays.
    void linksToAnotherTable()
    {
        Writer w;
        const QString file = makeShelfFile(w.t.folder());
        LabelSettingsWindow& s = w.allowLinks();
        s.Text10->setText(QStringLiteral("nothere.db"));
        QTest::mouseClick(s.Command1, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.last().message.title, QStringLiteral("Path Not Set Up"));
        QVERIFY(s.isVisible());
        s.Text10->setText(QStringLiteral("shelf.db"));
        s.Text11->setText(QStringLiteral("Shelves"));
        QTest::mouseClick(s.Command1, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.last().message.title, QStringLiteral("Invalid Table"));
        QVERIFY(s.isVisible());
        s.Text11->setText(QStringLiteral("Cheap"));
        QTest::mouseClick(s.Command5, Qt::LeftButton);
        QCOMPARE(s.mapping[0]->count(), 3);
        QCOMPARE(s.mapping[0]->itemText(1), QStringLiteral("Name"));
        QCOMPARE(s.mapping[0]->currentText(), QStringLiteral("Item")); // the stored name stays
        s.mapping[0]->setCurrentIndex(1);
        emit s.mapping[0]->activated(1);
        s.mapping[7]->setEditText(QStringLiteral("Code"));
        s.mapping[4]->setEditText(QStringLiteral("Price"));
        s.Text9->setText(QStringLiteral("EUR "));
        s.Text17->setText(QStringLiteral("Product"));
        QTest::mouseClick(s.Command1, Qt::LeftButton);
        QVERIFY(!s.isVisible());
        // Back in the main window, which shows the field identifiers as its captions.
        QCOMPARE(w.main->Label17->text(), QStringLiteral("Product"));
        QCOMPARE(w.main->Check3->text(), QStringLiteral("Product"));
        QVERIFY(backInBarcodeBox(*w.main));
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Sponge"));
        QCOMPARE(w.main->Text1->text(), QStringLiteral("5901234123457"));
        QCOMPARE(w.main->Text10->text(), QStringLiteral("1.25"));
        const QVariantMap row = ticketRow(w.t);
        QCOMPARE(row.value(QStringLiteral("Path")).toString(), QStringLiteral("shelf.db"));
        QCOMPARE(row.value(QStringLiteral("TableName")).toString(), QStringLiteral("Cheap"));
        QCOMPARE(row.value(QStringLiteral("Item")).toString(), QStringLiteral("Name"));
        QCOMPARE(row.value(QStringLiteral("BarcodeNo")).toString(), QStringLiteral("Code"));
        QCOMPARE(row.value(QStringLiteral("CurrencySymbol")).toString(), QStringLiteral("EUR "));
        QVERIFY(QFile::exists(file));
    }

    // A filter by value: the query written from the field, operator and value (old
    // wildcards translated, quotes doubled) prints only its records and ends there
    // without an empty sheet; anything but one SELECT is refused and changes nothing.
    void filterByValue()
    {
        Writer w;
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        w.design(4, 1, 1);
        QTest::mouseClick(w.main->Command2, Qt::LeftButton);
        RecordFilter& f = w.t.app().form<RecordFilter>();
        QVERIFY(f.isVisible());
        f.Combo3->setCurrentText(QStringLiteral("Item"));
        emit f.Combo3->activated(f.Combo3->currentIndex());
        f.Combo6->setEditText(QStringLiteral("like"));
        f.Combo5->setEditText(QStringLiteral("C*"));
        f.Combo4->setEditText(QStringLiteral("Item"));
        QCOMPARE(f.Text1->toPlainText(),
                 QStringLiteral("SELECT * FROM Inventory WHERE Item like 'C%' ORDER BY Item"));
        f.Combo5->setEditText(QStringLiteral("Baker's"));
        QVERIFY(f.Text1->toPlainText().contains(QStringLiteral("'Baker''s'")));

        f.Text1->setPlainText(QStringLiteral("DELETE FROM Inventory"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.last().message.title, QStringLiteral("Invalid Item"));
        QVERIFY(f.isVisible());
        QCOMPARE(w.t.rows(DataFile::Stock, QStringLiteral("Inventory")).size(), 26);

        // Eight records: exactly two sheets of four.
        f.Text1->setPlainText(
            QStringLiteral("SELECT * FROM Inventory WHERE Item LIKE 'C%' AND Item <> 'Croissant' ORDER BY Item"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QVERIFY(!w.main->Combo6->isEnabled());
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        const PrintCanvas& c = w.printed();
        // Cappuccino, Chai Latte, Chocolate Bar, Cinnamon Roll | Cola Can, Cola Zero Can,
        // Crisps Chilli, Crisps Salted; no empty third sheet.
        QCOMPARE(documentsEnded(c), 2);
        QCOMPARE(textsOf(c, 2).filter(QStringLiteral("C")).first(), QStringLiteral("Cola Can"));
        QVERIFY(textsOf(c, 2).contains(QStringLiteral("Crisps Salted")));
        QVERIFY(!textsOf(c).contains(QStringLiteral("Espresso")));
        QCOMPARE(textsOf(c, 1).first(), QStringLiteral("Cappuccino"));
    }

    // A query that never ends (a recursive WITH without its end) stops at the row limit or
    // the time limit, or when the operator presses Cancel while it runs, with a message
    // each; the records are as before it, the window stays, and a sound query runs after.
    void endlessFilterStops_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("says");
        QTest::addColumn<QString>("saysAlso");
        const QString endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ");
        QTest::newRow("rows without end") << endless + "SELECT i AS Item FROM n" << 20000 << false << 2324 << "100000";
        QTest::newRow("no row ever") << endless + "SELECT i AS Item FROM n WHERE i < 0" << 800 << false << 2325 << "0.8";
        QTest::newRow("cancelled while it runs") << endless + "SELECT i AS Item FROM n WHERE i < 0" << 20000 << true
                                                 << 2326 << "";
    }
    void endlessFilterStops()
    {
        QFETCH(QString, query);
        QFETCH(int, milliseconds);
        QFETCH(bool, cancel);
        QFETCH(int, says);
        QFETCH(QString, saysAlso);
        Writer w;
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Espresso"));
        w.main->linked().setQueryLimits({100000, milliseconds});
        QTest::mouseClick(w.main->Command2, Qt::LeftButton);
        RecordFilter& f = w.t.app().form<RecordFilter>();
        QVERIFY(f.isVisible());
        f.Text1->setPlainText(query);
        w.t.dialogs().clear();
        if (cancel)
            QTimer::singleShot(300, f.Command2, [&f] { QTest::mouseClick(f.Command2, Qt::LeftButton); });
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().messageNumbers(), QList<int>{says});
        QVERIFY(w.t.dialogs().calls.first().message.text.contains(saysAlso));
        QVERIFY(f.isVisible() && f.Command1->isEnabled() && f.Text1->isEnabled());
        QCOMPARE(w.main->linked().rowCount(), 26);
        QCOMPARE(w.main->run().QueryFilterOn, 0);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Espresso"));

        // A query with an end runs as always.
        f.Text1->setPlainText(QStringLiteral("SELECT * FROM Inventory WHERE Item LIKE 'C%' ORDER BY Item"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(w.main->linked().rowCount(), 9);
        QCOMPARE(w.main->run().QueryFilterOn, 1);
    }

    // A filter that matches no record prints nothing (no sheet fed, no label of the
    // item shown before) and says so; preview alike.
    void filterMatchingNothing()
    {
        Writer w;
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        w.design(4, 1, 1);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Espresso"));
        QTest::mouseClick(w.main->Command2, Qt::LeftButton);
        RecordFilter& f = w.t.app().form<RecordFilter>();
        f.Text1->setPlainText(QStringLiteral("SELECT * FROM Inventory WHERE Item = 'No such item'"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        w.t.dialogs().clear();

        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.size(), 1);
        QVERIFY(w.t.dialogs().calls.first().message.text.contains(QStringLiteral("No item matches the filter")));
        QVERIFY(!w.main->lastPrintCanvas() || documentsEnded(w.printed()) == 0);
        QVERIFY(!w.main->lastPrintCanvas() || !textsOf(w.printed()).contains(QStringLiteral("Espresso")));

        w.t.dialogs().clear();
        QTest::mouseClick(w.main->Command4, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.size(), 1);
        LabelPreview* preview = w.t.app().loadedForm<LabelPreview>();
        QVERIFY(!preview || !preview->isVisible());
        QVERIFY(backInBarcodeBox(*w.main));
    }

    // Counts of the design that are not whole numbers in their range, as a damaged or
    // edited settings file may hold them, are refused with a message naming the box;
    // nothing is drawn.
    void countsOutOfRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("across huge") << "Across" << "1e12" << "# Impressions across";
        QTest::newRow("across negative") << "Across" << "-3" << "# Impressions across";
        QTest::newRow("across text") << "Across" << "abc" << "# Impressions across";
        QTest::newRow("across 25") << "Across" << "25" << "# Impressions across";
        QTest::newRow("down 0") << "Down" << "0" << "# Impressions down";
        QTest::newRow("down fraction") << "Down" << "2.5" << "# Impressions down";
        QTest::newRow("per record 31") << "AutoCount" << "31" << "Inventory item count before auto-change";
        QTest::newRow("pages huge") << "NoOfPages" << "1e18" << "Number of print pages";
        QTest::newRow("pages 0") << "NoOfPages" << "0" << "Number of print pages";
        QTest::newRow("pages text") << "NoOfPages" << "abc" << "Number of print pages";
    }
    void countsOutOfRange()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        Writer w(QStringLiteral("."), {{field, value}});
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        w.t.dialogs().clear();
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.size(), 1);
        const QString said = w.t.dialogs().calls.first().message.text;
        QVERIFY2(said.contains(caption) && said.contains(value), qPrintable(said));
        QVERIFY(!w.main->lastPrintCanvas() || documentsEnded(w.printed()) == 0);
        if (field != QLatin1String("NoOfPages")) {
            w.t.dialogs().clear();
            QTest::mouseClick(w.main->Command4, Qt::LeftButton);
            QCOMPARE(w.t.dialogs().calls.size(), 1);
            LabelPreview* preview = w.t.app().loadedForm<LabelPreview>();
            QVERIFY(!preview || !preview->isVisible());
        }
        QVERIFY(w.main->isEnabled());
    }

    // A long run shows a progress bar whose Stop ends it between pages: the pages sent
    // stay printed, no further page is begun, and the window is usable again.
    void longPrintStops()
    {
        Writer w(QStringLiteral("."), {{QStringLiteral("NoOfPages"), QStringLiteral("1000")}});
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        w.design(2, 1, 1);
        w.main->progressDelayMs = 0;
        int shownAt = -1;
        QTimer stopper;
        stopper.setInterval(0);
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto* progress = w.main->findChild<QProgressDialog*>(QStringLiteral("LabelProgress"));
            if (!progress || !progress->isVisible() || progress->value() < 3)
                return;
            shownAt = progress->value();
            if (auto* stop = progress->findChild<QPushButton*>())
                QTest::mouseClick(stop, Qt::LeftButton);
            stopper.stop();
        });
        stopper.start();
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        QVERIFY(shownAt >= 3);
        const int pages = documentsEnded(w.printed());
        QVERIFY2(pages >= shownAt && pages < 1000, qPrintable(QString::number(pages)));
        QVERIFY(w.t.dialogs().calls.isEmpty());
        QVERIFY(w.main->isEnabled());
    }

    // A filter by range: from START to FINISH in the table's order; a FINISH that never
    // comes prints the labels drawn and says so.
    void filterByRange()
    {
        Writer w;
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        w.design(5, 1, 2);
        QTest::mouseClick(w.main->Command2, Qt::LeftButton);
        RecordFilter& f = w.t.app().form<RecordFilter>();
        f.Combo3->setCurrentText(QStringLiteral("Item"));
        emit f.Combo3->activated(f.Combo3->currentIndex());
        QTest::mouseClick(f.Option2, Qt::LeftButton);
        QVERIFY(!f.Frame1->isVisible());
        f.Combo1->setEditText(QStringLiteral("Latte"));
        QCOMPARE(f.Combo2->itemText(0), QStringLiteral("Latte"));
        f.Combo2->setEditText(QStringLiteral("Americano"));
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Latte"));
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        const QStringList items = textsOf(w.printed()).filter(QRegularExpression(QStringLiteral("^[A-Z][a-z]")));
        QCOMPARE(items.count(QStringLiteral("Latte")), 2);
        QCOMPARE(items.count(QStringLiteral("Flat White")), 2);
        // The page ends within FINISH's labels: the range ends there, not at the table's end.
        QCOMPARE(items.count(QStringLiteral("Americano")), 1);
        QVERIFY(!items.contains(QStringLiteral("English Breakfast")));
        QCOMPARE(documentsEnded(w.printed()), 1);
        QCOMPARE(w.t.dialogs().messageNumbers().size(), 0);
        QCOMPARE(w.main->Text2->text(), QStringLiteral("Americano"));

        // FINISH before START in the table's order: the run goes to the last record.
        QTest::mouseClick(w.main->Command2, Qt::LeftButton);
        RecordFilter& g = w.t.app().form<RecordFilter>();
        g.Combo1->setEditText(QStringLiteral("Granola Bar"));
        g.Combo2->setEditText(QStringLiteral("Espresso"));
        QTest::mouseClick(g.Command1, Qt::LeftButton);
        w.t.dialogs().clear();
        QTest::mouseClick(w.main->Command1, Qt::LeftButton);
        const PrintCanvas& c = w.printed();
        QVERIFY(textsOf(c).contains(QStringLiteral("Cola Zero Can")));
        QCOMPARE(textsOf(c).count(QStringLiteral("Granola Bar")), 2);
        QVERIFY(documentsEnded(c) >= 1);
        QCOMPARE(w.t.dialogs().calls.size(), 1);
        QVERIFY(w.t.dialogs().calls.first().message.text.contains(QStringLiteral("FINISH")));
    }

    // "Database Editor", the settings window's default button: Enter lists the linked
    // table's records in a grid, which Enter closes again, back in the first field link;
    // a table that is not there is said so and no grid stays.
    void databaseEditorGrid()
    {
        Writer w;
        LabelSettingsWindow& s = w.allowLinks();
        QVERIFY(s.holdsKeyboard());
        s.Text11->setFocus();
        QTest::keyClick(s.Text11, Qt::Key_Return);
        LabelPreview* grid = w.t.app().loadedForm<LabelPreview>();
        QVERIFY(grid && grid->isVisible());
        QCOMPARE(grid->windowTitle(), QStringLiteral("Inventory Data"));
        QVERIFY(grid->DBGrid1->isVisible() && grid->Command2->isVisible());
        QVERIFY(!grid->Command1->isVisible());
        QVERIFY(!s.isEnabled());
        QVERIFY(grid->holdsKeyboard());
        const QAbstractItemModel* model = grid->DBGrid1->model();
        QCOMPARE(model->rowCount(), 26);
        int itemColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Item"))
                itemColumn = c;
        }
        QVERIFY(itemColumn >= 0);
        QCOMPARE(model->index(0, itemColumn).data().toString(), QStringLiteral("Espresso"));
        QVERIFY(!(model->flags(model->index(0, itemColumn)) & Qt::ItemIsEditable));
        QTest::keyClick(grid->DBGrid1, Qt::Key_Return);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.t.app().loadedForm<LabelPreview>());
        QVERIFY(s.isEnabled() && s.holdsKeyboard());
        QCOMPARE(s.focusWidget(), static_cast<QWidget*>(s.mapping[0]));

        // Its close box is its Close.
        QTest::mouseClick(s.Command3, Qt::LeftButton);
        closeBox(*w.t.app().loadedForm<LabelPreview>());
        QVERIFY(s.isEnabled() && s.holdsKeyboard());

        s.Text11->setText(QStringLiteral("Shelves"));
        w.t.dialogs().clear();
        QTest::mouseClick(s.Command3, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.size(), 1);
        QCOMPARE(w.t.dialogs().calls.first().message.title, QStringLiteral("Invalid Database or Table"));
        QCOMPARE(w.t.dialogs().calls.first().message.text,
                 QStringLiteral("Please select a valid Path to your database or table Name."));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.t.app().loadedForm<LabelPreview>());
        QVERIFY(s.isEnabled() && s.holdsKeyboard());
        QCOMPARE(s.focusWidget(), static_cast<QWidget*>(s.Text10));
    }

    // The start: the splash over the whole screen, then the main window holding the
    // keyboard in the barcode box, the splash gone.
    void startUp()
    {
        TestApp t;
        fillDemoShop(t.app());
        LabelSplash& splash = t.app().form<LabelSplash>();
        QCOMPARE(splash.geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(splash.Label4->text(), AboutBox::versionText());
        QPointer<LabelSplash> gone(&splash);
        startLabelWriter(t.app());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        QVBarcodeMain* main = t.app().loadedForm<QVBarcodeMain>();
        QVERIFY(main && main->isVisible());
        QVERIFY(backInBarcodeBox(*main));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    // The label writer's own scaling: on a 640 x 480 screen nothing moves; on 1024 x 768
    // every place and size grows by 1.6, the fonts of labels and text boxes with them,
    // those of buttons and check boxes not; a drop-down keeps a height that shows its text.
    void screenScaling()
    {
        TestApp t;
        fillDemoShop(t.app());
        LabelSettingsWindow settings(t.app());
        const QRect window = settings.geometry();
        const QRect box = settings.Text10->geometry();
        const double boxFont = settings.Text10->font().pointSizeF();
        const double buttonFont = settings.Command1->font().pointSizeF();
        FitFormToScreen(settings, QSize(640, 480));
        QCOMPARE(settings.geometry(), window);
        QCOMPARE(settings.Text10->geometry(), box);
        FitFormToScreen(settings, QSize(1024, 768));
        QCOMPARE(settings.width(), int(std::lround(window.width() * 1.6)));
        QCOMPARE(settings.Text10->geometry(),
                 QRect(int(std::lround(box.x() * 1.6)), int(std::lround(box.y() * 1.6)),
                       int(std::lround(box.width() * 1.6)), int(std::lround(box.height() * 1.6))));
        QCOMPARE(settings.Text10->font().pointSizeF(), boxFont * 1.6);
        QCOMPARE(settings.Command1->font().pointSizeF(), buttonFont);
        QVERIFY(settings.Combo9->height() >= settings.Combo9->sizeHint().height());
    }

    // Each secondary window hands the keyboard back to the barcode box as it goes, by its
    // button or by its close box (which is its Cancel or Close).
    void closeBoxesAndKeyboard()
    {
        Writer w;
        QVERIFY(backInBarcodeBox(*w.main));
        // Settings: the close box cancels, switching the links off.
        LabelSettingsWindow& s = w.allowLinks();
        QVERIFY(s.holdsKeyboard());
        closeBox(s);
        QVERIFY(!s.isVisible());
        QVERIFY(!w.main->Check28->isChecked());
        QVERIFY(!w.main->Command2->isEnabled());
        QVERIFY(backInBarcodeBox(*w.main));
        // Filter: the close box cancels.
        QTest::mouseClick(w.allowLinks().Command1, Qt::LeftButton);
        QVERIFY(backInBarcodeBox(*w.main));
        QTest::mouseClick(w.main->Command2, Qt::LeftButton);
        RecordFilter* filter = w.t.app().loadedForm<RecordFilter>();
        QVERIFY(filter && filter->holdsKeyboard());
        closeBox(*filter);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.t.app().loadedForm<RecordFilter>());
        QCOMPARE(w.main->run().FilterActive, 0);
        QVERIFY(backInBarcodeBox(*w.main));
        // Preview: Enter closes it; the close box too.
        QTest::mouseClick(w.main->Command4, Qt::LeftButton);
        LabelPreview* preview = w.t.app().loadedForm<LabelPreview>();
        QVERIFY(preview && preview->holdsKeyboard());
        QTest::keyClick(preview->Command1, Qt::Key_Return);
        QVERIFY(backInBarcodeBox(*w.main));
        QTest::mouseClick(w.main->Command4, Qt::LeftButton);
        closeBox(*w.t.app().loadedForm<LabelPreview>());
        QVERIFY(backInBarcodeBox(*w.main));
        // About: the close box is OK.
        QTest::mouseClick(w.main->Command10, Qt::LeftButton);
        AboutBox* about = w.t.app().loadedForm<AboutBox>();
        QVERIFY(about && about->holdsKeyboard());
        closeBox(*about);
        QVERIFY(backInBarcodeBox(*w.main));
        // The main window has no close box: the quit picture is the way out.
        closeBox(*w.main);
        QVERIFY(w.main->isVisible());
    }

    // The main window is scaled to the screen and fits it; the About box shows the version.
    void fitsAndAbout()
    {
        Writer w;
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QVERIFY(w.main->width() <= screen.width() && w.main->height() <= screen.height());
        for (QWidget* c : w.main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (c->isVisibleTo(w.main))
                QVERIFY2(w.main->rect().contains(c->geometry()), qPrintable(c->objectName()));
        }
        QTest::mouseClick(w.main->Command10, Qt::LeftButton);
        AboutBox* about = w.t.app().loadedForm<AboutBox>();
        QVERIFY(about && about->isVisible());
        QVERIFY(about->lblVersion->text().startsWith(QStringLiteral("Version ")));
        QVERIFY(!w.main->isEnabled());
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(w.t.dialogs().calls.last().message.text,
                 QStringLiteral("System Information Is Unavailable At This Time"));
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        QVERIFY(w.main->isEnabled());
    }
};

QV_TEST(LabelWriterTest)
#include "LabelWriterTest.moc"
