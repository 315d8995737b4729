#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Every test class that reads or writes the store runs on both stores: the data folder's
// files and the shop's database server. tests/CMakeLists.txt names the classes that run a
// second time on the server (QV_SERVER_TEST_CLASSES; tests/server runs there only) and
// the ones kept to the folder, each with its reason beside it on the same line
// (QV_FOLDER_ONLY_TEST_CLASSES). A class touches the store when it opens a data folder
// through the tests' support: its file, or a header of the tests it includes at any depth,
// includes support/TestApp.h; or when it opens a database of its own there (a `Database`
// made on a path or an address, or a SQLite file opened outright). A class that does and
// is on neither list would never meet the server without anyone having decided so.
namespace {

struct Lists
{
    QSet<QString> server;                 // program.Class run again on the server
    QMap<QString, QString> folderOnly;    // program.Class -> its reason
    QSet<QString> namedServerRuns;        // program.Class of an add_test(NAME program.Class.server ...)
    QStringList unreadable;               // entries that are not program.Class
};

struct Findings
{
    QStringList unlisted;      // touches the store, on neither list
    QStringList onBoth;        // on the server list and kept to the folder
    QStringList withoutReason; // kept to the folder with no reason beside it
    QStringList unknown;       // listed, but no such class
    QStringList unreadable;

