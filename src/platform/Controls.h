#pragma once

// Small helpers the windows share while building their controls and running their
// routines.

#include "platform/DroppedFailure.h" // step(), used with the controls by every window
#include "platform/Form.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qv {

// A control of type W named `name`, placed in twips on its parent.
template<class W>
W* named(QWidget* parent, const char* name, double l, double t, double w, double h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    Form::setTwipGeometry(widget, l, t, w, h);
    return widget;
}

inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h)
{
    auto* label = named<QLabel>(parent, name, l, t, w, h);
    label->setText(text);
    return label;
}

inline QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                               double h)
{
    auto* button = named<QPushButton>(parent, name, l, t, w, h);
    button->setText(text);
    return button;
}

// A picture button: a flat tool button standing for a clickable image.
inline QToolButton* makeImage(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                              double h)
{
    auto* image = named<QToolButton>(parent, name, l, t, w, h);
    image->setText(text);
    image->setAutoRaise(true);
    return image;
}

} // namespace qv
