/*
 * Checks the one-time change of stored print positions from twips to millimetres, which divides
 * them by 57. Each test builds its own application, writes a settings row that looks like an older
 * one, queues the operator's answer and then calls OfferTwipsConversion. The results are read back
 * from the stored rows and from the recorded dialogs. positionsLookLikeTwips is checked beside it,
 * as the sign of whether a file still holds twips.
 */
#include "core/data/RuntimeState.h"
#include "settings/MmConversion.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

class MmConversionTest : public QObject
{
    Q_OBJECT

    // A settings file of an earlier version: positions in twips, not marked converted.
    static void makeTwipsFile(qvtest::TestApp& t, const QVariantMap& extra = {})
    {
        // With these defaults a conversion gives 8550 / 57 = 150 and 2850 / 57 = 50.
        QVariantMap print{{"PositionsInMm", 0}, {"SSales1", 8550}, {"SSales2", 2850}};
        // Inserted after the defaults, so an entry in extra with the same key replaces the
        // default.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            print.insert(it.key(), it.value());
        t.writeSettingsRow(QStringLiteral("PrintSettings"), print);
    }

private slots:
    void init() {}

    void fieldsAreDividedBy57_data()
    {
        // QVariant columns let one table hold whole numbers, fractions and the null of an empty
        // field.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("8550") << QVariant(8550) << QVariant(150);
        QTest::newRow("2850") << QVariant(2850) << QVariant(50);
        // The quotient drops its fraction: 567 / 57 is about 9.95 and gives 9, and -100 / 57 is
        // about -1.75 and gives -1.
        QTest::newRow("567") << QVariant(567) << QVariant(9);
        QTest::newRow("113") << QVariant(113) << QVariant(1);
        QTest::newRow("114") << QVariant(114) << QVariant(2);
        QTest::newRow("56") << QVariant(56) << QVariant(0);
        QTest::newRow("-100") << QVariant(-100) << QVariant(-1);
        // The stored value is rounded before the division: 56.5 goes to the even 56 and gives 0,
        // where rounding up to 57 would give 1.
        QTest::newRow("56.5 half to even") << QVariant(56.5) << QVariant(0);
        QTest::newRow("57.5 half to even") << QVariant(57.5) << QVariant(1);
        QTest::newRow("empty stays empty") << QVariant() << QVariant();
    }

    void fieldsAreDividedBy57()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        qvtest::TestApp t;
        // The same value goes into one field in each of three tables, so every data row covers
        // them all.
        makeTwipsFile(t, {{"PDay7", stored}});
        t.writeSettingsRow(QStringLiteral("PrintSettings2"), {{"PStock3ig", stored}});
        t.writeSettingsRow(QStringLiteral("Global3"), {{"CustTwips", stored}});
        // The answer has to be queued before the call, which asks its question while it runs.
        t.dialogs().answers.enqueue(Answer::Yes);
        OfferTwipsConversion(t.app());
        for (const auto& [table, field] : {std::pair{"PrintSettings", "PDay7"}, std::pair{"PrintSettings2", "PStock3ig"},
                                           std::pair{"Global3", "CustTwips"}}) {
            const QVariant v = t.row(DataFile::Prefs, QLatin1String(table)).value(QLatin1String(field));
            // Nullness is compared first because a null QVariant also reads as 0 through toInt,
            // which would hide an empty field turned into zero.
            QCOMPARE(v.isNull(), expected.isNull());
            if (!expected.isNull())
                QCOMPARE(v.toInt(), expected.toInt());
        }
        // Fields that are not positions are left alone.
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("PrintSettings")).value(QStringLiteral("SPrintSize")).toInt(), 9);
    }

    // The conversion runs once: a converted file is never offered again, even when its
    // millimetres would pass the twips test.
    void runsOnceOnAFileThatHoldsTwips()
    {
        qvtest::TestApp t;
        QVERIFY(!positionsLookLikeTwips(t.app())); // a new file holds millimetres
        makeTwipsFile(t);
        QVERIFY(positionsLookLikeTwips(t.app()));
        t.dialogs().answers.enqueue(Answer::Yes);
        OfferTwipsConversion(t.app());
        QCOMPARE(t.dialogs().calls.size(), 1);
        QCOMPARE(t.dialogs().calls.first().message.icon, Icon::Exclamation);
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("PrintSettings")).value(QStringLiteral("SSales1")).toInt(), 150);

        // A second conversion would show here, as 600 / 57 would leave 10.
        t.writeSettingsRow(QStringLiteral("PrintSettings"), {{"SSales1", 600}, {"SSales2", 500}});
        // Drops the first question, so the check below sees only what the second offer shows.
        t.dialogs().clear();
        OfferTwipsConversion(t.app());
        QVERIFY(t.dialogs().calls.isEmpty());
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("PrintSettings")).value(QStringLiteral("SSales1")).toInt(), 600);
    }

    void noLeavesEverythingAndAsksAgain()
    {
        qvtest::TestApp t;
        makeTwipsFile(t);
        t.dialogs().answers.enqueue(Answer::No);
        OfferTwipsConversion(t.app());
        // The question comes first, then the notice that nothing was changed.
        QCOMPARE(t.dialogs().calls.size(), 2);
        QCOMPARE(t.dialogs().calls.last().message.text,
                 QStringLiteral("Print settings unchanged. Please check and adjust before further use."));
        QCOMPARE(t.dialogs().messageNumbers(), (QList<int>{2536, 2537}));
        QCOMPARE(t.row(DataFile::Prefs, QStringLiteral("PrintSettings")).value(QStringLiteral("SSales1")).toInt(), 8550);
        // Still seen as twips after No, unlike a converted file.
        QVERIFY(positionsLookLikeTwips(t.app()));
    }
};

QV_TEST(MmConversionTest)
#include "MmConversionTest.moc"
