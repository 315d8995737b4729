// The Sales Records report drawn while the reads of the files fail one after another: a
// read that fails is told to the operator, and the report then shows no total at all,
// never the total of part of the sales; the report drawn again without the fault shows
// the whole.

#include "IoErrFixture.h"
#include "printing/Form61.h"
#include "support/TestRegistry.h"

#include <QSet>

using namespace qv;
using namespace ioerr;

namespace {

// Lines enough for the stored sales to fill several pages of the sales file.
constexpr int LongSale = 40;

} // namespace

class ReportIoErrTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }

    void salesRecordsUnderReadFaults_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("toPrinter");
        for (const char* symbol : { ".", "," }) {
            QTest::addRow("viewed (%s)", symbol) << QString::fromLatin1(symbol) << false;
            QTest::addRow("printed (%s)", symbol) << QString::fromLatin1(symbol) << true;
        }
    }
    void salesRecordsUnderReadFaults()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, toPrinter);
        Shop shop(symbol);
        day::Till& till = shop.till;
        App& a = shop.t.app();
        // Stock delivered for the day: no line waits on the low-stock notice.
        till.db(DataFile::Stock).exec(QStringLiteral("UPDATE \"Inventory\" SET \"StockCount\" = 100000"));
        QVERIFY2(till.startDay(day::OpeningFloat), qPrintable(till.error));
        day::Till::Payment byCard;
        byCard.card = -1;
        for (int n = 0; n < 2; ++n) {
            day::Sale sale;
            sale.what = QStringLiteral("long sale %1").arg(n + 1);
            for (int k = 0; k < LongSale; ++k) {
                const day::Product& p = day::products[k % day::productCount];
                QVERIFY2(till.sellByScan(sale, QString::fromLatin1(p.code), QString::fromLatin1(p.item)),
                         qPrintable(till.error));
            }
            QVERIFY2(till.doneAndPay(sale, byCard), qPrintable(till.error));
        }

        const QString label = toPrinter ? a.text(1020) + QLatin1Char(' ') + a.state().CurrencySymbol
                                        : a.text(1020) + a.state().CurrencySymbol;
        // The layout the report was drawn with places the amount's total.
        ReportLayouts& layouts = reportLayouts(a);
        const auto totalIn = [&](const CanvasItemList& drawn) {
            return layouts.isPrinted(11) ? day::totalAt(drawn, label, layouts.x(11)) : QStringLiteral("<not placed>");
        };
        const QString sales = QFileInfo(till.db(DataFile::Sales).path()).canonicalFilePath();
        const qint64 pageSize = till.db(DataFile::Sales).scalar(QStringLiteral("PRAGMA page_size")).toLongLong();

        // One round: a sale completed (its store leaves the sales file to be read from the
        // disk again), the Reports window, Sales Records generated over all items, then
        // View or Print with read `failing` failing (0: none). Returns the total the
        // report shows ("<none>" without a totals line) and the messages shown.
        int sold = 0;
        const auto round = [&](int failing, QString& total, QStringList& messages) {
            day::Sale one;
            one.what = QStringLiteral("sale %1 between the reports").arg(++sold);
            day::Till::Payment cash;
            cash.cash = -1;
            if (!till.sellByScan(one, QStringLiteral("4000000000013"), QStringLiteral("Espresso"))
                || !till.doneAndPay(one, cash))
                return till.fail(one.what + QStringLiteral(": ") + till.error);
            Form14* menu = till.mainMenu();
            if (!menu)
                return false;
            day::answerAdminPrompt(a, day::AdminPassword);
            QTest::mouseClick(menu->Image9, Qt::LeftButton);
            Form16* reports = till.shown<Form16>();
            if (!reports)
                return till.fail(QStringLiteral("the Reports window did not come up"));
            reports->recordPrintsOnly = true;
            Form16::Frame& fr = reports->frame(ReportKind::SalesRecords);
            if (!fr.allItems->isChecked())
                fr.allItems->click();
            QTest::mouseClick(fr.generate, Qt::LeftButton);
            reports->lastPrinted.clear();
            const qsizetype from = shop.t.dialogs().calls.size();
            if (failing > 0)
                FaultyVfs::arm(FaultyVfs::Kind::Read, failing);
            else
                FaultyVfs::count();
            QTest::mouseClick(toPrinter ? fr.print : fr.view, Qt::LeftButton);
            FaultyVfs::disarm();
            // The screen's question before each next page is not a message about the fault.
            messages = messagesSince(shop.t.dialogs(), from).filter(QRegularExpression(QStringLiteral("^(?!1019: )")));
            if (toPrinter) {
                total = totalIn(reports->lastPrinted);
            } else {
                Form61* canvas = till.shown<Form61>();
                if (!canvas)
                    return till.fail(QStringLiteral("View showed no report"));
                total = totalIn(canvas->canvas().items());
                QTest::mouseClick(canvas->Command1, Qt::LeftButton);
            }
            if (!till.shown<Form16>())
                return till.fail(QStringLiteral("the Reports window did not come back"));
            QTest::mouseClick(reports->Command1, Qt::LeftButton);
            return till.toTouchScreen();
        };
        const auto storedTotal = [&] {
            return day::written(
                sumOf(till.db(DataFile::Sales), QStringLiteral("SELECT TOTAL(\"PriceTaxed\") FROM \"Transactions\"")),
                symbol);
        };

        // Without a fault: the whole total, and the reads of the sales file's pages the
        // report's walk takes, each of which is failed below.
        QString total;
        QStringList messages;
        QVERIFY2(round(0, total, messages), qPrintable(till.error));
        QCOMPARE(total, storedTotal());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QStringLiteral("; "))));
        QList<int> points;
        QSet<qint64> pages;
        const QList<FaultyVfs::Read> reads = FaultyVfs::reads();
        for (qsizetype i = 0; i < reads.size(); ++i)
            if (QFileInfo(reads[i].file).canonicalFilePath() == sales) {
                points << int(i + 1);
                if (reads[i].offset >= pageSize)
                    pages.insert(reads[i].offset / pageSize);
            }
        QVERIFY2(pages.size() >= 3,
                 qPrintable(QStringLiteral("the report read %1 pages of the sales file").arg(pages.size())));
        points << int(reads.size()) + 1;

        int told = 0;
        for (int n : std::as_const(points)) {
            const QString at = QStringLiteral("read %1 failing").arg(n);
            QVERIFY2(round(n, total, messages), qPrintable(at + QStringLiteral(": ") + till.error));
            const bool met = FaultyVfs::fired();
            if (total != QLatin1String("<none>"))
                QVERIFY2(total == storedTotal(),
                         qPrintable(QStringLiteral("%1: the report shows %2 as the total, the sales %3 (%4)")
                                        .arg(at, total, storedTotal(), messages.join(QStringLiteral("; ")))));
            else
                QVERIFY2(met && !messages.isEmpty(),
                         qPrintable(QStringLiteral("%1: the report shows no total and no message said why").arg(at)));
            if (met && !messages.isEmpty())
                ++told;
            QVERIFY2(heldFlags(a).isEmpty(),
                     qPrintable(at + QStringLiteral(": ") + heldFlags(a).join(QStringLiteral(", "))));
            if (!met)
                break;
        }
        std::printf("Sales Records %s (%s): %lld reads of the sales file failed, %d told\n",
                    toPrinter ? "printed" : "viewed", qPrintable(symbol), qsizetype(points.size()), told);
        std::fflush(stdout);
        // The faults fell inside the report's walk, which told them.
        QVERIFY(told > 0);
        // Drawn again without the fault, the report shows the whole.
        QVERIFY2(round(0, total, messages), qPrintable(till.error));
        QCOMPARE(total, storedTotal());
    }
};

QV_TEST(ReportIoErrTest)
#include "ReportIoErrTest.moc"