    bool clean() const
    {
        return unlisted.isEmpty() && onBoth.isEmpty() && withoutReason.isEmpty() && unknown.isEmpty()
               && unreadable.isEmpty();
    }
    QString describe() const
    {
        QStringList out;
        const auto part = [&out](const char* what, const QStringList& names) {
            if (!names.isEmpty())
                out << QStringLiteral("%1:\n  %2").arg(QLatin1String(what), names.join(QStringLiteral("\n  ")));
        };
        part("touch the store but are on neither list (add each to QV_SERVER_TEST_CLASSES, or to "
             "QV_FOLDER_ONLY_TEST_CLASSES with its reason)",
             unlisted);
        part("on the server list and kept to the folder", onBoth);
        part("kept to the folder with no reason beside them", withoutReason);
        part("listed, but no test class of that name", unknown);
        part("list entries that are not program.Class", unreadable);
        return out.join(QLatin1Char('\n'));
    }
};

// The entries of `set(NAME ...)` in a CMake text, each with the comment on its line.
QList<QPair<QString, QString>> listEntries(const QString& cmake, const QString& name, QStringList& unreadable)
{
    QList<QPair<QString, QString>> out;
    // To the line that closes it: a reason may hold brackets of its own.
    const QRegularExpression block(QStringLiteral("^\\s*set\\(\\s*%1\\b(.*?)^\\s*\\)").arg(name),
                                   QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression entry(QStringLiteral("^\\s*([A-Za-z0-9_]+\\.[A-Za-z0-9_]+)\\s*(?:#\\s*(.*))?$"));
    for (auto m = block.globalMatch(cmake); m.hasNext();) {
        const QStringList lines = m.next().captured(1).split(QLatin1Char('\n'));
        // The first piece is what follows the name on the set( line itself.
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines.at(i).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const auto e = entry.match(line);
            if (!e.hasMatch()) {
                unreadable << line;
                continue;
            }
            out.append({e.captured(1), e.captured(2).trimmed()});
        }
    }
    return out;
}

Lists readLists(const QString& cmake)
{
    Lists lists;
    for (const auto& [cls, reason] : listEntries(cmake, QStringLiteral("QV_SERVER_TEST_CLASSES"), lists.unreadable))
        lists.server.insert(cls);
    for (const auto& [cls, reason] : listEntries(cmake, QStringLiteral("QV_FOLDER_ONLY_TEST_CLASSES"), lists.unreadable))
        lists.folderOnly.insert(cls, reason);
    static const QRegularExpression namedRun(QStringLiteral("add_test\\(\\s*NAME\\s+([A-Za-z0-9_]+\\.[A-Za-z0-9_]+)\\.server\\b"));
    for (auto m = namedRun.globalMatch(cmake); m.hasNext();)
        lists.namedServerRuns.insert(m.next().captured(1));
    return lists;
}

// Whether the code of `file` (its comments left out) opens a database of its own: a
// `Database` made on a path or an address (a variable, make_unique or new), or a SQLite
// file opened through SQLite's library.
bool opensItsOwnDatabase(const QString& file)
{
    static const QRegularExpression made(QStringLiteral(
        "\\b(?:qv::)?Database\\s+[A-Za-z_]\\w*\\s*[({]|make_(?:unique|shared)<\\s*(?:qv::)?Database\\s*>|"
        "\\bnew\\s+(?:qv::)?Database\\s*[({]|\\bsqlite3_open\\w*\\s*\\("));
    static const QRegularExpression lineComment(QStringLiteral("//.*$"), QRegularExpression::MultilineOption);
    static const QRegularExpression blockComment(QStringLiteral("/\\*.*?\\*/"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString code = QString::fromUtf8(f.readAll());
    code.remove(blockComment);
    code.remove(lineComment);
    return made.match(code).hasMatch();
}

// The test classes below `testsRoot` (one a .cpp file, named as it; tests/support holds
// none), each as program.Class with whether it touches the store.
QMap<QString, bool> testClasses(const QString& testsRoot)
{
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
    const QDir root(testsRoot);
    const QString support = root.filePath(QStringLiteral("support/TestApp.h"));
    QHash<QString, QStringList> includes; // file -> the files of the tests it includes
    const auto includesOf = [&](const QString& file) -> const QStringList& {
        auto it = includes.find(file);
        if (it != includes.end())
            return *it;
        QStringList found;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = includeLine.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                // As the compiler looks: beside the file, then from tests/.
                for (const QString& candidate : {QFileInfo(file).dir().filePath(name), root.filePath(name)}) {
                    if (QFileInfo(candidate).isFile()) {
                        found << QFileInfo(candidate).absoluteFilePath();
                        break;
                    }
                }
            }
        }
        return *includes.insert(file, found);
    };
    const auto touchesStore = [&](const QString& file) {
        QSet<QString> seen{file};
        QStringList todo{file};
        while (!todo.isEmpty()) {
            const QString next = todo.takeLast();
            if (opensItsOwnDatabase(next))
                return true;
            for (const QString& inc : includesOf(next)) {
                if (inc == QFileInfo(support).absoluteFilePath())
                    return true;
                if (!seen.contains(inc)) {
                    seen.insert(inc);
                    todo << inc;
                }
            }
        }
        return false;
    };

    QMap<QString, bool> out;
    QDirIterator it(testsRoot, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        const QString folder = root.relativeFilePath(QFileInfo(path).absolutePath());
        if (folder == QLatin1String("support") || folder.startsWith(QLatin1String("support/")))
            continue;
        const QString program = QStringLiteral("test_") + QString(folder).replace(QLatin1Char('/'), QLatin1Char('_'));
        out.insert(program + QLatin1Char('.') + QFileInfo(path).completeBaseName(), touchesStore(path));
    }
    return out;
}

Findings check(const QString& testsRoot)
{
    Findings f;
    QFile cmakeFile(QDir(testsRoot).filePath(QStringLiteral("CMakeLists.txt")));
    if (!cmakeFile.open(QIODevice::ReadOnly)) {
        f.unreadable << cmakeFile.fileName() + QStringLiteral(" cannot be read");
        return f;
    }
    const Lists lists = readLists(QString::fromUtf8(cmakeFile.readAll()));
    const QMap<QString, bool> classes = testClasses(testsRoot);
    f.unreadable = lists.unreadable;
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        // tests/server runs on the server only, by its place.
        const bool onServer = lists.server.contains(it.key()) || lists.namedServerRuns.contains(it.key())
                              || it.key().startsWith(QLatin1String("test_server."));
        const bool folderOnly = lists.folderOnly.contains(it.key());
        if (it.value() && !onServer && !folderOnly)
            f.unlisted << it.key();
        if (onServer && folderOnly)
            f.onBoth << it.key();
    }
    for (auto it = lists.folderOnly.cbegin(); it != lists.folderOnly.cend(); ++it) {
        if (it.value().isEmpty())
            f.withoutReason << it.key();
    }
    QStringList listed = QStringList(lists.server.cbegin(), lists.server.cend()) + lists.folderOnly.keys();
    listed.removeDuplicates();
    for (const QString& cls : std::as_const(listed)) {
        if (!classes.contains(cls))
            f.unknown << cls;
    }
    for (QStringList* l : {&f.unlisted, &f.onBoth, &f.withoutReason, &f.unknown})
        l->sort();
    return f;
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
}

} // namespace

