/*
 * Fails the running test when the scripted dialogs hold message numbers from the start, and
 * otherwise clears their record.
 */
#include "support/StartNotices.h"
#include "support/TestApp.h"

#include <QList>
#include <QTest>

namespace qvtest {

bool startNoticesAnswered(TestApp& t)
{
    const QList<int> said = t.dialogs().messageNumbers();
    if (!said.isEmpty()) {
        // qFail records the failure but does not end the test function, so the caller must stop on
        // the false answer.
        QTest::qFail(qPrintable(QStringLiteral("the start said %1").arg([&] {
                         QStringList numbers;
                         for (int n : said)
                             numbers << QString::number(n);
                         return numbers.join(QStringLiteral(", "));
                     }())),
                     __FILE__, __LINE__);
        return false;
    }
    t.dialogs().clear();
    return true;
}

} // namespace qvtest
