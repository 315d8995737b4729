#pragma once

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qv {

class Form;
class PrintCanvas;

// The print preview as the windows that draw on it, or change its layout, see it.
// Reached through port<PrintPreviewWindow>(app).
class PrintPreviewWindow
{
public:
    virtual ~PrintPreviewWindow() = default;
    virtual Form& previewWindow() = 0;
    // The page drawn on, and the page shown again after drawing.
    virtual PrintCanvas& previewCanvas() = 0;
    virtual void showDrawnPage() = 0;
    // After a change of the print layout: the page drawn again by the window that drew it.
    virtual void redrawPage() = 0;
    // Who prints an order form from the preview's Print.
    virtual void setPrintOrder(std::function<void()> print) = 0;

    virtual QPushButton* closeButton() = 0;
    virtual QPushButton* changeButton() = 0;
    virtual QPushButton* printButton() = 0;
    // The Add Information frame of an order form, its boxes, labels and Apply.
    virtual QWidget* orderInformationFrame() = 0;
    virtual QLineEdit* deliveryChargeBox() = 0;
    virtual QLineEdit* deliveryTaxRateBox() = 0;
    virtual QLineEdit* requiredDateBox() = 0;
    virtual QLineEdit* moreNotesBox() = 0;
    virtual QLabel* orderNumberLabel() = 0;
    virtual QLabel* totalToDateLabel() = 0;
    virtual QPushButton* applyButton() = 0;
};

} // namespace qv
