/*
 * Checks that LoadGroupTitles copies the stored group titles, and on a colour screen their
 * colours, from the Stock database into RuntimeState, and that the palette functions turn a stored
 * value into a colour or into none. The loading tests fill the Groups row first, call the loader,
 * then compare the state's arrays, which count from 0 while the table's fields count from 1. Where
 * the screen kind matters, it is stored before the shop is started, and the started state is
 * checked before loading. The palette checks are table-driven and use no stored row.
 */
#include "core/GroupTitles.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "support/ShopSteps.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

class GroupTitlesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;

    // Pads the number to two digits, so 3 gives "Group03"; the colour fields built in fillGroups
    // are not padded ("TextColor3").
    static QString titleField(int n) { return QStringLiteral("Group%1").arg(n, 2, 10, QLatin1Char('0')); }

    // Writes the one Groups row: title n = "Title n" (group 7 empty), text colour n % 16,
    // button colour (n + 3) % 16 (group 2 without a colour of its own).
    void fillGroups()
    {
        Database& db = t->db(DataFile::Stock);
        // The UPDATE below has no WHERE and would change nothing in an empty table, so a row must
        // exist first.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Groups\"")).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO \"Groups\" DEFAULT VALUES"));
        QStringList sets;
        QVariantList values;
        for (int n = 1; n <= 40; ++n) {
            // Each group adds three placeholders, bound by position: the values below must be
            // appended in the same order of title, text colour, button colour.
            sets << quoteIdentifier(titleField(n)) + QStringLiteral(" = ?")
                 << quoteIdentifier(QStringLiteral("TextColor%1").arg(n)) + QStringLiteral(" = ?")
                 << quoteIdentifier(QStringLiteral("ButtonColor%1").arg(n)) + QStringLiteral(" = ?");
            // Colours are stored as text. Group 40 gets text colour 40 % 16 = 8 and button colour
            // 43 % 16 = 11; group 7's title is bound as NULL.
            values << (n == 7 ? QVariant() : QVariant(QStringLiteral("Title %1").arg(n)))
                   << QString::number(n % 16) << (n == 2 ? QStringLiteral("100") : QString::number((n + 3) % 16));
        }
        db.exec(QStringLiteral("UPDATE \"Groups\" SET ") + sets.join(QStringLiteral(", ")), values);
    }

