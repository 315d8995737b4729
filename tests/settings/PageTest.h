#pragma once

#include "settings/PreferencePage.h"
#include "support/TestApp.h"

#include <QObject>

#include <memory>

namespace pagetest {

// The tests of a preference page: a station of its own for each test function, with no
// touch screen to go back to (a page's return leaves the active screen as it is).
class PageTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<qvtest::TestApp> t;
    qv::App& app() { return t->app(); }

private slots:
    void init()
    {
        t = std::make_unique<qvtest::TestApp>();
        qv::preferencePages(app()).chooseTouchScreen = nullptr;
    }
    void cleanup() { t.reset(); }
};

} // namespace pagetest
