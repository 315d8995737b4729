/*
 * Builds matching open lines and sale for the storing tests, and runs this same executable again
 * as a second station. A crash run passes from startStationDyingAt through startTestHelper and
 * startThisProgram into a child process, where the registered helper stores the charge and kills
 * itself at the chosen step. The helper is picked by an environment variable, so its registered
 * name and its argument order must match what the parent sends.
 */
#include "support/StoredSale.h"

#include "support/ServerStore.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace qvtest {

using qv::DataFile;
using qv::SaleStore;

void prepareThreeOpenLines(TestApp& t)
{
    // Station 1 and RefNumber 7 must agree with saleOfThreeLines, as must the sums: totals 1 + 2 +
    // 3 = 6, tax 0.1 + 0.2 + 0.3 = 0.6, together 6.6.
    for (int i = 1; i <= 3; ++i) {
        t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                    {{QStringLiteral("STN"), 1},
                     {QStringLiteral("Description"), QStringLiteral("Item %1").arg(i)},
                     {QStringLiteral("StockNo"), QStringLiteral("N%1").arg(i)},
                     {QStringLiteral("Group"), QStringLiteral("G01")},
                     {QStringLiteral("Quantity"), double(i)},
                     {QStringLiteral("Price"), 1.0},
                     {QStringLiteral("TotalPrice"), double(i)},
                     {QStringLiteral("Tax"), 0.1 * i},
                     {QStringLiteral("Tax1"), 0.1 * i},
                     {QStringLiteral("TotalPriceTaxed"), 1.1 * i},
                     {QStringLiteral("Profit"), 0.123456 * i},
                     {QStringLiteral("RefNumber"), 7}});
    }
    t.insertRow(DataFile::LocalTmp, QStringLiteral("Temporary"),
                {{QStringLiteral("STN"), 2}, {QStringLiteral("Description"), QStringLiteral("Other")}});
    t.insertRow(DataFile::Customer, QStringLiteral("Customers"),
                {{QStringLiteral("CustNo"), QStringLiteral("C1")},
                 {QStringLiteral("Surname"), QStringLiteral("Smith")},
                 {QStringLiteral("Balance"), 10.0}});
}

SaleStore::Sale saleOfThreeLines(SaleStore::Type type)
{
    SaleStore::Sale sale;
    sale.stn = 1;
    sale.refNumber = 7;
    sale.userName = QStringLiteral("Ann");
    sale.type = type;
    sale.typeText = type == SaleStore::Type::CashSale ? QStringLiteral("Cash Sale") : QStringLiteral("Charge (Invoice)");
    sale.totalPriceTaxed = 6.6;
    sale.amountDue = 6.6;
    sale.netTax = 0.6;
    // Cash tendered 10 against 6.6 due gives 3.4 change; any other type is filled in as a charge
    // to C1, the customer prepareThreeOpenLines inserts.
    if (type == SaleStore::Type::CashSale) {
        sale.cash.amount = 10;
        sale.received = 10;
        sale.owingOrChange = 3.4;
    } else {
        sale.received = 6.6;
        sale.customer = QStringLiteral("C1");
        sale.posting = SaleStore::Posting{QStringLiteral("C1"), QStringLiteral("Smith"), {}, false};
    }
    return sale;
}

std::unique_ptr<qv::App> stationOn(const QString& folder)
{
    auto a = std::make_unique<qv::App>(folder, std::make_unique<qv::ScriptedDialogs>());
    a->data().createAll();
    if (onServerStore())
        settleOnServer(*a);
    return a;
}

namespace {

// The helper program of startStationDyingAt: the folder and the step.
int storeTheChargeAndDie(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return 2;
    const int step = arguments.at(1).toInt();
    auto a = stationOn(arguments.at(0));
    int steps = 0;
    SaleStore::store(*a, saleOfThreeLines(SaleStore::Type::Charge), [&](SaleStore::Step) {
        // SIGKILL cannot be caught, so no destructor or rollback code runs. Counting starts at 1:
        // step 5 dies at the fifth call, while 0 or a number above the last step lets the sale be
        // stored whole.
        if (++steps == step)
            ::kill(::getpid(), SIGKILL);
    });
    // Past the last step: the station lived.
    return 0;
}

} // namespace

std::unique_ptr<QProcess> startStationDyingAt(const QString& folder, int step)
{
    return startTestHelper(QStringLiteral("storeTheChargeAndDie"), { folder, QString::number(step) });
}

std::unique_ptr<QProcess> startThisProgram(const QProcessEnvironment& environment, const QStringList& arguments)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added names replace inherited ones of the same name; the rest of the parent's environment
    // stays.
    for (const QString& name : environment.keys())
        env.insert(name, environment.value(name));
    child->setProcessEnvironment(env);
    // The child's error output appears in the test's own, while its standard output stays readable
    // through the QProcess.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // start() does not wait, so the caller must wait for the child and keep the returned object:
    // destroying a running QProcess kills it.
    child->start(QCoreApplication::applicationFilePath(), arguments);
    return child;
}

std::unique_ptr<QProcess> startTestHelper(const QString& name, const QStringList& arguments)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QV_TEST_HELPER"), name);
    return startThisProgram(env, arguments);
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Subfolders are not copied, and QFile::copy never overwrites, so a file already in `to` keeps
    // its contents.
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

} // namespace qvtest

QV_TEST_HELPER(storeTheChargeAndDie, qvtest::storeTheChargeAndDie)
