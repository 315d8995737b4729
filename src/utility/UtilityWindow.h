#pragma once

#include "platform/Form.h"

#include <functional>

class QCheckBox;
class QProgressBar;

namespace qv {

// What the maintenance program's windows share: the fixed dialog frame in the small
// Arial font, the captions taken from the language texts, the laser sound that closes a
// finished task and the progress row under the design.
class UtilityWindow : public Form
{
    Q_OBJECT
public:
    explicit UtilityWindow(App& app, QWidget* parent = nullptr);

    // Plays a sound of the data folder to its end; tests replace it.
    std::function<void(const QString&)> playSound;

    // The progress of a running task; out of sight between tasks.
    QProgressBar* Progress = nullptr;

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
    // Shows `done` of `total` on the progress row with `text` on it ("done / total" when
    // empty), painted at once: the task runs within its button's click.
    void showProgress(qint64 done, qint64 total, const QString& text = {});
    void hideProgress();
    // Plays laser.wav, the sound of a finished task.
    void sound();

};

} // namespace qv
