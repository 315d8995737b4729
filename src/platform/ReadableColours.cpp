/*
 * Keeps text legible by measuring contrast from luminance and by setting one grey for disabled
 * text across the application. luminanceOf feeds both textColourOn and contrastRatio, and
 * readableTextColour joins those two.
 */
#include "platform/ReadableColours.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace qv {

void setupReadableColours()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // 5:1 on the window grey, 6:1 on white.
    const QColor disabledText(0x64, 0x64, 0x64);
    QPalette palette = QApplication::palette();
    bool changed = false;
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        if (palette.color(QPalette::Disabled, role) != disabledText) {
            palette.setColor(QPalette::Disabled, role, disabledText);
            changed = true;
        }
    }
    // A second call finds the colours in place and spares the widgets another palette change.
    if (changed)
        QApplication::setPalette(palette);
}

QColor warningRed()
{
    return QColor(0x99, 0x00, 0x00);
}

namespace {

// The relative luminance of the WCAG formula.
double luminanceOf(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

// The threshold solves 1.05 / (L + 0.05) = (L + 0.05) / 0.05, which gives L of about 0.179.
QColor textColourOn(const QColor& background)
{
    // The luminance at which black and white stand out equally.
    return luminanceOf(background) > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminanceOf(a);
    const double lb = luminanceOf(b);
    // Larger over smaller, so the argument order does not matter: from 1 for equal luminance to
    // 1.05 / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColour(const QColor& text, const QColor& background, double minimum)
{
    return contrastRatio(text, background) >= minimum ? text : textColourOn(background);
}

} // namespace qv
