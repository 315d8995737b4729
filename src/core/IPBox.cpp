/*
 * Asks for the administrator password and tells the caller whether it was right. AdminGuard shows
 * the prompt, disables the calling window and waits in a nested event loop until the prompt is
 * answered, closed or destroyed; only then does it check the entry and unload the prompt. The
 * prompt and the wait share `AdminPasswordEntered`, which has to be 0 before the wait starts and
 * is 1 once OK was pressed. As events keep running during the wait, windows are held through
 * QPointer.
 */
#include "core/IPBox.h"

#include "core/Passwords.h"
#include "core/data/App.h"
#include "core/data/RuntimeState.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>

namespace qv {

IPBox::IPBox(App& app)
    : Form(app)
{
    setObjectName(QStringLiteral("IPBox"));
    // A fixed prompt: a title but no window buttons, kept out of the task bar; while it is
    // shown only the prompt takes input.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Resticted Access"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 224, 255));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->installEventFilter(this);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);

    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    setTwipGeometry(0, 0, 4800, 1680);
    setTwipGeometry(Label1, 240, 180, 4320, 480);
    setTwipGeometry(Text1, 240, 840, 2880, 375);
    setTwipGeometry(Command1, 3360, 810, 1200, 435);
    setFixedSize(size());

    connect(Command1, &QPushButton::clicked, this, &IPBox::Command1_Click);
    // Enter in the entry is the default button.
    connect(Text1, &QLineEdit::returnPressed, this, &IPBox::Command1_Click);
}

void IPBox::Form_Load()
{
    // This prompt takes its texts from the table whatever language is in use.
    const QString caption = app().text(1131);
    // Without a text 1131 the title from the constructor stays.
    if (!caption.isEmpty())
        setWindowTitle(caption);
    Label1->setText(app().text(1243));
    // Subtracting the window's own centre gives its top left corner: on a 1920 by 1040 work area a
    // 320 by 112 window goes to 959-159, 519-55, which is 800, 464.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void IPBox::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    // Ends a wait that got no answer; the flag is then still 0, so the wait reports false.
    emit closing();
}

void IPBox::Command1_Click()
{
    // The flag goes up before the signal, because the waiting code reads it as soon as its loop
    // ends.
    app().state().AdminPasswordEntered = 1;
    emit answered();
}

QString IPBox::TypedAdminPassword() const
{
    return Text1->text();
}

bool IPBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::Enter && app().state().TooltipsAllowed == 1)
        Label1->setToolTip(app().text(1414));
    return Form::eventFilter(watched, event);
}

bool waitForAdminPassword(App& app, IPBox& prompt)
{
    QPointer<IPBox> box(&prompt);
    // With the answer already given, no further signal might come to end the loop.
    if (app.state().AdminPasswordEntered != 1) {
        QEventLoop loop;
        QObject::connect(box, &IPBox::answered, &loop, &QEventLoop::quit);
        QObject::connect(box, &IPBox::closing, &loop, &QEventLoop::quit);
        QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The prompt is tested first: an answer is of no use once the box holding the entry is gone.
    return box && app.state().AdminPasswordEntered == 1;
}

namespace {

struct AdminPromptWait
{
    bool waiting = false;
};

} // namespace

bool AdminGuard(App& app, QWidget* caller)
{
    // One prompt at a time: a timer or another window asking while a prompt waits is
    // refused rather than stacking a second wait inside the first.
    bool& waiting = app.kept<AdminPromptWait>().waiting;
    if (waiting) {
        if (IPBox* open = app.loadedForm<IPBox>()) {
            open->raise();
            open->activateWindow();
        }
        return false;
    }
    // Resets the mark on every way out, exceptions included; left set, it would refuse all later
    // prompts.
    QScopedValueRollback<bool> busy(waiting, true);

    QPointer<QWidget> callerWindow(caller);
    // A 1 left over from before would end the wait at once, with nothing typed.
    app.state().AdminPasswordEntered = 0;
    IPBox& prompt = app.form<IPBox>();
    QPointer<IPBox> box(&prompt);
    prompt.Text1->clear();
    if (callerWindow)
        callerWindow->setEnabled(false);
    app.show(prompt);
    prompt.activateWindow();
    prompt.Text1->setFocus();

    const bool answered = waitForAdminPassword(app, prompt);
    bool right = false;
    if (answered && box) {
        // The entry lives in the prompt's line edit, so it is checked before the unload below. A
        // prompt closed without OK skips this and is refused without a message.
        right = checkStoredPassword(app, StoredPassword::Admin, box->TypedAdminPassword());
        if (!right)
            app.message(1242, Icon::Exclamation);
    }

    if (box)
        app.unload(*box);
    // The caller may have been destroyed during the wait, hence the second test.
    if (callerWindow)
        callerWindow->setEnabled(true);
    app.state().AdminPasswordEntered = 0;
    return right;
}

} // namespace qv
