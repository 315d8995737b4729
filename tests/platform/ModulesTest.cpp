#include "platform/Modules.h"
#include "platform/modules/SerialModule.h"
#include "platform/modules/SoundModule.h"
#include "reports/modules/XlsxModule.h"
#include "utility/modules/NetworkModule.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace qv;

class ModulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Every module the programs use is built where they find it, with its entry.
    void theBuiltModulesAreFound_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("sounds") << QByteArray(QV_SOUND_MODULE) << QByteArray(QV_SOUND_ENTRY);
        QTest::newRow("serial ports") << QByteArray(QV_SERIAL_MODULE) << QByteArray(QV_SERIAL_ENTRY);
        QTest::newRow("workbooks") << QByteArray(QV_XLSX_MODULE) << QByteArray(QV_XLSX_ENTRY);
        QTest::newRow("downloads") << QByteArray(QV_NETWORK_MODULE) << QByteArray(QV_NETWORK_ENTRY);
    }
    void theBuiltModulesAreFound()
    {
        QFETCH(QByteArray, module);
        QFETCH(QByteArray, symbol);
        QString error;
        QVERIFY2(Modules::entry(module.constData(), symbol.constData(), &error), qPrintable(error));
        // Asked again, the loaded module answers.
        QVERIFY(Modules::entry(module.constData(), symbol.constData()));
    }

    // A module or an entry that is not there gives nothing and says why, never a crash.
    void aMissingModuleOrEntryIsNamed()
    {
        QString error;
        QVERIFY(!Modules::entry("qvnosuchmodule", "qvEntry", &error));
        QVERIFY2(error.contains(QLatin1String("libqvnosuchmodule.so")), qPrintable(error));
        error.clear();
        QVERIFY(!Modules::entry(QV_SERIAL_MODULE, "qvNoSuchEntry", &error));
        QVERIFY2(error.contains(QLatin1String("qvNoSuchEntry")), qPrintable(error));
    }
};

QV_TEST(ModulesTest)
#include "ModulesTest.moc"
