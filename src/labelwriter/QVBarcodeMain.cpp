#include "labelwriter/QVBarcodeMain.h"

namespace qv {

QVBarcodeMain::QVBarcodeMain(App& app, QWidget* parent)
    : QMainWindow(parent)
    , m_app(app)
{
    setWindowTitle(QStringLiteral("QVBarcode"));
    resize(800, 600);
}

} // namespace qv
