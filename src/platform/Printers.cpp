/*
 * Answers questions about printers and print fonts from what the system reports at that moment,
 * keeping nothing between calls. A position is therefore good only while the printer list stays as
 * it was.
 */
#include "platform/Printers.h"

#include "platform/Fonts.h"

#include <QFontDatabase>

namespace qv::Printers {

QStringList names()
{
    QStringList list;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& p : printers)
        list << p.printerName();
    return list;
}

std::optional<QPrinterInfo> at(int index)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (index < 0 || index >= printers.size())
        return std::nullopt;
    return printers.at(index);
}

std::optional<QPrinterInfo> fromText(const QString& indexText)
{
    bool ok = false;
    const int index = indexText.trimmed().toInt(&ok);
    // Empty text, "1.5" and a number too big for int all end here; "-1" parses and is turned away
    // by at().
    if (!ok)
        return std::nullopt;
    return at(index);
}

int defaultIndex()
{
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull())
        return -1;
    // indexOf also gives -1 when the default printer's name is not in the list.
    return int(names().indexOf(def.printerName()));
}

QStringList fontFamilies()
{
    setupFontSubstitutions();
    QStringList families = QFontDatabase::families();
    for (const QString& name : substitutedFontNames()) {
        if (!families.contains(name, Qt::CaseInsensitive))
            families << name;
    }
    families.sort(Qt::CaseInsensitive);
    return families;
}

} // namespace qv::Printers
