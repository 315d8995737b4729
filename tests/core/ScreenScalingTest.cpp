/*
 * Runs ScaleFormToScreen on a window laid out for 640 x 480 and checks where its widgets end up,
 * how large their fonts become and which layout scale is stored. A window is built, scaled to a
 * screen size passed in as an argument, then compared with rectangles worked out from the design.
 * The application's runtime state carries the width factor and the flag PrintMultChosen from one
 * call to the next, so the order of calls within a test matters. A new application is made before
 * each test row, so nothing carries over between rows. The bands that turn a width factor into a
 * layout scale are also tested directly.
 */
#include "core/ScreenScaling.h"
#include "core/data/RuntimeState.h"
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "support/TestApp.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;

namespace {

// A window as designed for 640 x 480: boxes, a label, a button, combos, a line and a
// frame with a label inside.
struct DesignWindow
{
    // Held by value, so destroying the struct destroys the window and, through Qt's parent
    // ownership, the widgets that the raw pointers below refer to.
    QWidget window;
    QLineEdit* text1;
    QLabel* label1;
    QPushButton* command1;
    QComboBox* combo1;
    QComboBox* combo2;
    QFrame* line1;
    QFrame* frame1;
    QLabel* label2;
    // Two keys side by side and one under them, meeting edge to edge, as on a keypad.
    QPushButton* key1;
    QPushButton* key2;
    QPushButton* key3;
    // A caption built without a name beside its box.
    QLabel* caption;

    DesignWindow()
    {
        window.setGeometry(40, 20, 400, 300);
        text1 = add<QLineEdit>(&window, "Text1", QRect(10, 20, 100, 20));
        label1 = add<QLabel>(&window, "Label1", QRect(10, 50, 80, 16));
        command1 = add<QPushButton>(&window, "Command1", QRect(200, 200, 80, 40));
        combo1 = add<QComboBox>(&window, "Combo1", QRect(120, 20, 100, 22));
        combo2 = add<QComboBox>(&window, "Combo2", QRect(120, 60, 100, 80));
        // combo1 has no such property. The test expects combo2 to stay exactly as designed, while
        // combo1 moves and widens.
        combo2->setProperty("Style", 1);
        line1 = add<QFrame>(&window, "Line1", QRect(0, 150, 400, 2));
        // Both line1 and frame1 are QFrame objects, yet line1 must stay put and frame1 must scale,
        // so the class alone cannot decide how a frame is treated.
        line1->setFrameShape(QFrame::HLine);
        frame1 = add<QFrame>(&window, "Frame1", QRect(200, 40, 160, 120));
        label2 = add<QLabel>(frame1, "Label2", QRect(8, 16, 60, 16));
        key1 = add<QPushButton>(&window, "Key1", QRect(11, 171, 11, 11));
        key2 = add<QPushButton>(&window, "Key2", QRect(22, 171, 11, 11));
        key3 = add<QPushButton>(&window, "Key3", QRect(11, 182, 11, 11));
        caption = add<QLabel>(&window, "", QRect(10, 80, 80, 16));
        // An explicit 8 points gives the font checks a known starting size, whatever the
        // platform's default font is.
        for (QWidget* w : {static_cast<QWidget*>(text1), static_cast<QWidget*>(label1),
                           static_cast<QWidget*>(command1), static_cast<QWidget*>(label2)}) {
            QFont f = w->font();
            f.setPointSizeF(8);
            w->setFont(f);
        }
    }

    // The geometry is relative to the parent, so label2's rectangle is measured from the corner of
    // frame1, not from the window.
    template<class W>
    static W* add(QWidget* parent, const char* name, const QRect& r)
    {
        auto* w = new W(parent);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(r);
        return w;
    }
};

} // namespace

class ScreenScalingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TestApp> t;

    // Reads the value straight from the Prefs database with SQL, so the tests see what was really
    // written to the file. The settings object is only asked which table and field hold it.
    QString storedLayoutScale()
    {
        const auto [table, field] = t->app().settings().location(QStringLiteral("ScreenLayoutScale"));
        return t->db(DataFile::Prefs)
            .scalar(QStringLiteral("SELECT %1 FROM %2").arg(quoteIdentifier(field), quoteIdentifier(table)))
            .toString();
    }

