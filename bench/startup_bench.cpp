// The data work of a program start as main() runs it: clear the read-only marks, install
// the shipped language files, check every existing data file (SQLite's quick check), open
// (or create) the six data files, load the settings record and the language table. A
// first start creates everything in an empty folder; a warm start finds it all there. The
// last figures set the check against a plain open on a folder with a large sales file.
#include "BenchSupport.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "core/data/DataFolderStart.h"
#include "core/data/LanguageTexts.h"
#include "core/data/Settings.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void startIn(const QString& folder, bool checked = true)
{
    qv::App app(folder, std::make_unique<qv::ScriptedDialogs>());
    if (checked) {
        if (!qv::DataFolderStart::prepare(app))
            qFatal("the start-up check refused the folder");
    } else {
        app.data().createAll();
    }
    app.settings();
    app.language().loadFile(QDir(folder).filePath(QStringLiteral("language/English Default.txt")));
}

// Fills the sales file with `rows` transaction lines.
void fillSales(const QString& folder, int rows)
{
    qv::App app(folder, std::make_unique<qv::ScriptedDialogs>());
    qv::Database& sales = app.data().local(qv::DataFile::Sales);
    sales.begin();
    for (int i = 0; i < rows; ++i)
        sales.exec(QStringLiteral("INSERT INTO \"Transactions\" (\"RefNumber\", \"Description\", \"Quantity\", \"Price\") "
                                  "VALUES (?, ?, 1, 2.5)"),
                   {i / 4, QStringLiteral("Item number %1 of the demo range").arg(i)});
    sales.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = 15;

    const double first = qvbench::medianMs(runs, [] {
        QTemporaryDir dir;
        startIn(dir.path());
    });
    qvbench::report(QStringLiteral("first start (check, create six files, settings, language)"), first);

    QTemporaryDir dir;
    startIn(dir.path());
    const double warm = qvbench::medianMs(runs, [&] { startIn(dir.path()); });
    qvbench::report(QStringLiteral("warm start (check and open six files, settings, language)"), warm);

    QTemporaryDir big;
    startIn(big.path());
    fillSales(big.path(), 200000);
    const qint64 mb = QFileInfo(QDir(big.path()).filePath(QStringLiteral("Sales.db"))).size() / (1024 * 1024);
    const double plain = qvbench::medianMs(runs, [&] { startIn(big.path(), false); });
    qvbench::report(QStringLiteral("warm start, %1 MB sales file, no check").arg(mb), plain);
    const double checkedBig = qvbench::medianMs(runs, [&] { startIn(big.path()); });
    qvbench::report(QStringLiteral("warm start, %1 MB sales file, checked").arg(mb), checkedBig);
    return 0;
}
