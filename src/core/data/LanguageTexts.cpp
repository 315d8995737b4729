#include "core/data/LanguageTexts.h"

#include <QDir>

#include <QFile>

#include <algorithm>
#include <optional>
#include <vector>

namespace qv {

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

// The items of a language file in order: where each lies. `View` is the decoded text or
// the file's bytes: the delimiters are all ASCII and every byte stays one character, so
// both give the same places.
template<class View>
std::vector<LanguageTexts::Span> spansOf(View s)
{
    std::vector<LanguageTexts::Span> items;
    items.reserve(LanguageTexts::Count + 16);
    const qsizetype n = s.size();
    const auto at = [&s](qsizetype i) { return unit(s[i]); };
    const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    const auto isLineEnd = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isBlank(at(i)))
            ++i;
        if (i < n && at(i) == u'"') {
            const qsizetype start = i + 1;
            qsizetype close = start;
            while (close < n && at(close) != u'"')
                ++close;
            items.push_back({start, close - start});
            // Anything between the closing quote and the delimiter is passed over.
            i = close + 1;
            while (i < n && at(i) != u',' && !isLineEnd(at(i)))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && at(i) != u',' && !isLineEnd(at(i)))
                ++i;
            items.push_back({start, i - start});
        }
        if (i >= n)
            break;
        if (at(i) == u',') {
            ++i;
            // A comma at the very end of the file still ends an (empty) item after it;
            // a comma before a line end leaves an empty item that the line end closes.
            if (i >= n)
                items.push_back({n, 0});
            continue;
        }
        // One line end: CR LF, LF or CR.
        if (at(i) == u'\r' && i + 1 < n && at(i + 1) == u'\n')
            i += 2;
        else
            ++i;
    }
    return items;
}

// Windows-1252 to Unicode; see decodeWindows1252.
QString decode(const char* bytes, qsizetype size)
{
    // 0x80..0x9F; the rest of the code page is Latin-1.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        *d++ = (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decode(const QByteArray& bytes, LanguageTexts::Span span)
{
    return decode(bytes.constData() + span.start, span.length);
}

// The text of an item: the item without its lead; none for an item no longer than it.
std::optional<LanguageTexts::Span> textOf(LanguageTexts::Span item)
{
    if (item.length <= LanguageTexts::LeadLength)
        return std::nullopt;
    return LanguageTexts::Span{item.start + LanguageTexts::LeadLength, item.length - LanguageTexts::LeadLength};
}

// The number an item's lead names: up to four digits, blanks around them allowed, then a
// colon, all within the lead; nullopt for an item without such a lead (an empty item, or
// a text a shop wrote without one).
std::optional<int> leadNumber(QByteArrayView bytes, LanguageTexts::Span item)
{
    const qsizetype end = item.start + std::min<qsizetype>(item.length, LanguageTexts::LeadLength);
    qsizetype i = item.start;
    while (i < end && bytes[i] == ' ')
        ++i;
    int number = 0;
    int digits = 0;
    while (i < end && bytes[i] >= '0' && bytes[i] <= '9' && digits < 4) {
        number = number * 10 + (bytes[i] - '0');
        ++digits;
        ++i;
    }
    while (i < end && bytes[i] == ' ')
        ++i;
    if (digits == 0 || i >= end || bytes[i] != ':')
        return std::nullopt;
    return number;
}

bool readWhole(const QString& path, QByteArray& content)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    content = f.readAll();
    return f.error() == QFileDevice::NoError;
}

} // namespace

LanguageTexts::LanguageTexts() = default;

QString LanguageTexts::text(int n) const
{
    if (n < 1 || n > Count)
        return {};
    const QString loaded = loadedText(n);
    return loaded.isEmpty() ? builtInText(n) : loaded;
}

QString LanguageTexts::loadedText(int n) const
{
    if (n < 1 || n > Count)
        return {};
    if (!m_fileTexts.empty() && m_fileTexts[n].file >= 0) {
        const FileText& t = m_fileTexts[n];
        return decode(m_files[t.file].constData() + t.start, t.length);
    }
    return m_texts.isEmpty() ? QString() : m_texts[n];
}

QString LanguageTexts::shippedFolder()
{
    return QStringLiteral(":/language");
}

QString LanguageTexts::builtInText(int n)
{
    // The copy of "English Default.txt" built into the program, read once; each text is
    // made when it is asked for.
    struct English
    {
        QByteArray bytes;
        std::vector<Span> items;
    };
    static const English english = [] {
        English e;
        QFile f(shippedFolder() + QLatin1Char('/') + QLatin1String(DefaultLanguage) + QStringLiteral(".txt"));
        if (f.open(QIODevice::ReadOnly)) {
            e.bytes = f.readAll();
            e.items = itemSpans(e.bytes);
        }
        return e;
    }();
    if (n < 1 || n > Count || n > int(english.items.size()))
        return {};
    const std::optional<Span> text = textOf(english.items[n - 1]);
    return text ? decode(english.bytes, *text) : QString();
}

