#pragma once

// The two decimal symbols every money path is run under, as a test's data rows.

#include <QString>
#include <QTest>

namespace qvtest {

// A data column `column` of QString: the decimal point (row "point"), then the comma
// (row "comma").
inline void bothDecimalSymbols(const char* column = "symbol")
{
    QTest::addColumn<QString>(column);
    QTest::newRow("point") << QStringLiteral(".");
    QTest::newRow("comma") << QStringLiteral(",");
}

} // namespace qvtest
