#include "platform/Form.h"

#include <QCloseEvent>
#include <cmath>

namespace qv {

Form::Form(App& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
{}

int Form::twipsToPixels(double twips)
{
    return int(std::lround(twips / 15.0));
}

double Form::pixelsToTwips(int pixels)
{
    return pixels * 15.0;
}

void Form::setTwipGeometry(double left, double top, double width, double height)
{
    setTwipGeometry(this, left, top, width, height);
}

void Form::setTwipGeometry(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void Form::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (!cancel)
        Form_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

} // namespace qv
