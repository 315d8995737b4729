#include "support/StartNotices.h"
#include "support/ServerStore.h"
#include "support/TestApp.h"

#include "core/data/Settings.h"

#include <QList>
#include <QTest>

namespace qvtest {

bool startNoticesAnswered(TestApp& t)
{
    const bool levelsKept = t.app().settings().flag(QStringLiteral("InventoryLevelsOn"));
    const QList<int> said = t.dialogs().messageNumbers();
    // One a start: a test's fixture may start the shop more than once.
    const bool asMet = onServerStore() && !levelsKept ? !said.isEmpty() && said.count(1221) == said.size() : said.isEmpty();
    if (!asMet) {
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
