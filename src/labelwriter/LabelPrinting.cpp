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
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>

#include <cmath>

namespace qv {

namespace {

// A millimetre is about 56.7 twips and the layout uses 57, so a box that holds 10 becomes 570 on
// the canvas.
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

// The most pages one print job may ask for; a filtered run ends at the filter's end.
constexpr long kMostPages = 1000;

// A count typed in a box of the design, as the whole number it must be within its range.
std::optional<long> countIn(const QString& text, long least, long most)
{
    const std::optional<double> v = plainNumber(text);
    if (!v || !std::isfinite(*v) || *v != std::floor(*v) || *v < least || *v > most)
        return std::nullopt;
    return long(*v);
}

// Takes the same limits that countIn was given, so the message names the range the text was really
// tested against.
QString outOfRange(const QString& caption, const QString& text, long least, long most)
{
    return QStringLiteral("\"%1\" holds \"%2\": it must be a whole number from %3 to %4. Nothing was printed.")
        .arg(caption, text)
        .arg(least)
        .arg(most);
}

} // namespace

// The boxes hold millimetres and the members hold twips: 70 in Text26 makes a column pitch of
// 3990. A box that cannot be read leaves its member alone, so the job goes on with the last
// distance that could be read. Printing and preview both call this before they read anything else.
void QVBarcodeMain::convertLayout()
{
    const std::pair<QLineEdit*, double*> values[] = {
        {Text28, &m_left}, {Text27, &m_top}, {Text26, &m_columnPitch}, {Text25, &m_rowPitch}};
    for (const auto& [box, target] : values) {
        if (const auto v = plainNumber(box->text()))
            *target = *v * kTwipsPerMm;
    }
}

// Checks the three boxes in order and stops at the first bad one. By then refuseJob has told the
// user and handed over to that box, so a caller that gets nullopt only has to return.
std::optional<QVBarcodeMain::SheetCounts> QVBarcodeMain::readSheetCounts()
{
    struct Box
    {
        QComboBox* box;
        const char* caption;
        long least;
        long most;
        // The member pointer lets one loop both test a box and store its count. A further count
        // needs only a row in the table below and a field in SheetCounts.
        int SheetCounts::*count;
    };
    const Box boxes[] = {{Combo2, "# Impressions across", 1, 24, &SheetCounts::across},
                         {Combo4, "# Impressions down", 1, 24, &SheetCounts::down},
                         {Combo27, "Inventory item count before auto-change", 0, 30, &SheetCounts::autoCount}};
    SheetCounts counts;
    for (const Box& b : boxes) {
        const QString text = b.box->currentText();
        const std::optional<long> n = countIn(text, b.least, b.most);
        if (!n) {
            refuseJob(outOfRange(QLatin1String(b.caption), text, b.least, b.most), b.box);
            return std::nullopt;
        }
        counts.*b.count = int(*n);
    }
    return counts;
}

// For jobs that are turned down before anything is drawn. The warning comes first, then the window
// is handed over to the box that needs correcting. Failures during drawing travel as JobError
// instead.
void QVBarcodeMain::refuseJob(const QString& why, QWidget* box)
{
    labelWarning(app(), why);
    app().handOver(*this, box);
}

// Puts the linked records where the first label needs them, for printing and preview alike. A
// query filter starts at its first record and a range at its START. With neither, nothing moves
// and the job begins with the record the window is showing. On false the user has already been
// told.
bool QVBarcodeMain::startOfJob()
{
    if (m_run.QueryFilterOn == 1) {
        m_linked.moveFirst();
        // A query that matched nothing would print the labels of whatever the boxes
        // still show from before.
        if (m_linked.eof()) {
            refuseJob(QStringLiteral("No item matches the filter: there is no label to print."), Text1);
            return false;
        }
        // moveFirst moves only the cursor, while drawLabel takes its texts from the window's
        // boxes, so they are filled before the first label.
        FillLinkedTexts();
    } else if (m_run.RangeFilterOn == 1) {
        // START is read from the filter window's own box, whereas FINISH is kept in
        // m_run.FilterEndValue. The filter window must therefore stay loaded while a range is in
        // force.
        RecordFilter* f = app().loadedForm<RecordFilter>();
        const QString start = f ? f->Combo1->currentText() : QString();
        bool found = false;
        const QVariant v = m_linked.value(filterField(), &found);
        // The search is skipped when the record in hand is already START. Otherwise it steps from
        // record to record until the value matches or value() finds nothing more to read; `found`
        // tells the two endings apart.
        if (!(found && v.toString() == start)) {
            Command8_Click();
            for (;;) {
                const QVariant cur = m_linked.value(filterField(), &found);
                if (!found || cur.toString() == start)
                    break;
                Command6_Click();
            }
            if (!found) {
                refuseJob(QStringLiteral("No item matches the START of the filter: there is no label to print."),
                          Text1);
                return false;
            }
        }
    }
    return true;
}

// Throws JobError for a size or colour that cannot be used, so it may run only where a caller
// catches that. drawLabel calls it before it looks at a line's check box, so a bad size on a line
// that is switched off stops the job too.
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

// Builds one line from pieces that stay on it: the prefix, the price without tax, and the price
// with tax. With the prefix "Now", both boxes ticked and Text14 and Text15 holding "excl" and
// "incl", it reads like "Now $5.00 excl. $5.50 incl". With neither box ticked nothing is printed,
// the prefix included.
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
    // Strikethrough belongs to the canvas and not to this line, so it is taken off again before
    // other text is drawn.
    canvas.setFontStrikethrough(false);
}