class StoreListsTest : public QObject
{
    Q_OBJECT

private slots:
    // A small tests/ tree: which classes count as touching the store, and what the check
    // finds in lists that miss or misname them.
    void checkFindsClassesLeftOffTheLists_data()
    {
        QTest::addColumn<QByteArray>("lists");
        QTest::addColumn<QStringList>("unlisted");
        QTest::addColumn<QStringList>("onBoth");
        QTest::addColumn<QStringList>("withoutReason");
        QTest::addColumn<QStringList>("unknown");

        const QStringList touching{QStringLiteral("test_a.DirectTest"), QStringLiteral("test_a.FixtureTest"),
                                   QStringLiteral("test_b_c.OtherFolderFixtureTest")};
        QTest::newRow("no lists: each class reaching the support by any road")
            << QByteArray() << touching << QStringList() << QStringList() << QStringList();
        QTest::newRow("all on the server")
            << QByteArray("set(QV_SERVER_TEST_CLASSES\n  test_a.DirectTest\n  test_a.FixtureTest\n"
                          "  test_b_c.OtherFolderFixtureTest\n)\n")
            << QStringList() << QStringList() << QStringList() << QStringList();
        QTest::newRow("one kept to the folder with its reason, one run named by hand")
            << QByteArray("set(QV_SERVER_TEST_CLASSES\n  test_a.DirectTest\n)\n"
                          "set(QV_FOLDER_ONLY_TEST_CLASSES\n  test_a.FixtureTest  # pages damaged on purpose\n)\n"
                          "add_test(NAME test_b_c.OtherFolderFixtureTest.server COMMAND x)\n")
            << QStringList() << QStringList() << QStringList() << QStringList();
        QTest::newRow("kept to the folder without a reason, or on both, or misnamed")
            << QByteArray("set(QV_SERVER_TEST_CLASSES test_a.DirectTest\n  test_a.NoSuchTest\n  test_a.PlainTest\n)\n"
                          "set(QV_FOLDER_ONLY_TEST_CLASSES\n  # a comment line is no entry\n"
                          "  test_a.FixtureTest\n  test_a.DirectTest  # layouts\n)\n")
            << QStringList{QStringLiteral("test_b_c.OtherFolderFixtureTest")}
            << QStringList{QStringLiteral("test_a.DirectTest")} << QStringList{QStringLiteral("test_a.FixtureTest")}
            << QStringList{QStringLiteral("test_a.NoSuchTest")};
    }

    void checkFindsClassesLeftOffTheLists()
    {
        QFETCH(QByteArray, lists);
        QFETCH(QStringList, unlisted);
        QFETCH(QStringList, onBoth);
        QFETCH(QStringList, withoutReason);
        QFETCH(QStringList, unknown);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        write(root + QStringLiteral("/support/TestApp.h"), "#pragma once\n#include \"support/Other.h\"\n");
        write(root + QStringLiteral("/support/Other.h"), "#pragma once\n");
        // The support's own files hold no test class.
        write(root + QStringLiteral("/support/TestApp.cpp"), "#include \"support/TestApp.h\"\n");
        write(root + QStringLiteral("/a/DirectTest.cpp"), "#include \"support/TestApp.h\"\n");
        // Through a fixture of its folder that includes another fixture, the two in a ring.
        write(root + QStringLiteral("/a/Fixture.h"), "#pragma once\n#include \"Ring.h\"\n");
        write(root + QStringLiteral("/a/Ring.h"), "#pragma once\n#include \"Fixture.h\"\n#include \"support/TestApp.h\"\n");
        write(root + QStringLiteral("/a/FixtureTest.cpp"), "#include \"Fixture.h\"\n");
        // A fixture of another folder, named from tests/.
        write(root + QStringLiteral("/b/c/OtherFolderFixtureTest.cpp"), "#include \"a/Fixture.h\"\n");
        // Headers of the support that open no data folder, and a header of src/.
        write(root + QStringLiteral("/a/PlainTest.cpp"),
              "#include \"support/Other.h\"\n#include \"core/data/App.h\"\n// support/TestApp.h in a comment\n");
        // tests/server runs on the server by its place.
        write(root + QStringLiteral("/server/OnServerTest.cpp"), "#include \"support/TestApp.h\"\n");
        write(root + QStringLiteral("/CMakeLists.txt"), lists);

        const Findings f = check(root);
        QCOMPARE(f.unlisted, unlisted);
        QCOMPARE(f.onBoth, onBoth);
        QCOMPARE(f.withoutReason, withoutReason);
        QCOMPARE(f.unknown, unknown);
        QVERIFY2(f.unreadable.isEmpty(), qPrintable(f.unreadable.join(u", ")));
    }

