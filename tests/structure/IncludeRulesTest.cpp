#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The layers of src/, lowest first. A file includes its own folder and the layers below
// it; a folder uses another feature's plain classes, never its windows (the shell, which
// wires the windows together, is the one place that includes any window it opens).
namespace {

const QStringList& layerOrder()
{
    static const QStringList order = {
        QStringLiteral("platform"),  QStringLiteral("core/data"), QStringLiteral("core"),
        QStringLiteral("printing"),  QStringLiteral("settings"),  QStringLiteral("inventory"),
        QStringLiteral("sale"),      QStringLiteral("groups"),    QStringLiteral("checkout"),
        QStringLiteral("registers"), QStringLiteral("reports"),   QStringLiteral("labelwriter"),
        QStringLiteral("utility"),   QStringLiteral("shell"),     QStringLiteral("apps"),
    };
    return order;
}

// The layer a path below src/ belongs to: its first folder, core/data counted apart.
QString layerOf(const QString& path)
{
    if (path.startsWith(QLatin1String("core/data/")))
        return QStringLiteral("core/data");
    return path.section(QLatin1Char('/'), 0, 0);
}

struct Include
{
    QString from; // the including file, relative to src/
    QString to;   // the included header, relative to src/
};

struct Findings
{
    QList<Include> backUp;        // a lower layer including a higher one
    QList<Include> windowHeaders; // a window header included from another folder than its own and the shell
    QList<QPair<QString, QString>> twoWay; // features that include each other
    QStringList unknownLayers;    // folders the order does not place
    // "file:line: text" of each window found by its name or class name, each control of
    // another window found by its name, and each method called by its name.
    QStringList windowLookups;
};

QString describe(const QList<Include>& includes)
{
    QStringList lines;
    for (const Include& i : includes)
        lines << QStringLiteral("  %1 -> %2").arg(i.from, i.to);
    return lines.join(QLatin1Char('\n'));
}

// Reads every .h and .cpp below `src` and checks its quoted includes of files that exist
// there. A window header is one that declares a class derived, through any number of
// steps, from Form.
Findings scanIncludes(const QString& src)
{
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression classLine(
        QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:\\s*(?:public|protected|private)?\\s*(?:\\w+::)*(\\w+)"));

    QMap<QString, QString> texts; // relative path -> text
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    const QDir root(src);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            texts.insert(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
    }

    QMap<QString, QString> baseOf;
    QMap<QString, QStringList> classesIn;
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        if (!t.key().endsWith(QLatin1String(".h")))
            continue;
        for (auto m = classLine.globalMatch(t.value()); m.hasNext();) {
            const auto match = m.next();
            baseOf.insert(match.captured(1), match.captured(2));
            classesIn[t.key()] << match.captured(1);
        }
    }
    const auto isWindow = [&](QString cls) {
        QSet<QString> seen;
        while (baseOf.contains(cls) && !seen.contains(cls)) {
            seen.insert(cls);
            cls = baseOf.value(cls);
            if (cls == QLatin1String("Form"))
                return true;
        }
        return false;
    };
    QSet<QString> windowHeaders;
    for (auto c = classesIn.cbegin(); c != classesIn.cend(); ++c) {
        for (const QString& cls : c.value()) {
            if (isWindow(cls))
                windowHeaders.insert(c.key());
        }
    }

    const auto isWindowType = [&](const QString& cls) { return cls == QLatin1String("Form") || isWindow(cls); };
    // The functions that give a window: declared in a header as returning one.
    static const QRegularExpression functionLine(QStringLiteral("\\b(\\w+)\\s*[*&]\\s*(\\w+)\\s*\\("));
    QSet<QString> windowFunctions;
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        if (!t.key().endsWith(QLatin1String(".h")))
            continue;
        for (auto m = functionLine.globalMatch(t.value()); m.hasNext();) {
            const auto match = m.next();
            if (isWindowType(match.captured(1)))
                windowFunctions.insert(match.captured(2));
        }
    }
    // An expression that gives a window: a window loaded or cast by its class, or a call
    // of a function that returns one.
    static const QRegularExpression byClass(
        QStringLiteral("\\b(?:form|loadedForm|\\w+_cast)\\s*<\\s*(?:const\\s+)?(?:\\w+::)*(\\w+)\\s*[*&]?\\s*>"));
    static const QRegularExpression call(QStringLiteral("\\b(\\w+)\\s*\\("));
    const auto givesWindow = [&](const QString& expression) {
        for (auto m = byClass.globalMatch(expression); m.hasNext();) {
            if (isWindowType(m.next().captured(1)))
                return true;
        }
        for (auto m = call.globalMatch(expression); m.hasNext();) {
            if (windowFunctions.contains(m.next().captured(1)))
                return true;
        }
        return false;
    };
    // A name that holds a window: declared as one (a bare widget counts, since a window is
    // handed on as one), or an auto given a window. The last declaration before `at` in the
    // file decides; a name the file does not declare is looked up among the members the
    // headers it includes declare.
    const auto holdsWindow = [&](const QString& name, const QString& text, qsizetype at) {
        const QRegularExpression declaration(
            QStringLiteral("(?:\\bQPointer\\s*<\\s*(?:\\w+::)*(\\w+)\\s*>|\\b(?:\\w+::)*(\\w+)\\s*[*&]+)\\s*(?:const\\s+)?%1"
                           "\\s*(=[^;]*|[;,)\\[{])")
                .arg(name));
        static const QStringList notTypes = {QStringLiteral("return"), QStringLiteral("delete"), QStringLiteral("new"),
                                             QStringLiteral("case"), QStringLiteral("throw"), QStringLiteral("else")};
        const auto typeOf = [](const QRegularExpressionMatch& d) {
            return d.captured(1).isEmpty() ? d.captured(2) : d.captured(1);
        };
        const auto holds = [&](const QRegularExpressionMatch& d) {
            const QString type = typeOf(d);
            if (type == QLatin1String("auto"))
                return givesWindow(d.captured(3));
            return isWindowType(type) || type == QLatin1String("QWidget");
        };
        QRegularExpressionMatch last;
        for (auto m = declaration.globalMatch(text); m.hasNext();) {
            const auto d = m.next();
            if (d.capturedStart() < at && !notTypes.contains(typeOf(d)))
                last = d;
        }
        if (last.hasMatch())
            return holds(last);
        for (auto i = includeLine.globalMatch(text); i.hasNext();) {
            for (auto m = declaration.globalMatch(texts.value(i.next().captured(1))); m.hasNext();) {
                if (holds(m.next()))
                    return true;
            }
        }
        return false;
    };
    // What a member is called on, the text before `end` (just before its "->" or "."):
    // a name, or a call with its arguments. Anything else (this, an index, a cast in
    // brackets) is taken for no window.
    const auto receiverIsWindow = [&](const QString& text, qsizetype end) {
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        if (end > 0 && text.at(end - 1) == QLatin1Char(')')) {
            int depth = 0;
            qsizetype open = end - 1;
            for (; open >= 0; --open) {
                if (text.at(open) == QLatin1Char(')'))
                    ++depth;
                else if (text.at(open) == QLatin1Char('(') && --depth == 0)
                    break;
            }
            if (open <= 0)
                return false;
            // The function called: its name, with its class and its template arguments.
            const auto inCallee = [&](qsizetype i) {
                const QChar c = text.at(i);
                if (c == QLatin1Char('>'))
                    return i == 0 || text.at(i - 1) != QLatin1Char('-');
                return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('<')
                    || c == QLatin1Char('*') || c == QLatin1Char('&');
            };
            qsizetype start = open;
            while (start > 0 && inCallee(start - 1))
                --start;
            const QString callee = text.mid(start, open - start);
            static const QRegularExpression lastName(QStringLiteral("(\\w+)\\s*(?:<[^<>]*>)?$"));
            const auto byItsClass = byClass.match(callee);
            return (byItsClass.hasMatch() && isWindowType(byItsClass.captured(1)))
                || windowFunctions.contains(lastName.match(callee).captured(1));
        }
        qsizetype start = end;
        while (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == QLatin1Char('_')))
            --start;
        const QString name = text.mid(start, end - start);
        if (name.isEmpty() || name == QLatin1String("this") || name.at(0).isDigit())
            return false;
        return holdsWindow(name, text, start);
    };

    Findings found;
    // A window is reached through a port, a signal or its class, never found by a name:
    // an object name compared or looked up in a list, a class name read from the meta
    // object or asked with inherits(), or a search of the children for a window class.
    static const QRegularExpression byName(QStringLiteral(
        "objectName\\(\\)\\s*[!=]=|[!=]=\\s*[\\w.>-]*objectName\\(\\)|contains\\([^;{}\\n]*objectName\\(\\)\\s*\\)"
        "|metaObject\\(\\)\\s*->\\s*className\\(\\)|\\binherits\\s*\\(\\s*\"|\\bfindChild(?:ren)?\\s*<\\s*(?:\\w+::)*(\\w+)\\s*\\*"));
    // Nor is another window's control found by its name (a window names only its own), nor
    // a method called by its name.
    static const QRegularExpression controlByName(
        QStringLiteral("(?:->|\\.)\\s*findChild(?:ren)?\\s*<[^<>;]*>\\s*\\(\\s*(?!\\)|QString\\(\\)|Qt::)"));
    static const QRegularExpression methodByName(QStringLiteral("\\binvokeMethod\\s*\\([^;\"]*?,\\s*\""));
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        const QString& text = t.value();
        QList<qsizetype> at;
        for (auto m = byName.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString searched = match.captured(1);
            if (!searched.isEmpty() && !isWindowType(searched))
                continue; // a control or a service searched for, not a window
            at << match.capturedStart();
        }
        for (auto m = controlByName.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            if (receiverIsWindow(text, match.capturedStart()))
                at << match.capturedStart();
        }
        for (auto m = methodByName.globalMatch(text); m.hasNext();)
            at << m.next().capturedStart();
        std::sort(at.begin(), at.end());
        for (const qsizetype start : std::as_const(at)) {
            const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), start) + 1;
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
            const QString lookup = QStringLiteral("%1:%2: %3")
                                       .arg(t.key())
                                       .arg(text.left(start).count(QLatin1Char('\n')) + 1)
                                       .arg(text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart).trimmed());
            if (found.windowLookups.isEmpty() || found.windowLookups.constLast() != lookup)
                found.windowLookups << lookup; // a line that looks up twice is named once
        }
    }
    QSet<QPair<QString, QString>> uses;
    QSet<QString> unknown;
    const QStringList& order = layerOrder();
    for (auto t = texts.cbegin(); t != texts.cend(); ++t) {
        const QString from = t.key();
        const QString fromLayer = layerOf(from);
        for (auto m = includeLine.globalMatch(t.value()); m.hasNext();) {
            const QString to = m.next().captured(1);
            if (!texts.contains(to))
                continue; // a header of Qt or another library
            const QString toLayer = layerOf(to);
            if (fromLayer == toLayer)
                continue;
            const qsizetype fromRank = order.indexOf(fromLayer);
            const qsizetype toRank = order.indexOf(toLayer);
            if (fromRank < 0)
                unknown.insert(fromLayer);
            if (toRank < 0)
                unknown.insert(toLayer);
            if (fromRank >= 0 && toRank > fromRank)
                found.backUp << Include{from, to};
            if (windowHeaders.contains(to) && fromLayer != QLatin1String("shell"))
                found.windowHeaders << Include{from, to};
            uses.insert({fromLayer, toLayer});
        }
    }
    for (const auto& use : std::as_const(uses)) {
        if (use.first < use.second && uses.contains({use.second, use.first}))
            found.twoWay << use;
    }
    std::sort(found.twoWay.begin(), found.twoWay.end());
    found.unknownLayers = unknown.values();
    found.unknownLayers.sort();
    return found;
}

} // namespace

