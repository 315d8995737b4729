#pragma once

#include "core/ports/PrintPreviewWindow.h"
#include "platform/Form.h"

#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class WizardPanel;
class CanvasView;
class PrintCanvas;

// Print Preview: one A4 page on screen whose drawing scale is 11970 x 16929 (A4 at 57
// units a millimetre), so a position in printer twips lands at the same place of the
// page whatever the window's size. Transaction Details draws invoice and receipt
// previews on it (Print hidden); the inventory window draws supplier order forms.
class PrintPreview : public Form, public PrintPreviewWindow
{
    Q_OBJECT
public:
    static constexpr double PageWidth = 11970;
    static constexpr double PageHeight = 16929;

    explicit PrintPreview(App& app);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

    // The drawing surface (`PreviewCanvas`).
    PrintCanvas& canvas();
    CanvasView* view() const { return m_view; }

    // Close: back to the window that opened the preview, and the preview unloaded.
    void ClosePrintPreview();
    void Command1_Click() { ClosePrintPreview(); }
    // Change: the print-layout page of the print shown (Printing 1 for a transaction,
    // Printing 3 for an order form), standing alone with its page buttons disabled. When
    // it goes, a transaction preview is drawn again with the settings as they are now.
    void ChangePrintLayout();
    void Command2_Click() { ChangePrintLayout(); }
    // Print (order forms only).
    void Command4_Click();
    // Apply of the Add Information frame.
    void ApplyOrderInformation();

    // Who redraws the page after a layout change, and who prints an order form; set by
    // the window that draws on the preview.
    std::function<void()> redraw;
    std::function<void()> printOrder;

    Form& previewWindow() override { return *this; }
    PrintCanvas& previewCanvas() override { return canvas(); }
    void showDrawnPage() override;
    void redrawPage() override;
    void setPrintOrder(std::function<void()> print) override { printOrder = std::move(print); }
    QPushButton* closeButton() override { return Command1; }
    QPushButton* changeButton() override { return Command2; }
    QPushButton* printButton() override { return Command4; }
    QWidget* orderInformationFrame() override;
    QLineEdit* deliveryChargeBox() override { return Text1; }
    QLineEdit* deliveryTaxRateBox() override { return Text5; }
    QLineEdit* requiredDateBox() override { return Text2; }
    QLineEdit* moreNotesBox() override { return Text3; }
    QLabel* orderNumberLabel() override { return Label6; }
    QLabel* totalToDateLabel() override { return Label8; }
    QPushButton* applyButton() override { return Command3; }

    QPushButton* Command4 = nullptr; // &Print
    QPushButton* Command2 = nullptr; // C&hange
    QPushButton* Command1 = nullptr; // &Close
    QFrame* Frame1 = nullptr;        // Add Information
    QLineEdit* Text1 = nullptr;      // delivery/handling incl tax
    QLineEdit* Text5 = nullptr;      // its tax rate
    QLineEdit* Text2 = nullptr;      // delivery required date
    QLineEdit* Text3 = nullptr;      // more notes
    QLabel* Label6 = nullptr;        // order number
    QLabel* Label8 = nullptr;        // total to date
    QPushButton* Command3 = nullptr; // &Apply
    WizardPanel* Frame1000 = nullptr; // the guided-help panel

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CanvasView* m_view = nullptr;
};

} // namespace qv
