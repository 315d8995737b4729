#pragma once

#include "platform/Form.h"

#include <functional>

class QCheckBox;
class QProgressBar;
class QPushButton;

namespace qv {

// What the maintenance program's windows share: the fixed dialog frame in the small
// Arial font, the captions taken from the language texts, the laser sound that closes a
// finished task and the progress row under the design.
class UtilityWindow : public Form
{
    Q_OBJECT
public:
    explicit UtilityWindow(App& app, QWidget* parent = nullptr);

    // The texts a task stopped at the operator's request says itself with: the stop, then
    // what it left (each as it was, where not said otherwise).
    static constexpr int StoppedText = 2911;
    static constexpr int ExportStoppedText = 2688;
    static constexpr int BackupStoppedText = 2689;
    static constexpr int CompactionStoppedText = 2690;

    // Plays a sound of the data folder to its end; tests replace it.
    std::function<void(const QString&)> playSound;

    // The progress of a running task; out of sight between tasks.
    QProgressBar* Progress = nullptr;
    // The Cancel of a running task, beside its progress; out of sight between tasks.
    QPushButton* TaskCancel = nullptr;

    // A task under way, for as long as it lives: its progress and its Cancel in sight with
    // the keyboard on the Cancel, every control `inert` names out of reach (each given back
    // as it was). The Cancel, Escape anywhere in the window and its close box ask the task
    // to stop; it stops at its next look (going()), leaves the data as it was and says so.
    class Task
    {
    public:
        Task(UtilityWindow& window, const QList<QWidget*>& inert);
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

    private:
        UtilityWindow& m_window;
        QList<std::pair<QWidget*, bool>> m_inert;
    };
    // Whether the task under way may go on: the window's events are seen first (no more
    // often than every few hundredths of a second), so that a Cancel is heard.
    bool going();
    // Whether the task under way was asked to stop.
    bool stopAsked() const { return m_stopAsked; }

    static QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                                double h);
    // The caption of a button, label or group box.
    static void setCaption(QWidget* w, const QString& text);

protected:
    // A fixed-size dialog of `width` x `height` twips titled `title`.
    void setUpWindow(const QString& title, double width, double height);
    // The window's font in Arial 6.75 pt, the size of the explanations and small buttons.
    QFont smallArial() const;
    // The progress row at its place in twips.
    void makeProgress(double left, double top, double width, double height);
    // The Cancel of a task (`name`, "&Cancel") at its place in twips.
    void makeTaskCancel(const char* name, double left, double top, double width, double height);
    // Shows `done` of `total` on the progress row with `text` on it ("done / total" when
    // empty), painted at once: the task runs within its button's click.
    void showProgress(qint64 done, qint64 total, const QString& text = {});
    void hideProgress();
    // Plays laser.wav, the sound of a finished task.
    void sound();

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_taskRunning = false;
    bool m_stopAsked = false;
    qint64 m_lookedAt = 0;
};

} // namespace qv
