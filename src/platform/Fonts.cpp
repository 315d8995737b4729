#include "platform/Fonts.h"

#include <QFont>

#include <mutex>

namespace qv {

namespace {

struct Substitution
{
    const char* name;
    QStringList families; // first installed one wins
};

const std::vector<Substitution>& substitutions()
{
    // "Liberation Sans Narrow" comes with fonts-liberation (version 1); where it is
    // missing the normal width is the nearest stand-in.
    static const std::vector<Substitution> list{
        {"Arial", {QStringLiteral("Liberation Sans")}},
        {"Arial Narrow", {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans")}},
        {"Times New Roman", {QStringLiteral("Liberation Serif")}},
        {"MS Serif", {QStringLiteral("Liberation Serif")}},
    };
    return list;
}

} // namespace

void setupFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Substitution& s : substitutions())
            QFont::insertSubstitutions(QString::fromLatin1(s.name), s.families);
    });
}

QStringList substitutedFontNames()
{
    QStringList names;
    for (const Substitution& s : substitutions())
        names << QString::fromLatin1(s.name);
    return names;
}

} // namespace qv
