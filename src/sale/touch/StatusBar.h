#pragma once

#include <QDateTime>
#include <QStatusBar>
#include <QStringList>

#include <array>
#include <optional>

class QLabel;

namespace qv {

class App;

// `StatusBar1` of the sale screens: six panels. Panels 1 to 5 show the state of the sale
// and of the station in two sets that take turns (RefreshStatusBar); panel 6 is the
// clock. A click anywhere on the bar is reported by clicked().
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 6;

    explicit StatusBar(QWidget* parent = nullptr);

    // Panels are numbered 1 to 6; a number outside that range gives null or nothing.
    QLabel* panel(int number) const;
    QString panelText(int number) const;
    void setPanelText(int number, const QString& text);
    // The same tooltip on all six panels.
    void setPanelTooltips(const QString& tooltip);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::array<QLabel*, PanelCount> m_panels{};
};

// The two sets of panels 1 to 5.
// Station set: station and its transaction description, default printer, whether stock
// levels are kept (as accepting a line goes by them), sales or job costing, the Price
// Computer's quantity.
QStringList stationPanelTexts(App& app);
// Transaction set: reference number and price level, entry mode, local or remote data,
// rounding, quick sell.
QStringList transactionPanelTexts(App& app);

// Shows the other set: the station set when panel 1 begins with the first three
// characters of language text 1001 (the transaction set is up), else the transaction set.
void RefreshStatusBar(App& app, StatusBar& bar);

// Shows the transaction set as things stand now (a new price level at once).
void ShowTransactionSet(App& app, StatusBar& bar);

// True while panel 1 shows the transaction set.
bool transactionSetShown(App& app, const StatusBar& bar);

// Panel 6: the date, one blank and the time, in the shop's language ("16 Dez. 2026 10:57").
QString clockPanelText(App& app, const QDateTime& now);

// ---- Guided-help panel of the touch screens ------------------------------------------------

// True for the wizard topics that end the wizard when the touch screen is reached
// (language texts 1604, 1605 and 1632).
bool wizardTopicEndsAtTouchScreen(App& app, const QString& topic);

// The panel text for a topic and step, or nullopt when the panel keeps its text.
std::optional<QString> wizardPanelText(App& app, const QString& topic, int step);

} // namespace qv