    // A small tests/ tree of classes that open a database of their own, without the tests'
    // support, by their own code or a fixture's: each touches the store, and one on
    // neither list is found; classes that only name the type, or open it in a comment, do
    // not touch it.
    void classesOpeningADatabaseOfTheirOwnTouchTheStore_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("touches");
        QTest::newRow("a variable on a path") << QByteArray("Database db(dir.filePath(QStringLiteral(\"t.db\")));\n") << true;
        QTest::newRow("one of the program's namespace, braced")
            << QByteArray("qv::Database other{serverAddress(t.app().state())};\n") << true;
        QTest::newRow("make_unique") << QByteArray("db = std::make_unique<Database>(path);\n") << true;
        QTest::newRow("new") << QByteArray("auto* db = new qv::Database(path);\n") << true;
        QTest::newRow("SQLite's library") << QByteArray("sqlite3_open_v2(name, &h, SQLITE_OPEN_READWRITE, nullptr);\n") << true;
        QTest::newRow("through a fixture of its folder") << QByteArray("#include \"Opens.h\"\n") << true;
        QTest::newRow("a reference, a parameter, a comment")
            << QByteArray("void f(Database& db, const qv::Database* other);\n// Database db(path) would open one\n"
                          "/* std::make_unique<Database>(p) */\nQSqlDatabase handle;\n")
            << false;
    }

    void classesOpeningADatabaseOfTheirOwnTouchTheStore()
    {
        QFETCH(QByteArray, code);
        QFETCH(bool, touches);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        write(root + QStringLiteral("/support/TestApp.h"), "#pragma once\n");
        write(root + QStringLiteral("/a/Opens.h"), "#pragma once\ninline auto opened() { return std::make_unique<qv::Database>(p); }\n");
        write(root + QStringLiteral("/a/OwnTest.cpp"), "#include \"platform/Database.h\"\n" + code);
        write(root + QStringLiteral("/CMakeLists.txt"), "");
        QCOMPARE(testClasses(root).value(QStringLiteral("test_a.OwnTest")), touches);
        const Findings unlisted = check(root);
        QCOMPARE(unlisted.unlisted, touches ? QStringList{QStringLiteral("test_a.OwnTest")} : QStringList());
        // Kept to the folder with its reason, it is decided.
        write(root + QStringLiteral("/CMakeLists.txt"),
              "set(QV_FOLDER_ONLY_TEST_CLASSES\n  test_a.OwnTest  # the SQLite half of the platform\n)\n");
        QVERIFY(check(root).clean());
    }

    // The tests as they stand.
    void everyClassThatTouchesTheStoreIsListed()
    {
        const QString tests = qvtest::sourceDir() + QStringLiteral("/tests");
        QVERIFY2(QFileInfo(tests + QStringLiteral("/support/TestApp.h")).isFile(), qPrintable(tests));
        const Findings f = check(tests);
        QVERIFY2(f.clean(), qPrintable(f.describe()));
    }
};

QV_TEST(StoreListsTest)
#include "StoreListsTest.moc"
