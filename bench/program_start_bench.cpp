// The real programs started on a shop's data folder, to their first window, beside a bare
// Qt Widgets window started the same way (usage: program_start_bench [runs] [--items N]...;
// default 9 runs on the demo shop of 26 items and shops of 100,000 and 1,000,000 items).
// Each program is its own process, started warm (the files in the page cache) after a run
// that ended cleanly, as a shop starts it every morning. A probe loaded into each process
// notes when its first window is exposed and ends the program's event loop, so that the
// program ends as it normally does. The shops are made once and kept in the folder
// QV_BENCH_SHOPS (default: qv-bench-shops in the temporary folder); the large ones take
// minutes to make. Offscreen, each program's median is printed with its ratio to the bare
// window and to a bare window with one text box (the fonts a text box loads before the
// window shows), against the goal of 1.5 to the latter; when a display is set (DISPLAY),
// the same starts under it against the goal of 1.3 to the bare window. Ends with status 1
// when a ratio passes its goal by more than the noise. The processor time to the first
// window is printed beside the offscreen figures.

#include "BenchSupport.h"

#include "core/data/App.h"
#include "core/data/DataFiles.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <ctime>

namespace {

QString benchDir()
{
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& name)
{
    return QDir(benchDir()).filePath(QStringLiteral("../bin/") + name);
}

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Fills the inventory with items up to `items`, each as a shop's item is kept: names,
// codes, a script, supplier and the prices of every level.
void addItems(const QString& folder, int items)
{
    qv::App app(folder, std::make_unique<qv::ScriptedDialogs>());
    qv::Database& stock = app.data().local(qv::DataFile::Stock);
    const int have = stock.scalar(QStringLiteral("SELECT count(*) FROM \"Inventory\"")).toInt();
    stock.begin();
    QSqlQuery q(stock.handle());
    q.prepare(QStringLiteral(
        "INSERT INTO \"Inventory\" (\"Group\", \"Item\", \"BarcodeNo\", \"StockNo\", \"LongDescript\", \"Unit\", "
        "\"Supplier\", \"Category\", \"StockCount\", \"Cost\", \"PriceExclTax\", \"PriceInclTax\", \"PriceExclTaxB\", "
        "\"PriceInclTaxB\", \"PriceExclTaxC\", \"PriceInclTaxC\", \"TaxRate\") "
        "VALUES (?, ?, ?, ?, ?, 'each', ?, ?, 40, 5, 10, 11, 9, 9.9, 8, 8.8, 10)"));
    const QString script = QStringLiteral("A longer description of the item as the shop writes it for its labels and "
                                          "its customers: size, colour, origin and how to keep it. ")
                               .repeated(3);
    for (int i = have; i < items; ++i) {
        q.addBindValue(QStringLiteral("G%1").arg(i % 40, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Item %1 of the range").arg((qint64(i) * 7919) % items, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("93%1").arg(i, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("S%1").arg(items - i, 7, 10, QLatin1Char('0')));
        q.addBindValue(script + QString::number(i));
        q.addBindValue(QStringLiteral("Supplier %1").arg(i % 500));
        q.addBindValue(QStringLiteral("Category %1").arg(i % 30));
        if (!q.exec())
            qFatal("cannot add items");
    }
    stock.commit();
}

// The shop of `items` items, made on first use: the demo shop, then the items it lacks.
QString shop(int items)
{
    QString root = qEnvironmentVariable("QV_BENCH_SHOPS");
    if (root.isEmpty())
        root = QDir::temp().filePath(QStringLiteral("qv-bench-shops"));
    const QString folder = QDir(root).filePath(QStringLiteral("items-%1").arg(items));
    const QString ready = QDir(root).filePath(QStringLiteral("items-%1.ready").arg(items));
    if (QFileInfo::exists(ready))
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QTextStream(stdout) << "making the shop of " << items << " items in " << folder << " ...\n";
    QTextStream(stdout).flush();
    if (QProcess::execute(programPath(QStringLiteral("qv-make-demo-shop")), {folder}) != 0)
        qFatal("cannot make the demo shop");
    if (items > 26)
        addItems(folder, items);
    QFile(ready).open(QIODevice::WriteOnly);
    return folder;
}

struct Start
{
    double wallMs = 0; // from the start of the process to its first window
    double cpuMs = 0;  // processor time of the process until then, its threads together
};

// One start of `program` in `folder` to its first window, on the window platform named
// (offscreen, or xcb on the display that is set).
Start startOnce(const QString& program, const QString& folder, const QStringList& arguments = {},
                const QString& platform = QStringLiteral("offscreen"))
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("LD_PRELOAD"), QDir(benchDir()).filePath(QStringLiteral("qv_first_window_probe.so")));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s did not start and end normally in %s: %s", qPrintable(program), qPrintable(folder),
               p.readAllStandardError().constData());
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "first-window")
            return Start{double(words[1].toLongLong() - started) / 1e6, double(words[2].toLongLong()) / 1e6};
    }
    qFatal("%s showed no window", qPrintable(program));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int runs = 9;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--items" && i + 1 < argc)
            sizes << atoi(argv[++i]);
        else if (atoi(argv[i]) > 0)
            runs = std::max(3, atoi(argv[i]));
    }
    if (sizes.isEmpty())
        sizes = {26, 100000, 1000000};

    const QString bare = QDir(benchDir()).filePath(QStringLiteral("qv_bare_window"));
    const QStringList programs{QStringLiteral("Quorva"), QStringLiteral("QVBarcode"), QStringLiteral("Utility")};
    QStringList platforms{QStringLiteral("offscreen")};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms << QStringLiteral("xcb");
    for (int items : sizes) {
        const QString folder = shop(items);
        const qint64 stockMb = QFileInfo(QDir(folder).filePath(QStringLiteral("Stock.db"))).size() / (1024 * 1024);
        for (const QString& platform : platforms) {
            // A first start each: the page cache filled, and a clean end recorded.
            for (const QString& name : programs)
                startOnce(programPath(name), folder, {}, platform);
            startOnce(bare, folder, {}, platform);
            const QStringList textBox{QStringLiteral("--text-box")};

            qvbench::Samples reference, referenceCpu, withTextBox;
            QMap<QString, qvbench::Samples> samples, cpu;
            for (int r = 0; r < runs; ++r) {
                const Start b = startOnce(bare, folder, {}, platform);
                reference.add(b.wallMs);
                referenceCpu.add(b.cpuMs);
                withTextBox.add(startOnce(bare, folder, textBox, platform).wallMs);
                for (const QString& name : programs) {
                    const Start s = startOnce(programPath(name), folder, {}, platform);
                    samples[name].add(s.wallMs);
                    cpu[name].add(s.cpuMs);
                }
            }
            QTextStream(stdout) << QStringLiteral("%1 items (Stock.db %2 MB), %3, %4 runs, load %5\n")
                                       .arg(items)
                                       .arg(stockMb)
                                       .arg(platform)
                                       .arg(runs)
                                       .arg(qvbench::loadAverage());
            QTextStream(stdout) << QStringLiteral("  %1: median %2 ms, ratio %3 to the bare window (no goal)\n")
                                       .arg(QStringLiteral("a bare window with one text box"), -50)
                                       .arg(withTextBox.median(), 0, 'f', 2)
                                       .arg(withTextBox.median() / reference.median(), 0, 'f', 2);
            if (platform == QLatin1String("offscreen")) {
                // Offscreen no text is ever drawn on a screen, so the fonts a program's first
                // window lays out weigh more than under a display: the reference is a window
                // that lays out one text box as well.
                for (const QString& name : programs) {
                    QTextStream(stdout) << QStringLiteral("  %1 to its first window: median %2 ms, ratio %3 to the bare window (no goal)\n")
                                               .arg(name, -10)
                                               .arg(samples[name].median(), 0, 'f', 2)
                                               .arg(samples[name].median() / reference.median(), 0, 'f', 2);
                    qvbench::checkRatio(QStringLiteral("  %1 against the window with a text box").arg(name), samples[name],
                                        withTextBox, 1.5);
                }
                // The processor time to the first window, less swayed by the machine's load.
                for (const QString& name : programs) {
                    QTextStream(stdout) << QStringLiteral("  %1 processor time: median %2 ms, bare window %3 ms, ratio %4\n")
                                               .arg(name, -10)
                                               .arg(cpu[name].median(), 0, 'f', 2)
                                               .arg(referenceCpu.median(), 0, 'f', 2)
                                               .arg(cpu[name].median() / referenceCpu.median(), 0, 'f', 2);
                }
            } else {
                for (const QString& name : programs)
                    qvbench::checkRatio(QStringLiteral("  %1 to its first window").arg(name), samples[name], reference, 1.3);
            }
        }
    }
    return qvbench::exitStatus();
}
