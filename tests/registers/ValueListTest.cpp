// The find list's values in the order a sorted list widget keeps them, whatever order
// they come in: read in the order of an index (nearly the list's own, with its case and
// accented variants out of place), in the order they were stored, reversed or in runs of
// any length. Equal values keep the order they came in.

#include "registers/ValueList.h"
#include "support/TestRegistry.h"

#include <QListWidget>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace qv;

namespace {

QStringList sortedByAListWidget(const QStringList& values)
{
    QListWidget reference;
    reference.setSortingEnabled(true);
    reference.addItems(values);
    QStringList out;
    for (int i = 0; i < reference.count(); ++i)
        out << reference.item(i)->text();
    return out;
}

} // namespace

class ValueListTest : public QObject
{
    Q_OBJECT

private slots:
    void sortsAsTheSortedListWidget_data()
    {
        QTest::addColumn<QStringList>("values");
        const QStringList names{QStringLiteral("smith"),  QStringLiteral("Smith"),  QStringLiteral("\u00c9mile"),
                                QStringLiteral("emile"),  QStringLiteral("O'Brien"), QStringLiteral("obrien"),
                                QStringLiteral(" Lead"),  QStringLiteral("10 Downing"), QStringLiteral("9 Elms"),
                                QStringLiteral("zebra"),  QStringLiteral("Zorro"),  QStringLiteral("\u00c1pple"),
                                QStringLiteral("apple"),  QStringLiteral("Apple"),  QStringLiteral("Smith"),
                                QStringLiteral("\u00d8sterberg"), QStringLiteral("Mac-Donald"), QStringLiteral("MacDonald")};
        // As an index without regard to case reads them: byte order, ties as stored.
        QStringList indexOrder = names;
        std::stable_sort(indexOrder.begin(), indexOrder.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QStringList reversed = sortedByAListWidget(names);
        std::reverse(reversed.begin(), reversed.end());
        QStringList many;
        QRandomGenerator random(58);
        for (int i = 0; i < 3001; ++i)
            many << names.at(int(random.bounded(names.size()))) + QString::number(random.bounded(50));
        QStringList sortedButOne = sortedByAListWidget(many);
        sortedButOne.move(sortedButOne.size() - 1, 7);
        QTest::newRow("as stored") << names;
        QTest::newRow("in an index's order") << indexOrder;
        QTest::newRow("reversed") << reversed;
        QTest::newRow("already sorted") << sortedByAListWidget(names);
        QTest::newRow("one value") << QStringList{QStringLiteral("Smith")};
        QTest::newRow("none") << QStringList{};
        QTest::newRow("3001 in no order") << many;
        QTest::newRow("3001 sorted but one") << sortedButOne;
    }
    void sortsAsTheSortedListWidget()
    {
        QFETCH(QStringList, values);
        QCOMPARE(ValueList(values).values(), sortedByAListWidget(values));
    }
};

QV_TEST(ValueListTest)
#include "ValueListTest.moc"
