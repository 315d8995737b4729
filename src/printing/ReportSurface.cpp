/*
 * Gives reports one way to get a canvas, place text on it and finish it, on screen or on paper. On
 * screen, openCanvas shows and clears the shared Form61, the caller draws, and canvasDrawn
 * repaints it. On paper, choosePrinter returns a canvas by value, which the caller must hand to
 * finishPrinter to end the document.
 */
#include "printing/ReportSurface.h"

#include "core/data/App.h"
#include "printing/CanvasFailure.h"
#include "platform/Printers.h"
#include "printing/Form61.h"

#include <QPushButton>

#include <cmath>
#include <utility>

namespace qv::ReportSurface {

PrintCanvas& openCanvas(App& app, const QString& caption, std::function<void()> closeTo)
{
    Form61& f = app.form<Form61>();
    if (closeTo)
        f.closeTo = std::move(closeTo);
    if (!caption.isEmpty())
        f.setWindowTitle(caption);
    app.show(f);
    f.canvas().Cls();
    return f.canvas();
}

void clearOpenCanvas(App& app)
{
    if (Form61* f = app.loadedForm<Form61>())
        f->canvas().Cls();
}

void canvasDrawn(App& app)
{
    Form61* f = app.loadedForm<Form61>();
    if (!f)
        return;
    if (f->view())
        f->view()->update();
    f->takeKeyboard(f->Command1);
}

std::optional<PrintCanvas> choosePrinter(App& app, bool recordOnly)
{
    if (recordOnly)
        return PrintCanvas::recording();
    const QStringList printers = Printers::names();
    int index = -1;
    if (!printers.isEmpty()) {
        // A negative default index becomes 0, so the choice opens on a row that exists.
        const std::optional<int> chosen = app.dialogs().choosePrinter(printers, std::max(0, Printers::defaultIndex()));
        if (!chosen)
            return std::nullopt;
        index = *chosen;
    }
    PrintCanvas canvas = PrintCanvas::printer(index, app.dataFolder());
    canvas.setRecording(true);
    return canvas;
}

bool finishPrinter(App& app, PrintCanvas& canvas, CanvasItemList* printed)
{
    // Copied before EndDoc, so the caller has the items even when printing fails.
    if (printed)
        *printed = canvas.items();
    // A recording has no document to end, so it succeeds without messages.
    if (canvas.target() == PrintCanvas::Target::Recording)
        return true;
    if (!canvas.EndDoc()) {
        app.messageText(app.text(2386) + QStringLiteral("\n") + canvasFailure(app, canvas), Icon::Exclamation,
                        Buttons::Ok, {}, 2386);
        return false;
    }
    if (!canvas.outputFile().isEmpty())
        app.messageText(app.text(2387).arg(canvas.outputFile()), Icon::Information, Buttons::Ok, {}, 2387);
    return true;
}

void left(PrintCanvas& canvas, double x, const QString& text)
{
    canvas.setCurrentX(std::floor(x));
    canvas.Print(text, PrintCanvas::StayOnLine);
}

void right(PrintCanvas& canvas, double x, const QString& text)
{
    // The width depends on the canvas's current font, so set the font before calling.
    canvas.setCurrentX(std::floor(x) - canvas.TextWidth(text));
    canvas.Print(text, PrintCanvas::StayOnLine);
}

bool pageFull(App& app, const PrintCanvas& canvas)
{
    return canvas.CurrentYPixels() > Form61::pageBottomPixels(app);
}

} // namespace qv::ReportSurface
