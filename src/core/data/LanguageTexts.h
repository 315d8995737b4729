#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

// The language text table: texts 1 to 2500 of the chosen language file. Every caption,
// tooltip and message is taken from it by number.
class LanguageTexts
{
public:
    static constexpr int Count = 2500;
    static constexpr const char* DefaultLanguage = "English Default";

    LanguageTexts();

    // Text n (1-based); empty outside 1..2500.
    QString text(int n) const;
    void setText(int n, const QString& text);

    // Loads `language/<name>.txt` below `folder`. False, leaving the table unchanged, when
    // the file is missing or holds fewer than 2500 items.
    bool loadFile(const QString& path);

    // The items of a language file as the sequential reader takes them (quoted items may
    // hold commas; an unquoted item ends at a comma or the end of the line).
    static QStringList parseItems(const QByteArray& content);

private:
    QVector<QString> m_texts;
};

} // namespace qv
