#include "platform/DroppedFailure.h"
#include "platform/AssumedAnswer.h"

#include <QFileInfo>

namespace qv {

Q_LOGGING_CATEGORY(droppedFailures, "qv.dropped")

QString routineName(const std::source_location& where)
{
    // The compiler's name reads "void qv::Form3::Form_Load()", or for a lambda inside
    // it "qv::Form3::Form_Load()::<lambda()>": the routine is the name before the first
    // parenthesis, after the return type.
    QString name = QString::fromUtf8(where.function_name());
    const qsizetype open = name.indexOf(QLatin1Char('('));
    if (open >= 0)
        name.truncate(open);
    // A return type ends at the last space outside template brackets.
    int depth = 0;
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('>'))
            ++depth;
        else if (c == QLatin1Char('<'))
            --depth;
        else if (c == QLatin1Char(' ') && depth == 0) {
            name.remove(0, i + 1);
            break;
        }
    }
    if (name.startsWith(QLatin1String("qv::")))
        name.remove(0, 4);
    return name;
}

void logDroppedFailure(const QString& error, const std::source_location& where)
{
    qCWarning(droppedFailures).noquote().nospace()
        << routineName(where) << " (" << QFileInfo(QString::fromUtf8(where.file_name())).fileName() << ':'
        << where.line() << "): " << error;
}

void logAssumedAnswer(const std::exception& error, const QString& asked, const QString& assumed,
                      const std::source_location& where)
{
    logDroppedFailure(QStringLiteral("%1 could not be asked, taken as: %2: %3")
                          .arg(asked, assumed, QString::fromUtf8(error.what())),
                      where);
}

} // namespace qv
