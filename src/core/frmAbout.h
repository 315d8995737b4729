#pragma once

#include "platform/Form.h"

#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace qv {

// The About box: the program's title and version, and a button that shows what the
// program runs on (Qt, kernel, distribution) or starts the system's information tool.
class frmAbout : public Form
{
    Q_OBJECT
public:
    explicit frmAbout(App& app);

    void Form_Load() override;

    // OK (Enter and Esc): back to the Main Menu.
    void cmdOK_Click();
    // System Info: starts the first system-information tool found; without one, message
    // 1225 followed by what the program knows of the system itself.
    void cmdSysInfo_Click();

    // The system the program runs on, one fact a line.
    static QStringList systemInfo();
    // The system-information tools looked for, in order (program names on the path).
    static QStringList sysInfoTools();
    // Starts a tool; by default a detached process. Tests replace it.
    std::function<bool(const QString& program)> startTool;

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv
