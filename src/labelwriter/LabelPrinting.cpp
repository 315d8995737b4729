// The label sheets: print jobs and the preview of one sheet, drawn from the main window's
// boxes with the linked records stepped as the labels need them.

#include "core/data/App.h"
#include "core/data/Palette.h"
#include "labelwriter/LabelWindows.h"
#include "labelwriter/QVBarcodeMain.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qv {

namespace {

constexpr double kTwipsPerMm = 57;

std::optional<double> plainNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) {
        // The system's other decimal symbol.
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double w = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return w;
    }
    return v;
}

// A job stopped by something the user should hear about.
struct JobError
{
    QString text;
};

} // namespace

void QVBarcodeMain::convertLayout()
{
    const std::pair<QLineEdit*, double*> values[] = {
        {Text28, &m_left}, {Text27, &m_top}, {Text26, &m_columnPitch}, {Text25, &m_rowPitch}};
    for (const auto& [box, target] : values) {
        if (const auto v = plainNumber(box->text()))
            *target = *v * kTwipsPerMm;
    }
}

void QVBarcodeMain::startOfJob()
{
    if (m_run.QueryFilterOn == 1) {
        m_linked.moveFirst();
        FillLinkedTexts();
    } else if (m_run.RangeFilterOn == 1) {
        RecordFilter* f = app().loadedForm<RecordFilter>();
        const QString start = f ? f->Combo1->currentText() : QString();
        bool found = false;
        const QVariant v = m_linked.value(filterField(), &found);
        if (!(found && v.toString() == start)) {
            Command8_Click();
            for (;;) {
                const QVariant cur = m_linked.value(filterField(), &found);
                if (!found || cur.toString() == start)
                    break;
                Command6_Click();
            }
        }
    }
}

void QVBarcodeMain::setLineFont(PrintCanvas& canvas, int line)
{
    CanvasFont f;
    f.name = fontName[line]->currentText().isEmpty() ? QStringLiteral("Arial") : fontName[line]->currentText();
    const auto size = plainNumber(fontSize[line] ? fontSize[line]->currentText() : QString());
    if (!size || *size <= 0)
        throw JobError{QStringLiteral("The font size of a label line is not a number.")};
    f.size = *size;
    f.bold = fontBold[line]->isChecked();
    f.italic = fontItalic[line]->isChecked();
    canvas.setFont(f);
    const auto index = paletteIndexOf(fontColour[line]);
    if (!index)
        throw JobError{QStringLiteral("The colour of a label line is not one of the 16 colours.")};
    canvas.setForeColor(paletteColour(*index));
}

void QVBarcodeMain::drawPriceLine(PrintCanvas& canvas, double x, int line, QCheckBox* exclOn, QCheckBox* inclOn,
                                  const QString& prefix, QLineEdit* excl, QLineEdit* incl, bool strike)
{
    setLineFont(canvas, line);
    canvas.setFontStrikethrough(strike);
    canvas.setCurrentX(x);
    const bool e = exclOn->isChecked();
    const bool i = inclOn->isChecked();
    const QString symbol = m_run.LabelCurrencySymbol;
    if ((e || i) && !prefix.isEmpty())
        canvas.Print(prefix + QLatin1Char(' '), PrintCanvas::StayOnLine);
    const QString exclText = symbol + formatPrice(excl->text()) + QLatin1Char(' ') + Text14->text();
    const QString inclText = symbol + formatPrice(incl->text()) + QLatin1Char(' ') + Text15->text();
    if (e && i) {
        canvas.Print(exclText + QStringLiteral(". "), PrintCanvas::StayOnLine);
        canvas.Print(inclText);
    } else if (e) {
        canvas.Print(exclText);
    } else if (i) {
        canvas.Print(inclText);
    }
    canvas.setFontStrikethrough(false);
}

void QVBarcodeMain::drawLabel(PrintCanvas& canvas, double x)
{
    const double top = canvas.CurrentY();
    auto textLine = [&](int line, QCheckBox* on, const QString& text) {
        setLineFont(canvas, line);
        canvas.setCurrentX(x);
        if (on->isChecked())
            canvas.Print(text);
    };
    textLine(0, Check25, Text16->text());
    textLine(1, Check3, Text2->text());
    textLine(2, Check4, Text4->text());
    drawPriceLine(canvas, x, 3, Check6, Check7, Combo23->currentText(), Text9, Text10, Check16->isChecked());
    drawPriceLine(canvas, x, 4, Check8, Check9, Combo10->currentText(), Text11, Text12, false);
    textLine(6, Check11, Text5->text());
    CanvasFont sep;
    sep.name = QStringLiteral("Arial");
    sep.size = 2;
    canvas.setFont(sep);
    canvas.setCurrentX(x);
    canvas.Print();
    if (!Check5->isChecked())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double y = canvas.CurrentY();
    const double width = 2500 * plainNumber(Combo5->currentText()).value_or(1);
    const double height = 750 * plainNumber(Combo30->currentText()).value_or(1);
    const BarcodeSymbol symbol(m_symbology, Text1->text(), m_direction);
    const auto fore = paletteIndexOf(Combo28);
    const auto back = paletteIndexOf(Combo29);
    if (symbol.isValid()) {
        symbol.draw(canvas, QRectF(x, y, width, height), paletteColour(fore.value_or(0)),
                    paletteColour(back.value_or(15)));
    }
    if (Check27->isChecked()) {
        CanvasFont hr = canvas.font();
        hr.name = QStringLiteral("Arial");
        hr.size = plainNumber(fontSize[2]->currentText()).value_or(8);
        hr.bold = false;
        hr.strikethrough = false;
        canvas.setFont(hr);
        canvas.setCurrentX(x);
        canvas.setCurrentY(y + height);
        canvas.Print(symbol.isValid() ? symbol.humanReadable() : Text1->text());
    }
    QApplication::restoreOverrideCursor();
    Q_UNUSED(top);
}

