// The reference for a program's start: a bare Qt Widgets window, shown as soon as the
// application object exists. With --text-box it holds one empty text box, which lays out
// its text as it is made and so loads the fonts before the window is shown, as a program's
// first window with a text box does.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    const bool textBox = argc > 1 && std::strcmp(argv[1], "--text-box") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    if (textBox)
        new QLineEdit(&window);
    window.show();
    return application.exec();
}
