/*
 * Checks the canvas that receipts, orders and previews are drawn on: text, lines, boxes and
 * pictures placed in twips, 1440 to the inch. Most tests draw on a recording canvas and then look
 * at its list of items, which holds the drawings together with page breaks and document ends, each
 * with its page and document number. The others draw to a PDF, to the printer target or to a
 * CanvasView, and look at the files written or at the pixels shown. Drawing opens a document by
 * itself; EndDoc(), KillDoc() or the end of the canvas closes it.
 */
#include "platform/PrintCanvas.h"
#include "platform/Printers.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace qv;

namespace {

// Copies the matching items in drawing order, so a test can count texts without the page breaks
// and document ends between them.
QList<CanvasItem> itemsOfKind(const PrintCanvas& canvas, CanvasItem::Kind kind)
{
    QList<CanvasItem> list;
    for (const CanvasItem& item : canvas.items()) {
        if (item.kind == kind)
            list << item;
    }
    return list;
}

// A file that cannot be opened gives no bytes, which then fails the comparison with the expected
// start.
QByteArray fileStart(const QString& path, int bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(bytes);
}

// Counts page objects by searching the raw bytes. The character after /Type /Page is part of each
// search, because the page tree's own /Type /Pages would otherwise be counted as one more page. A
// file that cannot be opened gives -1, which no real count equals.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/")
               + pdf.count("/Type /Page ") + pdf.count("/Type /Page>"));
}

} // namespace

class PrintCanvasTest : public QObject
{
    Q_OBJECT

private slots:
    // The layouts were measured with the Windows core fonts; the stand-ins must measure the
    // same, or right-aligned amounts and columns drift. Widths are the fonts' published
    // advance widths (units per em 2048) at 10 points = 200 twips.
    void windowsFontNamesMeasureAsTheOriginals_data()
    {
        // The expected numbers are font units turned into twips. For Arial the letters of Hello
        // add up to 4667 units, and 4667 * 200 / 2048 is about 455.8 twips; the height is 2288 *
        // 200 / 2048, about 223.4.
        QTest::addColumn<QString>("font");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // H 1479, e 1139, l 455, l 455, o 1139; ascent 1854 + descent 434
        QTest::newRow("Arial") << "Arial" << 4667 * 200.0 / 2048 << 2288 * 200.0 / 2048;
        // H 1479, e 909, l 569, l 569, o 1024; ascent 1825 + descent 443
        QTest::newRow("Times New Roman") << "Times New Roman" << 4550 * 200.0 / 2048 << 2268 * 200.0 / 2048;
        // This name must measure exactly like Times New Roman, so both rows expect the same
        // numbers.
        QTest::newRow("MS Serif") << "MS Serif" << 4550 * 200.0 / 2048 << 2268 * 200.0 / 2048;
    }
    void windowsFontNamesMeasureAsTheOriginals()
    {
        QFETCH(QString, font);
        QFETCH(double, width);
        QFETCH(double, height);
        auto canvas = PrintCanvas::recording();
        canvas.setFontName(font);
        canvas.setFontSize(10);
        // Half a twip is allowed for rounding. The measured width is the failure message, since
        // the expected one can be read from the row.
        QVERIFY2(qAbs(canvas.TextWidth(QStringLiteral("Hello")) - width) < 0.5,
                 qPrintable(QString::number(canvas.TextWidth(QStringLiteral("Hello")))));
        QVERIFY2(qAbs(canvas.TextHeight() - height) < 0.5, qPrintable(QString::number(canvas.TextHeight())));
    }

    void arialNarrowIsNarrowerThanArial()
    {
        // This font keeps the defaults of CanvasFont; the other differs from it in the name alone,
        // so the name must make the difference in width.
        CanvasFont arial;
        CanvasFont narrow;
        narrow.name = QStringLiteral("Arial Narrow");
        const QString text = QStringLiteral("Quantity 1234567890");
        // The margin of a tenth makes sure that a really narrower face was found, not a near copy
        // of the wide one.
        QVERIFY(PrintCanvas::textWidth(narrow, text) < 0.9 * PrintCanvas::textWidth(arial, text));
    }

