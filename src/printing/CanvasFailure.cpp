/*
 * Turns the failure a print canvas recorded into a sentence for the operator, by picking a
 * numbered app text and filling in the canvas's failure subject where the text has room for one.
 */
#include "printing/CanvasFailure.h"

#include "core/data/App.h"
#include "platform/PrintCanvas.h"

#include <QDir>

namespace qv {

namespace {

constexpr int FolderNotCreatedText = 2518;
constexpr int PrinterNotUsableText = 2519;
constexpr int FileNotWrittenText = 2520;
constexpr int PageNotStartedText = 2596;
constexpr int DocumentNotFinishedText = 2597;

} // namespace

QString canvasFailure(App& app, const PrintCanvas& canvas)
{
    const QString subject = canvas.failureSubject();
    // There is no default case, so the compiler can warn when a new Failure value gets no text;
    // such a value ends at the canvas's own error text.
    switch (canvas.failure()) {
    case PrintCanvas::Failure::None:
        return canvas.errorString();
    case PrintCanvas::Failure::FolderNotCreated:
        return app.text(FolderNotCreatedText).arg(QDir::toNativeSeparators(subject));
    case PrintCanvas::Failure::PrinterNotUsable:
        return app.text(PrinterNotUsableText).arg(subject);
    case PrintCanvas::Failure::FileNotWritten:
        return app.text(FileNotWrittenText).arg(QDir::toNativeSeparators(subject));
    case PrintCanvas::Failure::PageNotStarted:
        return app.text(PageNotStartedText);
    case PrintCanvas::Failure::DocumentNotFinished:
        return app.text(DocumentNotFinishedText);
    }
    return canvas.errorString();
}

} // namespace qv
