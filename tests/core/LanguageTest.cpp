/*
 * Checks how the program's numbered texts are read from language files and how one language is
 * chosen at start. Some tests work on a LanguageTexts table alone: the splitting into items, the
 * bounds on a file's size, and built-in English for numbers without a loaded text. The tests of
 * the start build a new TestApp, make sure the settings record exists, write a language name into
 * it and then call SelectLanguage, which takes the name from there. They judge the outcome by the
 * texts shown, the name stored, the run state and the recorded dialogs. The last test holds the
 * shipped English file against the tables in the scripts folder.
 */
#include "core/Language.h"
#include "core/data/Ports.h"
#include "core/ports/ProgramWindows.h"
#include "core/data/LanguageTexts.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "platform/QtDialogs.h"
#include "printing/ReportDates.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>

using namespace qv;

namespace {

// A language file of `count` items, item n being "nnnn: <prefix> n".
QByteArray languageFile(int count, const QByteArray& prefix = "Text")
{
    // Item 7 becomes "0007: Text 7" with CR LF: four padded digits, a colon and a blank make the
    // six-character lead that the table cuts off. The prefix must hold no comma, since an unquoted
    // comma would end the item early and raise the count. A count of 0 gives an empty file.
    QByteArray out;
    for (int n = 1; n <= count; ++n)
        out += QByteArray::number(n).rightJustified(4, '0') + ": " + prefix + ' ' + QByteArray::number(n) + "\r\n";
    return out;
}

// Folders still missing are made first. Truncating matters where a shipped file of the same name
// is replaced, since a shorter content would otherwise keep the old tail. The file closes as the
// helper returns, so the content is on disk before the caller loads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The settings record with its language field, whatever else the schema holds yet.
void ensureSettingsRecord(qvtest::TestApp& t)
{
    // Each settings table gets at least an id column and one row. The row matters because an
    // UPDATE on an empty table changes nothing and reports no error, so a language set later would
    // be lost silently.
    Database& prefs = t.db(DataFile::Prefs);
    for (const QString& table : Settings::tableNames()) {
        prefs.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"id\" INTEGER PRIMARY KEY)").arg(quoteIdentifier(table)));
        if (prefs.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(table))).toInt() == 0)
            prefs.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table)));
    }
    // SQLite has no "ADD COLUMN IF NOT EXISTS", and adding a column twice is an error, so the
    // columns are listed first. Field 1 of each table_info row is the column's name, compared
    // without regard to case because SQLite treats column names that way.
    bool hasField = false;
    QSqlQuery q = prefs.exec(QStringLiteral("PRAGMA table_info(\"Global3\")"));
    while (q.next())
        hasField = hasField || q.value(1).toString().compare(QLatin1String("Group07"), Qt::CaseInsensitive) == 0;
    if (!hasField)
        prefs.exec(QStringLiteral("ALTER TABLE \"Global3\" ADD COLUMN \"Group07\" TEXT"));
}

// Needs the record from ensureSettingsRecord. An invalid QVariant is bound as NULL, which is how a
// test gets the setting of a shop that never chose a language.
void setLanguageSetting(qvtest::TestApp& t, const QVariant& name)
{
    t.db(DataFile::Prefs).exec(QStringLiteral("UPDATE \"Global3\" SET \"Group07\" = ?"), {name});
}

// Reads the database rather than the run state, so a test can tell a name that was stored from one
// merely in use. NULL comes back as an empty string.
QString storedLanguageSetting(qvtest::TestApp& t)
{
    return t.db(DataFile::Prefs).scalar(QStringLiteral("SELECT \"Group07\" FROM \"Global3\"")).toString();
}

// Maps the number in the first cell to the cell at `column`, skipping empty lines and those
// starting with '#'. A file that cannot be opened gives an empty map, so a caller must check the
// size or its loop over the map proves nothing. A number listed twice keeps its last line, and a
// missing cell reads as an empty string.
QMap<int, QString> readTsv(const QString& path, int column)
{
    QMap<int, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        out.insert(cells.value(0).toInt(), cells.value(column));
    }
    return out;
}

