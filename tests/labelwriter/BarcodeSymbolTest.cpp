/*
 * Draws barcodes of the symbologies in the type list and reads them back with zbar, so a symbol is
 * judged by what a scanner gets from it and not by its bars alone. Symbols are painted into a
 * greyscale image in memory, and the decoded texts are compared with the expected ones, check
 * digits included. Symbologies without an expected text are only checked for being valid and
 * having bars. The demo shop's stock goes through the same reading, with its check digits also
 * computed here independently, and texts that do not fit their symbology must be refused with an
 * error.
 */
#include "inventory/DemoShop.h"
#include "labelwriter/BarcodeSymbol.h"
#include "platform/Database.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <zbar.h>

using namespace qv;
using namespace zbar;

namespace {

// Draws the symbol as a shelf label would, on white with a quiet margin, and reads it
// back with zbar: the decoded texts.
QStringList decode(const BarcodeSymbol& symbol, bool turned)
{
    const QSizeF natural = symbol.naturalSize();
    const double scale = 3;
    // The bars are made at least 120 pixels long, so that a symbology with a low natural height
    // still gives the scanner enough lines. For a turned symbol the bars lie across, and the
    // minimum goes to the width instead.
    QSizeF size(natural.width() * scale, std::max(natural.height() * scale, 120.0));
    if (turned)
        size = QSizeF(std::max(natural.width() * scale, 120.0), natural.height() * scale);
    // The 80 extra pixels leave a white margin of 40 on each side, as the symbol is painted at
    // (40, 40). One byte per pixel is what the Y800 format below expects.
    QImage image(int(size.width()) + 80, int(size.height()) + 80, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        symbol.paint(p, QRectF(QPointF(40, 40), size), Qt::black, Qt::white);
    }
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE makes the setting apply to all symbologies instead of a single one.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(image.width()), unsigned(image.height()));
    QByteArray pixels;
    // Copied row by row because QImage pads its lines to a multiple of four bytes, while zbar
    // takes the rows without gaps: an image 301 wide has lines of 304 bytes, and passing it whole
    // would skew the picture.
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    // With no cleanup handler zbar does not free the data; pixels keeps owning it and must outlive
    // the scan.
    zbar_image_set_data(zimage, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, zimage);
    QStringList out;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s))
        out << QString::fromUtf8(zbar_symbol_get_data(s));
    // The symbols belong to the image, so their texts are copied into out before it is destroyed.
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return out;
}

