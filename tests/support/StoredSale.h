#pragma once

// The sale the storing tests store, and the programs that store it beside the test: three
// open lines of a charge to a customer, the sale itself, a station of this process on a
// data folder, and this test program started again as another station.

#include "checkout/SaleStore.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace qv {
class App;
}

namespace qvtest {

class TestApp;

// Three open lines of transaction 1 on station 1 (and one of station 2's), and customer
// C1 (Smith) with 10.00 in credit.
void prepareThreeOpenLines(TestApp& t);

// The sale of those three lines as `type`: 6.00 before tax, 6.60 with it; a cash sale
// tendered 10.00, a charge posted to C1.
qv::SaleStore::Sale saleOfThreeLines(qv::SaleStore::Type type);

// The steps of storing that charge: begun, 3 lines, summary, till, posting, lines
// deleted, committed.
constexpr int StepsOfStoringTheCharge = 9;

// A station of this process on a data folder another process made, settled on the shop's
// server where the run keeps the shared tables there.
std::unique_ptr<qv::App> stationOn(const QString& folder);

// A station on `folder` in a process of its own that stores the charge of the three lines
// and dies by SIGKILL at the `step`-th step of storing.
std::unique_ptr<QProcess> startStationDyingAt(const QString& folder, int step);

// This test program started again with `environment` added to its own.
std::unique_ptr<QProcess> startThisProgram(const QProcessEnvironment& environment, const QStringList& arguments = {});

// The helper program registered as `name` (QV_TEST_HELPER) started with `arguments`.
std::unique_ptr<QProcess> startTestHelper(const QString& name, const QStringList& arguments);

// The data files of `from` copied into `to`: another station's folder.
void copyFolder(const QString& from, const QString& to);

} // namespace qvtest
