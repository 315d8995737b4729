/*
 * Turns the till's text settings for a serial port and its cash drawer into checked values, and
 * writes bytes to the device they name. Opening runs in a fixed order: the old port is closed, the
 * port name and line settings are checked, and only then is the module that does the input and
 * output asked for. Parsing functions return nullopt and put a reason in an optional error string,
 * while the port object keeps its reason in one shared message. The same rounding rule reads port
 * numbers and drawer codes, so both treat fractions alike.
 */
#include "platform/SerialPort.h"

#include "platform/Modules.h"
#include "platform/modules/SerialModule.h"

#include <QDir>
#include <QStringList>

#include <cfenv>
#include <cmath>

namespace qv {

namespace {

constexpr int WriteTimeoutMs = 5000;

// Callers may pass null when they don't want the reason, so every message goes through this check.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9.0e15)
        return std::nullopt;
    // nearbyint rounds in the current mode, which is to the nearest, halves to even.
    const int previous = std::fegetround();
    // The rounding mode belongs to the whole thread, so it is set only for this one call and put
    // back after it. "2.5" gives 2 and "3.5" gives 4.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return qint64(rounded);
}

std::optional<SerialSettings> SerialSettings::parse(const QString& text, QString* error)
{
    // Empty parts are kept, so "9600,,8,1" still counts four parts and is refused by the parity
    // check with a more exact reason.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        setError(error, QStringLiteral("The serial settings \"%1\" are not of the form baud,parity,data bits,stop bits "
                                       "(for example 9600,N,8,1).").arg(text));
        return std::nullopt;
    }
    SerialSettings s;

    bool ok = false;
    const QString baud = parts.at(0).trimmed();
    const qint32 rate = baud.toInt(&ok);
    if (!ok || rate <= 0) {
        setError(error, QStringLiteral("The baud rate \"%1\" is not a whole number above 0.").arg(baud));
        return std::nullopt;
    }
    s.baudRate = rate;

    const QString parity = parts.at(1).trimmed().toUpper();
    if (parity == QLatin1String("N"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        s.parity = QSerialPort::SpaceParity;
    else {
        setError(error, QStringLiteral("The parity \"%1\" is not one of N, E, O, M and S.").arg(parts.at(1).trimmed()));
        return std::nullopt;
    }

    const QString data = parts.at(2).trimmed();
    const int bits = data.toInt(&ok);
    if (!ok || bits < 5 || bits > 8) {
        setError(error, QStringLiteral("The data bits \"%1\" are not 5, 6, 7 or 8.").arg(data));
        return std::nullopt;
    }
    // The cast relies on the Qt enumerators having the bit count as their value (Data5 is 5, Data8
    // is 8), so the range check above must stay.
    s.dataBits = QSerialPort::DataBits(bits);

    // Compared as text, not as a number: "1.5" is accepted but "1.0" is refused.
    const QString stop = parts.at(3).trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else {
        setError(error, QStringLiteral("The stop bits \"%1\" are not 1, 1.5 or 2.").arg(stop));
        return std::nullopt;
    }
    return s;
}

SerialPort::SerialPort() = default;

// Defined here because the header only declares SerialLine, and the unique_ptr needs the complete
// type to delete it.
SerialPort::~SerialPort()
{
    close();
}

std::optional<QString> SerialPort::devicePath(const QString& port, QString* error)
{
    const QString text = port.trimmed();
    if (text.isEmpty()) {
        setError(error, QStringLiteral("No serial port is set."));
        return std::nullopt;
    }
    // A number is tried before a path. "2.5" rounds to 2 and gives /dev/ttyS1; "0.4" rounds to 0
    // and is refused.
    if (const std::optional<qint64> number = wholeNumber(text)) {
        if (*number < 1 || *number > 256) {
            setError(error, QStringLiteral("There is no serial port number %1.").arg(text));
            return std::nullopt;
        }
        return QStringLiteral("/dev/ttyS%1").arg(*number - 1);
    }
    // A serial device lives below /dev: anything else (a file, a share) is refused.
    const QString path = QDir::cleanPath(text.startsWith(QLatin1Char('/')) ? text : QStringLiteral("/dev/") + text);
    // The check comes after cleanPath has resolved "..": "../etc/x" becomes "/etc/x" and fails.
    // "/dev/" alone is cleaned to "/dev" and fails too.
    if (!path.startsWith(QLatin1String("/dev/"))) {
        setError(error, QStringLiteral("\"%1\" is not a serial device below /dev.").arg(text));
        return std::nullopt;
    }
    return path;
}

bool SerialPort::open(const QString& port, const QString& settings)
{
    close();
    m_error.clear();
    const std::optional<QString> path = devicePath(port, &m_error);
    if (!path)
        return false;
    const std::optional<SerialSettings> s = SerialSettings::parse(settings, &m_error);
    if (!s)
        return false;

    m_path = *path;
    if (!m_port) {
        QString why;
        // The cast fixes the entry's signature, which the compiler cannot check against the
        // module. After a failure m_port stays null, so the next open asks again.
        const auto create =
            reinterpret_cast<SerialLine* (*)()>(Modules::entry(QV_SERIAL_MODULE, QV_SERIAL_ENTRY, &why));
        if (!create) {
            m_error = QStringLiteral("The serial port %1 cannot be opened: %2").arg(*path, why);
            return false;
        }
        m_port.reset(create());
    }
    QString why;
    if (!m_port->open(*path, s->baudRate, s->parity, s->dataBits, s->stopBits, &why)) {
        m_error = QStringLiteral("The serial port %1 cannot be opened: %2").arg(*path, why);
        return false;
    }
    return true;
}

bool SerialPort::output(const QByteArray& bytes)
{
    // Tested before the empty case, so even empty bytes fail on a closed port.
    if (!isOpen()) {
        m_error = QStringLiteral("The serial port is not open.");
        return false;
    }
    if (bytes.isEmpty())
        return true;
    QString why;
    if (!m_port->write(bytes, WriteTimeoutMs, &why)) {
        m_error = QStringLiteral("Writing to the serial port %1 failed: %2").arg(m_path, why);
        return false;
    }
    return true;
}

bool SerialPort::output(const QString& text)
{
    // The whole text is checked before anything is sent, so a bad character never leaves half a
    // message on the line. "é" (U+00E9) goes out as one byte; "€" (U+20AC) is refused.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            m_error = QStringLiteral("The character \"%1\" cannot be sent to a serial port.").arg(c);
            return false;
        }
    }
    return output(text.toLatin1());
}

