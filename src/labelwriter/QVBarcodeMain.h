#pragma once

#include <QMainWindow>

namespace qv {

class App;

// The label writer's main window.
class QVBarcodeMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit QVBarcodeMain(App& app, QWidget* parent = nullptr);

private:
    App& m_app;
};

} // namespace qv
