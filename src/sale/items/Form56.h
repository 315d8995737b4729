#pragma once

#include "core/ports/SalesSchedule.h"
#include "platform/Form.h"
#include "sale/items/SaleLine.h"
#include "sale/items/ScheduleJournal.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class CanvasView;
class ScheduleSaleMode;

// The Sales Schedule: the journal of the sale in progress, drawn on `ScheduleCanvas` by
// the ScheduleJournal, with its item count, its scan box and its TouchScreen button.
// Its own sale mode (scan entry, keys, Done, activation) is ScheduleSaleMode.
class Form56 : public Form, public SalesSchedule, public SaleLine::Screen
{
    Q_OBJECT
public:
    explicit Form56(App& app);
    ~Form56() override;

    void Form_Load() override;
    // Activation of the sale mode (ScheduleSaleMode): totals, the last stored
    // transaction, the return to the sale screen before a log-in chose one.
    void Form_Activate() override;
    // Auto / Man of the sale mode (`ScheduleAutoManButton`).
    void ToggleTransManagerMode();
    ScheduleSaleMode& saleMode() { return *m_saleMode; }

    ScheduleJournal& journal() { return *m_journal; }

    Form& scheduleWindow() override { return *this; }
    QLineEdit* scanBox() override { return ScheduleScanBox; }
    PrintCanvas& scheduleCanvas() override;

    // A line opened on the schedule (SaleLine::Screen).
    void waitForLine() override;
    void showLineBeingAccepted(const QString&) override {}
    void showAfterStockedLine() override;
    void backAfterLine(bool forcedMode) override;

    // Headings and column titles on the journal (the journal's routines, under the names
    // other windows call).
    void Form56PrintHeaders();
    void PrintFormEUROHeaders();
    void PrintFormDUALHeaders();

    // TouchScreen [F11]: back to the sale screen the schedule was opened from; the
    // schedule stays loaded behind it as the journal.
    void LeaveSalesSchedule();
    void Command1_Click() { LeaveSalesSchedule(); }

    // Done [F12]: hands the sale to Transaction Details with the Price Computer's running
    // totals, the schedule staying behind as the journal (its scan box hidden). Without an
    // accepted line it refuses with message 1277. The touch screens' Done and the Main
    // Menu's regenerate function run it too.
    void PreCommand83();

    // "Auto-return" (`Global.AutoReturn`): after each accepted line the sale screen comes
    // back by itself; unticked, the journal comes up after each line.
    //
    // Read once a sale, not at each line nor at each coming up of the schedule: the value
    // read for the sale in hand (by its number) serves it to its end, and a change made
    // elsewhere (another station, the database) counts from the next sale. Without a sale
    // in hand the value read serves the sale that follows to its end.
    bool AutoReturnToTouch() const;
    // The schedule's own check box stored `on`: what the sale in hand goes by from now.
    void AutoReturnStored(bool on);

    CanvasView* ScheduleCanvas = nullptr;
    QLabel* Label1 = nullptr;            // "Ordered Items"
    QLabel* Label5 = nullptr;            // item count: the sum of the quantities journalled
    QLabel* Label6 = nullptr;            // "items"
    QLineEdit* ScheduleScanBox = nullptr; // Text18
    QPushButton* Command1 = nullptr;     // "&TouchScreen [F11]"
    // Hidden in the corner, for testing a station: the sale flags printed below the journal.
    QPushButton* Command3 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool readAutoReturn() const;
    std::unique_ptr<ScheduleJournal> m_journal;
    ScheduleSaleMode* m_saleMode = nullptr;
};

} // namespace qv