void LanguageTexts::setText(int n, const QString& text)
{
    if (n >= 1 && n <= Count)
        setTaken(n, text);
}

void LanguageTexts::setTaken(int n, const QString& text)
{
    if (m_texts.isEmpty())
        m_texts.resize(Count + 1);
    m_texts[n] = text;
    if (!m_fileTexts.empty())
        m_fileTexts[n].file = -1;
}

QString LanguageTexts::decodeWindows1252(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

std::vector<LanguageTexts::Span> LanguageTexts::itemSpans(QByteArrayView bytes)
{
    return spansOf(bytes);
}

QStringList LanguageTexts::parseItems(const QByteArray& content)
{
    return parseItems(decodeWindows1252(content));
}

QStringList LanguageTexts::parseItems(const QString& s)
{
    QStringList items;
    for (const Span item : spansOf(QStringView(s)))
        items << s.mid(item.start, item.length);
    return items;
}

LanguageTexts::Misplaced LanguageTexts::firstMisplaced(QByteArrayView bytes, const std::vector<Span>& items)
{
    const std::size_t count = std::min<std::size_t>(items.size(), std::size_t(Count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<int> lead = leadNumber(bytes, items[i]);
        if (!lead || *lead == int(i) + 1)
            continue;
        // The line the item begins on: CR LF, LF and CR each end one.
        int line = 1;
        for (qsizetype at = 0; at < items[i].start; ++at) {
            if (bytes[at] == '\n' || (bytes[at] == '\r' && (at + 1 >= bytes.size() || bytes[at + 1] != '\n')))
                ++line;
        }
        return Misplaced{int(i) + 1, *lead, line};
    }
    return {};
}

int LanguageTexts::takeSpans(const QByteArray& bytes, const std::vector<Span>& items)
{
    const int taken = static_cast<int>(std::min<qsizetype>(qsizetype(items.size()), Count));
    if (m_fileTexts.empty())
        m_fileTexts.resize(Count + 1);
    const int file = int(m_files.size());
    m_files.push_back(bytes);
    for (int i = 0; i < taken; ++i) {
        if (const std::optional<Span> text = textOf(items[i]))
            m_fileTexts[i + 1] = FileText{file, qint32(text->start), qint32(text->length)};
    }
    // A file whose texts have all been taken over by later ones is let go.
    std::vector<bool> used(m_files.size(), false);
    for (const FileText& t : m_fileTexts) {
        if (t.file >= 0)
            used[t.file] = true;
    }
    for (std::size_t f = 0; f < m_files.size(); ++f) {
        if (!used[f])
            m_files[f] = QByteArray();
    }
    return taken;
}

int LanguageTexts::applyItems(const QStringList& items)
{
    const int taken = static_cast<int>(std::min<qsizetype>(items.size(), Count));
    for (int i = 0; i < taken; ++i) {
        if (items[i].size() > LeadLength)
            setTaken(i + 1, items[i].mid(LeadLength));
    }
    return taken;
}

bool LanguageTexts::loadFile(const QString& path, int* itemCount, Misplaced* misplaced)
{
    QByteArray content;
    if (itemCount)
        *itemCount = -1;
    if (misplaced)
        *misplaced = {};
    if (!readWhole(path, content))
        return false;
    std::vector<Span> items = itemSpans(content);
    while (items.size() > std::size_t(LeastCount) && decode(content, items.back()).trimmed().isEmpty())
        items.pop_back();
    if (itemCount)
        *itemCount = int(items.size());
    if (items.size() < std::size_t(LeastCount) || items.size() > std::size_t(Count))
        return false;
    // A file of a whole count may still have lost one line and gained another, or lost a
    // line near its end: the leads say where each text belongs.
    const Misplaced wrong = firstMisplaced(content, items);
    if (misplaced)
        *misplaced = wrong;
    if (wrong.place != 0)
        return false;
    const int taken = takeSpans(content, items);
    // A file made before the table grew lacks the last numbers: they show the built-in
    // English, not what an earlier file gave them.
    for (int n = taken + 1; n <= Count; ++n)
        setTaken(n, QString());
    return true;
}

void LanguageTexts::clear()
{
    m_texts.clear();
    m_fileTexts.clear();
    m_files.clear();
}

QString LanguageTexts::misplacedMessage(const QString& path, const Misplaced& wrong)
{
    return QStringLiteral("The language file %1 holds text %2 in line %3, where text %4 belongs, so its texts would "
                          "stand in the wrong places. The built-in English texts are used.")
        .arg(QDir::toNativeSeparators(path))
        .arg(wrong.lead)
        .arg(wrong.line)
        .arg(wrong.place);
}

int LanguageTexts::applyFile(const QString& path, Misplaced* misplaced)
{
    QByteArray content;
    if (misplaced)
        *misplaced = {};
    if (!readWhole(path, content))
        return -1;
    const std::vector<Span> items = itemSpans(content);
    const Misplaced wrong = firstMisplaced(content, items);
    if (misplaced)
        *misplaced = wrong;
    if (wrong.place != 0)
        return -1;
    return takeSpans(content, items);
}

} // namespace qv
