// The references for the start-up figure: a Qt Widgets program that shows one empty window of the
// main window's size, and nothing else; with --text, the same window showing one short Chinese
// label, which is the least a window with Chinese text costs (the font set-up comes with it).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal_window"));
    window.resize(552, 511);
    QLabel label(&window);
    if (QApplication::arguments().contains(QStringLiteral("--text")))
        label.setText(QStringLiteral("试听"));
    window.show();
    return QApplication::exec();
}
