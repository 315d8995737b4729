// Filling a page of item buttons from an inventory in 40 groups (usage: touch_page_bench
// [items], default 100,000): the group load (first page) and a next-page step, with a
// panel that only keeps what it is given, so the figures are the logic and the database,
// not the widgets. Beside them the same pages read through the SQLite C API: the page's
// rows of the group in the page order, every column. Each ratio is printed against its
// goal (2.0); the benchmark ends with status 1 when one passes it by more than the noise.

#include "BenchSupport.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "sale/touch/ItemButtonPanel.h"
#include "sale/touch/ItemButtons.h"
#include "sale/touch/ItemQuery.h"
#include "sale/touch/PageWalk.h"
#include "sale/touch/ScannedItem.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {

// Stands in for the button page: of what the page code hands over it keeps the captions and the
// next-page flag, and it drops tooltips, looks and the screen caption. The loops in main() read
// the flag and the button count back.
class BenchPanel : public qv::ItemButtonPanel
{
public:
    explicit BenchPanel(int count)
        : m_captions(count)
    {
    }
    // The size given at construction is the page length everywhere: the raw query's LIMIT and the
    // slot arithmetic in main() both come from it. Slots run from 0 to one less.
    int itemButtonCount() const override { return int(m_captions.size()); }
    QString itemCaption(int slot) const override { return m_captions.at(slot); }
    void setItemCaption(int slot, const QString& caption) override { m_captions[slot] = caption; }
    void setItemTooltip(int, const QString&) override {}
    void setPictureTooltip(int, const QString&) override {}
    void setItemLook(int, const qv::ItemButtonLook&) override {}
    void setPreviousPageEnabled(bool) override {}
    void setNextPageEnabled(bool e) override { nextEnabled = e; }
    void setScreenCaption(const QString&) override {}
    // True until the page code says otherwise. The next-page loop in main() reads it to learn that
    // the group has no further page.
    bool nextEnabled = true;

private:
    QStringList m_captions;
};

// main() replaces it from the command line before the table is filled. Names and barcodes are made
// with remainders by it, so it must be above zero.
int Items = 100000;
// At 100,000 items a group holds 2,500, which is 41 pages of 62 buttons or 105 pages of 24.
constexpr int Groups = 40;

// Takes a group counted from 0 and names it from 1, padded to two digits: 0 gives "Group 01" and
// 39 gives "Group 40". The fill, the page load and the raw query all name groups through it, so
// they agree.
QString groupName(int g)
{
    return QStringLiteral("Group %1").arg(g + 1, 2, 10, QLatin1Char('0'));
}

