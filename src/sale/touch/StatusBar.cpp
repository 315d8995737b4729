/*
 * Builds the bar of the sale screens and composes the texts that go into it and into the
 * guided-help panel. The two sets for panels 1 to 5 come as lists of five in panel order, so entry
 * i belongs to panel i + 1. Which set is up is held in no variable: it is read back from the text
 * of panel 1, so the first entry of each set also serves as its mark. The wizard functions at the
 * end do not touch the bar; they match a topic against language texts and give back a panel text.
 */
#include "sale/touch/StatusBar.h"

#include "core/data/App.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/DataPaths.h"
#include "platform/Database.h"
#include "platform/DroppedFailure.h"
#include "sale/items/Form55.h"
#include "sale/items/LineDefaults.h"
#include "sale/items/SaleLine.h"
#include "printing/ReportDates.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

namespace qv {

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    // The panels are laid out by the bar; they carry no control names of their own, so
    // that screen scaling leaves them to it.
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        // The clock keeps its width; the five state panels share the rest.
        addPermanentWidget(label, i == PanelCount - 1 ? 0 : 1);
        m_panels[size_t(i)] = label;
    }
}

QLabel* StatusBar::panel(int number) const
{
    // Numbers start at 1 and the array at 0, so panel 6 is m_panels[5]. For 0 or 7 the null result
    // makes panelText give an empty string and setPanelText do nothing.
    if (number < 1 || number > PanelCount)
        return nullptr;
    return m_panels[size_t(number - 1)];
}

QString StatusBar::panelText(int number) const
{
    QLabel* p = panel(number);
    return p ? p->text() : QString();
}

void StatusBar::setPanelText(int number, const QString& text)
{
    if (QLabel* p = panel(number))
        p->setText(text);
}

void StatusBar::setPanelTooltips(const QString& tooltip)
{
    for (QLabel* p : m_panels)
        p->setToolTip(tooltip);
}

void StatusBar::mousePressEvent(QMouseEvent* event)
{
    QStatusBar::mousePressEvent(event);
    // The base class has handled the press by now; a press of another button ends without the
    // signal.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

namespace {

// The Price Computer's default quantity, the one each line starts with: its box while the
// window is loaded, else the stored one; "1" where none is set, as the Price Computer
// takes it.
QString defaultQuantityText(App& app)
{
    QString text;
    if (const Form55* pc = app.loadedForm<Form55>()) {
        text = pc->DefaultQuantity->text();
    } else {
        text = LineDefaults::storedDefaultQuantity(app).value_or(QString());
    }
    // The trim serves the test alone: a box holding blanks gives "1", while " 2 " goes out with
    // its blanks. A stored quantity that is missing arrives here as an empty string and also gives
    // "1".
    return text.trimmed().isEmpty() ? QStringLiteral("1") : text;
}

} // namespace

QStringList stationPanelTexts(App& app)
{
    const RuntimeState& s = app.state();
    // Entry i goes to panel i + 1, so the order here is the order on the bar. The first entry must
    // not begin with the first three characters of language text 1001, or transactionSetShown
    // would take this set for the other one and the two would stop taking turns.
    return {
        QStringLiteral("STN: ") + QString::number(s.CurrentStn) + QStringLiteral(" - ") + s.CurrentSimulDetail,
        app.text(807) + QStringLiteral(": ") + app.text(s.RollPrinterDefaultAtStart ? 2003 : 2004),
        app.text(649) + QStringLiteral(": ") + app.text(SaleLine::stockLevelsKept(app) ? 2001 : 2002),
        app.text(1022) + QLatin1Char(' ') + app.text(s.JobCostingMode == 1 ? 681 : 680),
        app.text(987) + QStringLiteral(": ") + defaultQuantityText(app),
    };
}

QStringList transactionPanelTexts(App& app)
{
    const RuntimeState& s = app.state();
    // The first entry has to begin with language text 1001, the mark transactionSetShown looks
    // for. ToggleTransManagerMode rewrites the second entry on its own, in the same form, so a
    // change to either place needs the other.
    return {
        app.text(1001) + QStringLiteral(": ") + QString::number(s.CurrentRefNumber) + QStringLiteral(" - ")
            + s.CurrentPriceGroup,
        app.text(2005) + QStringLiteral(": ") + s.TransManagerMode.toUpper(),
        app.text(2006) + QStringLiteral(": ") + app.text(s.RemoteDataInUse == 1 ? 1017 : 679),
        app.text(1111) + QStringLiteral(": ") + app.text(s.RoundingOffAtStart ? 2002 : 2001),
        app.text(330) + QStringLiteral(": ") + app.text(s.QuickSellAtStart ? 2001 : 2002),
    };
}

void ShowTransactionSet(App& app, StatusBar& bar)
{
    const QStringList texts = transactionPanelTexts(app);
    for (int i = 0; i < texts.size(); ++i)
        bar.setPanelText(i + 1, texts.at(i));
}

bool transactionSetShown(App& app, const StatusBar& bar)
{
    // A bar not yet written has an empty panel 1, which matches no non-empty text 1001, so the
    // first refresh puts up the transaction set.
    return bar.panelText(1).left(3) == app.text(1001).left(3);
}

void RefreshStatusBar(App& app, StatusBar& bar)
{
    // The set is chosen before the first panel is written, because writing panel 1 changes what
    // transactionSetShown answers.
    const QStringList texts = transactionSetShown(app, bar) ? stationPanelTexts(app) : transactionPanelTexts(app);
    for (int i = 0; i < texts.size(); ++i)
        bar.setPanelText(i + 1, texts.at(i));
}

QString clockPanelText(App& app, const QDateTime& now)
{
    // The date as the receipts and reports show it, in the month names of the shop's
    // language; the time in that language's short form.
    const QLocale& locale = app.language().locale();
    return ReportDates::format(now.date(), locale) + QLatin1Char(' ') + locale.toString(now.time(), QLocale::ShortFormat);
}

bool wizardTopicEndsAtTouchScreen(App& app, const QString& topic)
{
    // Turned away before the comparisons, so that no topic cannot match a language text that is
    // itself empty.
    if (topic.isEmpty())
        return false;
    for (int n : {1605, 1604, 1632})
        if (topic == app.text(n))
            return true;
    return false;
}

std::optional<QString> wizardPanelText(App& app, const QString& topic, int step)
{
    if (topic.isEmpty())
        return std::nullopt;
    const QString paragraph = QStringLiteral("\n\n");
    auto join = [&](std::initializer_list<QString> parts) {
        QStringList list(parts);
        return list.join(paragraph);
    };
    if (topic == app.text(1601))
        return join({app.text(1746), app.text(1747), app.text(1748), app.text(1749), app.text(1750)});
    // Here the step counts as well: steps 1 and 2 have texts of their own, and another step gives
    // nullopt, so the panel keeps what it shows. In step 1 texts 1753 and 1754 run together as one
    // paragraph.
    if (topic == app.text(1602)) {
        if (step == 1)
            return join({app.text(1751), app.text(1752), app.text(1753) + app.text(1754), app.text(1750)});
        if (step == 2)
            return join({app.text(1755), app.text(1756)});
        return std::nullopt;
    }
    if (topic == app.text(1606))
        return app.text(1758);
    for (int n : {1608, 1610, 1612, 1614, 1616, 1618, 1620, 1622, 1624, 1625, 1626, 1627, 1628, 1630, 1633})
        if (topic == app.text(n))
            return app.text(1757);
    return std::nullopt;
}

} // namespace qv