private slots:
    // Every test gets a fresh application, so no rows or state carry over. The skip applies to the
    // palette tests as well, although they read no table.
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        if (!t->db(DataFile::Stock).hasTable(QStringLiteral("Groups")))
            QSKIP("the Groups table is not declared yet");
    }
    void cleanup() { t.reset(); }

    void plainScreenCopiesTheFortyTitlesOnly()
    {
        fillGroups();
        qvtest::storeColourTouchScreen(t->app(), false);
        qvtest::startAsTheShop(t->app());
        RuntimeState& s = t->app().state();
        QCOMPARE(s.ColourTouchScreen, qint16(0));
        QVERIFY(LoadGroupTitles(t->app()));
        QCOMPARE(s.GroupTitles[0], QStringLiteral("Title 1"));
        // Index 6 is group 7, whose NULL title must arrive as an empty string.
        QCOMPARE(s.GroupTitles[6], QString()); // an empty title
        QCOMPARE(s.GroupTitles[20], QStringLiteral("Title 21")); // the second page too
        QCOMPARE(s.GroupTitles[39], QStringLiteral("Title 40"));
        for (int n = 0; n < 40; ++n) {
            // fillGroups did store colours, so an invalid variant here shows that the loader left
            // them out, not that the row had none.
            QVERIFY(!s.GroupTextColours[n].isValid());
            QVERIFY(!s.GroupButtonColours[n].isValid());
        }
    }

    void colourScreenAlsoCopiesTheColours()
    {
        fillGroups();
        qvtest::storeColourTouchScreen(t->app(), true);
        qvtest::startAsTheShop(t->app());
        RuntimeState& s = t->app().state();
        QCOMPARE(s.ColourTouchScreen, qint16(1));
        QVERIFY(LoadGroupTitles(t->app()));
        QCOMPARE(s.GroupTextColours[0].toString(), QStringLiteral("1"));
        QCOMPARE(s.GroupTextColours[39].toString(), QStringLiteral("8"));
        QCOMPARE(s.GroupButtonColours[0].toString(), QStringLiteral("4"));
        QCOMPARE(s.GroupButtonColours[1].toString(), QStringLiteral("100"));
        QCOMPARE(paletteColourOf(s.GroupButtonColours[0]).value_or(QColor()), QColor(128, 0, 0));
        // The raw "100" is copied into the state as it is; only the palette lookup turns it into
        // no colour.
        QVERIFY(!paletteColourOf(s.GroupButtonColours[1]).has_value());
    }

    void editorChangesAreReadAgain()
    {
        fillGroups();
        QVERIFY(LoadGroupTitles(t->app()));
        // Writes straight to the table after a first load, so the second call passes only if it
        // reads the row again; Group03 lands at index 2.
        t->db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Groups\" SET \"Group03\" = ?"), {QStringLiteral("Drinks")});
        QVERIFY(LoadGroupTitles(t->app()));
        QCOMPARE(t->app().state().GroupTitles[2], QStringLiteral("Drinks"));
    }

    void missingRowKeepsTheTitles()
    {
        fillGroups();
        // This first load puts titles in the state; without it there would be nothing for the
        // failed load to keep.
        QVERIFY(LoadGroupTitles(t->app()));
        t->db(DataFile::Stock).exec(QStringLiteral("DELETE FROM \"Groups\""));
        QVERIFY(!LoadGroupTitles(t->app()));
        QCOMPARE(t->app().state().GroupTitles[0], QStringLiteral("Title 1"));
    }

    void palette_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("index"); // -1: no colour
        QTest::addColumn<QColor>("colour");

        QTest::newRow("black") << QVariant(0) << 0 << QColor(0, 0, 0);
        QTest::newRow("blue as text") << QVariant(QStringLiteral("1")) << 1 << QColor(0, 0, 128);
        QTest::newRow("white") << QVariant(7) << 7 << QColor(192, 192, 192);
        QTest::newRow("grey") << QVariant(8) << 8 << QColor(128, 128, 128);
        QTest::newRow("light red") << QVariant(12) << 12 << QColor(255, 0, 0);
        // Blanks around a number in text are ignored, and 15 is the highest index; 16 below is the
        // first value out of range.
        QTest::newRow("bright white") << QVariant(QStringLiteral(" 15 ")) << 15 << QColor(255, 255, 255);
        QTest::newRow("none 100") << QVariant(100) << -1 << QColor();
        QTest::newRow("empty") << QVariant(QString()) << -1 << QColor();
        QTest::newRow("null") << QVariant() << -1 << QColor();
        QTest::newRow("16") << QVariant(16) << -1 << QColor();
        // A fraction gives no colour; it is not rounded or cut to 2.
        QTest::newRow("fraction") << QVariant(2.5) << -1 << QColor();
        QTest::newRow("text") << QVariant(QStringLiteral("red")) << -1 << QColor();
    }

    void palette()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, index);
        QFETCH(QColor, colour);
        const auto i = paletteIndex(stored);
        QCOMPARE(i.value_or(-1), index);
        // An invalid QColor stands for no colour and differs from black, so the "black" row cannot
        // pass by a failed lookup.
        QCOMPARE(paletteColourOf(stored).value_or(QColor()), colour);
        // paletteColour takes a plain index, so the rows marked -1 must not reach it.
        if (index >= 0)
            QCOMPARE(paletteColour(index), colour);
    }
};

QV_TEST(GroupTitlesTest)
#include "GroupTitlesTest.moc"
