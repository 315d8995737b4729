#pragma once

// Steps the operator takes on the Main Menu that tests need to reach a state.

#include <QtGlobal>

namespace qv {
class App;
class Form17;
}

namespace qvtest {

// On a till already started, the Main Menu's Regenerate Transaction, the stored sale `ref`
// chosen in its list and OK: the sale's lines are posted again and Transaction Details
// takes it over in its regenerated mode. Returns Transaction Details when it is up.
qv::Form17* regenerateFromTheMenu(qv::App& app, qint32 ref);

} // namespace qvtest