// Draws downwards from the canvas's current y, which the caller must set first. The x position is
// set again for each line, so a line starts at the label's left edge wherever the one before
// ended. The line numbers pick the font boxes; 5 is passed over here.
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
    // An empty line in 2-point type leaves a narrow gap between the texts and the bars.
    CanvasFont sep;
    sep.name = QStringLiteral("Arial");
    sep.size = 2;
    canvas.setFont(sep);
    canvas.setCurrentX(x);
    canvas.Print();
    if (!Check5->isChecked())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Both the bars and the text under them are placed from this y, so it is read once, after the
    // gap. The size boxes hold factors: 1.5 in Combo5 makes the bars 3750 twips wide, and a factor
    // that cannot be read counts as 1.
    const double y = canvas.CurrentY();
    const double width = 2500 * plainNumber(Combo5->currentText()).value_or(1);
    const double height = 750 * plainNumber(Combo30->currentText()).value_or(1);
    const BarcodeSymbol symbol(m_symbology, Text1->text(), m_direction);
    const auto fore = paletteIndexOf(Combo28);
    const auto back = paletteIndexOf(Combo29);
    // Text the symbology cannot encode gets no bars, but their height stays reserved and the raw
    // text is printed below, so the label keeps its shape.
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

// Fills the sheet row by row, stepping the linked records as it goes. The result says whether any
// label was drawn, and `stopped` that the filter has ended and no further page should follow.
bool QVBarcodeMain::drawSheet(PrintCanvas& canvas, const SheetCounts& counts, bool& stopped)
{
    stopped = false;
    const int across = counts.across;
    const int down = counts.down;
    const int autoCount = counts.autoCount;
    canvas.setCurrentX(m_left);
    canvas.setCurrentY(m_top);
    // Starting at -1 makes the first label count as 0, so the record in hand is used before any
    // step. With an auto-change of 3, labels 0, 1 and 2 share a record; the fourth brings the
    // count to 3, which steps to the next record and resets it to 0. With 0 the whole sheet
    // repeats one record.
    m_recordCount = -1;
    // Kept in a member because a JobError loses the return value: PrintLabelSheets reads it to
    // decide whether the page that failed still has labels to send.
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
            // Looked at after the step and before the drawing, so that no label is made once the
            // matches are used up. The flag is cleared here so that the next job does not start
            // out as finished.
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
            // drawLabel moves the y position down, so each label is put back to the top of its
            // row. With a top of 500 and a pitch of 2000, row 3 starts at 4500.
            canvas.setCurrentY(rowTop);
            const double x = (c - 1) * m_columnPitch + m_left;
            drawLabel(canvas, x);
            drewAny = true;
            // With a count of 3 the test waits for label 2 of a record, its last, so the FINISH
            // item gets all its copies before the run ends.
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

// The checks and the search for the first record come before the canvas is made, so a refused job
// never reaches the printer. Each page is then drawn, sent with EndDoc and followed by a step to
// the next record, until the page count, the filter or the Stop button ends the run.
void QVBarcodeMain::PrintLabelSheets()
{
    convertLayout();
    const std::optional<SheetCounts> counts = readSheetCounts();
    if (!counts)
        return;
    // A filtered run does not read the page box. This figure only bounds the loop, which the end
    // of the filter is expected to leave much earlier.
    long pages = 1000000;
    if (m_run.FilteredRun != 1) {
        const QString text = Combo6->currentText();
        const std::optional<long> n = countIn(text, 1, kMostPages);
        if (!n) {
            refuseJob(outOfRange(QStringLiteral("Number of print pages"), text, 1, kMostPages), Combo6);
            return;
        }
        pages = *n;
    }
    // Must come before the records are stepped: a value left from an earlier range would make
    // drawSheet give up before its first label.
    m_run.RangeRanOut = false;
    if (!startOfJob())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_lastPrint = std::make_unique<PrintCanvas>(printerFactory());
    PrintCanvas& canvas = *m_lastPrint;
    // A long run (many pages, or a filter over a large table) can be stopped between
    // pages: the pages already sent stay printed.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("LabelProgress"));
    progress.setWindowTitle(QStringLiteral("QV Barcode"));
    progress.setCancelButtonText(QStringLiteral("&Stop"));
    progress.setWindowModality(Qt::WindowModal);
    // QProgressDialog resets and hides itself when its value reaches the maximum. Here the loop
    // decides when the run is over, so both habits are switched off.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // The length of a filtered run is not known beforehand. A range of 0 to 0 makes the dialog
    // show a busy bar, and the value below is held at 0 to match.
    progress.setRange(0, m_run.FilteredRun == 1 ? 0 : int(pages));
    progress.setMinimumDuration(std::max(progressDelayMs, 0));
    QElapsedTimer running;
    running.start();
    QString failure;
    try {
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
            progress.setLabelText(QStringLiteral("Printing page %1").arg(page + 1));
            progress.setValue(int(std::min<long>(page, progress.maximum())));
            if (!progress.isVisible() && running.elapsed() >= progressDelayMs)
                progress.show();
            // The loop keeps the program from its normal event handling, so a click on Stop
            // arrives only if events are processed in between. wasCanceled is therefore read
            // afterwards and before the next page is drawn.
            if (progress.isVisible())
                QCoreApplication::processEvents();
            if (progress.wasCanceled())
                break;
            bool stopped = false;
            bool drew = false;
            try {
                drew = drawSheet(canvas, *counts, stopped);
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
            // drawSheet begins with the record in hand, so without this step the last record of
            // one page would also open the next. It is made after the final page as well, which
            // leaves the window on the following record.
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

// Runs the same steps as a print job for a single sheet, on the preview window's canvas. No page
// count is read.
void QVBarcodeMain::PreviewLabelSheet()
{
    convertLayout();
    const std::optional<SheetCounts> counts = readSheetCounts();
    if (!counts)
        return;
    m_run.RangeRanOut = false;
    if (!startOfJob())
        return;
    LabelPreview& preview = app().form<LabelPreview>();
    preview.beginPreview();
    PrintCanvas& canvas = preview.canvas();
    bool stopped = false;
    QString failure;
    try {
        drawSheet(canvas, *counts, stopped);
    } catch (const JobError& e) {
        failure = e.text;
        m_run.FilterEndValue = QStringLiteral("0");
    }
    app().show(preview);
    // Only a sheet drawn to its end disables this window and hands over to the preview's Close
    // button. After a filter's end or a failure the preview is shown with this window still
    // enabled.
    if (!stopped && failure.isEmpty()) {
        setEnabled(false);
        app().handOver(preview, preview.Command1);
    }
    if (!failure.isEmpty())
        labelWarning(app(), failure);
}

} // namespace qv
