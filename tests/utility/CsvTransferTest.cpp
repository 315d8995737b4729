/*
 * Tests the CSV reader and quoting directly, then the import/export window by its real controls. A
 * window test makes a TestApp, opens Form8 on a table with openTransfer, types the field map with
 * setMap, and either exports with Command4 or writes the transfer file itself. Command5 imports
 * that file in the mode chosen by Check1 (append), Check4 (replace all) or Check5 (replace
 * selected). The scripted dialogs record the message numbers, and the table is then compared with
 * what it held before. The dialogs are cleared just ahead of a checked click, so that the recorded
 * numbers belong to that click alone.
 */
#include "UtilityFixture.h"

#include "core/data/LanguageTexts.h"
#include "support/ServerStore.h"
#include "support/ExpectedDrops.h"
#include "support/TestRegistry.h"
#include "utility/CsvTransfer.h"
#include "utility/Form8.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace utiltest;

namespace {

// The click on Command8 must load Form8, since the result of loadedForm is dereferenced unchecked.
// The table is chosen before the caller types a map, as the map belongs to a table. The wait at
// the end matters to tests that ask for the focus widget, because Qt reports one just for the
// active window; a window that stays inactive gives a warning here and not a failure.
Form8& openTransfer(qvtest::TestApp& t, const QString& table)
{
    Form1& f = openUtility(t, t.path(QStringLiteral("backups/")));
    QTest::mouseClick(f.Command8, Qt::LeftButton);
    Form8& g = *t.app().loadedForm<Form8>();
    g.playSound = {};
    g.Combo21->setCurrentText(table);
    // The window system makes it the active window once its events have run.
    if (!QTest::qWaitForWindowActive(&g))
        qWarning("the import/export window did not become active");
    return g;
}

// Fills the 20 boxes of the map by position, so box k names the field that item k of a record goes
// to. Boxes past the end of the list are cleared, or fields already shown for the table would
// remain in the map. An empty string in the list leaves a gap. The names are typed as key presses,
// so the window's own handling of input runs as it does for a user.
void setMap(Form8& g, const QStringList& fields)
{
    for (int k = 0; k < 20; ++k) {
        g.Text[k]->clear();
        if (k < fields.size())
            QTest::keyClicks(g.Text[k], fields[k]);
    }
}

// Cuts each row down to the mapped fields, so that a comparison ignores columns the transfer does
// not carry, which an import is free to fill differently. Row order is kept and counts in the
// comparison.
QList<QVariantMap> pick(const QList<QVariantMap>& rows, const QStringList& fields)
{
    QList<QVariantMap> out;
    for (const QVariantMap& r : rows) {
        QVariantMap m;
        for (const QString& f : fields)
            m.insert(f, r.value(f));
        out << m;
    }
    return out;
}

} // namespace