class IncludeRulesTest : public QObject
{
    Q_OBJECT

    // Writes files (path relative to src/ -> text) into a temporary tree.
    static QString writeTree(QTemporaryDir& dir, const QMap<QString, QString>& files)
    {
        for (auto f = files.cbegin(); f != files.cend(); ++f) {
            const QString path = dir.filePath(f.key());
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return {};
            out.write(f.value().toUtf8());
        }
        return dir.path();
    }

private slots:
    // The scanner itself, on small trees: what it must report and what it must let pass.
    void scannerFindsWhatRunsAgainstTheLayers_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("backUp");
        QTest::addColumn<int>("windowHeaders");
        QTest::addColumn<int>("twoWay");

        const QString form = QStringLiteral("class Form : public QWidget {};");
        QTest::newRow("downwards only") << QStringList{"platform/Form.h", "core/Tool.h", "sale/Plain.cpp"}
                                        << QStringList{form, "#include \"platform/Form.h\"",
                                                       "#include \"core/Tool.h\"\n#include \"platform/Form.h\""}
                                        << 0 << 0 << 0;
        QTest::newRow("core includes a feature")
            << QStringList{"core/Service.cpp", "sale/Line.h"} << QStringList{"#include \"sale/Line.h\"", "struct Line {};"}
            << 1 << 0 << 0;
        QTest::newRow("core/data is below core")
            << QStringList{"core/data/App.cpp", "core/Tool.h"} << QStringList{"#include \"core/Tool.h\"", ""} << 1 << 0 << 0;
        QTest::newRow("a feature's window from another feature")
            << QStringList{"platform/Form.h", "sale/Screen.h", "checkout/Till.cpp"}
            << QStringList{form, "class Screen : public Form {};", "#include \"sale/Screen.h\""} << 0 << 1 << 0;
        QTest::newRow("a window derived in steps is a window")
            << QStringList{"platform/Form.h", "sale/Base.h", "sale/Screen.h", "checkout/Till.cpp"}
            << QStringList{form, "class Base : public qv::Form {};", "#include \"sale/Base.h\"\nclass Screen final : public Base {};",
                           "#include \"sale/Screen.h\""}
            << 0 << 1 << 0;
        QTest::newRow("the shell and the window's own feature may include it")
            << QStringList{"platform/Form.h", "sale/touch/Screen.h", "sale/items/Journal.cpp", "shell/Wiring.cpp"}
            << QStringList{form, "class Screen : public Form {};", "#include \"sale/touch/Screen.h\"",
                           "#include \"sale/touch/Screen.h\""}
            << 0 << 0 << 0;
        QTest::newRow("a plain class of a lower feature")
            << QStringList{"platform/Form.h", "sale/Line.h", "checkout/Till.cpp"}
            << QStringList{form, "class Line : public Base {};", "#include \"sale/Line.h\""} << 0 << 0 << 0;
        QTest::newRow("two features that include each other")
            << QStringList{"sale/A.cpp", "sale/A.h", "checkout/B.cpp", "checkout/B.h"}
            << QStringList{"#include \"checkout/B.h\"", "", "#include \"sale/A.h\"", ""} << 1 << 0 << 1;
        QTest::newRow("library headers and missing files are not counted")
            << QStringList{"core/Tool.cpp"} << QStringList{"#include \"shell/Gone.h\"\n#include <QWidget>"} << 0 << 0 << 0;
    }

    void scannerFindsWhatRunsAgainstTheLayers()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, texts);
        QFETCH(int, backUp);
        QFETCH(int, windowHeaders);
        QFETCH(int, twoWay);
        QTemporaryDir dir;
        QMap<QString, QString> files;
        for (qsizetype i = 0; i < paths.size(); ++i)
            files.insert(paths.at(i), texts.at(i));
        const Findings found = scanIncludes(writeTree(dir, files));
        QCOMPARE(found.backUp.size(), backUp);
        QCOMPARE(found.windowHeaders.size(), windowHeaders);
        QCOMPARE(found.twoWay.size(), twoWay);
        QVERIFY(found.unknownLayers.isEmpty());
    }

    // The scanner's look-ups by name: windows, another window's controls and methods called
    // by their names are reported; a window's own controls, its frames' and the services
    // kept on the application object pass.
    void scannerFindsWindowsLookedUpByName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("lookups");

        const auto in = [](const QString& body) {
            return QStringLiteral("#include \"platform/Form.h\"\nvoid f(App& app)\n{\n%1\n}\n").arg(body);
        };
        QTest::newRow("an object name compared")
            << in(QStringLiteral("    for (Form* f : app.loadedForms())\n        if (f->objectName() == QLatin1String(\"Form4\"))\n            app.unload(*f);"))
            << QStringList{QStringLiteral("sale/Walk.cpp:5: if (f->objectName() == QLatin1String(\"Form4\"))")};
        QTest::newRow("a name compared with an object name")
            << in(QStringLiteral("    if (name != w->objectName()) return;"))
            << QStringList{QStringLiteral("sale/Walk.cpp:4: if (name != w->objectName()) return;")};
        QTest::newRow("an object name looked up in a list")
            << in(QStringLiteral("    if (names.contains(f->objectName()))\n        app.unload(*f);"))
            << QStringList{QStringLiteral("sale/Walk.cpp:4: if (names.contains(f->objectName()))")};
        QTest::newRow("a class name read or asked")
            << in(QStringLiteral("    const char* c = w->metaObject()->className();\n    bool b = w->inherits(\"qv::Form7\");"))
            << QStringList{QStringLiteral("sale/Walk.cpp:4: const char* c = w->metaObject()->className();"),
                           QStringLiteral("sale/Walk.cpp:5: bool b = w->inherits(\"qv::Form7\");")};
        QTest::newRow("a window searched among the children")
            << in(QStringLiteral("    auto* s = app.findChild<qv::Screen*>();\n    auto all = w->findChildren<Form*>();"))
            << QStringList{QStringLiteral("sale/Walk.cpp:4: auto* s = app.findChild<qv::Screen*>();"),
                           QStringLiteral("sale/Walk.cpp:5: auto all = w->findChildren<Form*>();")};
        QTest::newRow("controls, services and names set or shown pass")
            << in(QStringLiteral("    findChild<QLabel*>(QStringLiteral(\"Label2\"))->hide();\n"
                                 "    app.findChild<Interlock*>(QString(), Qt::FindDirectChildrenOnly);\n"
                                 "    setObjectName(QStringLiteral(\"Form4\"));\n"
                                 "    if (w->objectName().startsWith(QLatin1String(\"qt_\"))) return;\n"
                                 "    if (list.contains(x)) {\n        log(w->objectName());\n    }"))
            << QStringList{};
        QTest::newRow("another window's control by name")
            << in(QStringLiteral("    Form* screen = saleScreen(app, 1);\n"
                                 "    app.handOver(*screen, screen->findChild<QLineEdit*>(QStringLiteral(\"Text18\")));"))
            << QStringList{QStringLiteral(
                   "sale/Walk.cpp:5: app.handOver(*screen, screen->findChild<QLineEdit*>(QStringLiteral(\"Text18\")));")};
        QTest::newRow("a window handed in as a widget")
            << QStringLiteral("QLineEdit* entryOf(QWidget* screen)\n{\n"
                              "    return screen ? screen->findChild<QLineEdit*>(QStringLiteral(\"Text18\")) : nullptr;\n}\n")
            << QStringList{QStringLiteral(
                   "sale/Walk.cpp:3: return screen ? screen->findChild<QLineEdit*>(QStringLiteral(\"Text18\")) : nullptr;")};
        QTest::newRow("a window a call gives")
            << in(QStringLiteral("    app.form<qv::Screen>().findChild<QLabel*>(QStringLiteral(\"Label27\"))->show();\n"
                                 "    port(app).screenWindow().findChild<QLabel*>(QLatin1String(name))->hide();\n"
                                 "    Shell::saleScreen(app, 4)->findChildren<QLabel*>(QStringLiteral(\"Label31\"));"))
            << QStringList{
                   QStringLiteral("sale/Walk.cpp:4: app.form<qv::Screen>().findChild<QLabel*>(QStringLiteral(\"Label27\"))->show();"),
                   QStringLiteral("sale/Walk.cpp:5: port(app).screenWindow().findChild<QLabel*>(QLatin1String(name))->hide();"),
                   QStringLiteral("sale/Walk.cpp:6: Shell::saleScreen(app, 4)->findChildren<QLabel*>(QStringLiteral(\"Label31\"));")};
        QTest::newRow("a window an auto or a member holds")
            << in(QStringLiteral("#include \"sale/Screen.h\"\n"
                                 "    auto* selector = app.loadedForm<Screen>();\n"
                                 "    selector->findChild<QLabel*>(QStringLiteral(\"Label31\"))->setText(t);\n"
                                 "    run.ActiveScreen->findChild<QLineEdit*>(QStringLiteral(\"Text18\"))->setFocus();"))
            << QStringList{QStringLiteral("sale/Walk.cpp:6: selector->findChild<QLabel*>(QStringLiteral(\"Label31\"))->setText(t);"),
                           QStringLiteral("sale/Walk.cpp:7: run.ActiveScreen->findChild<QLineEdit*>(QStringLiteral(\"Text18\"))->setFocus();")};
        QTest::newRow("a method called by its name")
            << in(QStringLiteral("    QMetaObject::invokeMethod(groups, \"MenuCaptions\");\n"
                                 "    QMetaObject::invokeMethod(&schedule, \"ToggleMode\", Qt::QueuedConnection);"))
            << QStringList{QStringLiteral("sale/Walk.cpp:4: QMetaObject::invokeMethod(groups, \"MenuCaptions\");"),
                           QStringLiteral("sale/Walk.cpp:5: QMetaObject::invokeMethod(&schedule, \"ToggleMode\", Qt::QueuedConnection);")};
        QTest::newRow("a window's own frames, a widget of its own and calls by pointer pass")
            << in(QStringLiteral("#include \"sale/Screen.h\"\n"
                                 "    Frame1->findChild<QLabel*>(QStringLiteral(\"Label8\"))->hide();\n"
                                 "    QFrame* Frame8 = frame();\n"
                                 "    Frame8->findChild<QLabel*>(QLatin1String(name))->hide();\n"
                                 "    auto* dates = named<QGroupBox>(this, \"Frame3\");\n"
                                 "    dates->findChild<QLabel*>(QStringLiteral(\"Label5\"))->setEnabled(false);\n"
                                 "    box->parentWidget()->findChild<QLabel*>(QStringLiteral(\"Caption\"));\n"
                                 "    Form* screen = saleScreen(app, 1);\n"
                                 "    screen->findChildren<QPushButton*>();\n"
                                 "    screen->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);\n"
                                 "    screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);\n"
                                 "    QMetaObject::invokeMethod(this, [this] { go(); }, Qt::QueuedConnection);\n"
                                 "    QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);"))
            << QStringList{};
    }

    void scannerFindsWindowsLookedUpByName()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, lookups);
        QTemporaryDir dir;
        const Findings found = scanIncludes(
            writeTree(dir, {{QStringLiteral("platform/Form.h"), QStringLiteral("class Form : public QWidget {};")},
                            {QStringLiteral("sale/Screen.h"),
                             QStringLiteral("class Screen : public Form {};\n"
                                            "class Port { public: virtual Form& screenWindow() = 0; };\n"
                                            "struct Shell { static Form* saleScreen(App& app, int mode); };\n"
                                            "struct Run { QPointer<Form> ActiveScreen; };\n"
                                            "struct Own { QFrame* Frame1; };\n")},
                            // Another window's member of the same name, not included.
                            {QStringLiteral("sale/Other.h"), QStringLiteral("struct Other { QWidget* Frame1; };\n")},
                            {QStringLiteral("sale/Walk.cpp"), code}}));
        QCOMPARE(found.windowLookups, lookups);
    }

    // No window of src/ is found by its name: each is reached through a port, a signal the
    // shell connects or, in its own feature and the shell, its class.
    void sourcesLookUpNoWindowByName()
    {
        const QString src = qvtest::sourceDir() + QStringLiteral("/src");
        QVERIFY2(QFileInfo(src + QStringLiteral("/platform")).isDir(), qPrintable(src));
        const Findings found = scanIncludes(src);
        // Each one on a line of its own as well: the failure's text is cut short.
        for (const QString& lookup : found.windowLookups)
            qWarning("window looked up by name: %s", qPrintable(lookup));
        QVERIFY2(found.windowLookups.isEmpty(),
                 qPrintable(QStringLiteral("%1 windows looked up by name or class name (none allowed):\n  %2")
                                .arg(found.windowLookups.size())
                                .arg(found.windowLookups.join(QStringLiteral("\n  ")))));
    }

    // The source tree as it stands. Each count may only fall: an include that runs back up
    // or a window header reached from another feature fails here with its line named; when
    // one is mended, lower the number here with it.
    void sourcesKeepToTheLayers()
    {
        const QString src = qvtest::sourceDir() + QStringLiteral("/src");
        QVERIFY2(QFileInfo(src + QStringLiteral("/platform")).isDir(), qPrintable(src));
        const Findings found = scanIncludes(src);

        QVERIFY2(found.unknownLayers.isEmpty(),
                 qPrintable(QStringLiteral("folders with no place in the layer order: ") + found.unknownLayers.join(u", ")));

        constexpr int allowedBackUp = 0;
        constexpr int allowedWindowHeaders = 0;
        constexpr int allowedTwoWay = 0;
        QVERIFY2(found.backUp.size() <= allowedBackUp,
                 qPrintable(QStringLiteral("%1 includes run back up (at most %2):\n%3")
                                .arg(found.backUp.size())
                                .arg(allowedBackUp)
                                .arg(describe(found.backUp))));
        QVERIFY2(found.windowHeaders.size() <= allowedWindowHeaders,
                 qPrintable(QStringLiteral("%1 window headers included from another folder than their own and the "
                                           "shell (at most %2):\n%3")
                                .arg(found.windowHeaders.size())
                                .arg(allowedWindowHeaders)
                                .arg(describe(found.windowHeaders))));
        QStringList pairs;
        for (const auto& pair : found.twoWay)
            pairs << pair.first + QLatin1Char('/') + pair.second;
        QVERIFY2(found.twoWay.size() <= allowedTwoWay,
                 qPrintable(QStringLiteral("%1 pairs of layers include each other (at most %2): %3")
                                .arg(found.twoWay.size())
                                .arg(allowedTwoWay)
                                .arg(pairs.join(u", "))));
        if (found.backUp.size() < allowedBackUp || found.windowHeaders.size() < allowedWindowHeaders
            || found.twoWay.size() < allowedTwoWay) {
            qInfo("fewer than allowed: %lld back-up includes, %lld window headers, %lld two-way pairs; lower the "
                  "allowed counts",
                  qlonglong(found.backUp.size()), qlonglong(found.windowHeaders.size()), qlonglong(found.twoWay.size()));
        }
    }
};

QV_TEST(IncludeRulesTest)
#include "IncludeRulesTest.moc"
