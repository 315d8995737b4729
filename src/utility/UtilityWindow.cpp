/*
 * Gives the maintenance windows their fixed frame, progress bar and Cancel button, and lets a long
 * task run within a click and still hear a request to stop. A Task object marks the task as
 * running and disables the controls it is given. The task's loop calls going(), which processes
 * events; the Cancel, Escape and the close box only set m_stopAsked, which going() then reports.
 * makeProgress() must come before the first Task, since a Task's end hides Progress without
 * testing it, while TaskCancel may be missing.
 */
#include "utility/UtilityWindow.h"

#include "core/data/App.h"
#include "platform/Controls.h"

#include <QKeyEvent>
#include "platform/Sound.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <climits>

namespace qv {

UtilityWindow::UtilityWindow(App& app, QWidget* parent)
    : Form(app, parent)
{
    // The folder is asked for at each playing. this-> is needed because the constructor's
    // parameter hides the method app().
    playSound = [this](const QString& name) {
        Sound s(this->app().dataFolder());
        s.play(name, Sound::Wait::UntilEnd);
    };
}

void UtilityWindow::setUpWindow(const QString& title, double width, double height)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setTwipGeometry(0, 0, width, height);
    // Fixes the size that setTwipGeometry() has just given, so it must come after it.
    setFixedSize(size());
}

QFont UtilityWindow::smallArial() const
{
    QFont small = font();
    small.setFamily(QStringLiteral("Arial"));
    small.setPointSizeF(6.75);
    return small;
}

void UtilityWindow::makeProgress(double left, double top, double width, double height)
{
    Progress = named<QProgressBar>(this, "Progress", left, top, width, height);
    Progress->setTextVisible(true);
    Progress->hide();
}

void UtilityWindow::makeTaskCancel(const char* name, double left, double top, double width, double height)
{
    TaskCancel = makeButton(this, name, QStringLiteral("&Cancel"), left, top, width, height);
    TaskCancel->hide();
    QObject::connect(TaskCancel, &QPushButton::clicked, this, [this] {
        if (m_taskRunning)
            m_stopAsked = true;
    });
}

UtilityWindow::Task::Task(UtilityWindow& window, const QList<QWidget*>& inert)
    : m_window(window)
{
    for (QWidget* w : inert) {
        // The state is noted before the control is disabled; the destructor would otherwise have
        // nothing true to give back.
        m_inert << std::pair{w, w->isEnabled()};
        w->setEnabled(false);
    }
    window.m_taskRunning = true;
    window.m_stopAsked = false;
    // Zero makes the first going() process events at once, since far more than 40 ms have passed
    // since then.
    window.m_lookedAt = 0;
    if (QPushButton* cancel = window.TaskCancel) {
        cancel->show();
        cancel->setEnabled(true);
        cancel->raise();
        window.activateWindow();
        cancel->setFocus();
    }
}

UtilityWindow::Task::~Task()
{
    // m_stopAsked is left alone, so stopAsked() still answers for this task until the next one
    // starts.
    m_window.m_taskRunning = false;
    if (m_window.TaskCancel)
        m_window.TaskCancel->hide();
    m_window.hideProgress();
    for (const auto& [w, enabled] : m_inert)
        w->setEnabled(enabled);
}

bool UtilityWindow::going()
{
    // The events are seen now and then, not at every row: seeing them costs more than a
    // row does.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // After a look at 1000 ms, a call at 1039 skips the events and one at 1040 processes them. The
    // time is stored first, so that a going() called from one of those events does not process
    // them again straight away.
    if (now - m_lookedAt >= 40) {
        m_lookedAt = now;
        QCoreApplication::processEvents();
    }
    return !m_stopAsked;
}

void UtilityWindow::closeEvent(QCloseEvent* event)
{
    // During a task the close box is its Cancel: the task stops and changes nothing, and
    // the window stays for what it says.
    if (m_taskRunning) {
        m_stopAsked = true;
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

void UtilityWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape during a task is its Cancel, wherever the keyboard is in the window.
    if (m_taskRunning && event->key() == Qt::Key_Escape) {
        m_stopAsked = true;
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

void UtilityWindow::showProgress(qint64 done, qint64 total, const QString& text)
{
    // The bar counts in steps of an int: a larger total is scaled down to fit.
    const qint64 scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
    Progress->show();
    // A total of 5000000000 gives a scale of 3 and a range up to 1666666666. A total of zero or
    // less gives the range 0 to 0, which Qt shows as a busy bar.
    Progress->setRange(0, int(qMax<qint64>(total, 0) / scale));
    // The value is held between 0 and the total before scaling, while the default text shows both
    // figures as they were given.
    Progress->setValue(int(qBound<qint64>(0, done, qMax<qint64>(total, 0)) / scale));
    Progress->setFormat(text.isEmpty() ? QStringLiteral("%1 / %2").arg(done).arg(total) : text);
    Progress->repaint();
}

void UtilityWindow::hideProgress()
{
    Progress->hide();
}

void UtilityWindow::sound()
{
    if (playSound)
        playSound(QStringLiteral("laser.wav"));
}

QCheckBox* UtilityWindow::makeCheck(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                                    double h)
{
    auto* box = named<QCheckBox>(parent, name, l, t, w, h);
    box->setText(text);
    return box;
}

void UtilityWindow::setCaption(QWidget* w, const QString& text)
{
    // Check boxes and push buttons both come under QAbstractButton. A widget of any other kind
    // than these three is left unchanged.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
}

} // namespace qv
