#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace qvtest {

// A till of the shop as a program of its own (this test program started again) on
// `folder`: the start-up window's Local or Remote as the folder's settings say, the log-in
// and the float, then `sales` sales, each of `lines` scans of the item with barcode `code`
// typed into whatever holds the keyboard, Done and cash on Transaction Details, Enter on
// Transaction Complete and the manager's OK, amounts typed with `symbol`. Writes one line a
// sale: the number its first line took and the number Transaction Complete named.
std::unique_ptr<QProcess> startTillSelling(const QString& folder, int sales, int lines, const QString& code,
                                           const QString& item, const QString& symbol = QStringLiteral("."));

} // namespace qvtest
