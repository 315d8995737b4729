#pragma once

#include "core/ports/Reports.h"
#include "platform/Form.h"
#include "platform/PrintCanvas.h"
#include "reports/ReportExport.h"
#include "reports/ReportSelection.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

class PrintCanvas;
struct ReportPass;

// The Reports window: Sales Records, Sales Summary and Inwards Goods, each selected by a
// date range (or all dates), a query (column, operator, value) or All Items, and a sort.
// Generate makes a report's selection; View draws it on the report canvas, Print on a
// printer; the exports write it to a text file or a workbook; the trash deletes exactly
// the rows its own Generate selected. A Generate that cannot select says why and leaves
// the report with no selection, its buttons off.
class Form16 : public Form, public Reports
{
    Q_OBJECT
public:
    explicit Form16(App& app);
    Form& reportsWindow() override { return *this; }

    void Form_Load() override;
    void Form_Activate() override;

    // The controls of one report's frame.
    struct Frame
    {
        ReportKind kind = ReportKind::SalesRecords;
        QGroupBox* box = nullptr;
        QLabel* queryLabel = nullptr;
        QComboBox* column = nullptr; // query column
        QComboBox* op = nullptr;
        QComboBox* value = nullptr;
        QComboBox* sort = nullptr;
        QRadioButton* ascending = nullptr;
        QRadioButton* descending = nullptr;
        QCheckBox* allItems = nullptr;
        QCheckBox* group = nullptr;
        QPushButton* generate = nullptr;
        QPushButton* view = nullptr;
        QPushButton* print = nullptr;
        QToolButton* trash = nullptr;
        QPushButton* textExport = nullptr;
        QPushButton* excelExport = nullptr;
        QString queryField;
        QString sortField;
        // The selection of the last successful Generate; none after a refused one.
        std::optional<ReportSelection> selection;
    };
    Frame& frame(ReportKind kind) { return m_frames[int(kind)]; }

    // Generate: the report's selection from the criteria now on the window. False when the
    // criteria could not select (the operator was told).
    bool Generate(ReportKind kind);
    // The query column chosen: the value list filled from its source.
    void QueryColumnChosen(ReportKind kind);
    // The sort caption mapped to the sort field.
    void MapSortCaption(ReportKind kind);
    void AllItemsClicked(ReportKind kind);
    void View(ReportKind kind);
    void Print(ReportKind kind);
    void TextExport(ReportKind kind);
    void ExcelExport(ReportKind kind);
    void Trash(ReportKind kind);
    void DisableButtons();
    // Close: back to the sale screen.
    void Command1_Click();

    QLineEdit* Text23 = nullptr; // start date
    QLineEdit* Text24 = nullptr; // end date
    QCheckBox* Check1 = nullptr; // All dates
    QPushButton* Command1 = nullptr; // Close

    QString ReportStartDate;
    QString ReportEndDate;
    QDate LastReportStartDate;
    int ListBoxItemVar = 0;

    // How long a drawing or an export runs before its progress bar and Stop button show.
    int progressDelayMs = 500;

    // The printer of the reports; tests draw on a recording instead.
    bool recordPrintsOnly = false;
    CanvasItemList lastPrinted;

private:
    class StopDialog;
    // The start of a View or a Print: a Group run generates its first value. False (the
    // buttons off) when there is nothing to draw.
    bool startRun(Frame& f);
    // An export asked for: the question answered Yes; the export buttons then wait for the
    // next Generate. False when there is nothing to export, or on No (said, the keyboard
    // back on `pressed`, the buttons as they were).
    bool startExport(Frame& f, int question, QPushButton* pressed);
    // Runs an export under the progress bar and tells how it ended: message `done`, the
    // stop (nothing written), or `failed` with the reason.
    void runExport(const ReportSelection& selection,
                   const std::function<ReportExport::Result(const ReportProgress&)>& write, int done,
                   const QString& written, const std::function<void(const QString&)>& failed);
    void buildFrame(Frame& f, const char* const names[16], double left, const QString& title);
    void setReportButtons(ReportKind kind);
    QString dateLine(ReportKind kind) const;
    QString queryLine(const Frame& f) const;
    QString titleText(ReportKind kind) const;
    void disableTen();
    bool nextValue(Frame& f);

    std::array<Frame, 3> m_frames;
};

} // namespace qv