// The GS1 check digit of the digits before it: from the right, weights 3, 1, 3 ...
// (EAN-13, UPC-A and EAN-8 alike).
QChar gs1CheckDigit(const QString& body)
{
    // For 400000000001 the last 1 counts 3 and the leading 4 counts 1, sum 7, so the digit is 3.
    // The outer % 10 turns the 10 of a sum ending in 0 into the digit 0. The body must be digits
    // only, since digitValue() gives -1 for other characters.
    int sum = 0;
    for (int i = 0; i < body.size(); ++i)
        sum += body.at(body.size() - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

} // namespace

class BarcodeSymbolTest : public QObject
{
    Q_OBJECT

private slots:
    void typeList()
    {
        // The position in this list is the type number the constructor takes, so moving a name
        // would change what the numbers in the tests below mean.
        QCOMPARE(BarcodeSymbol::typeNames().size(), 22);
        QCOMPARE(BarcodeSymbol::typeNames().at(0), QStringLiteral("None"));
        QCOMPARE(BarcodeSymbol::typeNames().at(3), QStringLiteral("Code 3 of 9"));
        QCOMPARE(BarcodeSymbol::typeNames().at(21), QStringLiteral("Royal Mail RM4SCC"));
        QVERIFY(!BarcodeSymbol(0, QStringLiteral("123")).isValid());
        QVERIFY(!BarcodeSymbol(3, QString()).isValid());
    }

    void everySymbology_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded"); // empty: zbar does not read this symbology
        QTest::addColumn<int>("direction");
        QTest::newRow("Code 2 of 5") << 1 << "12345670" << "" << 0;
        QTest::newRow("Interleaved 2 of 5") << 2 << "1234567890" << "1234567890" << 0;
        QTest::newRow("Code 3 of 9") << 3 << "ABC-123" << "ABC-123" << 0;
        QTest::newRow("Codabar") << 4 << "A40156B" << "A40156B" << 0;
        QTest::newRow("Codabar without guards") << 4 << "40156" << "A40156A" << 0;
        QTest::newRow("Extended Code 3 of 9") << 5 << "SHELF 7" << "SHELF 7" << 0;
        QTest::newRow("Code 128-A") << 6 << "LABEL-A" << "LABEL-A" << 0;
        QTest::newRow("Code 128-B") << 7 << "Label b" << "Label b" << 0;
        QTest::newRow("Code 128-C") << 8 << "12345678" << "12345678" << 0;
        // The weighted sum of the eleven digits is 58, so 2 is added.
        QTest::newRow("UPC-A check digit added") << 9 << "03600029145" << "036000291452" << 0;
        QTest::newRow("MSI") << 10 << "123456" << "" << 0;
        QTest::newRow("Code 93") << 11 << "CODE 93" << "CODE 93" << 0;
        QTest::newRow("Extended Code 93") << 12 << "Code93" << "Code93" << 0;
        QTest::newRow("EAN-13 check digit added") << 13 << "400000000001" << "4000000000013" << 0;
        QTest::newRow("EAN-13 with check digit") << 13 << "5901234123457" << "5901234123457" << 0;
        QTest::newRow("EAN-8") << 14 << "9638507" << "96385074" << 0;
        QTest::newRow("PostNet") << 15 << "12345" << "" << 0;
        // The check character is the sum of the character values modulo 43: A, B and C are 10, 11
        // and 12, together 33, which is X.
        QTest::newRow("ANSI 3 of 9 with check") << 16 << "ABC" << "ABCX" << 0;
        QTest::newRow("ANSI 3 of 9 extended") << 17 << "ABC" << "ABCX" << 0;
        QTest::newRow("Code 128 auto") << 18 << "Shelf 12" << "Shelf 12" << 0;
        QTest::newRow("UCC/EAN-128") << 19 << "[01]09501101530003" << "" << 0;
        // The check digit is that of the number the short form stands for: 0123456 expands to
        // 01234500006, whose weighted sum is 45, giving 5.
        QTest::newRow("UPC-E") << 20 << "0123456" << "01234565" << 0;
        QTest::newRow("Royal Mail") << 21 << "LS4A1JP" << "" << 0;
        QTest::newRow("EAN-13 right to left") << 13 << "400000000001" << "4000000000013" << 1;
        QTest::newRow("Code 128 top to bottom") << 18 << "Turned" << "Turned" << 2;
        QTest::newRow("Code 3 of 9 bottom to top") << 3 << "UP" << "UP" << 3;
    }
    // Every symbology of the list draws; every one zbar reads decodes to the text with its
    // check digits, in each direction.
    void everySymbology()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QFETCH(int, direction);
        const BarcodeSymbol symbol(type, text, BarcodeSymbol::Direction(direction));
        QVERIFY2(symbol.isValid(), qPrintable(symbol.error()));
        QVERIFY(!symbol.bars().isEmpty());
        QVERIFY(!symbol.humanReadable().isEmpty());
        // Without an expected text the test ends here, after the checks for validity, bars and
        // readable text.
        if (decoded.isEmpty())
            return;
        // Directions 2 and 3 run vertically, so decode() has to stretch the width for them.
        const QStringList read = decode(symbol, direction >= 2);
        QVERIFY2(read.contains(decoded), qPrintable(read.join(QLatin1Char('|'))));
    }

    // The demo shop's items carry barcodes a scanner accepts: every EAN-13, UPC-A and
    // EAN-8 has its right check digit, and the label drawn for it scans back as it is.
    void demoShopBarcodesScan()
    {
        qvtest::TestApp t;
        QVERIFY(fillDemoShop(t.app()));
        QSqlQuery q = t.db(DataFile::Stock).exec(
            QStringLiteral("SELECT \"Item\", \"BarcodeNo\" FROM \"Inventory\""));
        int codes = 0;
        while (q.next()) {
            const QString item = q.value(0).toString();
            const QString code = q.value(1).toString();
            // The length picks the symbology: 13 digits EAN-13, 12 UPC-A, 8 EAN-8. Codes of
            // another length, or with a character that is not a digit, are skipped.
            const int type = code.size() == 13 ? 13 : code.size() == 12 ? 9 : code.size() == 8 ? 14 : 0;
            if (type == 0 || code.contains(QRegularExpression(QStringLiteral("\\D"))))
                continue;
            ++codes;
            // The last digit is compared with the one computed from the rest, so the data is
            // checked before the drawing is.
            QVERIFY2(code.back() == gs1CheckDigit(code.chopped(1)), qPrintable(item + QLatin1Char(' ') + code));
            const BarcodeSymbol symbol(type, code);
            QVERIFY2(symbol.isValid(), qPrintable(item + QLatin1String(": ") + symbol.error()));
            QVERIFY2(decode(symbol, false).contains(code), qPrintable(item + QLatin1Char(' ') + code));
        }
        // Guards against passing with nothing tested, when the stock is empty or holds no code of
        // these lengths.
        QVERIFY(codes > 0);
    }

    // A text the symbology cannot hold draws nothing and says why.
    void refusedTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("EAN-13 letters") << 13 << "ABCDEFGHIJKL";
        // The body 400000000001 calls for 3, so a full-length code ending in 2 must be refused and
        // not corrected.
        QTest::newRow("EAN-13 wrong check digit") << 13 << "4000000000012";
        QTest::newRow("UCC/EAN-128 free text") << 19 << "Shelf 12";
        QTest::newRow("PostNet letters") << 15 << "AB";
    }
    void refusedTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        const BarcodeSymbol symbol(type, text);
        QVERIFY(!symbol.isValid());
        QVERIFY(!symbol.error().isEmpty());
        // A refused symbol yields no bars even when given room to draw in.
        QVERIFY(symbol.barsIn(QRectF(0, 0, 100, 100)).isEmpty());
    }
};

QV_TEST(BarcodeSymbolTest)
#include "BarcodeSymbolTest.moc"
