#pragma once

// The controls the preference pages are built of, placed in twips as on the design screen.

#include "platform/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>

#include <functional>

namespace qv::pagecontrols {

// The frame a tab of the tab strip shows: all tabs' frames lie at one place and size.
inline QFrame* tabFrame(QWidget* parent, const char* name)
{
    auto* f = named<QFrame>(parent, name, 120, 600, 9360, 5760);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

inline QCheckBox* check(QWidget* parent, const char* name, const char* caption, double l, double t, double w = 3000)
{
    auto* c = named<QCheckBox>(parent, name, l, t, w, 330);
    c->setText(QString::fromLatin1(caption));
    return c;
}

// A label whose text wraps within its width.
inline QLabel* note(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h)
{
    QLabel* label = makeLabel(parent, name, text, l, t, w, h);
    label->setWordWrap(true);
    return label;
}

// A text box; `maxLength` 0 takes any length.
inline QLineEdit* box(QWidget* parent, const char* name, double l, double t, double w = 900, int maxLength = 0)
{
    auto* e = named<QLineEdit>(parent, name, l, t, w, 330);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A combo box; an editable one keeps what is typed without adding it to its list.
inline QComboBox* combo(QWidget* parent, const char* name, double l, double t, double w = 1800, bool editable = true)
{
    auto* c = named<QComboBox>(parent, name, l, t, w, 330);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// An emptied box takes `fallback()` at once.
inline void whenEmptied(QLineEdit* e, std::function<QString()> fallback)
{
    QObject::connect(e, &QLineEdit::textChanged, e, [e, fallback = std::move(fallback)](const QString& text) {
        if (text.isEmpty())
            e->setText(fallback());
    });
}

// Fill Fonts: the box lists `families`, in their order, under the hourglass; the font
// name it shows stays as it was.
inline void fillFonts(QComboBox* box, const QStringList& families)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString shown = box->currentText();
    {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(families);
        box->setEditText(shown);
    }
    QApplication::restoreOverrideCursor();
}

} // namespace qv::pagecontrols
