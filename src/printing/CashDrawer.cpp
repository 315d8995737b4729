/*
 * Opens the till's cash drawer by one of three routes chosen from two settings. open() first
 * passes the password check, then either writes the opening code to a serial port a set number of
 * times, or has printerBytes() build a short raw job that sendRaw() pipes into the command from
 * printCommand(). Failure reasons travel up through the `error` pointers into one string in
 * open(), which gives the result as an Outcome and, if the options ask, a message. Settings are
 * read at each opening; nothing is kept between calls.
 */
#include "printing/CashDrawer.h"

#include "core/AdminGuard.h"
#include "core/data/App.h"
#include "core/data/Settings.h"
#include "platform/DroppedFailure.h"
#include "platform/Printers.h"
#include "platform/SerialPort.h"

#include <QLineEdit>
#include <QProcess>
#include <QWidget>

namespace qv {

namespace {

QString setting(App& app, const char* name)
{
    return app.settings().text(QLatin1String(name)).trimmed();
}

// True means different things by `wait`: with it the command ended with exit code 0, without it
// the command merely started. `error` may be null.
bool sendRaw(App& app, const QByteArray& bytes, bool wait, QString* error)
{
    const QStringList command = CashDrawer::printCommand(app, error);
    if (command.isEmpty())
        return false;
    if (!wait) {
        // The print command takes a fifth of a second to hand the opening to the queue,
        // most of it its own start; the queue has the receipt before it either way.
        auto* lp = new QProcess(&app);
        // The caller has had its answer by now, so a bad exit can only be logged. The process
        // object frees itself here.
        QObject::connect(lp, &QProcess::finished, lp, [lp](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0)
                logDroppedFailure(QStringLiteral("The cash drawer's print command failed: ")
                                  + QString::fromLocal8Bit(lp->readAllStandardError()).trimmed());
            lp->deleteLater();
        });
        // A program that ends right after a sale still gives its drawer to the queue.
        QObject::connect(&app, &QObject::destroyed, lp, [lp] { lp->waitForFinished(5000); });
        lp->start(command.first(), command.mid(1));
        if (!lp->waitForStarted(10000)) {
            if (error)
                *error = lp->errorString();
            // A command that never started sends no finished signal, so nothing else would free
            // the object now.
            delete lp;
            return false;
        }
        // write() only queues the bytes; the event loop passes them on. Closing the channel then
        // gives the command its end of input once they are through, without which one that reads
        // standard input would go on waiting.
        lp->write(bytes);
        lp->closeWriteChannel();
        return true;
    }
    QProcess lp;
    lp.start(command.first(), command.mid(1));
    if (!lp.waitForStarted(10000)) {
        if (error)
            *error = lp.errorString();
        return false;
    }
    lp.write(bytes);
    lp.closeWriteChannel();
    // The command has 20 seconds; after the kill one more second lets the process end before its
    // QProcess is destroyed.
    if (!lp.waitForFinished(20000)) {
        lp.kill();
        lp.waitForFinished(1000);
        if (error)
            *error = QStringLiteral("The print command did not finish.");
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

} // namespace

// The two flags read as a pair: serial alone is Serial, both are PrinterCode, printer alone is
// PrinterBlank, neither is NotSetUp.
CashDrawer::Mode CashDrawer::mode(App& app)
{
    const bool serial = app.settings().flag(QStringLiteral("DrawerDriverOrSerial"));
    const bool printer = app.settings().flag(QStringLiteral("DrawerOnPrinter"));
    if (serial && !printer)
        return Mode::Serial;
    if (serial && printer)
        return Mode::PrinterCode;
    if (!serial && printer)
        return Mode::PrinterBlank;
    return Mode::NotSetUp;
}

// An empty list means failure. The program setting is passed whole as the program's name, so
// arguments typed into it are not split off. The queue setting goes before the receipt printer.
QStringList CashDrawer::printCommand(App& app, QString* error)
{
    QString program = setting(app, "DrawerPrintCommand");
    if (program.isEmpty())
        program = QStringLiteral("lp");
    QString queue = setting(app, "DrawerPrintQueue");
    if (queue.isEmpty()) {
        // The receipt printer of set A.
        if (const auto printer = Printers::fromText(setting(app, "RollPrinterIndexA")))
            queue = printer->printerName();
    }
    if (queue.isEmpty()) {
        if (error)
            *error = QStringLiteral("No receipt printer is installed for the cash drawer.");
        return {};
    }
    return {program, QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")};
}

QByteArray CashDrawer::printerBytes(App& app, Mode mode, QString* error)
{
    if (mode == Mode::PrinterBlank)
        return QByteArrayLiteral(" \r\n");
    // The opening code, encoded as the drawer settings say; a code type the encoder does
    // not know prints the code as typed.
    const QString code = app.settings().text(QStringLiteral("DrawerOpeningChar"));
    const QString type = app.settings().text(QStringLiteral("DrawerCharType")).trimmed();
    std::optional<QByteArray> bytes = drawerOpeningBytes(type, code, error);
    if (!bytes)
        return {};
    // No value is a failure, but an empty one falls back to the typed code: "ab" goes out as "ab"
    // and a line end. As the line end is added in either case, an empty result can only mean
    // failure, which open() relies on.
    if (bytes->isEmpty())
        bytes = code.toLatin1();
    return *bytes + QByteArrayLiteral("\r\n");
}

CashDrawer::Outcome CashDrawer::open(App& app, const Options& options, QString* error)
{
    // The password comes before the mode is looked at, so a refusal is reported even where no
    // drawer is set up.
    if (options.askPassword && app.settings().flag(QStringLiteral("RestrictTillAccess"))) {
        if (!AdminGuard(app, options.caller))
            return Outcome::Refused;
    }
    QString why;
    bool ok = false;
    const Mode m = mode(app);
    switch (m) {
    case Mode::NotSetUp:
        if (options.reportNotSetUp)
            app.message(1279, Icon::Exclamation);
        return Outcome::NotSetUp;
    case Mode::Serial: {
        const std::optional<qint64> pulses = wholeNumber(app.settings().text(QStringLiteral("DrawerPulses")));
        const QString type = app.settings().text(QStringLiteral("DrawerCharType")).trimmed();
        const std::optional<QByteArray> code =
            drawerOpeningBytes(type, app.settings().text(QStringLiteral("DrawerOpeningChar")), &why);
        if (!pulses) {
            why = QStringLiteral("The number of drawer pulses is not a number.");
        } else if (code) {
            SerialPort port;
            if (port.open(app.settings().text(QStringLiteral("DrawerPort")).trimmed(),
                          app.settings().text(QStringLiteral("DrawerPortSettings")))) {
                ok = true;
                // With 3 pulses the code is written three times over the one open port; the first
                // write that fails ends the loop.
                for (qint64 i = 0; i < *pulses && ok; ++i) {
                    if (!code->isEmpty())
                        ok = port.output(*code);
                }
                if (!ok)
                    why = port.errorString();
                port.close();
            } else {
                why = port.errorString();
            }
        }
        break;
    }
    case Mode::PrinterCode:
    case Mode::PrinterBlank: {
        const QByteArray bytes = printerBytes(app, m, &why);
        ok = !bytes.isEmpty() && sendRaw(app, bytes, options.waitForQueue, &why);
        break;
    }
    }
    if (!ok) {
        if (error)
            *error = why;
        if (options.reportFailure)
            app.message(1279, Icon::Exclamation);
        return Outcome::Failed;
    }
    return Outcome::Opened;
}

// The outcome is dropped because the default options already show a message for a missing or
// failing drawer. The screen is enabled before the focus is set, since a disabled widget cannot
// take the keyboard.
void OpenCashDrawerFromSaleScreen(App& app, QWidget* screen, QWidget* entry)
{
    CashDrawer::Options options;
    options.caller = screen;
    CashDrawer::open(app, options);
    if (screen) {
        screen->setEnabled(true);
        if (entry)
            entry->setFocus();
    }
}

} // namespace qv