// Stands in for the Networking page, which the language loader unloads.
class NetworkingPageStandIn : public Form
{
public:
    explicit NetworkingPageStandIn(App& app)
        : Form(app)
    {
        setObjectName(QStringLiteral("MorePrefs"));
    }
};

// The stand-in is the Networking page of the application it is served to.
class StandInWindows final : public ProgramWindows
{
public:
    // Answers for the Networking window alone, out of the forms of the app it is handed. It looks
    // the page up on each call and keeps no pointer, so a page unloaded meanwhile is not handed
    // out.
    Form* loadedWindow(const App& app, ProgramWindow window) const override
    {
        return window == ProgramWindow::Networking ? app.loadedForm<NetworkingPageStandIn>() : nullptr;
    }
};
// One object serves the app of every row, since it holds no state of its own. The port hands out
// its address, so it has to outlive each TestApp, which a variable at namespace scope does.
StandInWindows standInWindows;

} // namespace

// QtTest runs a slot with a _data twin once for each row, and each run that needs an app builds
// its own, so no setting carries over. The slots are found through moc's output, hence Q_OBJECT
// here and the .moc file included below the class.
class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pins one rule of the splitting. The items still carry their leads here; cutting
    // those off is the work of applyItems.
    void parsesItemsAsTheSequentialReader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("items");

        QTest::newRow("one item per line, CR LF") << QByteArray("0001: a\r\n0002: b\r\n") << QStringList{"0001: a", "0002: b"};
        QTest::newRow("LF line ends") << QByteArray("0001: a\n0002: b\n") << QStringList{"0001: a", "0002: b"};
        QTest::newRow("CR line ends") << QByteArray("0001: a\r0002: b\r") << QStringList{"0001: a", "0002: b"};
        QTest::newRow("last line without line end") << QByteArray("0001: a\r\n0002: b") << QStringList{"0001: a", "0002: b"};
        QTest::newRow("quoted item holds a comma") << QByteArray("\"0001: Yes, please\"\r\n0002: b\r\n")
                                                   << QStringList{"0001: Yes, please", "0002: b"};
        // The comma ends the first item and the blank after it is skipped as a leading one, so
        // "please" becomes item 2. In a whole file every later text would move up one number,
        // which is why such a text needs quotes.
        QTest::newRow("unquoted item ends at a comma") << QByteArray("0001: Yes, please\r\n")
                                                       << QStringList{"0001: Yes", "please"};
        QTest::newRow("empty line is an empty item") << QByteArray("0001: a\r\n\r\n0003: c\r\n")
                                                     << QStringList{"0001: a", "", "0003: c"};
        // The blanks are skipped as leading ones and nothing remains, yet the line still counts:
        // "0003: c" has to be the third item, or it would be taken for text 2.
        QTest::newRow("blank line is an empty item") << QByteArray("0001: a\n   \n0003: c\n")
                                                     << QStringList{"0001: a", "", "0003: c"};
        QTest::newRow("leading blanks skipped, inner and trailing kept")
            << QByteArray("  \t0001: a  b  \r\n") << QStringList{"0001: a  b  "};
        QTest::newRow("quoted item keeps its blanks") << QByteArray("\"0001:  x \"\r\n") << QStringList{"0001:  x "};
        QTest::newRow("text after the closing quote is passed over")
            << QByteArray("\"0001: a\" junk,0002: b\r\n") << QStringList{"0001: a", "0002: b"};
        // The comma ends item 1 and the line end closes an empty item 2, so the text with lead
        // 0002 arrives as item 3.
        QTest::newRow("comma before the line end leaves an empty item") << QByteArray("0001: a,\r\n0002: b\r\n")
                                                                        << QStringList{"0001: a", "", "0002: b"};
        QTest::newRow("quoted item may span lines") << QByteArray("\"0001: a\r\nb\"\r\n0002: c\r\n")
                                                    << QStringList{"0001: a\r\nb", "0002: c"};
        QTest::newRow("unclosed quote runs to the end") << QByteArray("\"0001: a, b") << QStringList{"0001: a, b"};
        // The bytes 80, 93 and 94 are control characters in Latin-1 but the euro sign and curly
        // quotes in Windows-1252, so this row tells the two apart. Each \x escape is followed by a
        // character that is no hex digit; a digit or a letter from a to f there would be read into
        // the escape.
        QTest::newRow("Windows-1252 letters and the euro sign")
            << QByteArray("0001: caf\xe9 \x80 5 \x93ok\x94\r\n") << QStringList{QStringLiteral("0001: caf\u00e9 \u20ac 5 \u201cok\u201d")};
        // No bytes give no items at all, unlike an empty line, which gives one.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }

    void parsesItemsAsTheSequentialReader()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, items);
        QCOMPARE(LanguageTexts::parseItems(content), items);
    }

    // The place in the list decides the number, not the lead. "0001: " is exactly the six
    // characters of the lead, so nothing is left to store and the entry stays, while "0003: x"
    // leaves "x".
    void itemsOfSixCharactersOrFewerLeaveTheEntry()
    {
        LanguageTexts table;
        table.setText(1, QStringLiteral("kept"));
        table.setText(2, QStringLiteral("kept"));
        table.setText(3, QStringLiteral("replaced"));
        // The result counts the items passed in, not the entries changed: four items, of which two
        // altered nothing. Only six characters are cut from "0004:  two", so its second blank
        // stays as part of the text.
        QCOMPARE(table.applyItems({QStringLiteral("0001: "), QString(), QStringLiteral("0003: x"), QStringLiteral("0004:  two")}), 4);
        QCOMPARE(table.text(1), QStringLiteral("kept"));
        QCOMPARE(table.text(2), QStringLiteral("kept"));
        QCOMPARE(table.text(3), QStringLiteral("x"));
        QCOMPARE(table.text(4), QStringLiteral(" two"));
        // Numbers outside 1 to Count answer with an empty string instead of reaching past the
        // table.
        QCOMPARE(table.text(0), QString());
        QCOMPARE(table.text(LanguageTexts::Count + 1), QString());
    }

    // A whole file holds 2500 to 3000 items: one made with the first 2500 texts, one made
    // with 2600 and one of the full table are read, and the numbers past a file's end show
    // the built-in English even where a longer file loaded before it gave them texts.
    // Fewer or more items are refused, the table unchanged.
    void fileOfOtherThan2500To3000ItemsFailsAndKeepsTheTable()
    {
        QTemporaryDir dir;
        const QString shortFile = dir.filePath(QStringLiteral("short.txt"));
        const QString fullFile = dir.filePath(QStringLiteral("full.txt"));
        const QString firstFile = dir.filePath(QStringLiteral("first.txt"));
        const QString widerFile = dir.filePath(QStringLiteral("wider.txt"));
        const QString longFile = dir.filePath(QStringLiteral("long.txt"));
        // The sizes sit on and just beyond the bounds: 2499 and 3001 are refused, 2500 and 3000
        // are taken. Each file has its own prefix, so a text found in the table tells which file
        // it came from.
        writeFile(shortFile, languageFile(2499, "Short"));
        writeFile(fullFile, languageFile(3000, "Full") + "\r\n\r\n");
        writeFile(firstFile, languageFile(2500, "First") + "\r\n");
        writeFile(widerFile, languageFile(2600, "Wider"));
        writeFile(longFile, languageFile(3000, "Long") + "3001: beyond the table\r\n");

        LanguageTexts table;
        // A text set by hand marks the table, so a refused file that had already written some
        // entries would show itself at number 5.
        table.setText(5, QStringLiteral("before"));
        QVERIFY(!table.loadFile(shortFile));
        QCOMPARE(table.text(5), QStringLiteral("before"));
        QCOMPARE(table.loadedText(1), QString());
        // Starting from 0 proves that loadFile wrote the -1, its answer for a file that cannot be
        // read. For a file refused by its size the same variable carries the real count, which the
        // message to the user needs.
        int items = 0;
        QVERIFY(!table.loadFile(dir.filePath(QStringLiteral("missing.txt")), &items));
        QCOMPARE(items, -1);
        // A text too many would put every text after it in another's place.
        QVERIFY(!table.loadFile(longFile, &items));
        QCOMPARE(items, 3001);
        QCOMPARE(table.loadedText(1), QString());

        // Empty lines after the last text are no texts.
        QVERIFY(table.loadFile(fullFile, &items));
        QCOMPARE(items, 3000);
        // The numbers past 2500 and 2600 show that the full file really filled the entries that
        // the shorter files below must empty again.
        for (int n : {1, 2500, 2600, 2601, 3000})
            QCOMPARE(table.text(n), QStringLiteral("Full %1").arg(n));

        // Files made before the table grew: each is whole, and the numbers past its end
        // show the built-in English, not the full file's texts.
        const struct
        {
            // References to the strings above, which live until the test ends.
            const QString& path;
            int count;
            const char* prefix;
        } older[] = {{widerFile, 2600, "Wider"}, {firstFile, 2500, "First"}};
        for (const auto& file : older) {
            // The full file goes in first on each round. A loader that merely wrote over the
            // entries it had texts for would then show "Full 2601" after the file of 2600.
            QVERIFY(table.loadFile(fullFile));
            QVERIFY(table.loadFile(file.path, &items));
            QCOMPARE(items, file.count);
            QCOMPARE(table.text(file.count), QStringLiteral("%1 %2").arg(QLatin1String(file.prefix)).arg(file.count));
            for (int n : {file.count + 1, 2700, LanguageTexts::Count}) {
                QCOMPARE(table.loadedText(n), QString());
                QCOMPARE(table.text(n), LanguageTexts::builtInText(n));
                // Without this, the comparison above would also pass with an empty built-in text
                // on both sides, and the user would see a blank caption.
                QVERIFY(!table.text(n).isEmpty());
            }
        }

        // The last resort takes whatever a short file holds.
        LanguageTexts partial;
        // applyFile takes the 2499 items that loadFile refused above, answers with their number
        // and leaves 2500 without a loaded text. Only a file that gives nothing usable yields -1.
        QCOMPARE(partial.applyFile(shortFile), 2499);
        QCOMPARE(partial.text(2499), QStringLiteral("Short 2499"));
        QCOMPARE(partial.loadedText(2500), QString());
        QCOMPARE(partial.applyFile(dir.filePath(QStringLiteral("missing.txt"))), -1);
    }

    void emptySettingBecomesTheDefaultLanguage()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        ensureSettingsRecord(t);
        // NULL stands for a language never chosen. That is no error, so the start has to store the
        // default's name and show no dialog.
        setLanguageSetting(t, QVariant());

        SelectLanguage(t.app());

        QCOMPARE(storedLanguageSetting(t), QStringLiteral("English Default"));
        QCOMPARE(t.app().state().LanguageInUse, QStringLiteral("English Default"));
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(1));
        QCOMPARE(t.app().text(1), QStringLiteral("&OK"));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    void chosenLanguageFileIsLoaded()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        ensureSettingsRecord(t);
        // A shop's own file made for the first 2500 texts: the later numbers speak English.
        writeFile(t.path(QStringLiteral("language/Custom.txt")), languageFile(2500, "Custom"));
        // The file has to lie in the language folder before SelectLanguage runs, and the setting
        // is its name without ".txt". Text 2500 is the last one from the file and 2501 the first
        // from the built-in table. A file that is merely shorter than the table counts as a good
        // choice: no message, and the setting stays.
        setLanguageSetting(t, QStringLiteral("Custom"));

        SelectLanguage(t.app());

        QCOMPARE(t.app().state().LanguageInUse, QStringLiteral("Custom"));
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(0));
        QCOMPARE(t.app().text(1242), QStringLiteral("Custom 1242"));
        QCOMPARE(t.app().text(2500), QStringLiteral("Custom 2500"));
        QCOMPARE(t.app().text(2501), LanguageTexts::builtInText(2501));
        QCOMPARE(t.app().text(2600), LanguageTexts::builtInText(2600));
        QCOMPARE(t.app().text(LanguageTexts::Count), LanguageTexts::builtInText(LanguageTexts::Count));
        QCOMPARE(storedLanguageSetting(t), QStringLiteral("Custom"));
        QVERIFY(t.dialogs().calls.isEmpty());
    }

    void unusableChoiceFallsBackToEnglishDefault_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("chosenFile"); // empty: no file at all
        QTest::addColumn<QString>("said");          // empty: the message of a missing file

        // The fragment has to match the wording of the message. Only this part is compared, with
        // the file's name checked separately.
        const QString counted = QStringLiteral("holds %1 texts where 2500 to 3000 are expected");
        QTest::newRow("file missing") << QStringLiteral("Custom") << QByteArray() << QString();
        QTest::newRow("file one item short")
            << QStringLiteral("German") << languageFile(2499, "German") << counted.arg(2499);
        // An empty line at the top counts as an item, unlike one at the end: 3000 texts and the
        // added line make 3001. Left uncounted, it would hide that each text stands one place too
        // far down.
        QTest::newRow("file with a line added at its top")
            << QStringLiteral("German") << QByteArray("\r\n" + languageFile(3000, "German")) << counted.arg(3001);
        // No file is written for this row; the name has to be answered with the same message as a
        // missing file.
        QTest::newRow("name reaching outside the folder") << QStringLiteral("../Prefs") << QByteArray() << QString();
    }

    void unusableChoiceFallsBackToEnglishDefault()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, chosenFile);
        QFETCH(QString, said);
        qvtest::TestApp t;
        t.installLanguageFiles();
        ensureSettingsRecord(t);
        // Written after the shipped files are installed, so that for "German" it replaces the
        // shipped one. A row without content writes nothing, and "Custom" then has no file.
        if (!chosenFile.isEmpty())
            writeFile(t.path(QStringLiteral("language/%1.txt").arg(setting)), chosenFile);
        setLanguageSetting(t, setting);
        // The page must be loaded before the start and reachable through the port, or the last
        // check of this test would hold without the loader having unloaded anything.
        t.app().form<NetworkingPageStandIn>();
        providePort<ProgramWindows>(
            t.app(), [](App&) -> ProgramWindows& { return standInWindows; },
            [](const App&) -> ProgramWindows* { return &standInWindows; });

        SelectLanguage(t.app());

        // The size is compared first because first() on an empty list is not allowed. One call
        // also shows that the fallback itself raised no second message.
        QCOMPARE(t.dialogs().calls.size(), 1);
        const Message& shown = t.dialogs().calls.first().message;
        if (said.isEmpty())
            QCOMPARE(shown.text, QString::fromLatin1(LanguageFileMissingMessage));
        else
            QVERIFY2(shown.text.contains(said) && shown.text.contains(setting + QStringLiteral(".txt")),
                     qPrintable(shown.text));
        QCOMPARE(shown.icon, Icon::Exclamation);
        // The setting is rewritten so that the next start uses the default at once; the
        // run goes on under the chosen name, showing the default texts.
        QCOMPARE(storedLanguageSetting(t), QStringLiteral("English Default"));
        QCOMPARE(t.app().state().LanguageInUse, setting);
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(0));
        QCOMPARE(t.app().text(1), QStringLiteral("&OK"));
        // Text 2499 would betray a refused file whose items were kept: "German 2499" from the
        // short file, "German 2498" from the one shifted by its added line.
        QCOMPARE(t.app().text(2499).startsWith(QLatin1String("German")), false);
        QVERIFY(!t.app().isLoaded<NetworkingPageStandIn>());
    }

    // A shipped file with a line lost or added is refused by its leads even where its count
    // is whole: every text after the fault would show its neighbour's words (German text
    // 2501 read "Gruppenseite wechseln"). The start says where, falls back as for any
    // refused file, and Utility's reading leaves its built-in texts. A shop's file whose
    // items stand in their places is taken, items without a numbered lead included.
    void fileWhoseLeadsDoNotCountUpIsRefused_data()
    {
        QTest::addColumn<int>("texts");    // the shipped German file, or the first 2600 texts of it
        QTest::addColumn<int>("edit");     // what befalls it (see below)
        QTest::addColumn<QString>("said"); // empty: the file is taken
        const QString at1001 = QStringLiteral("holds text 1002 in line 1001, where text 1001 belongs");
        const QString added = QStringLiteral("holds text 1001 in line 1002, where text 1002 belongs");
        QTest::newRow("line 1001 lost") << 3000 << 0 << at1001;
        QTest::newRow("line 1001 lost, 2600 texts") << 2600 << 0 << at1001;
        QTest::newRow("line added after line 1000, 2600 texts") << 2600 << 1 << added;
        // One line lost and one added make 3000 again, so the count has nothing to object to and
        // only the leads can tell.
        QTest::newRow("line 1001 lost, one added at the end") << 3000 << 2 << at1001;
        // The comma splits text 1000 into "1000: Eins" and "zwei". The second part is item 1001
        // and passes, having no numbered lead, so text 1001 arrives as item 1002. The message
        // gives the line in the file, still 1001, and not the place among the items.
        QTest::newRow("unquoted comma in text 1000, 2600 texts")
            << 2600 << 3 << QStringLiteral("holds text 1001 in line 1001, where text 1002 belongs");
        QTest::newRow("text 1001 without a lead, in its place") << 3000 << 4 << QString();
        QTest::newRow("text 1001 without a lead, 2600 texts") << 2600 << 4 << QString();
    }

    void fileWhoseLeadsDoNotCountUpIsRefused()
    {
        QFETCH(int, texts);
        QFETCH(int, edit);
        QFETCH(QString, said);
        QFile shipped(qvtest::sourceDir() + QStringLiteral("/data/language/German.txt"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // Splitting at LF leaves each line its CR. The empty element appended next makes the join
        // end with a line end, whether the whole file or only its first 2600 lines were taken.
        QList<QByteArray> lines = shipped.readAll().split('\n').mid(0, texts);
        lines << QByteArray();
        // All the edits count on index 1000 being text 1001, so a shipped file laid out
        // differently stops the test here instead of giving puzzling results later.
        QVERIFY(lines[1000].startsWith("1001: "));
        switch (edit) {
        case 0: lines.removeAt(1000); break;
        case 1: lines.insert(1000, "1001: Noch eine Zeile\r"); break;
        case 2:
            // With the one line gone, the empty last element has moved to index texts - 1.
            // Inserting there puts the new line after the last text and before the closing line
            // end.
            lines.removeAt(1000);
            lines.insert(texts - 1, "3001: Noch eine Zeile\r");
            break;
        case 3: lines[999] = "1000: Eins, zwei\r"; break;
        case 4: lines[1000] = "----: Ohne Nummer\r"; break;
        }
        const QByteArray content = lines.join('\n');

        qvtest::TestApp t;
        t.installLanguageFiles();
        ensureSettingsRecord(t);
        const QString path = t.path(QStringLiteral("language/German.txt"));
        writeFile(path, content);
        setLanguageSetting(t, QStringLiteral("German"));

        SelectLanguage(t.app());

        LanguageTexts utility;
        if (said.isEmpty()) {
            QVERIFY(t.dialogs().calls.isEmpty());
            QCOMPARE(storedLanguageSetting(t), QStringLiteral("German"));
            // The untouched shipped file serves as the measure: the neighbours 1000 and 1002 and
            // the far 2501 must read as they do there, so only text 1001 may differ.
            LanguageTexts german;
            QVERIFY(german.loadFile(shipped.fileName()));
            QCOMPARE(t.app().text(1001), QStringLiteral("Ohne Nummer"));
            for (int n : {1000, 1002, 2501, 2600})
                QCOMPARE(t.app().text(n), german.text(n));
            // The file cut to 2600 texts must load nothing for 2601, while the full one does.
            QCOMPARE(t.app().language().loadedText(2601).isEmpty(), texts == 2600);
            QVERIFY(utility.applyFile(path) > 0);
            QCOMPARE(utility.text(2501), german.text(2501));
            return;
        }
        QCOMPARE(t.dialogs().calls.size(), 1);
        const Message& shown = t.dialogs().calls.first().message;
        QVERIFY2(shown.text.contains(said) && shown.text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.text));
        QCOMPARE(shown.icon, Icon::Exclamation);
        QCOMPARE(storedLanguageSetting(t), QStringLiteral("English Default"));
        // Text 1000 stands before the fault and would have been right, yet it too must be English:
        // a file is refused as a whole, not from the faulty line on.
        for (int n : {1000, 1001, 2501, 2600})
            QCOMPARE(t.app().text(n), LanguageTexts::builtInText(n));
        // Utility reads the same file by the same rule: its built-in texts stay.
        QCOMPARE(utility.applyFile(path), -1);
        QCOMPARE(utility.loadedText(1), QString());
    }

    // The default file itself with a line added: reported, and the built-in English texts
    // stand in their places rather than the file's shifted ones.
    void shiftedDefaultFileLeavesTheBuiltInTexts()
    {
        qvtest::TestApp t;
        t.installLanguageFiles();
        ensureSettingsRecord(t);
        const QString path = t.path(QStringLiteral("language/English Default.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray shipped = f.readAll();
        f.close();
        // The shipped content is read and the file closed before the same path is written. 3000
        // texts and the added line make 3001, so the count alone refuses the file.
        writeFile(path, "0000: an added line\r\n" + shipped);
        setLanguageSetting(t, QStringLiteral("English Default"));

        SelectLanguage(t.app());

        QCOMPARE(t.dialogs().calls.size(), 1);
        QVERIFY(t.dialogs().calls.first().message.text.contains(QStringLiteral("holds 3001 texts")));
        QCOMPARE(t.app().text(1), QStringLiteral("&OK"));
        QCOMPARE(t.app().text(2), LanguageTexts::builtInText(2));
        // Nothing loaded under 1 shows that the "&OK" above comes from the built-in table and not
        // from the file.
        QCOMPARE(t.app().language().loadedText(1), QString());
    }

    void missingDefaultFileLeavesTheBuiltInTextsWithoutFurtherMessage()
    {
        qvtest::TestApp t;
        // The language files are deliberately not installed here, so the default file is missing.
        ensureSettingsRecord(t);
        setLanguageSetting(t, QStringLiteral("English Default"));

        SelectLanguage(t.app());

        // The chosen file and the one to fall back on are the same here, so its absence must be
        // told once and not twice.
        QCOMPARE(t.dialogs().calls.size(), 1);
        QCOMPARE(t.app().state().LanguageIsDefault, qint16(1));
        QCOMPARE(t.app().language().loadedText(1), QString());
        QCOMPARE(t.app().text(1), QStringLiteral("&OK")); // never a blank caption
    }

    // The start that loads a shipped language also makes Qt's own texts (the standard
    // buttons of every question, the file choosers) and the month names of dates speak
    // it; a start in English brings back Qt's English.
    void qtTextsAndMonthNamesFollowTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("date");
        // The language is both the row's name and the setting. UTF-8 is decoded explicitly because
        // several captions and one month name hold accented letters.
        const auto row = [](const char* language, const char* yes, const char* cancel, const char* open, const char* date) {
            QTest::newRow(language) << QString::fromUtf8(language) << QString::fromUtf8(yes) << QString::fromUtf8(cancel)
                                    << QString::fromUtf8(open) << QString::fromUtf8(date);
        };
        row("German", "&Ja", "Abbrechen", "&Öffnen", "16 Dez. 2026");
        row("French", "&Oui", "Annuler", "&Ouvrir", "16 déc. 2026");
        row("Spanish", "&Sí", "Cancelar", "&Abrir", "16 dic 2026");
        row("Italian", "&Sì", "Annulla", "&Apri", "16 dic 2026");
        row("Portuguese", "&Sim", "Cancelar", "&Abrir", "16 dez. 2026");
        // "English" is a file of its own beside "English Default", so this row goes through an
        // explicit choice of English.
        row("English", "&Yes", "Cancel", "&Open", "16 Dec 2026");
    }

    void qtTextsAndMonthNamesFollowTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, yes);
        QFETCH(QString, cancel);
        QFETCH(QString, open);
        QFETCH(QString, date);
        // Builds a new question box and file chooser on each call, so their captions come from the
        // language in force at that moment. Nothing is shown on screen. December suits the date
        // because its short name differs between most of these languages.
        const auto shown = [](App& app) {
            const auto box = QtDialogs::messageBox(Message{0, QStringLiteral("?"), Icon::Question, app.state().AppTitle},
                                                   Buttons::YesNoCancel, nullptr);
            const auto chooser = QtDialogs::fileChooser(QtDialogs::FileChoice::Open, QString(), QString(), QString(), nullptr);
            return QStringList{box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::Cancel)->text(),
                               chooser->labelText(QFileDialog::Accept),
                               ReportDates::format(QDate(2026, 12, 16), app.language().locale())};
        };
        {
            // The first app ends with this block, but Qt's texts belong to the whole process. The
            // second app below therefore starts where another language was in force and has to
            // bring back the English ones itself.
            qvtest::TestApp t;
            t.installLanguageFiles();
            ensureSettingsRecord(t);
            setLanguageSetting(t, language);
            SelectLanguage(t.app());
            QCOMPARE(shown(t.app()), (QStringList{yes, cancel, open, date}));
        }
        qvtest::TestApp t;
        t.installLanguageFiles();
        ensureSettingsRecord(t);
        setLanguageSetting(t, QStringLiteral("English Default"));
        SelectLanguage(t.app());
        QCOMPARE(shown(t.app()), (QStringList{QStringLiteral("&Yes"), QStringLiteral("Cancel"), QStringLiteral("&Open"),
                                              QStringLiteral("16 Dec 2026")}));
    }

    void shippedFileHoldsATextForEveryNumberInUse()
    {
        const QString folder = qvtest::sourceDir() + QStringLiteral("/data/language/");
        QFile f(folder + QStringLiteral("English Default.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QFile english(folder + QStringLiteral("English.txt"));
        QVERIFY(english.open(QIODevice::ReadOnly));
        // The two English files must be the same byte for byte, so the checks below on one hold
        // for the other.
        QCOMPARE(english.readAll(), content);

        const QStringList items = LanguageTexts::parseItems(content);
        // Checked before the loop, which reads items[n - 1] for each number up to Count and would
        // run past the end of a shorter list.
        QCOMPARE(items.size(), LanguageTexts::Count);
        for (int n = 1; n <= LanguageTexts::Count; ++n) {
            const QString& item = items[n - 1];
            QVERIFY2(item.startsWith(QString::number(n).rightJustified(4, u'0') + QStringLiteral(": ")),
                     qPrintable(QStringLiteral("item %1 has the lead of another number: %2").arg(n).arg(item)));
            // An item no longer than its lead would be passed over on loading, and the built-in
            // text would hide the gap.
            QVERIFY2(item.size() > LanguageTexts::LeadLength, qPrintable(QStringLiteral("item %1 is empty").arg(n)));
        }

        LanguageTexts table;
        QVERIFY(table.loadFile(folder + QStringLiteral("English Default.txt")));
        const QString scripts = qvtest::sourceDir() + QStringLiteral("/scripts/language/");
        const QMap<int, QString> numbers = readTsv(scripts + QStringLiteral("numbers.tsv"), 1);
        const QMap<int, QString> texts = readTsv(scripts + QStringLiteral("texts.tsv"), 1);
        // A missing or emptied numbers.tsv gives an empty map, and the loop below would then pass
        // without checking anything.
        QVERIFY(numbers.size() > 1000);
        for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it) {
            const int n = it.key();
            // "Text 1234" is the placeholder of a number without a wording of its own. It is
            // allowed in the file, but not for a number listed as in use.
            QVERIFY2(table.text(n) != QStringLiteral("Text %1").arg(n),
                     qPrintable(QStringLiteral("text %1 is used but has only its placeholder").arg(n)));
        }
        // The shipped file is what the texts' table makes of it, and nothing more: a text
        // written into the file alone would be lost the next time the file is made.
        for (int n = 1; n <= LanguageTexts::Count; ++n) {
            // A number absent from texts.tsv has to read as its placeholder, so 2999 would be
            // "Text 2999". The two texts go into the message through one arg call, so a percent
            // mark with a digit inside the first is not filled in by the second.
            const QString made = texts.value(n, QStringLiteral("Text %1").arg(n));
            QVERIFY2(table.text(n) == made, qPrintable(QStringLiteral("text %1 is '%2' in the file, '%3' from the texts' table")
                                                           .arg(n).arg(table.text(n), made)));
        }
    }
};

QV_TEST(LanguageTest)
#include "LanguageTest.moc"
