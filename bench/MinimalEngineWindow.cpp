// A floor for the start-up figure: the empty window with one Chinese label, after starting the
// program's text-to-speech component as the program does before its window (the speech libraries
// load with the process, the engine reads its data and lists the voices). A separate program, so
// that the plain references load none of those libraries.
#include "platform/speech/ETextToSpeech.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ETextToSpeech engine;
    engine.Create();
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal_window"));
    window.resize(552, 511);
    QLabel label(QStringLiteral("试听"), &window);
    window.show();
    return QApplication::exec();
}