void fillInventory(qv::Database& db)
{
    // One transaction holds all the rows; without it SQLite would commit every insert on its own
    // and the fill would take far longer.
    db.begin();
    QSqlQuery q(db.handle());
    // Seven values are bound by position, so the addBindValue calls below must keep the order
    // Group, Item, BarcodeNo, StockNo, Category, T2, T5. The rest are constants.
    q.prepare(QStringLiteral("INSERT INTO Inventory (\"Group\", Item, BarcodeNo, StockNo, Unit, Cost, Category, StockCount, "
                             "LowStockAlarm, PriceExclTax, PriceInclTax, TaxRate, Tax2Rate, SpecExcl, SpecIncl, TaxRateS, "
                             "Tax2RateS, T2, T5) VALUES (?, ?, ?, ?, 'each', 1.5, ?, 40, 5, 10, 11, 10, 0, 9, 9.9, 10, 0, ?, ?)"));
    for (int i = 0; i < Items; ++i) {
        // Items of a group are scattered over the table, as they are when a shop adds
        // stock over the years.
        q.addBindValue(groupName(i % Groups));
        // Multiplying by the prime 7919 shuffles the names against the insertion order: rows 0, 1
        // and 13 become Item 000000, 007919 and 002947 at the default size. Sorting a group by
        // Item therefore can't simply follow the rowids.
        q.addBindValue(QStringLiteral("Item %1").arg((i * 7919) % Items, 6, 10, QLatin1Char('0')));
        // Row 42 gets 9300000042. The barcode lookup at the end of main() builds its codes in this
        // same form, so the two must change together.
        q.addBindValue(QStringLiteral("93%1").arg(i, 8, 10, QLatin1Char('0')));
        // Stock numbers fall as the rows rise, S100000 for the first and S000001 for the last at
        // the default size.
        q.addBindValue(QStringLiteral("S%1").arg(Items - i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Cat %1").arg(i % 17));
        q.addBindValue(QString::number(i % 16));
        q.addBindValue(QString::number((i + 5) % 16));
        // A failed insert ends the run, as figures from a part-filled table would mean nothing.
        if (!q.exec())
            throw qv::DbError(QStringLiteral("insert failed"));
    }
    db.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    Items = qvbench::itemCount(argc, argv);
    qvtest::TestApp t;
    qv::App& app = t.app();
    fillInventory(t.db(qv::DataFile::Stock));
    app.state().NormalFormat = QStringLiteral("0.00");
    app.state().CurrencySymbol = QStringLiteral("$");
    app.language().setText(869, QStringLiteral("Price A"));
    app.state().CurrentPriceGroup = QStringLiteral("Price A");

    for (const bool large : {false, true}) {
        BenchPanel panel(large ? 24 : 62);
        qv::ItemQuery query(app);
        qv::ItemButtons buttons(app, query, panel);
        qv::PageWalk pages(app, query, panel, buttons);
        const QString layout = large ? QStringLiteral("Touch2LB, 24 buttons") : QStringLiteral("Touch2, 62 buttons");

        // Sets the group in the shared state first, since LoadSelectedTable() is given no
        // argument. The blanking is part of what is timed.
        const auto loadGroup = [&](int g) {
            pages.BlankAllButtons();
            app.state().GroupJustLoaded = 1;
            app.state().CurrentTouchGroup = groupName(g);
            pages.LoadSelectedTable();
        };

        // The raw page: the group's rows in item order, a page long, every column read.
        qvbench::RawDb raw(t.db(qv::DataFile::Stock).path());
        // Prepared once for each layout and run again with new bindings, so the raw figures hold
        // no parsing of the SQL.
        sqlite3_stmt* page = raw.prepare(
            "SELECT rowid, * FROM Inventory WHERE \"Group\" = ? ORDER BY Item LIMIT ? OFFSET ?");
        const int perPage = panel.itemButtonCount();
        // Returns the number of rows read; 0 means the offset lies past the group's end, which the
        // raw step loop uses to start over.
        const auto rawPage = [&](int group, int offset) {
            const QByteArray name = groupName(group).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, because the statement outlives this
            // local byte array.
            sqlite3_bind_text(page, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(page, 2, perPage);
            sqlite3_bind_int(page, 3, offset);
            int rows = 0;
            while (sqlite3_step(page) == SQLITE_ROW) {
                qvbench::RawDb::readRow(page);
                ++rows;
            }
            // Needed before the next call: SQLite refuses new bindings on a statement that has
            // been stepped and not reset.
            sqlite3_reset(page);
            return rows;
        };

        // Steps of 7 share no factor with 40, so the walk (0, 7, 14, 21, 28, 35, 2 and on) meets
        // every group before one repeats.
        int g = 0;
        const qvbench::Samples first = qvbench::samplesMs(41, [&] {
            loadGroup(g);
            g = (g + 7) % Groups;
        });
        // A counter of its own lets the raw reads start at group 0 and take the groups in the same
        // order.
        int rg = 0;
        const qvbench::Samples rawFirst = qvbench::samplesMs(41, [&] {
            rawPage(rg, 0);
            rg = (rg + 7) % Groups;
        });
        qvbench::checkRatio(QStringLiteral("first page of a group (%1)").arg(layout), first, rawFirst, 2.0);

        // Timed by hand rather than through samplesMs, so that reloading the group after its last
        // page stays out of the samples.
        qvbench::Samples steps;
        loadGroup(3);
        for (int i = 0; i < 60; ++i) {
            if (!panel.nextEnabled)
                loadGroup(3);
            QElapsedTimer timer;
            timer.start();
            pages.Command88_Click();
            steps.add(timer.nsecsElapsed() / 1e6);
        }
        int offset = 0;
        // The offset moves before the read, so the first sample is the second page, like the first
        // click after a load. An empty read sends it back to the start.
        const qvbench::Samples rawStep = qvbench::samplesMs(61, [&] {
            offset += perPage;
            if (rawPage(3, offset) == 0)
                offset = 0;
        });
        qvbench::checkRatio(QStringLiteral("next-page step (%1)").arg(layout), steps, rawStep, 2.0);

        // The sort settings are changed in the store and the next load is timed under them. This
        // has no raw counterpart, so it is reported without a goal.
        app.settings().setValue(QStringLiteral("TouchItemSortField"), QStringLiteral("StockNo"));
        app.settings().setValue(QStringLiteral("TouchItemSortDirection"), QStringLiteral("DESC"));
        qvbench::report(QStringLiteral("first page, stock number descending (%1)").arg(layout), qvbench::medianMs(41, [&] {
                            loadGroup(g);
                            g = (g + 7) % Groups;
                        }));
        // Put back to item order, because the next layout is measured against a raw page sorted by
        // Item.
        app.settings().setValue(QStringLiteral("TouchItemSortField"), QStringLiteral("Item"));
        app.settings().setValue(QStringLiteral("TouchItemSortDirection"), QStringLiteral("ASC"));

        // Fills the buttons first, so that the presses below have items to sell.
        loadGroup(5);
        app.state().ButtonLoadMode = 0;
        int slot = 0;
        qvbench::report(QStringLiteral("item-button press (%1)").arg(layout), qvbench::medianMs(41, [&] {
                            buttons.Sell(slot);
                            // 5 shares no factor with 24 or 62, so the presses go round all the
                            // buttons before one comes again.
                            slot = (slot + 5) % panel.itemButtonCount();
                        }));
    }

    {
        BenchPanel panel(62);
        qv::ItemQuery query(app);
        qv::ItemButtons buttons(app, query, panel);
        qv::PageWalk pages(app, query, panel, buttons);
        pages.BlankAllButtons();
        app.state().GroupJustLoaded = 1;
        app.state().CurrentTouchGroup = groupName(0);
        pages.LoadSelectedTable();
        int i = 0;
        qvbench::report(QStringLiteral("barcode lookup"), qvbench::medianMs(41, [&] {
                            // The remainder stays below the item count, so each code belongs to a
                            // stored row: the second lookup asks for 9300002467.
                            qv::LookUpEntryCode(app, query, QStringLiteral("93%1").arg((i * 2467) % Items, 8, 10, QLatin1Char('0')),
                                                {});
                            ++i;
                        }));
    }
    return qvbench::exitStatus();
}
