/*
 * Builds the About box, fills it with the program's title, version and description, and closes it
 * back to the Main Menu. The constructor lays out the controls but leaves the three text labels
 * empty; Form_Load must run before they say anything. OK, Esc and the close box all go through
 * cmdOK_Click, so the menu is handed back the same way each time. System Info tries outside tools
 * through startTool and falls back to a message with facts read from Qt.
 */
#include "core/frmAbout.h"

#include "core/Version.h"
#include "core/data/App.h"
#include "core/data/BuildInfo.h"
#include "core/data/Ports.h"
#include "core/data/RuntimeState.h"
#include "core/ports/MainMenu.h"
#include "platform/Controls.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>

namespace qv {

frmAbout::frmAbout(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The close box is OK.
    setCloseBoxAction([this] { cmdOK_Click(); });
    // Set before the window is first shown, because setWindowFlags hides a window that is already
    // visible.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setTwipGeometry(0, 0, 5730, 3600);

    Image1 = makeLabel(this, "Image1", QStringLiteral("QV"), 240, 240, 540, 540);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::Box);
    lblTitle = makeLabel(this, "lblTitle", {}, 1050, 240, 4400, 480);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = makeLabel(this, "lblVersion", {}, 1050, 780, 4400, 300);
    lblDescription = makeLabel(this, "lblDescription", {}, 1050, 1140, 4400, 900);
    lblDescription->setWordWrap(true);
    // The line ends at 240 + 5250 = 5490, as do the buttons below it (3690 + 1800).
    Line1 = named<QFrame>(this, "Line1", 240, 2160, 5250, 30);
    Line1->setFrameShape(QFrame::HLine);
    // Wide enough for the System Info caption in every language.
    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"), 3690, 2460, 1800, 420);
    cmdOK->setDefault(true);
    cmdSysInfo = makeButton(this, "cmdSysInfo", QStringLiteral("&System Info..."), 3690, 2980, 1800, 420);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    startTool = [](const QString& program) { return QProcess::startDetached(program, {}); };
}

void frmAbout::Form_Load()
{
    App& a = app();
    const QString title = a.state().AppTitle;
    setWindowTitle(a.text(2512).arg(title));
    lblTitle->setText(title);
    lblVersion->setText(a.text(2511) + QLatin1Char(' ') + appVersion());
    lblDescription->setText(title + QLatin1Char(' ') + buildDescription(a.text(2513)) + QLatin1Char('.'));
    // Replaces the English caption given in the constructor.
    cmdSysInfo->setText(a.text(2514));
    // A fixed dialog in the middle of the screen, over the menu that opened it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QStringList frmAbout::sysInfoTools()
{
    return {QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"), QStringLiteral("ksysguard")};
}

QStringList frmAbout::systemInfo()
{
    QStringList lines;
    lines << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))
          << QStringLiteral("%1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion())
          << QSysInfo::prettyProductName()
          << QSysInfo::currentCpuArchitecture();
    return lines;
}

void frmAbout::cmdSysInfo_Click()
{
    for (const QString& tool : sysInfoTools()) {
        const QString path = QStandardPaths::findExecutable(tool);
        // An empty path means the tool is not installed. An empty startTool is tested for because
        // calling it would throw. A tool that is found but does not start lets the loop go on to
        // the next, so the message below appears only when none started.
        if (!path.isEmpty() && startTool && startTool(path))
            return;
    }
    App& a = app();
    a.messageText(a.text(1225) + QStringLiteral("\n\n") + systemInfo().join(QLatin1Char('\n')), Icon::None,
                  Buttons::Ok, {}, 1225);
}

void frmAbout::cmdOK_Click()
{
    App& a = app();
    // Without a loaded menu the box just closes. The menu is enabled first, since a disabled
    // window takes no input.
    if (MainMenu* menu = loadedPort<MainMenu>(a)) {
        menu->menuWindow().setEnabled(true);
        a.show(menu->menuWindow());
        menu->menuWindow().activateWindow();
    }
    // Comes last: nothing of this form is used once it is unloaded.
    a.unload(*this);
}

void frmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace qv
