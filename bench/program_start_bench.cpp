// The real programs started on a shop's data folder, to their first window and to the
// moment a window takes keys, beside a bare Qt Widgets window started the same way (usage:
// program_start_bench [runs] [--items N]...; default 9 runs on the demo shop of 26 items and
// shops of 100,000 and 1,000,000 items). Each program is its own process, started warm (the
// files in the page cache) after an end that was not clean (the program killed), after a
// clean end and after two clean ends in a row; a line "PROGRAM usable, N items, after KIND:
// median T ms" for each, against the goal of a second after a clean end. A probe loaded
// into each process notes when its first window is exposed and when a window takes keys,
// then ends the program's event loop, so that the program ends as it normally does (or
// kills it, for the end that is not clean). The shops are made once and kept in the folder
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
    double wallMs = 0;   // from the start of the process to its first window
    double cpuMs = 0;    // processor time of the process until then, its threads together
    double usableMs = 0; // from the start of the process to a window taking keys
};

// One start of `program` in `folder` until a window takes keys, on the window platform
// named (offscreen, or xcb on the display that is set); with `killed`, the program is
// killed outright then, as a power cut ends it, so that its end is not clean.
Start startOnce(const QString& program, const QString& folder, const QStringList& arguments = {},
                const QString& platform = QStringLiteral("offscreen"), bool killed = false)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("LD_PRELOAD"), QDir(benchDir()).filePath(QStringLiteral("qv_first_window_probe.so")));
    if (killed)
        env.insert(QStringLiteral("QV_PROBE_KILL"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    p.start(program, arguments);
    const bool ended = p.waitForFinished(300000);
    if (!ended || (!killed && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)))
        qFatal("%s did not start and end normally in %s: %s", qPrintable(program), qPrintable(folder),
               p.readAllStandardError().constData());
    Start s;
    bool first = false;
    bool usable = false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 3)
            continue;
        if (words[0] == "first-window") {
            s.wallMs = double(words[1].toLongLong() - started) / 1e6;
            s.cpuMs = double(words[2].toLongLong()) / 1e6;
            first = true;
        } else if (words[0] == "usable") {
            s.usableMs = double(words[1].toLongLong() - started) / 1e6;
            usable = true;
        }
    }
    if (!first || !usable)
        qFatal("%s showed no window that took keys", qPrintable(program));
    return s;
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
    // The starts a shop makes, each after the end before it: after an end that was not
    // clean (every file read whole), after a clean end, after two clean ends in a row.
    const QStringList kinds{QStringLiteral("an unclean end"), QStringLiteral("a clean end"),
                            QStringLiteral("two clean ends")};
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
            QMap<QString, QMap<QString, qvbench::Samples>> usable; // by program, then by kind
            for (int r = 0; r < runs; ++r) {
                const Start b = startOnce(bare, folder, {}, platform);
                reference.add(b.wallMs);
                referenceCpu.add(b.cpuMs);
                withTextBox.add(startOnce(bare, folder, textBox, platform).wallMs);
                for (const QString& name : programs) {
                    startOnce(programPath(name), folder, {}, platform, true);
                    for (const QString& kind : kinds) {
                        const Start s = startOnce(programPath(name), folder, {}, platform);
                        usable[name][kind].add(s.usableMs);
                        // The first window as before: after a run that ended cleanly.
                        if (kind == kinds.last()) {
                            samples[name].add(s.wallMs);
                            cpu[name].add(s.cpuMs);
                        }
                    }
                }
            }
            QTextStream(stdout) << QStringLiteral("%1 items (Stock.db %2 MB), %3, %4 runs, load %5\n")
                                       .arg(items)
                                       .arg(stockMb)
                                       .arg(platform)
                                       .arg(runs)
                                       .arg(qvbench::loadAverage());
            // The moment a window takes keys, for each start: after a clean end, within a
            // second whatever the shop's size.
            for (const QString& name : programs) {
                for (const QString& kind : kinds) {
                    const qvbench::Samples& s = usable[name][kind];
                    QTextStream(stdout) << QStringLiteral("%1 usable, %2 items, after %3: median %4 ms%5\n")
                                               .arg(name)
                                               .arg(items)
                                               .arg(kind)
                                               .arg(s.median(), 0, 'f', 1)
                                               .arg(kind == kinds.first() ? QString()
                                                                          : qvbench::checkLimit(s.median(), 1000, s.noise()));
                }
            }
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
