#include "core/data/LanguageTexts.h"

#include <QFile>

namespace qv {

LanguageTexts::LanguageTexts()
    : m_texts(Count + 1)
{}

QString LanguageTexts::text(int n) const
{
    if (n < 1 || n > Count)
        return {};
    return m_texts[n];
}

void LanguageTexts::setText(int n, const QString& text)
{
    if (n >= 1 && n <= Count)
        m_texts[n] = text;
}

QStringList LanguageTexts::parseItems(const QByteArray& content)
{
    Q_UNUSED(content);
    return {};
}

bool LanguageTexts::loadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList items = parseItems(f.readAll());
    if (items.size() < Count)
        return false;
    for (int i = 0; i < Count; ++i) {
        if (items[i].size() > 6)
            m_texts[i + 1] = items[i].mid(6);
    }
    return true;
}

} // namespace qv
