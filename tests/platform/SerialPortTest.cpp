/*
 * Checks the serial port code in two ways. The functions that turn text into a device path, line
 * settings or drawer bytes run over tables of inputs, where a refusal comes back as an empty
 * result with an error text. A real SerialPort is then opened on a pseudo terminal, so that what
 * it writes can be read back at the other end. QtTest runs a table-driven slot once for each row
 * that its partner ending in _data has added.
 */
#include "platform/SerialPort.h"
#include "support/PseudoTerminal.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <optional>

using namespace qv;
using qvtest::PseudoTerminal;

// The class has no members: each slot builds its own port and terminal, so no slot depends on what
// an earlier one left behind.
class SerialPortTest : public QObject
{
    Q_OBJECT

private slots:
    void portSettingNamesADevice_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path"); // empty: refused
        // Port numbers count from one and the ttyS devices from zero, so port n is ttyS(n-1): "2"
        // gives /dev/ttyS1.
        QTest::newRow("port 1") << "1" << "/dev/ttyS0";
        QTest::newRow("port 2") << "2" << "/dev/ttyS1";
        QTest::newRow("blanks") << " 2 " << "/dev/ttyS1";
        QTest::newRow("fraction down") << "2.4" << "/dev/ttyS1";
        // A half goes to the even neighbour: 2.5 becomes port 2 (ttyS1) and 3.5 becomes port 4
        // (ttyS3). Both rows are needed, as rounding halves up would pass the second one and
        // cutting the fraction off would pass the first.
        QTest::newRow("half to even down") << "2.5" << "/dev/ttyS1";
        QTest::newRow("half to even up") << "3.5" << "/dev/ttyS3";
        QTest::newRow("device path") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("device name") << "ttyUSB1" << "/dev/ttyUSB1";
        QTest::newRow("by id") << "/dev/serial/by-id/usb-drawer" << "/dev/serial/by-id/usb-drawer";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("negative") << "-1" << "";
        QTest::newRow("empty") << "" << "";
        // A path must stay inside /dev after its ".." parts are resolved. Looking at the prefix
        // alone would accept /dev/../etc/passwd, and putting /dev/ in front of a bare name would
        // let ../home/x climb out.
        QTest::newRow("a file") << "/etc/passwd" << "";
        QTest::newRow("out of /dev") << "/dev/../etc/passwd" << "";
        QTest::newRow("relative out of /dev") << "../home/x" << "";
    }
    void portSettingNamesADevice()
    {
        QFETCH(QString, port);
        QFETCH(QString, path);
        QString error;
        const std::optional<QString> device = SerialPort::devicePath(port, &error);
        if (path.isEmpty()) {
            QVERIFY(!device);
            QVERIFY(!error.isEmpty());
        } else {
            // QVERIFY2 returns from the slot when it fails, so the dereference below is not
            // reached with an empty optional.
            QVERIFY2(device, qPrintable(error));
            QCOMPARE(*device, path);
        }
    }

    void settingsTextIsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("baud");
        // The enum values travel as int. The column type, the value streamed into the row and the
        // type given to QFETCH must agree, or QtTest aborts the run.
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        // Data bits can be written as plain numbers because QSerialPort::Data8 has the value 8.
        // Stop bits need the enumerators, since OneAndHalfStop is 3 and not 1.5.
        QTest::newRow("default") << "9600,N,8,1" << 9600 << int(QSerialPort::NoParity) << 8 << int(QSerialPort::OneStop);
        QTest::newRow("even, lower case") << "19200,e,7,2" << 19200 << int(QSerialPort::EvenParity) << 7
                                          << int(QSerialPort::TwoStop);
        QTest::newRow("blanks, odd, 1.5") << " 4800 , O , 8 , 1.5 " << 4800 << int(QSerialPort::OddParity) << 8
                                          << int(QSerialPort::OneAndHalfStop);
        QTest::newRow("mark") << "1200,M,5,1" << 1200 << int(QSerialPort::MarkParity) << 5 << int(QSerialPort::OneStop);
        QTest::newRow("space") << "2400,S,6,1" << 2400 << int(QSerialPort::SpaceParity) << 6 << int(QSerialPort::OneStop);
    }
    void settingsTextIsRead()
    {
        QFETCH(QString, text);
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QString error;
        const std::optional<SerialSettings> s = SerialSettings::parse(text, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->baudRate, baud);
        QCOMPARE(int(s->parity), parity);
        QCOMPARE(int(s->dataBits), dataBits);
        QCOMPARE(int(s->stopBits), stopBits);
    }

    void badSettingsTextIsRejectedWithAReason_data()
    {
        QTest::addColumn<QString>("text");
        // A fragment the error must contain. A wrong number of parts is answered with a complete
        // example of the format; a bad part is either named, as "baud", or quoted back, as "fast".
        QTest::addColumn<QString>("mentions");
        QTest::newRow("empty") << "" << "9600,N,8,1";
        QTest::newRow("baud only") << "9600" << "9600,N,8,1";
        QTest::newRow("three parts") << "9600,N,8" << "9600,N,8,1";
        QTest::newRow("five parts") << "9600,N,8,1,0" << "9600,N,8,1";
        QTest::newRow("baud not a number") << "fast,N,8,1" << "fast";
        QTest::newRow("baud zero") << "0,N,8,1" << "baud";
        QTest::newRow("baud negative") << "-9600,N,8,1" << "-9600";
        QTest::newRow("baud fraction") << "9600.5,N,8,1" << "9600.5";
        QTest::newRow("parity") << "9600,X,8,1" << "parity";
        QTest::newRow("parity word") << "9600,None,8,1" << "None";
        // 9 and 4 lie just outside the accepted range; settingsTextIsRead covers 5 to 8.
        QTest::newRow("data bits 9") << "9600,N,9,1" << "data bits";
        QTest::newRow("data bits 4") << "9600,N,4,1" << "data bits";
        QTest::newRow("stop bits 0") << "9600,N,8,0" << "stop bits";
        QTest::newRow("stop bits 3") << "9600,N,8,3" << "stop bits";
    }
    void badSettingsTextIsRejectedWithAReason()
    {
        QFETCH(QString, text);
        QFETCH(QString, mentions);
        QString error;
        QVERIFY(!SerialSettings::parse(text, &error));
        QVERIFY2(error.contains(mentions), qPrintable(error));

        SerialPort port;
        // Port "1" is a valid name, so the settings are what must be refused. Comparing the whole
        // text makes open report the same reason as parse, even on a machine where that device
        // does not exist.
        QVERIFY(!port.open(QStringLiteral("1"), text));
        QVERIFY(!port.isOpen());
        QCOMPARE(port.errorString(), error);
    }

    void drawerCodeIsEncodedByItsType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("bytes");
        // Kept apart from the bytes because an empty array is also a valid answer: an unknown type
        // succeeds with nothing to send.
        QTest::addColumn<bool>("refused");
        QTest::newRow("Alpha as typed") << "Alpha" << "8" << QByteArray("8") << false;
        QTest::newRow("Alpha text") << "Alpha" << " ESC p " << QByteArray(" ESC p ") << false;
        // U+00E9 fits into one byte and goes out as 0xE9; U+20AC is above 0xFF and has no
        // single-byte form, so it is refused instead of replaced.
        QTest::newRow("Alpha 8-bit") << "Alpha" << QString(QChar(0xE9)) << QByteArray("\xE9") << false;
        QTest::newRow("Alpha beyond 8-bit") << "Alpha" << QString(QChar(0x20AC)) << QByteArray() << true;
        QTest::newRow("Dec as typed") << "Dec" << "27,112,0,25" << QByteArray("27,112,0,25") << false;
        // Chr sends the byte with that number, here 0x08, where Alpha sends the digit "8" itself,
        // which is 0x38.
        QTest::newRow("Chr default") << "Chr" << "8" << QByteArray("\x08", 1) << false;
        QTest::newRow("Chr 7") << "Chr" << "7" << QByteArray("\x07", 1) << false;
        QTest::newRow("Chr$ escape") << "Chr$" << " 27 " << QByteArray("\x1B", 1) << false;
        // The explicit length matters: without it the constructor would stop at the NUL and the
        // expected array would be empty.
        QTest::newRow("Chr zero") << "Chr" << "0" << QByteArray("\x00", 1) << false;
        QTest::newRow("Chr 255") << "Chr" << "255" << QByteArray("\xFF", 1) << false;
        QTest::newRow("Chr half to even") << "Chr" << "6.5" << QByteArray("\x06", 1) << false;
        QTest::newRow("Chr 256") << "Chr" << "256" << QByteArray() << true;
        QTest::newRow("Chr negative") << "Chr" << "-1" << QByteArray() << true;
        QTest::newRow("Chr letters") << "Chr" << "ESC" << QByteArray() << true;
        QTest::newRow("Chr empty") << "Chr$" << "" << QByteArray() << true;
        // Hex and Oct read a decimal number and send its digits in the other base as text. 27 is
        // 1*16+11, so the two characters "1B" go out, not the byte 0x1B; in octal it is 3*8+3, so
        // "33".
        QTest::newRow("Hex 27") << "Hex" << "27" << QByteArray("1B") << false;
        QTest::newRow("Hex 8") << "Hex" << "8" << QByteArray("8") << false;
        QTest::newRow("Hex 255") << "Hex" << "255" << QByteArray("FF") << false;
        QTest::newRow("Hex letters") << "Hex" << "1B" << QByteArray() << true;
        QTest::newRow("Oct 8") << "Oct" << "8" << QByteArray("10") << false;
        QTest::newRow("Oct 27") << "Oct" << "27" << QByteArray("33") << false;
        QTest::newRow("Oct negative") << "Oct" << "-8" << QByteArray() << true;
        // A missing, unknown or differently cased type is no error: the result is present but
        // holds no bytes.
        QTest::newRow("no type") << "" << "8" << QByteArray() << false;
        QTest::newRow("unknown type") << "Binary" << "8" << QByteArray() << false;
        QTest::newRow("type in other case") << "chr" << "8" << QByteArray() << false;
    }
    void drawerCodeIsEncodedByItsType()
    {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QString error;
        const std::optional<QByteArray> sent = drawerOpeningBytes(type, code, &error);
        if (refused) {
            QVERIFY(!sent);
            QVERIFY(!error.isEmpty());
        } else {
            QVERIFY2(sent, qPrintable(error));
            QCOMPARE(*sent, bytes);
        }
    }

    void bytesWrittenArriveUnchanged()
    {
        // Declared before the port, so it is destroyed after it and the far end exists as long as
        // the port does.
        PseudoTerminal terminal;
        QVERIFY(!terminal.path().isEmpty());
        SerialPort port;
        QVERIFY2(port.open(terminal.path(), QStringLiteral("9600,N,8,1")), qPrintable(port.errorString()));
        QVERIFY(port.isOpen());
        QCOMPARE(port.portPath(), terminal.path());

        // A terminal line that is not in raw mode would change or swallow some of these values,
        // such as CR, LF or the flow control bytes 0x11 and 0x13.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i)); // every byte, line ends included, must pass untranslated
        QVERIFY2(port.output(all), qPrintable(port.errorString()));
        QCOMPARE(terminal.read(all.size()), all);

        // The drawer's code sent twice, then the EFTPOS amount as text.
        const QByteArray code = *drawerOpeningBytes(QStringLiteral("Chr"), QStringLiteral("7"));
        QVERIFY(port.output(code));
        QVERIFY(port.output(code));
        QVERIFY(port.output(QStringLiteral("12.50")));
        // Seven bytes are two codes and the five characters of "12.50". The literal is split
        // because the hex escape would otherwise take the digits 1 and 2 as part of itself.
        QCOMPARE(terminal.read(7), QByteArray("\x07\x07" "12.50"));
        // The port is still open here, so this refusal comes from the character and not from the
        // port's state.
        QVERIFY(!port.output(QString(QChar(0x20AC))));

        port.close();
        QVERIFY(!port.isOpen());
        QVERIFY(!port.output(QByteArray("x")));
        QVERIFY(!port.errorString().isEmpty());

        // The port can be opened again after a close, with other settings.
        QVERIFY2(port.open(terminal.path(), QStringLiteral("19200,E,7,2")), qPrintable(port.errorString()));
        // "A" is 0x41 and fits into the seven data bits just set.
        QVERIFY(port.output(QByteArray("A")));
        QCOMPARE(terminal.read(1), QByteArray("A"));
    }

    void aMissingPortFailsWithAReason()
    {
        SerialPort port;
        // The name satisfies the rule about /dev, so the failure has to come from opening the
        // device, and the reason must say which one.
        QVERIFY(!port.open(QStringLiteral("/dev/ttyQuorvantaMissing"), QStringLiteral("9600,N,8,1")));
        QVERIFY(!port.isOpen());
        QVERIFY(port.errorString().contains(QStringLiteral("/dev/ttyQuorvantaMissing")));
    }
};

QV_TEST(SerialPortTest)
#include "SerialPortTest.moc"