private slots:
    void init()
    {
        // Qt Test calls init before every data row, so the flag and the stored scale start afresh
        // for each screen size.
        t = std::make_unique<qvtest::TestApp>();
        if (t->app().settings().location(QStringLiteral("ScreenLayoutScale")).first.isEmpty())
            QSKIP("the print settings table is not declared yet");
    }
    void cleanup() { t.reset(); }

    // The factors are width / 640 and height / 480: 800 x 600 gives 1.25 for both. An empty
    // layoutScale means that the stored value must not change and PrintMultChosen must stay 0.
    void scalesWindowsAndWritesTheLayoutScaleOnce_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        QTest::addColumn<QString>("layoutScale");

        // The design size stores "1" although layoutScaleFor(1.0f) returns an empty string, so
        // this case does not come from a band.
        QTest::newRow("640x480") << QSize(640, 480) << 1.0 << 1.0 << "1";
        QTest::newRow("800x600") << QSize(800, 600) << 1.25 << 1.25 << "1.25";
        QTest::newRow("1024x768") << QSize(1024, 768) << 1.6 << 1.6 << "1.6";
        QTest::newRow("1152x864") << QSize(1152, 864) << 1.8 << 1.8 << "1.8";
        // The height factor is about 2.13 here, but the stored scale follows the width factor, 2.
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 2.0 << 1024.0 / 480 << "2";
        QTest::newRow("on the 1.3 bound") << QSize(832, 624) << 1.3 << 1.3 << "";
        // A width factor of 1 is not enough to store "1": with 600 / 480 = 1.25 for the height,
        // nothing is written.
        QTest::newRow("design width, other height") << QSize(640, 600) << 1.0 << 1.25 << "";
        QTest::newRow("wider than any band") << QSize(1920, 1080) << 3.0 << 2.25 << "";
    }

    void scalesWindowsAndWritesTheLayoutScaleOnce()
    {
        QFETCH(QSize, screen);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        QFETCH(QString, layoutScale);
        // Must be read before scaling, as the rows without a layout scale compare the stored value
        // with this one.
        const QString before = storedLayoutScale();

        DesignWindow d;
        ScaleFormToScreen(t->app(), d.window, screen);
        RuntimeState& s = t->app().state();
        QCOMPARE(float(s.ScreenScaleX), float(scaleX));
        QCOMPARE(storedLayoutScale(), layoutScale.isEmpty() ? before : layoutScale);
        QCOMPARE(s.PrintMultChosen, qint16(layoutScale.isEmpty() ? 0 : 1));

        // Scaled by its edges, so that what meets on the design meets once scaled.
        auto r = [&](int x, int y, int w, int h) {
            // With factor 1.6, key1 spans 11 to 22, which become 17.6 and 35.2, rounded to 18 and
            // 35, so its width is 17. Rounding the width by itself would give 18 and push key1 one
            // pixel over key2, which starts at 35.
            const int left = qRound(x * scaleX);
            const int top = qRound(y * scaleY);
            return QRect(left, top, qRound((x + w) * scaleX) - left, qRound((y + h) * scaleY) - top);
        };
        // True as soon as one factor differs from 1, so 640 x 600 counts as moved: its heights and
        // vertical positions change while its widths stay.
        const bool moved = !(scaleX == 1.0 && scaleY == 1.0);
        QCOMPARE(d.window.geometry(), moved ? r(40, 20, 400, 300) : QRect(40, 20, 400, 300));
        QCOMPARE(d.text1->geometry(), moved ? r(10, 20, 100, 20) : QRect(10, 20, 100, 20));
        QCOMPARE(d.command1->geometry(), moved ? r(200, 200, 80, 40) : QRect(200, 200, 80, 40));
        QCOMPARE(d.frame1->geometry(), moved ? r(200, 40, 160, 120) : QRect(200, 40, 160, 120));
        QCOMPARE(d.label2->geometry(), moved ? r(8, 16, 60, 16) : QRect(8, 16, 60, 16)); // inside the frame
        // Keys that meet on the design meet once scaled: none lies over its neighbour.
        QCOMPARE(d.key2->x(), d.key1->geometry().right() + 1);
        // QRect::bottom() is y + height - 1, just as right() is x + width - 1, so adding 1 gives
        // the first pixel of the neighbour.
        QCOMPARE(d.key3->y(), d.key1->geometry().bottom() + 1);
        QCOMPARE(d.key3->width(), d.key1->width());
        // A caption without a name moves with the rest.
        QCOMPARE(d.caption->geometry(), moved ? r(10, 80, 80, 16) : QRect(10, 80, 80, 16));
        // A combo keeps its height; a simple combo and a line keep everything.
        const QRect c1 = r(120, 20, 100, 22);
        // At 1.25 the combo goes to (150, 25) with width 125 and stays 22 high, where scaling its
        // edges would have made it 28.
        QCOMPARE(d.combo1->geometry(), moved ? QRect(c1.x(), c1.y(), c1.width(), 22) : QRect(120, 20, 100, 22));
        QCOMPARE(d.combo2->geometry(), QRect(120, 60, 100, 80));
        QCOMPARE(d.line1->geometry(), QRect(0, 150, 400, 2));
        // Fonts of text boxes and labels grow with the width; buttons keep theirs.
        const double grown = moved ? 8 * scaleX : 8;
        // Only the width factor counts for fonts: 640 x 600 leaves them at 8 points, and 1280 x
        // 1024 gives 16.
        QCOMPARE(float(d.text1->font().pointSizeF()), float(grown));
        QCOMPARE(float(d.label1->font().pointSizeF()), float(grown));
        QCOMPARE(float(d.label2->font().pointSizeF()), float(grown));
        QCOMPARE(float(d.command1->font().pointSizeF()), 8.0f);
    }

    // Both windows share one application, so the second call finds the scale already chosen. On a
    // fresh application 1024 x 768 would store "1.6".
    void laterWindowsOnlyScale()
    {
        DesignWindow first;
        ScaleFormToScreen(t->app(), first.window, QSize(800, 600));
        QCOMPARE(storedLayoutScale(), QStringLiteral("1.25"));

        // A screen change while running: the next window scales to it, the scale stays.
        DesignWindow second;
        ScaleFormToScreen(t->app(), second.window, QSize(1024, 768));
        QCOMPARE(storedLayoutScale(), QStringLiteral("1.25"));
        QCOMPARE(second.text1->geometry(), QRect(16, 32, 160, 32));
        // The width factor in the state follows the latest call, even though the stored layout
        // scale does not.
        QCOMPARE(float(t->app().state().ScreenScaleX), 1.6f);
    }

    // A factor outside the bands must not use up the single choice: the flag stays 0 after 1.3,
    // and the next window, at 1.25, still sets the scale.
    void factorOutsideTheBandsLeavesTheChoiceToALaterCall()
    {
        DesignWindow first;
        ScaleFormToScreen(t->app(), first.window, QSize(832, 624)); // exactly 1.3
        QCOMPARE(t->app().state().PrintMultChosen, qint16(0));
        DesignWindow second;
        ScaleFormToScreen(t->app(), second.window, QSize(800, 600));
        QCOMPARE(t->app().state().PrintMultChosen, qint16(1));
        QCOMPARE(storedLayoutScale(), QStringLiteral("1.25"));
    }

    // Anything inside a band gives that band's fixed text, so 1.01 yields "1.25", while the bounds
    // 1.0, 1.7 and 2.1 yield nothing. The arguments are floats, and 2.1f lies slightly below the
    // double 2.1, so a comparison with a double bound of 2.1 would wrongly let it into the band of
    // "2".
    void bands()
    {
        QCOMPARE(layoutScaleFor(1.0f), QString());
        QCOMPARE(layoutScaleFor(1.01f), QStringLiteral("1.25"));
        QCOMPARE(layoutScaleFor(1.7f), QString());
        QCOMPARE(layoutScaleFor(1.75f), QStringLiteral("1.8"));
        QCOMPARE(layoutScaleFor(2.09f), QStringLiteral("2"));
        QCOMPARE(layoutScaleFor(2.1f), QString());
    }
};

QV_TEST(ScreenScalingTest)
#include "ScreenScalingTest.moc"
