#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

class App;
class Form60;
class PrintCanvas;
class Form;
class PrintPreviewWindow;

// Where the application's inventory paper prints go: the printer the operator chooses in
// the print dialog (null when the dialog is cancelled). Tests put recording canvases here.
using InventoryPrinterChooser = std::function<std::shared_ptr<PrintCanvas>(App&)>;
InventoryPrinterChooser& inventoryPrinterChooser(App& app);

// The inventory list (the window's list in its order) as one table: title lines, column
// headings of the Stock layout, one line per item and the totals line. `screen` draws with
// the screen layout and font for the report canvas; the printer otherwise. A record whose
// numbers are empty counts them as 0 and the list goes on.
// `pageFull`, when given, is asked before each item: it returns false to end the drawing
// there (no totals), true to go on (it may have cleared the canvas for a new page).
void DrawInventoryList(Form60& window, PrintCanvas& canvas, bool screen,
                       const std::function<bool(PrintCanvas&)>& pageFull = {});
// Print: the print dialog, the list, the document sent; then the list in group order.
// A document the printer refuses is reported.
void PrintInventoryList(Form60& window);
// View: the same table on the report canvas, page by page as the operator agrees; the
// canvas's Close returns to the inventory window.
void ViewInventoryList(Form60& window);

// Word-wraps `text` at `width` characters by the order form's rule; nullopt when a line
// has no space to break at.
std::optional<QStringList> wrapOrderText(const QString& text, int width);

// The supplier order of the inventory window: the supplier chosen, the form drawn on the
// print preview page by page, the delivery information taken, and printed on paper with
// the order number reserved once for the print.
class SupplierOrder : public QObject
{
    Q_OBJECT
public:
    explicit SupplierOrder(Form60& window);

    // "Order Form": the reorder list, then the supplier chooser.
    void StartSupplierOrder();
    // The chooser's Apply: the form of `company` drawn on the preview.
    void supplierChosen(const QString& company);
    // The preview's Print: the order on paper.
    void PrintSupplierOrder();

    QString company() const { return m_company; }

    // What one order totals to (S, T of the lines drawn so far).
    double linesTotal() const { return m_total; }
    double linesTax() const { return m_tax; }

    // One line of the order: an item of the list from the chosen supplier.
    struct Line
    {
        qint64 rowId = -1;
        QString barcode, stockNo, script, item, notes;
        QVariant quantity;
        double unitCost = 0;
        double taxRate = 0;
        QString user[5];
    };

private:
    enum class PageEnd { Complete, Continued, SupplierMissing };
    std::vector<Line> collectLines();
    PageEnd drawPage(PrintCanvas& c, qint64 orderNumber, const std::vector<Line>& lines, size_t& next, bool paper);
    void drawTotals(PrintCanvas& c, const QString& moreNotes, const QString& requiredDate, double delivery, double rate);
    void drawPreviewPages();
    void previewLastPage();
    void applyInformation();
    void finishPreview();
    // The preview drawn on; only while m_preview is alive.
    PrintPreviewWindow& previewPort() { return *m_previewPort; }
    void printWrapped(PrintCanvas& c, const QString& text, int width, double left);
    double mm(const char* field) const;
    qint64 storedOrderNumber() const;

    Form60& m_window;
    App& m_app;
    QPointer<Form> m_preview;
    PrintPreviewWindow* m_previewPort = nullptr;
    QString m_company;
    double m_total = 0;
    double m_tax = 0;
    double m_wrappedBottom = 0;
    std::vector<Line> m_lines;
    size_t m_next = 0;
    bool m_previewOpen = false;
};

} // namespace qv
