#include "SaleFixture.h"

#include "core/NumericGuards.h"
#include "core/data/RuntimeState.h"
#include "platform/PrintCanvas.h"
#include "sale/items/Form55.h"
#include "sale/items/Form56.h"
#include "sale/items/SaleLine.h"
#include "shell/Form7.h"
#include "support/DecimalSymbols.h"
#include "support/TestRegistry.h"

#include <QPushButton>
#include <QTest>

#include <array>

using namespace qv;
using namespace salefixture;

namespace {

// What a difference of two doubles looks like when it is in the last digit.
QString exact(double v)
{
    return QString::number(v, 'g', 17);
}

// Every field of two entries, compared to the last bit; the names of those that differ.
QString differences(const SaleLine::Entry& fromItem, const SaleLine::Entry& fromBoxes)
{
    QStringList out;
    const auto text = [&](const char* name, const QString& a, const QString& b) {
        if (a != b)
            out << QStringLiteral("%1: %2 / %3").arg(QLatin1String(name), a, b);
    };
    const auto number = [&](const char* name, double a, double b) {
        if (!(a == b))
            out << QStringLiteral("%1: %2 / %3").arg(QLatin1String(name), exact(a), exact(b));
    };
    text("stockNo", fromItem.stockNo, fromBoxes.stockNo);
    text("item", fromItem.item, fromBoxes.item);
    text("unit", fromItem.unit, fromBoxes.unit);
    const PriceComputer::LineInput& a = fromItem.amounts;
    const PriceComputer::LineInput& b = fromBoxes.amounts;
    number("quantity", a.quantity, b.quantity);
    number("unitExclTax", a.unitExclTax, b.unitExclTax);
    number("unitInclTax", a.unitInclTax, b.unitInclTax);
    number("unitInclTax1", a.unitInclTax1, b.unitInclTax1);
    number("unitCost", a.unitCost, b.unitCost);
    number("tax1Factor", a.tax1Factor, b.tax1Factor);
    number("tax2Factor", a.tax2Factor, b.tax2Factor);
    number("originalPrice", fromItem.originalPrice, fromBoxes.originalPrice);
    number("priceChangeDiscount", fromItem.priceChangeDiscount, fromBoxes.priceChangeDiscount);
    if (fromItem.lowStockLevel.has_value() != fromBoxes.lowStockLevel.has_value())
        out << QStringLiteral("lowStockLevel: one of them is missing");
    else if (fromItem.lowStockLevel)
        number("lowStockLevel", *fromItem.lowStockLevel, *fromBoxes.lowStockLevel);
    return out.join(QStringLiteral("; "));
}

// One item's prices at a level: excluding tax, including both taxes, the two rates, and
// its cost and low-stock level.
struct Prices
{
    const char* name;
    double excl;
    double incl;
    double rate1;
    double rate2;
    double cost;
    double lowStock;
};

// Prices as an inventory may hold them: many decimals (halfway cases included), none at
// all, below zero and large enough to be grouped.
const std::array<Prices, 5> Items{{
    {"Decimals", 1.2345678901234567, 1.3580246791358024, 10.000000001, 0.5, 0.6666666666666666, 0.1234567890123456},
    {"Halfway", 2.675, 2.945, 10, 0.09, 1.005, 2.5},
    {"Nothing", 0, 0, 0, 0, 0, 0},
    {"BelowZero", -2.675, -3.0025, 12.5, 0, -1.005, -1},
    {"Large", 1234567.894999, 1358024.684499, 9.99, 0.01, 999999.99995, 12345.678},
}};

// The fields of a level: A, B, C, then the special price.
struct LevelFields
{
    const char* excl;
    const char* incl;
    const char* rate1;
    const char* rate2;
};
const std::array<LevelFields, 4> Levels{{
    {"PriceExclTax", "PriceInclTax", "TaxRate", "Tax2Rate"},
    {"PriceExclTaxB", "PriceInclTaxB", "TaxRateB", "Tax2RateB"},
    {"PriceExclTaxC", "PriceInclTaxC", "TaxRateC", "Tax2RateC"},
    {"SpecExcl", "SpecIncl", "TaxRateS", "Tax2RateS"},
}};

// The item stored with its prices at `level` and other prices at every other level, so
// that a line at the wrong level shows.
void storeItem(qvtest::TestApp& t, const Prices& p, int level)
{
    QVariantMap fields{{QStringLiteral("Item"), QLatin1String(p.name)},
                       {QStringLiteral("StockNo"), QStringLiteral("S-") + QLatin1String(p.name)},
                       {QStringLiteral("BarcodeNo"), QStringLiteral("B-") + QLatin1String(p.name)},
                       {QStringLiteral("Unit"), QStringLiteral("each")},
                       {QStringLiteral("Cost"), p.cost},
                       {QStringLiteral("StockCount"), 100000.0},
                       {QStringLiteral("LowStockAlarm"), p.lowStock},
                       {QStringLiteral("Group"), QStringLiteral("Group 1")},
                       {QStringLiteral("Category"), QStringLiteral("Cat")}};
    for (int l = 0; l < int(Levels.size()); ++l) {
        const LevelFields& f = Levels[size_t(l)];
        const bool own = l == level;
        fields.insert(QLatin1String(f.excl), own ? p.excl : 77.0);
        fields.insert(QLatin1String(f.incl), own ? p.incl : 88.0);
        fields.insert(QLatin1String(f.rate1), own ? p.rate1 : 3.0);
        fields.insert(QLatin1String(f.rate2), own ? p.rate2 : 1.0);
    }
    t.addItem(fields);
}

// The shop started with its decimal symbol and money format.
void startShop(App& a, const QString& symbol, const QString& format)
{
    a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("DecimalType"), symbol);
    qvtest::ShopLocale shop;
    shop.normalFormat = format;
    qvtest::startAsTheShop(a, shop);
}

} // namespace

