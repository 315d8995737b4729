#include "core/data/LanguageTexts.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// The items of a language file's text in order, as views into it.
std::vector<QStringView> itemsOf(const QString& s)
{
    std::vector<QStringView> items;
    items.reserve(LanguageTexts::Count + 16);
    const QStringView all(s);
    const qsizetype n = s.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const auto isLineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isBlank(s[i]))
            ++i;
        if (i < n && s[i] == u'"') {
            const qsizetype start = i + 1;
            qsizetype close = s.indexOf(u'"', start);
            if (close < 0)
                close = n;
            items.push_back(all.mid(start, close - start));
            // Anything between the closing quote and the delimiter is passed over.
            i = close + 1;
            while (i < n && s[i] != u',' && !isLineEnd(s[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != u',' && !isLineEnd(s[i]))
                ++i;
            items.push_back(all.mid(start, i - start));
        }
        if (i >= n)
            break;
        if (s[i] == u',') {
            ++i;
            // A comma at the very end of the file still ends an (empty) item after it;
            // a comma before a line end leaves an empty item that the line end closes.
            if (i >= n)
                items.push_back(QStringView());
            continue;
        }
        // One line end: CR LF, LF or CR.
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            i += 2;
        else
            ++i;
    }
    return items;
}

} // namespace

LanguageTexts::LanguageTexts()
    : m_texts(Count + 1)
{}

QString LanguageTexts::text(int n) const
{
    if (n < 1 || n > Count)
        return {};
    return m_texts[n].isEmpty() ? builtInText(n) : m_texts[n];
}

QString LanguageTexts::loadedText(int n) const
{
    if (n < 1 || n > Count)
        return {};
    return m_texts[n];
}

QString LanguageTexts::shippedFolder()
{
    return QStringLiteral(":/language");
}

QString LanguageTexts::builtInText(int n)
{
    // Read once from the copy of "English Default.txt" built into the program.
    static const QVector<QString> english = [] {
        QVector<QString> texts(Count + 1);
        QFile f(shippedFolder() + QLatin1Char('/') + QLatin1String(DefaultLanguage) + QStringLiteral(".txt"));
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = decodeWindows1252(f.readAll());
            const std::vector<QStringView> items = itemsOf(text);
            for (int i = 0; i < Count && i < int(items.size()); ++i) {
                if (items[i].size() > LeadLength)
                    texts[i + 1] = items[i].mid(LeadLength).toString();
            }
        }
        return texts;
    }();
    if (n < 1 || n > Count)
        return {};
    return english[n];
}

void LanguageTexts::setText(int n, const QString& text)
{
    if (n >= 1 && n <= Count)
        m_texts[n] = text;
}

QString LanguageTexts::decodeWindows1252(const QByteArray& bytes)
{
    // 0x80..0x9F; the rest of the code page is Latin-1.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QStringList LanguageTexts::parseItems(const QByteArray& content)
{
    return parseItems(decodeWindows1252(content));
}


QStringList LanguageTexts::parseItems(const QString& s)
{
    QStringList items;
    for (QStringView item : itemsOf(s))
        items << item.toString();
    return items;
}

int LanguageTexts::takeItems(const std::vector<QStringView>& items)
{
    // Each text made once, straight from the file's text.
    const int taken = static_cast<int>(std::min<qsizetype>(qsizetype(items.size()), Count));
    for (int i = 0; i < taken; ++i) {
        if (items[i].size() > LeadLength)
            m_texts[i + 1] = items[i].mid(LeadLength).toString();
    }
    return taken;
}

int LanguageTexts::applyItems(const QStringList& items)
{
    const int taken = static_cast<int>(std::min<qsizetype>(items.size(), Count));
    for (int i = 0; i < taken; ++i) {
        if (items[i].size() > LeadLength)
            m_texts[i + 1] = items[i].mid(LeadLength);
    }
    return taken;
}

namespace {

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

bool LanguageTexts::loadFile(const QString& path, int* itemCount)
{
    QByteArray content;
    if (itemCount)
        *itemCount = -1;
    if (!readWhole(path, content))
        return false;
    const QString text = decodeWindows1252(content);
    std::vector<QStringView> items = itemsOf(text);
    while (items.size() > std::size_t(Count) && items.back().trimmed().isEmpty())
        items.pop_back();
    if (itemCount)
        *itemCount = int(items.size());
    if (items.size() != std::size_t(Count))
        return false;
    takeItems(items);
    return true;
}

void LanguageTexts::clear()
{
    for (QString& t : m_texts)
        t.clear();
}

int LanguageTexts::applyFile(const QString& path)
{
    QByteArray content;
    if (!readWhole(path, content))
        return -1;
    const QString text = decodeWindows1252(content);
    return takeItems(itemsOf(text));
}

} // namespace qv
