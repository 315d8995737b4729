#pragma once

#include "core/AdminGuard.h"
#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// The administrator-password prompt: one masked entry and OK, no Cancel and no window
// buttons. OK only raises `AdminPasswordEntered`; the caller that showed the prompt
// checks the entry and unloads it (see AdminGuard).
class IPBox : public Form
{
    Q_OBJECT
public:
    explicit IPBox(App& app);

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    // OK: the entry is complete; the prompt stays until the caller unloads it.
    void Command1_Click();

    // The typed entry (`TypedAdminPassword`).
    QString TypedAdminPassword() const;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;

signals:
    void answered();
    // The prompt is closing, by its caller or by the window manager.
    void closing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Lets events run until the prompt's OK (true) or until the prompt is closed or
// destroyed without it (false).
bool waitForAdminPassword(App& app, IPBox& prompt);

} // namespace qv