bool QVBarcodeMain::drawSheet(PrintCanvas& canvas, bool& stopped)
{
    stopped = false;
    const int across = int(plainNumber(Combo2->currentText()).value_or(1));
    const int down = int(plainNumber(Combo4->currentText()).value_or(1));
    const int autoCount = int(plainNumber(Combo27->currentText()).value_or(0));
    canvas.setCurrentX(m_left);
    canvas.setCurrentY(m_top);
    m_recordCount = -1;
    bool& drewAny = m_sheetDrawn;
    drewAny = false;
    for (int r = 1; r <= down; ++r) {
        const double rowTop = (r - 1) * m_rowPitch + m_top;
        for (int c = 1; c <= across; ++c) {
            if (autoCount != 0) {
                ++m_recordCount;
                if (m_recordCount == autoCount) {
                    Command6_Click();
                    m_recordCount = 0;
                }
            }
            if (m_run.FilterEndReached == 1 && m_run.QueryFilterOn == 1) {
                m_run.FilterEndReached = 0;
                stopped = true;
                return drewAny;
            }
            // A range whose FINISH never came: the records ran out before this label.
            if (m_run.RangeFilterOn == 1 && m_run.FilterActive == 1 && m_run.RangeRanOut) {
                stopped = true;
                throw JobError{QStringLiteral("The FINISH item of the range was not found: the labels up to "
                                              "the last item were printed.")};
            }
            canvas.setCurrentY(rowTop);
            const double x = (c - 1) * m_columnPitch + m_left;
            drawLabel(canvas, x);
            drewAny = true;
            if (m_run.RangeFilterOn == 1 && m_run.FilterActive == 1 && m_recordCount == autoCount - 1) {
                bool found = false;
                const QVariant v = m_linked.value(filterField(), &found);
                if (found && v.toString() == m_run.FilterEndValue) {
                    stopped = true;
                    return drewAny;
                }
            }
        }
    }
    return drewAny;
}

void QVBarcodeMain::PrintLabelSheets()
{
    convertLayout();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_run.RangeRanOut = false;
    startOfJob();
    m_lastPrint = std::make_unique<PrintCanvas>(printerFactory());
    PrintCanvas& canvas = *m_lastPrint;
    QString failure;
    try {
        long pages = 1;
        if (m_run.FilteredRun == 1) {
            pages = 1000000;
        } else {
            const auto n = plainNumber(Combo6->currentText());
            if (!n)
                throw JobError{QStringLiteral("The number of print pages is not a number.")};
            pages = long(*n);
        }
        const QString orientation = List1->currentItem() ? List1->currentItem()->text() : QString();
        if (orientation == QLatin1String("Portrait"))
            canvas.setOrientation(QPageLayout::Portrait);
        else if (orientation == QLatin1String("Landscape"))
            canvas.setOrientation(QPageLayout::Landscape);
        for (long page = 0; page < pages; ++page) {
            // Once a query's records have run out no page is begun: no empty sheet is fed.
            if (m_run.QueryFilterOn == 1 && m_run.FilterEndReached == 1) {
                m_run.FilterEndReached = 0;
                break;
            }
            bool stopped = false;
            bool drew = false;
            try {
                drew = drawSheet(canvas, stopped);
            } catch (const JobError& e) {
                // What was drawn on this page is printed before the message.
                if (m_sheetDrawn && !canvas.EndDoc())
                    throw JobError{QStringLiteral("The labels could not be printed: ") + canvas.errorString()};
                throw;
            }
            if (drew && !canvas.EndDoc())
                throw JobError{QStringLiteral("The labels could not be printed: ") + canvas.errorString()};
            if (stopped)
                break;
            // The FINISH record's labels cut off by the end of the page end the range:
            // the next page would begin past it and run on to the end of the table.
            if (m_run.RangeFilterOn == 1 && m_run.FilterActive == 1) {
                bool found = false;
                const QVariant v = m_linked.value(filterField(), &found);
                if (found && v.toString() == m_run.FilterEndValue)
                    break;
            }
            Command6_Click();
        }
    } catch (const JobError& e) {
        failure = e.text;
        m_run.FilterEndValue = QStringLiteral("0");
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        labelWarning(app(), failure);
}

void QVBarcodeMain::PreviewLabelSheet()
{
    convertLayout();
    m_run.RangeRanOut = false;
    LabelPreview& preview = app().form<LabelPreview>();
    preview.beginPreview();
    startOfJob();
    PrintCanvas& canvas = preview.canvas();
    bool stopped = false;
    QString failure;
    try {
        drawSheet(canvas, stopped);
    } catch (const JobError& e) {
        failure = e.text;
        m_run.FilterEndValue = QStringLiteral("0");
    }
    app().show(preview);
    if (!stopped && failure.isEmpty()) {
        setEnabled(false);
        app().handOver(preview, preview.Command1);
    }
    if (!failure.isEmpty())
        labelWarning(app(), failure);
}

} // namespace qv