void SerialPort::close()
{
    // The line object is kept for the next open; before the first one there is nothing to close.
    if (m_port)
        m_port->close();
}

bool SerialPort::isOpen() const
{
    return m_port && m_port->isOpen();
}

QString SerialPort::portPath() const
{
    return m_path;
}

QString SerialPort::errorString() const
{
    return m_error;
}

std::optional<QByteArray> drawerOpeningBytes(const QString& charType, const QString& code, QString* error)
{
    const auto eightBit = [&](const QString& text) -> std::optional<QByteArray> {
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                setError(error, QStringLiteral("The character \"%1\" of the drawer code cannot be sent.").arg(c));
                return std::nullopt;
            }
        }
        return text.toLatin1();
    };
    const auto number = [&]() -> std::optional<qint64> {
        const std::optional<qint64> n = wholeNumber(code);
        if (!n) {
            setError(error, QStringLiteral("The drawer code \"%1\" is not a number.").arg(code));
            return std::nullopt;
        }
        if (*n < 0) {
            setError(error, QStringLiteral("The drawer code \"%1\" is below 0.").arg(code));
            return std::nullopt;
        }
        return n;
    };

    // Type names are matched exactly, case included, and the code is not trimmed here, so its
    // blanks are sent too.
    if (charType == QLatin1String("Alpha") || charType == QLatin1String("Dec"))
        return eightBit(code);
    if (charType == QLatin1String("Chr") || charType == QLatin1String("Chr$")) {
        const std::optional<qint64> n = number();
        if (!n)
            return std::nullopt;
        // Without this limit the cast to quint8 would wrap, and 256 would be sent as 0.
        if (*n > 255) {
            setError(error, QStringLiteral("The drawer code \"%1\" is above 255.").arg(code));
            return std::nullopt;
        }
        return QByteArray(1, char(quint8(*n)));
    }
    if (charType == QLatin1String("Hex") || charType == QLatin1String("Oct")) {
        const std::optional<qint64> n = number();
        if (!n)
            return std::nullopt;
        // Sends the digits as text, not a byte: "27" as Hex gives the two characters "1B", where
        // Chr gives the single byte 0x1B.
        return QByteArray::number(*n, charType == QLatin1String("Hex") ? 16 : 8).toUpper();
    }
    // An empty array is no error, unlike nullopt: output() accepts it on an open port and writes
    // nothing.
    return QByteArray();
}

} // namespace qv