// A line the Price Computer accepts unseen is built from the current item, one the
// operator sees is read from its boxes: the two must be one line, to the last digit of
// every stored amount.
class LineEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void itemLineIsTheLineOfTheBoxes_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("format");
        const char* levelNames[] = {"A", "B", "C", "Special"};
        // The money formats: two decimals, three with thousands grouped, the general form.
        const QString formats[] = {QStringLiteral("0.00"), QStringLiteral("###,##0.000"), QString(),
                                   QStringLiteral("0.00")};
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            for (int level = 0; level < 4; ++level) {
                QTest::addRow("%s level %s", symbol == QLatin1String(".") ? "point" : "comma", levelNames[level])
                    << symbol << level << formats[level];
            }
        }
    }

    // Each item scanned in Man mode: the Price Computer's boxes give the same entry as the
    // item does; the line is accepted from the boxes. Then in Auto mode without display
    // time the same items scanned again are accepted unseen: their stored lines are the
    // lines accepted from the boxes.
    void itemLineIsTheLineOfTheBoxes()
    {
        QFETCH(QString, symbol);
        QFETCH(int, level);
        QFETCH(QString, format);
        qvtest::TestApp t;
        App& a = t.app();
        startShop(a, symbol, format);
        storeStation(t);
        storeDisplayTime(t, 0);
        // A default quantity with decimals, as the Price Computer's default box stores it.
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"Group01\" = ?"),
                                   {QStringLiteral("2") + symbol + QStringLiteral("5")});
        storeLogIn(t);
        for (const Prices& p : Items)
            storeItem(t, p, level);
        TouchScreenWindow& screen = logIn(t);
        for (int i = 0; i < level; ++i)
            QTest::keyClick(keyboard(), Qt::Key_F6);
        const int levelTexts[] = {869, 870, 871, 740};
        QCOMPARE(a.state().CurrentPriceGroup, a.text(levelTexts[level]));

        Form55& pc = a.form<Form55>();
        for (const Prices& p : Items) {
            scan(QStringLiteral("B-") + QLatin1String(p.name));
            QVERIFY2(pc.isVisible(), p.name);
            QCOMPARE(pc.LineItem->text(), QLatin1String(p.name));
            const std::optional<double> q = readTypedNumber(a, pc.LineQuantity->text());
            QVERIFY(q);
            QCOMPARE(*q, 2.5);
            const std::optional<SaleLine::Entry> fromBoxes = pc.lineEntry(*q);
            const std::optional<SaleLine::Entry> fromItem = SaleLine::entryFor(a, a.state().CurrentItem, *q);
            QVERIFY2(fromBoxes && fromItem, p.name);
            const QString differ = differences(*fromItem, *fromBoxes);
            QVERIFY2(differ.isEmpty(), qPrintable(QLatin1String(p.name) + QStringLiteral(": ") + differ));
            QTest::mouseClick(pc.Image1, Qt::LeftButton);
            QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        }

        QTest::mouseClick(screen.Command84, Qt::LeftButton);
        QCOMPARE(screen.Command84->text(), a.text(27));
        QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        for (const Prices& p : Items) {
            scan(QStringLiteral("B-") + QLatin1String(p.name));
            QVERIFY2(!pc.isVisible(), p.name);
            QCOMPARE(keyboard(), static_cast<QWidget*>(screen.Text18));
        }

        const QList<QVariantMap> lines = t.rows(DataFile::LocalTmp, QStringLiteral("Temporary"));
        const int n = int(Items.size());
        QCOMPARE(lines.size(), 2 * n);
        for (int i = 0; i < n; ++i) {
            const QVariantMap& seen = lines.at(i);
            const QVariantMap& unseen = lines.at(i + n);
            QCOMPARE(seen.value(QStringLiteral("Description")).toString(), QLatin1String(Items[size_t(i)].name));
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
                const QVariant other = unseen.value(it.key());
                const bool same = it.value().typeId() == QMetaType::Double
                    ? other.typeId() == QMetaType::Double && other.toDouble() == it.value().toDouble()
                    : other.toString() == it.value().toString();
                QVERIFY2(same,
                         qPrintable(QStringLiteral("%1 %2: %3 unseen, %4 from the boxes")
                                        .arg(QLatin1String(Items[size_t(i)].name), it.key(),
                                             unseen.value(it.key()).toString(), it.value().toString())));
            }
        }
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }

    void storedLineIsTheLineOfTheBoxes_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("format");
        for (const QString symbol : {QStringLiteral("."), QStringLiteral(",")}) {
            for (const QString format : {QStringLiteral("0.00"), QStringLiteral("###,##0.000"), QString()}) {
                QTest::addRow("%s, format \"%s\"", symbol == QLatin1String(".") ? "point" : "comma", qPrintable(format))
                    << symbol << format;
            }
        }
    }

    // A stored line re-posted is accepted from its stored amounts; a regenerated sale's
    // lines still come through the Price Computer's boxes. The two roads read one line.
    void storedLineIsTheLineOfTheBoxes()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, format);
        qvtest::TestApp t;
        App& a = t.app();
        startShop(a, symbol, format);
        const auto stored = [](double q, double gross, double price, double tax, double tax1) {
            return QVariantMap{{QStringLiteral("Quantity"), q},          {QStringLiteral("StockNo"), QStringLiteral("S1")},
                               {QStringLiteral("Description"), QStringLiteral("Cake")},
                               {QStringLiteral("Gross_"), gross},        {QStringLiteral("Price"), price},
                               {QStringLiteral("Unit"), QStringLiteral("slice")},
                               {QStringLiteral("Tax"), tax},             {QStringLiteral("Tax1"), tax1}};
        };
        const QVariantMap rows[] = {
            stored(3, 3.3333333, 3.3333333, 1, 1),
            stored(1.5, 1.2345678901234567, 1.2345678901234567, 0.2777777777777, 0.1851851851851),
            stored(-1.5, 2, 2, -0.45, -0.3),
            stored(0.001, 2.675, 2.675, 0.0002945, 0.0002675),
            stored(7, 1234567.8949999, 1234567.8949999, 864197.5, 777777.7),
        };
        for (const QVariantMap& row : rows) {
            const std::optional<SaleLine::StoredLine> line = SaleLine::readStoredLine(row);
            QVERIFY(line);
            const std::optional<SaleLine::Entry> fromAmounts = SaleLine::repostEntry(a, row, *line);
            const SaleLine::RepostTexts texts = SaleLine::repostTexts(a, row);
            Form55& pc = Form55::enterRepostTexts(a, texts);
            pc.LineQuantity->setText(texts.quantity);
            const std::optional<double> q = readTypedNumber(a, pc.LineQuantity->text());
            QVERIFY(q);
            std::optional<SaleLine::Entry> fromBoxes = pc.lineEntry(*q);
            QVERIFY(fromAmounts && fromBoxes);
            // What the boxes of a regenerated line do not hold: its cost, tax factors, price
            // change and stock level, none of which a stored line's totals use.
            fromBoxes->amounts.unitCost = fromAmounts->amounts.unitCost;
            fromBoxes->amounts.tax1Factor = fromAmounts->amounts.tax1Factor;
            fromBoxes->amounts.tax2Factor = fromAmounts->amounts.tax2Factor;
            fromBoxes->originalPrice = fromAmounts->originalPrice;
            fromBoxes->priceChangeDiscount = fromAmounts->priceChangeDiscount;
            fromBoxes->lowStockLevel = fromAmounts->lowStockLevel;
            const QString differ = differences(*fromAmounts, *fromBoxes);
            QVERIFY2(differ.isEmpty(), qPrintable(exact(line->quantity) + QStringLiteral(": ") + differ));
        }
    }

    void resumedSaleIsRebuiltFromItsStoredLines_data() { qvtest::bothDecimalSymbols(); }

    // A sale left open is resumed at the log-in: its stored lines, with decimals and a
    // refund among them, come back to the running totals and the journal under the
    // sale's own number; nothing is stored again and no number is taken.
    void resumedSaleIsRebuiltFromItsStoredLines()
    {
        QFETCH(QString, symbol);
        qvtest::TestApp t;
        App& a = t.app();
        a.settings().storeField(QStringLiteral("Global3"), QStringLiteral("DecimalType"), symbol);
        storeStation(t);
        storeLogIn(t);
        t.dbOf(DataFile::Prefs, QStringLiteral("Global")).exec(QStringLiteral("UPDATE \"Global\" SET \"RefNumber\" = 40"));
        const auto store = [&](double q, const QString& item, double gross, double tax, double tax1, double profit) {
            t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                        {{QStringLiteral("STN"), 3},          {QStringLiteral("Quantity"), q},
                         {QStringLiteral("StockNo"), item},   {QStringLiteral("Description"), item},
                         {QStringLiteral("Gross_"), gross},   {QStringLiteral("Price"), gross},
                         {QStringLiteral("Unit"), QStringLiteral("each")},
                         {QStringLiteral("Tax"), tax},        {QStringLiteral("Tax1"), tax1},
                         {QStringLiteral("Profit"), profit},  {QStringLiteral("RefNumber"), 17}});
        };
        // 3 at 3.67 incl tax: 11.01, 10.00 excl tax. A refund of 1.5 at 2.30: -3.45, -3.00.
        store(3, QStringLiteral("Cake"), 3.3333333, 1, 1, 2.5);
        store(-1.5, QStringLiteral("Jam"), 2, -0.45, -0.3, -0.6);
        qvtest::startAsTheShop(a);

        logIn(t, [](Form7& m) { chooseTransaction(m, 3); });
        const RuntimeState& s = a.state();
        QCOMPARE(s.CurrentStn, qint16(3));
        QCOMPARE(s.CurrentRefNumber, 17);
        QCOMPARE(s.RefNumberAllocated, 1);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("Global")).value(QStringLiteral("RefNumber")).toInt(), 40);
        QCOMPARE(openLines(t), 2);
        QCOMPARE(s.RunningTotal, 7.56);
        QCOMPARE(s.RunningExclTax, 7.0);
        QCOMPARE(s.RunningInclTax1, 11.0 - 3.3);
        const auto money = [&](const char* text) { return QString(QLatin1String(text)).replace(QLatin1Char('.'), symbol); };
        Form55& pc = a.form<Form55>();
        QCOMPARE(pc.RunningTotalInclTaxDisplay->text(), money("7.56"));
        QCOMPARE(pc.RunningProfit->text(), money("1.9"));

        Form56& schedule = a.form<Form56>();
        QCOMPARE(schedule.journal().itemCount(), 1.5);
        // The lines as the journal prints them after its headings: number, item, quantity,
        // unit, total excl tax, tax, total incl tax.
        const QStringList printed = schedule.ScheduleCanvas->canvas().texts();
        QStringList expected;
        for (const char* text : {"Cake", "Cake", "3", "each", "10.00", "1.01", "11.01", "Jam", "Jam", "-1.5", "each",
                                 "-3.00", "-0.45", "-3.45"})
            expected << money(text);
        QCOMPARE(printed.mid(printed.indexOf(QStringLiteral("Cake"))), expected);
        QCOMPARE(t.dialogs().messageNumbers(), QList<int>{});
    }
};

QV_TEST(LineEntryTest)
#include "LineEntryTest.moc"