// Each window test builds its own TestApp on a fresh folder, so no test leans on rows, maps or
// switches left by another. The slots ending in _data feed the slot of the same name, which QTest
// runs once for each row.
class CsvTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void readerSplitsRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArrayList>>("records");
        QTest::newRow("plain") << QByteArray("a,b\r\nc,d\r\n") << QList<QByteArrayList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("no final line end") << QByteArray("a,b") << QList<QByteArrayList>{{"a", "b"}};
        QTest::newRow("quoted comma") << QByteArray("\"a,1\",b\r\n") << QList<QByteArrayList>{{"a,1", "b"}};
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",x\n") << QList<QByteArrayList>{{"say \"hi\"", "x"}};
        // The CR LF inside the quotes is data and stays in the item, while the one after y ends
        // the record, so three line ends give two records.
        QTest::newRow("line break inside quotes")
            << QByteArray("\"two\r\nlines\",y\r\nz,w\r\n") << QList<QByteArrayList>{{"two\r\nlines", "y"}, {"z", "w"}};
        // Two commas part three items, so a line of nothing but commas is still a record.
        QTest::newRow("empty items") << QByteArray(",,\r\n") << QList<QByteArrayList>{{"", "", ""}};
    }
    void readerSplitsRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArrayList>, records);
        CsvTransfer::Reader r(text);
        QList<QByteArray> items;
        QList<QByteArrayList> got;
        while (r.next(items))
            got << items;
        // The loop ends when next gives false, which alone would not tell the end of the text from
        // a broken record, so the error is checked before the records are compared.
        QCOMPARE(r.error(), 0);
        QCOMPARE(got, records);
    }

    // A comma, a quote or a line break each bring quotes around the value, and a quote inside is
    // doubled: 5" nails becomes "5"" nails". Plain text goes out as it is, blanks included.
    void quotingOnlyWhenNeeded()
    {
        QCOMPARE(CsvTransfer::quoted("plain text"), QByteArray("plain text"));
        QCOMPARE(CsvTransfer::quoted("a,b"), QByteArray("\"a,b\""));
        QCOMPARE(CsvTransfer::quoted("5\" nails"), QByteArray("\"5\"\" nails\""));
        QCOMPARE(CsvTransfer::quoted("x\ny"), QByteArray("\"x\ny\""));
    }

    void inventoryAndCustomersRoundTripThroughTheWindow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("Inventory") << "Inventory"
                                   << QStringList{QStringLiteral("Item"), QStringLiteral("BarcodeNo"),
                                                  QStringLiteral("LongDescript"), QStringLiteral("PriceInclTax"),
                                                  QStringLiteral("StockCount"), QStringLiteral("Special")};
        QTest::newRow("Customers") << "Customers"
                                   << QStringList{QStringLiteral("Surname"), QStringLiteral("Address1"),
                                                  QStringLiteral("Balance"), QStringLiteral("Notes")};
    }
    void inventoryAndCustomersRoundTripThroughTheWindow()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        qvtest::TestApp t;
        const DataFile file = *Form8::fileOf(table);
        const QStringList awkward{QStringLiteral("Nails, 5\" long"), QStringLiteral("two\r\nlines"),
                                  QStringLiteral("\"quoted\""), QStringLiteral("plain"), QString()};
        // The awkward texts are shifted by one for each row and field, so they meet different
        // columns: row 0 begins with the nails text, row 1 with the two lines. The row number at
        // the end keeps the rows apart, and turns the empty text into " 4" in the first field of
        // row 4, a leading blank that must survive. The numbers step by eighths (1234.5, 1234.625,
        // up to 1235), which a double holds exactly, so they can be compared after the trip
        // through text.
        for (int i = 0; i < awkward.size(); ++i) {
            QVariantMap row;
            for (int k = 0; k < fields.size(); ++k) {
                const QString f = fields[k];
                const FieldDef* def = Schema::instance().table(table)->field(f);
                if (def->type == FieldType::Real)
                    row.insert(f, 1234.5 + i / 8.0);
                else if (def->type == FieldType::Bool)
                    row.insert(f, i % 2);
                else
                    row.insert(f, QStringLiteral("%1 %2").arg(awkward[(i + k) % awkward.size()]).arg(i));
            }
            t.insertRow(file, table, row);
        }
        const auto before = pick(t.rows(file, table), fields);

        Form8& g = openTransfer(t, table);
        setMap(g, fields);
        QCOMPARE(g.Text2->text(), QString::number(fields.size()));
        g.Check2->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(g.Command4, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2107, 2109}));
        QCOMPARE(g.Label11->text(), QStringLiteral("0"));
        const QByteArray written = readFile(g.transferFile());
        // Check2 put the field names on the first line, and they are quoted although they hold no
        // comma. The next check finds the nails text with its opening quote and its inner quote
        // doubled.
        QVERIFY(written.startsWith('"' + fields[0].toUtf8() + "\","));
        QVERIFY(written.contains("\"Nails, 5\"\" long"));

        // Replace all from the file gives back every row.
        t.db(file).exec(QStringLiteral("UPDATE %1 SET %2 = 'changed'").arg(quoteIdentifier(table), quoteIdentifier(fields[0])));
        // With the extra row the table holds six rows. An append would make eleven, so getting
        // back exactly the five of before shows that the old rows were removed as well as the
        // changed values restored.
        t.insertRow(file, table, {{fields[0], QStringLiteral("extra")}});
        g.Check4->setChecked(true);
        // The export wrote a header, so the import must be told to skip it, or the field names
        // would be read as a sixth record.
        g.Check3->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        // The closing message depends on the table: 2115 after an Inventory import, 2114 after
        // Customers.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, table == QLatin1String("Inventory") ? 2115 : 2114}));
        QCOMPARE(pick(t.rows(file, table), fields), before);
    }

    void exportAndImportShowTheirProgress()
    {
        qvtest::TestApp t;
        // The rows are made by one statement, since 3500 single inserts would be slow. The
        // recursion adds 1 while i is below 3500, so it yields 1 to 3500, and the prices go up by
        // quarters to 875.
        t.db(DataFile::Stock).exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3500) "
            "INSERT INTO \"Inventory\" (\"Item\", \"BarcodeNo\", \"PriceInclTax\") "
            "SELECT 'Item ' || i, 9300000 + i, i / 4.0 FROM n"));
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        setMap(g, {QStringLiteral("Item"), QStringLiteral("BarcodeNo"), QStringLiteral("PriceInclTax")});
        t.dialogs().clear();
        verifyBarRunsToFull(g.Progress, [&] { QTest::mouseClick(g.Command4, Qt::LeftButton); });
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2107, 2109}));

        g.Check4->setChecked(true);
        t.dialogs().clear();
        verifyBarRunsToFull(g.Progress, [&] { QTest::mouseClick(g.Command5, Qt::LeftButton); });
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2115}));
        // Replace all leaves the same number of rows; had the old ones stayed, there would be
        // 7000.
        QCOMPARE(rowCount(t.db(DataFile::Stock), QStringLiteral("Inventory")), qint64(3500));
    }

    // The import stops on a bad record, names it and says why in the shop's language.
    void aBadRecordStopsTheImportAndNamesIt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode"); // 0 append, 1 replace all
        QTest::addColumn<qint64>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("reason"); // the language text that says why
        QTest::addColumn<QStringList>("values"); // what it is filled in with
        QTest::addColumn<QString>("language"); // empty: the built-in English
        // In all three texts record 1 is good and record 2 is bad, so the import meets a usable
        // record first and the table must still come out unchanged.
        const QByteArray tooFew("A,1\r\nB\r\n");
        const QByteArray notANumber("A,1\r\nB,1.2.3\r\n");
        const QByteArray unclosed("A,1\r\n\"B,2\r\n");
        // The values fill the reason in order, the items found and then the fields mapped: record
        // B has 1 item for 2 fields. The next case has 3 items for 2.
        QTest::newRow("too few items") << tooFew << 1 << qint64(2) << QString() << 2583 << QStringList{"1", "2"}
                                       << QString();
        QTest::newRow("too many items") << QByteArray("A,1\r\nB,2,3\r\n") << 0 << qint64(2) << QString() << 2583
                                        << QStringList{"3", "2"} << QString();
        QTest::newRow("not a number") << notANumber << 1 << qint64(2) << "StockCount" << 2585 << QStringList{}
                                      << QString();
        // The quotes keep 1,5 together as one item. Without them the record would have three items
        // and fail on its count before the number was looked at.
        QTest::newRow("a comma decimal") << QByteArray("A,1\r\nB,\"1,5\"\r\n") << 0 << qint64(2) << "StockCount"
                                         << 2585 << QStringList{} << QString();
        // The quote opened in record 2 runs on to the end of the text, and the message is to name
        // the record where it was opened.
        QTest::newRow("an unclosed quote") << unclosed << 1 << qint64(2) << QString() << 2579 << QStringList{}
                                           << QString();
        QTest::newRow("German: too few items") << tooFew << 1 << qint64(2) << QString() << 2583
                                               << QStringList{"1", "2"} << "German";
        QTest::newRow("French: not a number") << notANumber << 0 << qint64(2) << "StockCount" << 2585
                                              << QStringList{} << "French";
        QTest::newRow("Portuguese: an unclosed quote") << unclosed << 0 << qint64(2) << QString() << 2579
                                                       << QStringList{} << "Portuguese";
    }
    // Runs one bad file through the window and checks the message piece by piece: the record
    // number, the field where one is to blame, and the reason as its last paragraph. The whole
    // content of the Stock file is compared afterwards, and not just the imported table.
    void aBadRecordStopsTheImportAndNamesIt()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(qint64, record);
        QFETCH(QString, field);
        QFETCH(int, reason);
        QFETCH(QStringList, values);
        QFETCH(QString, language);
        qvtest::TestApp t;
        fillShop(t);
        if (!language.isEmpty())
            t.chooseLanguage(language);
        // Taken once the shop is filled and the language chosen, so the comparison at the end sees
        // nothing but what the import did.
        const auto before = contents(t, DataFile::Stock);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        setMap(g, {QStringLiteral("Item"), QStringLiteral("StockCount")});
        writeFile(g.transferFile(), content);
        (mode == 1 ? g.Check4 : g.Check1)->setChecked(true);
        // The file has no header. With this switch on, the first record would be skipped as field
        // names.
        g.Check3->setChecked(false);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2308}));
        const QString text = t.dialogs().calls.last().message.text;
        QVERIFY2(text.contains(QStringLiteral("%1 %2").arg(t.app().text(2309)).arg(record)), qPrintable(text));
        if (!field.isEmpty())
            QVERIFY2(text.contains(field), qPrintable(text));
        // Each arg call fills the lowest numbered place still open, so the values must be listed
        // in the order of the places: "1" goes in first, then "2".
        QString said = t.app().text(reason);
        for (const QString& v : values)
            said = said.arg(v);
        QVERIFY2(text.endsWith(QStringLiteral("\n\n") + said), qPrintable(text));
        // Guards the test itself: in a chosen language the reason must differ from the built-in
        // English, and without one it must be the same. Otherwise a language that failed to load
        // would pass by comparing English with English.
        QCOMPARE(t.app().text(reason) == LanguageTexts::builtInText(reason), language.isEmpty());
        QCOMPARE(contents(t, DataFile::Stock), before);
    }

    // Replace all with a file that holds no record would empty the table: refused, the
    // rows stay.
    void replaceAllWithNoRecordIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("header");
        // Three ways to have no record: no bytes at all, a single line that the header switch
        // takes away, and line ends with nothing between them, which do not count as records.
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("header only") << QByteArray("\"Item\",\"StockCount\"\r\n") << true;
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n") << false;
    }
    void replaceAllWithNoRecordIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, header);
        qvtest::TestApp t;
        fillShop(t);
        const auto before = contents(t, DataFile::Stock);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        setMap(g, {QStringLiteral("Item"), QStringLiteral("StockCount")});
        writeFile(g.transferFile(), content);
        g.Check4->setChecked(true);
        g.Check3->setChecked(header);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2308}));
        QVERIFY2(t.dialogs().calls.last().message.text.contains(QStringLiteral("empty the table Inventory")),
                 qPrintable(t.dialogs().calls.last().message.text));
        QCOMPARE(contents(t, DataFile::Stock), before);
        // Appending nothing is no harm, and says so.
        g.Check1->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        // The same file that was refused a moment ago now ends with the ordinary closing message,
        // so it is the mode and not the empty file that decides.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2115}));
        QCOMPARE(contents(t, DataFile::Stock), before);
    }

    // The transfer format is 8-bit: a file that is not valid UTF-8 is read as Windows-1252
    // and the message says so; a valid UTF-8 file is taken as it is.
    void textIsReadInTheEncodingItIsIn_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("encoding");
        // The byte E9 followed by a blank cannot occur in UTF-8, so the whole text falls back to
        // Windows-1252. There 80 is the euro sign and 93 and 94 are curly quotes, which plain
        // Latin-1 does not have. Curly quotes do not count as CSV quotes, so they stay in the
        // item.
        QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 cr\xe8me \x80 \x93q\x94,1\r\n")
                                      << QStringLiteral("Caf\u00e9 cr\u00e8me \u20ac \u201cq\u201d") << "Windows-1252";
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac,1\r\n") << QStringLiteral("Caf\u00e9 \u20ac")
                               << "UTF-8";
        // The three bytes of the mark must be dropped, or the first item would start with an
        // invisible character and differ from the expected name.
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xef\xbb\xbf\xc3\x85se,1\r\n") << QStringLiteral("\u00c5se") << "UTF-8";
    }
    void textIsReadInTheEncodingItIsIn()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, item);
        QFETCH(QString, encoding);
        qvtest::TestApp t;
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        setMap(g, {QStringLiteral("Item"), QStringLiteral("StockCount")});
        writeFile(g.transferFile(), content);
        g.Check1->setChecked(true);
        g.Check3->setChecked(false);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2115}));
        QVERIFY2(t.dialogs().calls.last().message.text.contains(t.app().text(2330) + QLatin1Char(' ') + encoding),
                 qPrintable(t.dialogs().calls.last().message.text));
        // There is no WHERE because the shop was not filled: the imported row is expected to be
        // the one in the table.
        const QVariant stored = t.db(DataFile::Stock).scalar(QStringLiteral("SELECT \"Item\" FROM \"Inventory\""));
        QCOMPARE(stored.toString(), item);
        // Stored as valid UTF-8: the database reads back the same characters byte for byte.
        const QString hexOfItem = qvtest::onServerStore() ? QStringLiteral("upper(encode(convert_to(\"Item\", 'UTF8'), 'hex'))")
                                                          : QStringLiteral("hex(\"Item\")");
        // The server's encode writes hex in lower case and is raised by upper, so the expected
        // bytes are raised too. An é, for instance, must be stored as C3A9, whatever encoding the
        // file had.
        QCOMPARE(t.db(DataFile::Stock).scalar(QStringLiteral("SELECT %1 FROM \"Inventory\"").arg(hexOfItem)).toString(),
                 QString::fromLatin1(item.toUtf8().toHex().toUpper()));
    }

    // A NUL byte cannot be stored as text: the import stops and names its record and field.
    void aNulByteIsRefusedWithItsRecordAndField()
    {
        qvtest::TestApp t;
        fillShop(t);
        const auto before = contents(t, DataFile::Stock);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        // Item is mapped second here, so the field named in the message has to come from the
        // position of the bad item and not simply from the first box.
        setMap(g, {QStringLiteral("StockCount"), QStringLiteral("Item")});
        // The length is given because a byte array made from a plain C string would end at the
        // NUL. The first record takes 7 bytes and the second 11, which makes 18.
        writeFile(g.transferFile(), QByteArray("1,Tea\r\n2,Cof\0fee\r\n", 18));
        g.Check1->setChecked(true);
        g.Check3->setChecked(false);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2308}));
        const QString text = t.dialogs().calls.last().message.text;
        QVERIFY2(text.contains(QStringLiteral("%1 2").arg(t.app().text(2309))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("%1 Item").arg(t.app().text(2310))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("NUL")), qPrintable(text));
        QCOMPARE(contents(t, DataFile::Stock), before);
    }

    // The record has as many items as the map has fields, so the unknown name is the one thing
    // wrong. Replace all is chosen, the mode that would lose the most if the table were touched
    // before the map was checked.
    void anUnknownFieldStopsBeforeAnyChange()
    {
        qvtest::TestApp t;
        fillShop(t);
        const auto before = contents(t, DataFile::Stock);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        setMap(g, {QStringLiteral("Item"), QStringLiteral("NoSuchField")});
        writeFile(g.transferFile(), "A,1\r\n");
        g.Check4->setChecked(true);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2308}));
        QVERIFY(t.dialogs().calls.last().message.text.contains(QStringLiteral("NoSuchField")));
        QCOMPARE(contents(t, DataFile::Stock), before);
    }

    // In this mode the field chosen in Combo2 finds the row to change, and an empty item means
    // "leave this value alone" and not "clear it".
    void replaceSelectedChangesOnlyGivenValues()
    {
        qvtest::TestApp t;
        fillShop(t);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        setMap(g, {QStringLiteral("BarcodeNo"), QStringLiteral("StockCount"), QStringLiteral("Unit")});
        // The third record fills the same positions as the first, the second others.
        writeFile(g.transferFile(), "90002,99,\r\n90003,,box\r\n90001,7,\r\n");
        g.Check4->setChecked(true);
        t.dialogs().clear();
        // Clicked and not set, because the mode does more than change a switch: it clears Check4,
        // shows message 2101, and enables Combo2 and gives it the focus.
        QTest::mouseClick(g.Check5, Qt::LeftButton);
        QVERIFY(g.Check5->isChecked() && !g.Check4->isChecked());
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2101});
        QVERIFY(g.Combo2->isEnabled());
        QCOMPARE(QApplication::focusWidget(), g.Combo2);
        g.Combo2->setCurrentText(QStringLiteral("BarcodeNo"));
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2115}));
        const QVariantMap two = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"BarcodeNo\" = '90002'"));
        QCOMPARE(two.value(QStringLiteral("StockCount")).toDouble(), 99.0);
        const QVariantMap three = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"BarcodeNo\" = '90003'"));
        // The record for 90003 has nothing between its commas, so the stock stays at the 13 that
        // fillShop gave it, while its last item sets the unit to box.
        QCOMPARE(three.value(QStringLiteral("StockCount")).toDouble(), 13.0);
        QCOMPARE(three.value(QStringLiteral("Unit")).toString(), QStringLiteral("box"));
        const QVariantMap one = t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"BarcodeNo\" = '90001'"));
        QCOMPARE(one.value(QStringLiteral("StockCount")).toDouble(), 7.0);
        QCOMPARE(one.value(QStringLiteral("Unit")).toString(), QString());

        // A key that no item holds stops the whole import.
        writeFile(g.transferFile(), "90001,5,\r\n12345,6,\r\n");
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2308}));
        // The stock is still the 7 from the import before. The first record, which asked for 5,
        // was good by itself but must not remain once the second one fails.
        QCOMPARE(t.row(DataFile::Stock, QStringLiteral("Inventory"), QStringLiteral("\"BarcodeNo\" = '90001'"))
                     .value(QStringLiteral("StockCount"))
                     .toDouble(),
                 7.0);
    }

    void importAsksForAModeAndReportsAMissingFile()
    {
        qvtest::TestApp t;
        fillShop(t);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        g.Check1->setChecked(false);
        g.Check4->setChecked(false);
        g.Check5->setChecked(false);
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        // With no mode chosen the import stops at 2110 and does not get as far as 2112, the first
        // message of the imports that have a mode.
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2110});
        g.Check4->setChecked(true);
        g.Text1->setText(QStringLiteral("missing"));
        t.dialogs().clear();
        QTest::mouseClick(g.Command5, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2112, 2116}));
        // Replace all was chosen, so this shows that the table is not emptied before the file is
        // known to exist: the three items of fillShop are still there.
        QCOMPARE(rowCount(t.db(DataFile::Stock), QStringLiteral("Inventory")), qint64(3));
    }

    void exportToAFolderThatCannotBeWrittenIsReported()
    {
        qvtest::TestApp t;
        fillShop(t);
        Form8& g = openTransfer(t, QStringLiteral("Inventory"));
        // A folder stands where the file would go.
        QDir().mkpath(g.transferFile());
        t.dialogs().clear();
        QTest::mouseClick(g.Command4, Qt::LeftButton);
        // A folder of that name keeps the file from being opened whatever rights the user has, so
        // the result does not depend on the account running the tests. Message 2307 comes in place
        // of 2109, which ends a good export.
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2107, 2307}));
    }

    // Clicking a box marks it yellow as the target of the next pick. The pick writes the field
    // there and turns the box white again, so a further pick has no target until another box is
    // clicked.
    void aPickFillsTheChosenBoxOnce()
    {
        qvtest::TestApp t;
        Form8& g = openTransfer(t, QStringLiteral("Customers"));
        setMap(g, {QStringLiteral("Surname"), QStringLiteral("City"), QStringLiteral("Phone")});
        QTest::mouseClick(g.Text[1], Qt::LeftButton);
        QCOMPARE(g.Text[1]->palette().color(QPalette::Base), QColor(255, 255, 0));
        g.Combo1->setFocus();
        g.Combo1->setCurrentIndex(0);
        // The list was put on its first entry, so Down picks the second.
        QTest::keyClick(g.Combo1, Qt::Key_Down);
        const QString picked = g.Combo1->currentText();
        QCOMPARE(g.Text[1]->text(), picked);
        QCOMPARE(g.Text[1]->palette().color(QPalette::Base), QColor(255, 255, 255));
        // A second pick waits for a box to be chosen again.
        QTest::keyClick(g.Combo1, Qt::Key_Down);
        QCOMPARE(g.Text[1]->text(), picked);
        QCOMPARE(g.Text[2]->text(), QStringLiteral("Phone"));
        QCOMPARE(g.Text2->text(), QStringLiteral("3"));
        // Another box chosen: the next pick fills it, and the count follows the last filled box.
        QTest::mouseClick(g.Text[5], Qt::LeftButton);
        QTest::keyClick(g.Combo1, Qt::Key_Down);
        QCOMPARE(g.Text[5]->text(), g.Combo1->currentText());
        // The count is the position of the last filled box and not the number of filled ones:
        // boxes 1, 2, 3 and 6 are filled, which makes four, yet it reads 6.
        QCOMPARE(g.Text2->text(), QStringLiteral("6"));
    }

    void withoutItsStateTableTheMapIsStillSaved()
    {
        qvtest::TestApp t;
        t.db(DataFile::Prefs).exec(QStringLiteral("DROP TABLE \"Global4\""));
        // Without its state table the window opens with its own defaults.
        const qvtest::ExpectedDrops drops{"Form8::Form_Activate"};
        // The expected drop is announced before the window opens, since the missing table is met
        // while the window activates. A dropped failure that was not announced would fail the test
        // in the log handler.
        Form8& g = openTransfer(t, QStringLiteral("Suppliers"));
        QCOMPARE(g.Text3->text(), canonicalFileName(DataFile::Customer));
        setMap(g, {QStringLiteral("Company"), QString(), QStringLiteral("City")});
        t.dialogs().clear();
        QTest::mouseClick(g.Command3, Qt::LeftButton);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{2105});
        const QList<QVariantMap> maps = t.rows(DataFile::Prefs, QStringLiteral("Interface"));
        // The maps are kept one row for a table, and Suppliers has the third. Reading by value
        // gives an empty map when the row is missing, so the comparison fails and nothing crashes.
        // The blank second box must not pull City forward: it stays in F3.
        QCOMPARE(maps.value(2).value(QStringLiteral("F1")).toString(), QStringLiteral("Company"));
        QCOMPARE(maps.value(2).value(QStringLiteral("F3")).toString(), QStringLiteral("City"));
    }

    void saveSettingsKeepsTheMapAndTheSwitches()
    {
        qvtest::TestApp t;
        Form8& g = openTransfer(t, QStringLiteral("Customers"));
        setMap(g, {QStringLiteral("Surname"), QString(), QStringLiteral("City")});
        g.Check2->setChecked(true);
        g.Check1->setChecked(true);
        QTest::mouseClick(g.Command3, Qt::LeftButton);
        const QList<QVariantMap> maps = t.rows(DataFile::Prefs, QStringLiteral("Interface"));
        QCOMPARE(maps.value(1).value(QStringLiteral("F1")).toString(), QStringLiteral("Surname"));
        QCOMPARE(maps.value(1).value(QStringLiteral("F2")).toString(), QString());
        QCOMPARE(maps.value(1).value(QStringLiteral("F3")).toString(), QStringLiteral("City"));
        const QVariantMap state = t.row(DataFile::Prefs, QStringLiteral("Global4"));
        QCOMPARE(state.value(QStringLiteral("T3")).toString(), QStringLiteral("Customers"));
        // Two fields are filled, but the stored count is 3, the position of the last one, so the
        // gap at F2 is kept when the map is read again.
        QCOMPARE(state.value(QStringLiteral("N1")).toInt(), 3);
        QCOMPARE(state.value(QStringLiteral("YN2")).toInt(), 1);
        QCOMPARE(state.value(QStringLiteral("YN1")).toInt(), 1);
        // Reset gives the table's own first fields.
        QTest::mouseClick(g.Command9, Qt::LeftButton);
        // The first box held Surname until the click, and must now name the first column as the
        // database itself lists it.
        QCOMPARE(g.Text[0]->text(), t.db(DataFile::Customer).columns(QStringLiteral("Customers")).first());
    }
};

// The static object made here registers the class before main starts, which is how the shared main
// finds it. The include after it is needed because the class with Q_OBJECT is declared in a .cpp,
// and its meta-object code has to be compiled along with it.
QV_TEST(CsvTransferTest)
#include "CsvTransferTest.moc"
