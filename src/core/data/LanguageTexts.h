#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <vector>

namespace qv {

// The language text table: texts 1 to 3000 of the chosen language file. Every caption,
// tooltip and message is taken from it by number. Files were first made with 2500 items,
// then with 2600; such a file is still whole, and the numbers past its end show the
// built-in English.
//
// A language file is Windows-1252 text read as a sequence of items: blanks before an
// item are skipped; an item that begins with a double quote runs to the next double
// quote (the quotes are dropped, so it may hold commas and line ends); an unquoted item
// ends at a comma or at the end of the line; an empty line is an empty item. Item i gives
// text i without its first six characters (the item's lead); an item of six characters or
// fewer leaves text i as it was.
class LanguageTexts
{
public:
    static constexpr int Count = 3000;
    // The fewest items a whole language file holds: the count the first files were made with.
    static constexpr int LeastCount = 2500;
    static constexpr int LeadLength = 6;
    static constexpr const char* DefaultLanguage = "English Default";

    LanguageTexts();

    // Text n (1-based); empty outside 1..3000. A number the loaded files left empty (no
    // file, a short file, an item of six characters or fewer) gives the shipped English
    // text built into the program, so no caption or message is ever blank.
    QString text(int n) const;
    // Text n as the language files gave it: empty where none did.
    QString loadedText(int n) const;
    void setText(int n, const QString& text);

    // The shipped English text n, built into the program (empty outside 1..3000).
    static QString builtInText(int n);
    // The resource folder holding the shipped language files (":/language").
    static QString shippedFolder();

    // An item whose lead names another number than its place: where a line was lost or
    // added (or an unquoted comma split a text in two) above it.
    struct Misplaced
    {
        int place = 0; // the item's place in the file (0: none misplaced)
        int lead = 0;  // the number its lead names
        int line = 0;  // the file's line it begins on
    };

    // Reads a language file whole. False, leaving the table unchanged, when the file
    // cannot be read, holds fewer than 2500 or more than 3000 items (empty lines at its
    // end aside), or holds an item whose lead ("0123: ") names another number than its
    // place: a line added or lost would give every later text another's place. Items
    // without a numbered lead are taken by their place. The numbers past the end of a
    // file of fewer than 3000 show the built-in English texts. `items` gets how many it
    // holds (-1 when it cannot be read); `misplaced` the first misplaced item, if any.
    bool loadFile(const QString& path, int* items = nullptr, Misplaced* misplaced = nullptr);
    // What the operator is told when the file at `path` holds the misplaced item `wrong`
    // and the built-in English texts are used instead. Not a language text: the table it
    // would come from is the one that failed.
    static QString misplacedMessage(const QString& path, const Misplaced& wrong);
    // Forgets every text loaded from a file: the built-in English texts show.
    void clear();

    // The locale of the language loaded (see languageLocale): the month and day names of
    // the dates shown and printed. English until a language is chosen.
    const QLocale& locale() const { return m_locale; }
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // Applies whatever items the file holds (up to 3000), even when it is short; returns
    // how many were taken, or -1 when the file cannot be read or holds a misplaced item
    // (as loadFile, which `misplaced` then names), the table then unchanged.
    int applyFile(const QString& path, Misplaced* misplaced = nullptr);

    // Applies items 1..3000 of `items` (fewer when the list is shorter) by the lead rule;
    // returns how many items were taken.
    int applyItems(const QStringList& items);

    // The items of a language file as the sequential reader takes them.
    static QStringList parseItems(const QByteArray& content);
    static QStringList parseItems(const QString& content);

    // Windows-1252 to Unicode; the five bytes the code page leaves undefined map to the
    // control characters of the same value, as the system's own conversion does.
    static QString decodeWindows1252(const QByteArray& bytes);

    // Where an item's text lies in a file's bytes (Windows-1252 keeps one character to a
    // byte, so the same places hold in the decoded text).
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    // The items of a language file's bytes in order, as the sequential reader takes them.
    static std::vector<Span> itemSpans(QByteArrayView bytes);

    // The first item among `items` whose numbered lead is not its place (see Misplaced);
    // place 0 when every numbered lead counts up with its place.
    static Misplaced firstMisplaced(QByteArrayView bytes, const std::vector<Span>& items);

private:
    // A text of a file taken but not yet made: the file's bytes and where the text lies.
    struct FileText
    {
        qint32 file = -1; // index into m_files; -1: m_texts holds the text
        qint32 start = 0;
        qint32 length = 0;
    };

    // Takes items 1..3000 of a file's bytes by the lead rule without making their texts:
    // a start shows a few dozen of them, and the rest are made when asked for.
    int takeSpans(const QByteArray& bytes, const std::vector<Span>& items);
    void setTaken(int n, const QString& text);

    // Both made at the first text taken: a table that holds none costs nothing.
    QVector<QString> m_texts;
    std::vector<FileText> m_fileTexts;
    std::vector<QByteArray> m_files;
    QLocale m_locale{QLocale::English, QLocale::UnitedKingdom};
};

} // namespace qv