    void textStaysOnTheLineOrEndsItAtTheCurrentFontsHeight()
    {
        auto canvas = PrintCanvas::recording();
        canvas.setFontName(QStringLiteral("Arial"));
        canvas.setFontSize(10);
        canvas.setFontBold(true);
        canvas.setCurrentX(500);
        canvas.setCurrentY(1000);
        canvas.Print(QStringLiteral("Receipt"), PrintCanvas::StayOnLine);
        // Measured while bold is still on. After setFontBold(false) the same text would give
        // another width and not the place where the title ended.
        const double afterTitle = 500 + canvas.TextWidth(QStringLiteral("Receipt"));
        QCOMPARE(canvas.CurrentX(), afterTitle);
        QCOMPARE(canvas.CurrentY(), 1000.0);

        canvas.setFontBold(false);
        canvas.Print(QStringLiteral(" 1001"));
        const double line10 = canvas.TextHeight();
        // Ending the line returns to the left edge, 0, and not to the 500 the line began at.
        QCOMPARE(canvas.CurrentX(), 0.0);
        QCOMPARE(canvas.CurrentY(), 1000 + line10);

        // No fixed pitch: an empty line in a bigger font moves further down.
        canvas.setFontSize(20);
        // An empty line is as high as the font set at that moment. At 20 points it is about twice
        // the 10 point line, and the factor 1.9 leaves room for rounding.
        canvas.Print();
        QVERIFY(canvas.CurrentY() - (1000 + line10) > 1.9 * line10);

        const QList<CanvasItem> texts = itemsOfKind(canvas, CanvasItem::Kind::Text);
        // The empty Print() moved the position but left no text item.
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0].text, QStringLiteral("Receipt"));
        QCOMPARE(texts[0].pos, QPointF(500, 1000));
        QVERIFY(texts[0].font().bold);
        QCOMPARE(texts[0].font().size, 10.0);
        QCOMPARE(texts[1].text, QStringLiteral(" 1001"));
        // The second text begins where the bold title ended and on the same line, although its own
        // font is no longer bold.
        QCOMPARE(texts[1].pos, QPointF(afterTitle, 1000));
        QVERIFY(!texts[1].font().bold);
        QCOMPARE(texts[1].page, 1);
    }

    // Texts printed one after another line up in the fonts they were printed in, even when
    // the font changes before the next text and nothing asked where the last one ended.
    void textsFollowOneAnotherInTheirOwnFonts()
    {
        // Nothing here may call CurrentX() or TextWidth() between the prints: asking would make
        // the canvas work out a position, and the case to test is the one where nobody asks.
        auto canvas = PrintCanvas::recording();
        canvas.setCurrentX(200);
        canvas.setFontBold(true);
        canvas.Print(QStringLiteral("Total"), PrintCanvas::StayOnLine);
        canvas.setFontBold(false);
        canvas.setFontSize(14);
        canvas.Print(QStringLiteral(" 12.50"), PrintCanvas::StayOnLine);
        canvas.setFontSize(10);
        canvas.Print(QStringLiteral(" each"), PrintCanvas::StayOnLine);
        canvas.setCurrentX(5000); // where " each" ends is never asked
        canvas.Print(QStringLiteral("01/03/2024 08:15:00"));

        const QList<CanvasItem> texts = itemsOfKind(canvas, CanvasItem::Kind::Text);
        QCOMPARE(texts.size(), 4);
        QVERIFY(texts[0].font().bold);
        QVERIFY(!texts[1].font().bold);
        QCOMPARE(texts[1].font().size, 14.0);
        // Adds up the expected positions: each text starts where the one before it ends, measured
        // in that text's own font. The third starts at 200 plus the bold Total plus the 14 point
        // amount. The fourth was placed by hand and is checked apart.
        double x = 200;
        for (qsizetype i = 0; i < 3; ++i) {
            QCOMPARE(texts[i].pos.x(), x);
            x += PrintCanvas::textWidth(texts[i].font(), texts[i].text);
        }
        QCOMPARE(texts[3].pos.x(), 5000.0);
        for (const CanvasItem& t : texts)
            QCOMPARE(t.width(), PrintCanvas::textWidth(t.font(), t.text));
    }

    // A long document keeps every item in drawing order, across the blocks its list is
    // kept in, and a copy of the list keeps the same.
    void longDocumentsKeepEveryItemInOrder()
    {
        auto canvas = PrintCanvas::recording();
        // So many lines are printed that the list must grow far and pass over several pages.
        for (int i = 0; i < 2500; ++i)
            canvas.Print(QString::number(i));
        const CanvasItemList& items = canvas.items();
        const CanvasItemList copy = items;
        QCOMPARE(copy.size(), items.size());
        QStringList texts;
        int lastPage = 1;
        for (const CanvasItem& item : copy) {
            // Page numbers may stay or rise from item to item but not fall, which shows that the
            // copy kept the drawing order.
            QVERIFY(item.page >= lastPage);
            lastPage = item.page;
            if (item.kind == CanvasItem::Kind::Text)
                texts << item.text;
        }
        // Without this the check on the page order could pass on a single page and prove nothing.
        QVERIFY(lastPage > 1);
        QCOMPARE(texts.size(), 2500);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(texts.at(i), QString::number(i));
        // The document is still open, so no end mark follows the last text.
        QCOMPARE(items.back().text, QStringLiteral("2499"));
        // The item has to be searched for: page breaks lie in the list too, so the text 1500 does
        // not stand at index 1500.
        const auto found = std::find_if(items.begin(), items.end(),
                                        [](const CanvasItem& item) { return item.text == QLatin1String("1500"); });
        QVERIFY(found != items.end());
        // Access by index has to reach the same item as the iterator, also far into the list.
        QCOMPARE(items[size_t(found - items.begin())].pos, found->pos);
    }

    void textWithLineBreaksPrintsAsSeveralLines()
    {
        auto canvas = PrintCanvas::recording();
        canvas.setCurrentX(300);
        // The carriage return and line feed count as one break; taken as two, they would leave an
        // empty line between the texts.
        canvas.Print(QStringLiteral("one\r\ntwo"), PrintCanvas::StayOnLine);
        const QList<CanvasItem> texts = itemsOfKind(canvas, CanvasItem::Kind::Text);
        QCOMPARE(canvas.texts(), (QStringList{"one", "two"}));
        QCOMPARE(texts[0].pos, QPointF(300, 0));
        // Only the first line keeps the starting position of 300. A line after a break begins at
        // the left edge, one text height further down.
        QCOMPARE(texts[1].pos, QPointF(0, canvas.TextHeight()));
        // StayOnLine holds for the last line only, so the position stands at the end of "two".
        QCOMPARE(canvas.CurrentX(), canvas.TextWidth(QStringLiteral("two")));
        // A text with breaks is as high as its lines together and as wide as its widest line.
        QCOMPARE(canvas.TextHeight(QStringLiteral("a\nb\nc")), 3 * canvas.TextHeight());
        QCOMPARE(canvas.TextWidth(QStringLiteral("ab\nabcd")), canvas.TextWidth(QStringLiteral("abcd")));
    }

    void badFontSettingsAreRefusedAndTheFontStays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::newRow("zero size") << "Times New Roman" << 0.0;
        QTest::newRow("negative size") << "Times New Roman" << -3.0;
        QTest::newRow("huge size") << "Times New Roman" << 5000.0;
        QTest::newRow("not a number") << "Times New Roman" << std::nan("");
        // In these rows the name and the size are both unusable, so each setter has to refuse by
        // itself.
        QTest::newRow("empty name") << "" << 0.0;
        QTest::newRow("blank name") << "   " << 0.0;
    }
    void badFontSettingsAreRefusedAndTheFontStays()
    {
        QFETCH(QString, name);
        QFETCH(double, size);
        auto canvas = PrintCanvas::recording();
        // Good values are set first, so that a refused one can be told from a font that was never
        // changed.
        canvas.setFontName(QStringLiteral("Times New Roman"));
        canvas.setFontSize(12);
        canvas.setFontName(name);
        canvas.setFontSize(size);
        // A refused setting keeps the last good value; it does not fall back to a default.
        QCOMPARE(canvas.font().name, QStringLiteral("Times New Roman"));
        QCOMPARE(canvas.font().size, 12.0);
    }

    // Text that would run below the page continues at the top of the next page, which the
    // printer starts by itself; lines and the position across are kept.
    void pagedTargetsStartANewPageByThemselves()
    {
        // The page is only 1000 twips high, so a few lines fill it. With lines of 223.4 twips, for
        // example, four would fit and the fifth would go over.
        auto canvas = PrintCanvas::recording(QSizeF(10000, 1000));
        const double line = canvas.TextHeight();
        const int perPage = int(1000 / line);
        for (int i = 0; i < perPage + 1; ++i) {
            // Ending a line returns the position to 0, so it is set again for each one. This lets
            // the text after the break show whether 700 is kept.
            canvas.setCurrentX(700);
            canvas.Print(QStringLiteral("line %1").arg(i));
        }
        const QList<CanvasItem> texts = itemsOfKind(canvas, CanvasItem::Kind::Text);
        QCOMPARE(texts.size(), perPage + 1);
        QCOMPARE(texts[perPage - 1].page, 1);
        QCOMPARE(texts[perPage].page, 2);
        // The page changes when the text is printed, after the position across was set: the height
        // returns to the top while the 700 stays.
        QCOMPARE(texts[perPage].pos, QPointF(700, 0));
        QCOMPARE(canvas.Page(), 2);
        const QList<CanvasItem> breaks = itemsOfKind(canvas, CanvasItem::Kind::PageBreak);
        QCOMPARE(breaks.size(), 1);
        // The break carries the number of the page it closes, not of the one it opens.
        QCOMPARE(breaks[0].page, 1);

        // Empty lines past the bottom start no page of their own.
        for (int i = 0; i < 3 * perPage; ++i)
            canvas.Print();
        // The empty lines move the position far below the page, yet a new page starts only when
        // there is something to put on it.
        QCOMPARE(canvas.Page(), 2);
    }

    void screenCanvasHasNoPages()
    {
        auto canvas = PrintCanvas::screen(QSizeF(11970, 16929));
        // At 16800 only 129 twips are left above the bottom edge of 16929, too little for a line
        // of ordinary size. A paged target would move the text to page 2.
        canvas.setCurrentY(16800);
        canvas.Print(QStringLiteral("below the bottom"));
        QCOMPARE(canvas.items().front().page, 1);
        QCOMPARE(canvas.items().front().pos.y(), 16800.0);
        // Clearing removes the items and also returns the position to the origin.
        canvas.Cls();
        QVERIFY(canvas.items().empty());
        QCOMPARE(canvas.CurrentX(), 0.0);
        QCOMPARE(canvas.CurrentY(), 0.0);
    }

    void documentsEndOrAreDiscardedAndNumberTheirPages()
    {
        auto canvas = PrintCanvas::recording();
        QVERIFY(canvas.EndDoc()); // nothing drawn: no document
        QVERIFY(canvas.items().empty());

        canvas.Print(QStringLiteral("copy 1 page 1"));
        canvas.setCurrentX(900);
        canvas.NewPage();
        // A page asked for by the program starts at the origin in both directions, unlike the
        // automatic break, which keeps the position across.
        QCOMPARE(canvas.CurrentX(), 0.0);
        QCOMPARE(canvas.CurrentY(), 0.0);
        canvas.Print(QStringLiteral("copy 1 page 2"));
        QVERIFY(canvas.EndDoc());
        // The next document starts again at page 1.
        QCOMPARE(canvas.Page(), 1);
        canvas.Print(QStringLiteral("copy 2"));
        // Discarding does not take the items out of the recording. It adds a mark, so the texts of
        // the discarded document stay in the list.
        canvas.KillDoc();
        canvas.Print(QStringLiteral("copy 3"));

        QList<std::tuple<CanvasItem::Kind, int, int, QString>> seen;
        for (const CanvasItem& item : canvas.items())
            seen.append({item.kind, item.document, item.page, item.text});
        using K = CanvasItem::Kind;
        // Marks carry the document and page they close: the end of copy 1 is on its page 2. The
        // discarded document uses up its number, so copy 3 belongs to document 3.
        const QList<std::tuple<CanvasItem::Kind, int, int, QString>> expected{
            {K::Text, 1, 1, "copy 1 page 1"}, {K::PageBreak, 1, 1, ""}, {K::Text, 1, 2, "copy 1 page 2"},
            {K::DocumentEnd, 1, 2, ""},       {K::Text, 2, 1, "copy 2"},  {K::DocumentDiscarded, 2, 1, ""},
            {K::Text, 3, 1, "copy 3"},
        };
        QCOMPARE(seen, expected);
    }

    void linesAndBoxesAreDrawnInTheForeColourAndMoveThePosition()
    {
        auto canvas = PrintCanvas::recording();
        canvas.setForeColor(Qt::red);
        canvas.setDrawWidth(30);
        canvas.Line(QPointF(100, 200), QPointF(5000, 200));
        // Drawing a line leaves the position at its end point.
        QCOMPARE(canvas.CurrentX(), 5000.0);
        QCOMPARE(canvas.CurrentY(), 200.0);
        // The corners are given from bottom right to top left. The position goes to the second
        // corner as given, while the recorded rectangle is put in order: from (1000, 400), 2000
        // wide and 500 high.
        canvas.Box(QPointF(3000, 900), QPointF(1000, 400), true);
        QCOMPARE(canvas.CurrentX(), 1000.0);
        QCOMPARE(canvas.CurrentY(), 400.0);
        // An invalid colour leaves the one before it in force, so the last box is still red.
        canvas.setForeColor(QColor()); // refused
        canvas.Box(QPointF(0, 0), QPointF(10, 10));

        const auto& items = canvas.items();
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0].kind, CanvasItem::Kind::Line);
        QCOMPARE(items[0].line(), QLineF(100, 200, 5000, 200));
        QCOMPARE(items[0].color, QColor(Qt::red));
        QCOMPARE(items[0].penWidth(), 30.0);
        QCOMPARE(items[1].kind, CanvasItem::Kind::FilledBox);
        QCOMPARE(items[1].rect(), QRectF(1000, 400, 2000, 500));
        QCOMPARE(items[2].kind, CanvasItem::Kind::Box);
        QCOMPARE(items[2].color, QColor(Qt::red));
    }

    void picturesTakeTheirOwnSizeUnlessGivenOne()
    {
        // 96 pixels at 96 dots per inch are one inch, or 1440 twips, and 48 pixels are 720.
        QImage picture(96, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.setDotsPerMeterX(3780); // 96 dots per inch
        picture.setDotsPerMeterY(3780);
        auto canvas = PrintCanvas::recording();
        canvas.PaintPicture(picture, 100, 200);
        canvas.PaintPicture(picture, 0, 0, 2880, 720);
        canvas.PaintPicture(QImage(), 0, 0); // nothing to draw
        const QList<CanvasItem> pictures = itemsOfKind(canvas, CanvasItem::Kind::Picture);
        // The empty image leaves no item, so two of the three calls are found.
        QCOMPARE(pictures.size(), 2);
        // 3780 dots per metre is slightly more than 96 per inch, which makes the width about
        // 1439.8 twips. Hence the tolerance.
        QVERIFY(qAbs(pictures[0].rect().width() - 1440) < 1);
        QVERIFY(qAbs(pictures[0].rect().height() - 720) < 1);
        QCOMPARE(pictures[0].rect().topLeft(), QPointF(100, 200));
        // A size given by the caller replaces the picture's own, even if it changes the
        // proportions: 4 to 1 here instead of 2 to 1.
        QCOMPARE(pictures[1].rect(), QRectF(0, 0, 2880, 720));
    }

    void landscapeSwapsTheDrawableArea()
    {
        // The recording has no margins of its own, so width and height simply change places.
        auto canvas = PrintCanvas::recording(QSizeF(11000, 16000));
        canvas.setOrientation(QPageLayout::Landscape);
        QCOMPARE(canvas.ScaleWidth(), 16000.0);
        QCOMPARE(canvas.ScaleHeight(), 11000.0);
        QTemporaryDir dir;
        auto pdf = PrintCanvas::pdf(dir.filePath(QStringLiteral("l.pdf")));
        // Read before the page is turned, because afterwards the portrait width is gone.
        const double portraitWidth = pdf.ScaleWidth();
        pdf.setOrientation(QPageLayout::Landscape);
        QVERIFY(pdf.ScaleWidth() > portraitWidth);
    }

    void pdfTargetWritesAValidPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("order.pdf"));
        auto canvas = PrintCanvas::pdf(path);
        // A4 less a quarter inch around: 210 mm x 297 mm at 1440/25.4 twips a millimetre.
        QVERIFY(qAbs(canvas.ScaleWidth() - (210 - 12.7) * 1440 / 25.4) < 2);
        // The quarter inch is 6.35 mm on each side, 12.7 mm off both measures. That leaves about
        // 11185.5 by 16117.8 twips, compared within 2.
        QVERIFY(qAbs(canvas.ScaleHeight() - (297 - 12.7) * 1440 / 25.4) < 2);
        QVERIFY(!QFile::exists(path)); // the document begins with the first drawing
        canvas.setFontName(QStringLiteral("Times New Roman"));
        canvas.setFontSize(12);
        canvas.setFontUnderline(true);
        canvas.setCurrentX(1440);
        canvas.Print(QStringLiteral("Supplier order"));
        canvas.Line(QPointF(1440, 2000), QPointF(8000, 2000));
        canvas.NewPage();
        canvas.Print(QStringLiteral("Page two"));
        // The file is looked at only after the document has ended, because a PDF is complete only
        // then.
        QVERIFY2(canvas.EndDoc(), qPrintable(canvas.errorString()));
        QCOMPARE(canvas.outputFile(), path);
        QCOMPARE(fileStart(path, 5), QByteArray("%PDF-"));
        // One NewPage() between two texts gives two pages; ending the document must not add an
        // empty third.
        QCOMPARE(pdfPageCount(path), 2);
    }

    void discardedPdfLeavesNoFileAndUnwritableFolderReportsWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone.pdf"));
        {
            auto canvas = PrintCanvas::pdf(path);
            canvas.Print(QStringLiteral("not wanted"));
            // The first drawing has already created the file, so discarding has something to
            // remove.
            QVERIFY(QFile::exists(path));
            canvas.KillDoc();
            QVERIFY(!QFile::exists(path));
            // With the document gone there is no output to point to, so the path is cleared as
            // well.
            QVERIFY(canvas.outputFile().isEmpty());
        }
        QVERIFY(!QFile::exists(path)); // nothing is ended on destruction after a discard

        // The folder does not exist and is not created. The failure is read from EndDoc(), which
        // returns false and leaves the reason in errorString().
        auto bad = PrintCanvas::pdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
        bad.Print(QStringLiteral("x"));
        QVERIFY(!bad.EndDoc());
        QVERIFY(!bad.errorString().isEmpty());
    }

    void aCanvasDestroyedWithAnOpenDocumentEndsIt()
    {
        QTemporaryDir dir;
        // The path is kept outside the block, since the file is looked at after the canvas has
        // gone.
        const QString path = dir.filePath(QStringLiteral("open.pdf"));
        {
            auto canvas = PrintCanvas::pdf(path);
            canvas.Print(QStringLiteral("kept"));
        }
        // No EndDoc() was called. The end of the block finished the document, and the file has its
        // start and its one page.
        QCOMPARE(fileStart(path, 5), QByteArray("%PDF-"));
        QCOMPARE(pdfPageCount(path), 1);
    }

    // Without any installed printer a print is not lost: it goes to a PDF in Printouts/
    // of the data folder, a new file for every document.
    void withoutPrintersThePrintGoesToAPdfInPrintouts()
    {
        // On a machine with a printer the canvas would print on paper, and the checks for an empty
        // printer list could not hold.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("printers are installed on this machine");
        qvtest::TestApp t;
        auto canvas = PrintCanvas::printer(0, t.folder());
        // The target remains Printer although the output goes to a file; the empty printer name is
        // what shows the difference.
        QCOMPARE(canvas.target(), PrintCanvas::Target::Printer);
        QVERIFY(canvas.printerName().isEmpty());
        QVERIFY(canvas.ScaleWidth() > 10000);
        canvas.Print(QStringLiteral("copy 1"));
        QVERIFY(canvas.EndDoc());
        // Read after each EndDoc(), because the next document goes to a file of its own and
        // changes the answer.
        const QString first = canvas.outputFile();
        canvas.Print(QStringLiteral("copy 2"));
        QVERIFY(canvas.EndDoc());
        const QString second = canvas.outputFile();

        QVERIFY(first != second);
        for (const QString& file : {first, second}) {
            // Both files must lie directly in the folder, under its absolute path, and not in the
            // directory the tests run from.
            QCOMPARE(QFileInfo(file).absolutePath(), QDir(t.folder()).absoluteFilePath(QStringLiteral("Printouts")));
            QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("Printout-")));
            QCOMPARE(fileStart(file, 5), QByteArray("%PDF-"));
        }
        // Exactly two files: neither document left a second one, and the canvas did not begin a
        // third.
        QCOMPARE(QDir(t.path(QStringLiteral("Printouts"))).entryList(QDir::Files).size(), 2);
        QVERIFY(Printers::names().isEmpty());
        // An index outside the list gives nothing, and -1 stands for no default printer.
        QVERIFY(!Printers::at(0));
        QCOMPARE(Printers::defaultIndex(), -1);
    }

    void printerNumbersFromSettingsTexts()
    {
        // Printers are counted from 0, so the count itself is the first number past the end. It
        // has to be refused like a negative number or a text that is no number, whatever is
        // installed.
        const int count = int(Printers::names().size());
        QVERIFY(!Printers::fromText(QStringLiteral("x")));
        QVERIFY(!Printers::fromText(QStringLiteral("-1")));
        QVERIFY(!Printers::fromText(QString::number(count)));
        // Blanks around the number are accepted. This can be tried only where a printer exists.
        if (count > 0)
            QCOMPARE(Printers::fromText(QStringLiteral(" 0 "))->printerName(), Printers::names().first());
    }

    void printerFontListOffersTheLayoutsFontNames()
    {
        const QStringList families = Printers::fontFamilies();
        // The names the layouts use must be on offer beside the name of an installed family; the
        // missing one is the failure message.
        for (const char* name : {"Arial", "Times New Roman", "Liberation Sans"})
            QVERIFY2(families.contains(QString::fromLatin1(name)), name);
        QStringList sorted = families;
        sorted.sort(Qt::CaseInsensitive);
        // The list must already be sorted without regard to case, so sorting a copy changes
        // nothing.
        QCOMPARE(families, sorted);
    }

    // The preview window's page: positions in printer twips land on the same place of the
    // page whatever the widget's size.
    void viewShowsTheCanvasAtItsScale()
    {
        CanvasView view;
        view.resize(399, 564);
        // 11970 twips over 399 pixels are 30 twips a pixel, and 16929 over 564 is nearly the same.
        view.setFixedScale(QSizeF(11970, 16929));
        // A reference to the view's own canvas: what is drawn through it shows up in the view.
        PrintCanvas& canvas = view.canvas();
        QCOMPARE(canvas.ScaleWidth(), 11970.0);
        canvas.setForeColor(Qt::black);
        canvas.Box(QPointF(5985, 8464), QPointF(11970, 16929), true); // the bottom right quarter
        canvas.setCurrentY(8464);
        // 8464 twips at about 30 a pixel are 282 pixels down.
        QVERIFY(qAbs(canvas.CurrentYPixels() - 282) < 1);

        QImage shot = view.grab().toImage();
        // The box covers the view from about pixel (199.5, 282) to its bottom right corner. The
        // first point lies inside it, the other two in the quarters at the top left and top right.
        QCOMPARE(shot.pixelColor(300, 450), QColor(Qt::black));
        QVERIFY(shot.pixelColor(100, 100) != QColor(Qt::black));
        QVERIFY(shot.pixelColor(300, 100) != QColor(Qt::black));

        view.setNaturalScale(); // 15 twips a pixel
        // The drawable width now follows from the widget: 399 pixels of 15 twips each are 5985.
        QCOMPARE(canvas.ScaleWidth(), 399 * 15.0);
        canvas.setCurrentY(1500);
        QCOMPARE(canvas.CurrentYPixels(), 100.0);
        canvas.Cls();
        // The view is grabbed anew, as the first image would still show the box.
        shot = view.grab().toImage();
        QVERIFY(shot.pixelColor(300, 450) != QColor(Qt::black));
    }

    void viewDrawsTextWhereItWasPrinted()
    {
        CanvasView view;
        // No scale is set, so the view uses its natural 15 twips a pixel, on which the pixel
        // numbers below are based.
        view.resize(400, 200);
        PrintCanvas& canvas = view.canvas();
        canvas.setFontSize(24);
        canvas.setCurrentX(1500); // 100 pixels
        canvas.setCurrentY(750);  // 50 pixels
        canvas.Print(QStringLiteral("MMMM"));
        const QImage shot = view.grab().toImage();
        // The area the text should fill, from the canvas's own measurements divided by 15 and cut
        // to whole pixels.
        const QRect printed(100, 50, int(canvas.TextWidth(QStringLiteral("MMMM")) / 15),
                            int(canvas.TextHeight() / 15));
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Only clearly dark pixels are counted, so the pale edges that smoothing gives to
                // letters do not matter.
                if (qGray(shot.pixel(x, y)) < 100)
                    ++(printed.contains(x, y) ? inside : outside);
            }
        }
        // Some dark pixels must be inside, or an empty view would pass the check that none are
        // outside.
        QVERIFY(inside > 50);
        QCOMPARE(outside, 0);
    }
};

QV_TEST(PrintCanvasTest)
#include "PrintCanvasTest.moc"
