#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv {

class App;

// How one window's panel buttons differ from the common ones. The defaults are the
// common panel: Hide hides, Quit ends the wizard and hides, the arrows slide, the
// picture toggles the size.
struct WizardPanelOptions
{
    // Hide also ends the wizard (`WizardActive` = 0).
    bool hideEndsWizard = false;
    // false: Quit only hides the panel and the wizard goes on.
    bool quitEndsWizard = true;
    // false: the window has no Hide handler; the button does nothing.
    bool hideHandler = true;
    // false: the size picture does nothing.
    bool sizeToggle = true;
    // false: none of the five buttons does anything.
    bool handlers = true;
    // A further step of the window's own Hide or Quit, run after the common one
    // (the between-sales window focuses its OK on Hide and shows its start image on Quit).
    std::function<void()> afterHide;
    std::function<void()> afterQuit;
};

// The guided-help panel `Frame1000`: a small movable panel that shows, while the wizard
// runs, the step text of the chosen topic on the window that carries it. Its caption is
// the topic; `Text1000` holds the step text; Hide (`Command1000`), Quit (`Command1001`),
// ">" (`Command1002`) and "<" (`Command1003`) and the size picture `Image1000`
// ("Click Wizard to resize") act on it.
//
// The host window creates it as a child and places it in twips. The panel keeps its
// place and size in twips as single-precision values, so a size it set itself compares
// exactly with 735 x `ScreenScaleX`; when something else moves or sizes it (the screen
// scaling of the window), it reads its twips back from its pixels.
class WizardPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr float LargeWidth = 2775.0f;
    static constexpr float LargeHeight = 1815.0f;
    static constexpr float SmallWidth = 735.0f;
    static constexpr float SmallHeight = 855.0f;
    static constexpr float SlideStep = 500.0f; // twips per step of a slide
    static constexpr int SlidePauseMs = 10;    // pause after each step

    WizardPanel(App& app, QWidget* parent, WizardPanelOptions options = {});
    ~WizardPanel() override;

    const WizardPanelOptions& options() const { return m_options; }
    void setOptions(WizardPanelOptions options) { m_options = std::move(options); }

    // ---- Place and size, in twips of the host -------------------------------------------
    void place(double left, double top, double width = LargeWidth, double height = LargeHeight);
    float twipLeft() const;
    float twipTop() const;
    float twipWidth() const;
    float twipHeight() const;
    void setTwipLeft(float left);
    void setTwipSize(float width, float height);
    // The width of the area the panel slides across (its parent), in twips.
    float hostWidth() const;

    // ---- Content -----------------------------------------------------------------------
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString stepText() const;
    void setStepText(const QString& text);
    // The step text's point size by the screen factor (see wizardStepFontSize); a factor
    // of 1 or below keeps the size it has.
    void applyStepFontSize(double screenScaleX);
    // Shows the panel in front of its siblings and paints it at once.
    void showAndRefresh();

    // ---- The buttons ---------------------------------------------------------------------
    void Command1000_Click(); // Hide
    void Command1001_Click(); // Quit
    void Command1002_Click(); // slide to the right edge
    void Command1003_Click(); // slide to the left edge
    void Image1000_Click();   // toggle small and large

    QPlainTextEdit* Text1000 = nullptr;
    QPushButton* Command1000 = nullptr;
    QPushButton* Command1001 = nullptr;
    QPushButton* Command1002 = nullptr;
    QPushButton* Command1003 = nullptr;
    QToolButton* Image1000 = nullptr;

signals:
    // Each 500-twip step of a slide, with the new left position (before the final alignment).
    void slideStepped(float left);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void applyTwips();
    void syncFromPixels() const;
    void pauseAfterStep();

    App& m_app;
    WizardPanelOptions m_options;
    QString m_caption;
    mutable float m_left = 0;
    mutable float m_top = 0;
    mutable float m_width = LargeWidth;
    mutable float m_height = LargeHeight;
    mutable QRect m_applied; // the pixel geometry the twips above were last applied as
};

// The step text's point size by the horizontal screen factor: above 1.9: 7; above 1.3:
// 8; above 1: 9; 1 or below: nullopt (the design size stays). The limits are the
// single-precision values.
std::optional<int> wizardStepFontSize(double screenScaleX);

// Paragraphs of a step text, joined by a blank line.
QString wizardParagraphs(const QStringList& paragraphs);
// The language texts by number, joined by a blank line.
QString wizardParagraphs(App& app, std::initializer_list<int> texts);

// True when `topic` is the language text of one of the numbers. An empty topic (no
// wizard chosen yet) is none of them.
bool wizardTopicIs(App& app, const QString& topic, const QList<int>& texts);

// The topics the windows of a sale in progress (the Price Computer, Transaction Details)
// do not serve: those of the back office and of the windows the wizard has left behind.
// On one of them the wizard ends there.
const QList<int>& saleEntryTopicsNotServed();

// Whether the window serves a topic: true for a topic that ends the wizard there.
using WizardTopicEnds = std::function<bool(const QString& topic)>;
// The window's step text for a topic and step; nullopt leaves the text as it was.
using WizardStepText = std::function<std::optional<QString>(const QString& topic, int step)>;

// The common `ShowWizardPanel` of the panel windows:
// 1. a topic the window does not serve ends the wizard (`WizardActive` = 0) and hides
//    the panel;
// 2. with `WizardActive` 0 nothing else happens (the panel keeps its visibility);
// 3. otherwise the panel is shown and refreshed, its step-text size set by the screen
//    factor, its caption set to `WizardTopic` and its step text to the window's text for
//    the topic and `WizardStep` (a topic without text leaves it as it was).
// Returns true when step 3 ran.
bool ShowWizardPanel(App& app, WizardPanel& panel, const WizardTopicEnds& topicEnds, const WizardStepText& stepText);
// The same with the topics not served given as language text numbers.
bool ShowWizardPanel(App& app, WizardPanel& panel, const QList<int>& topicsNotServed, const WizardStepText& stepText);

} // namespace qv
