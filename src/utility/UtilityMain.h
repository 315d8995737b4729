#pragma once

#include <QMainWindow>

namespace qv {

class App;

// The maintenance program's main window.
class UtilityMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit UtilityMain(App& app, QWidget* parent = nullptr);

private:
    App& m_app;
};

} // namespace qv
