/*
 * Holds the library's end-the-process callback on a direct child of the application object, where
 * Find locates it; EndWithoutCleanUp runs the callback, then std::exit.
 */
#include "platform/window/ShutDownHook.h"

#include <QCoreApplication>

#include <cstdlib>

ShutDownHook::ShutDownHook(QObject* application, std::function<void(int)> endWithoutCleanUp)
    : QObject(application)
    , endWithoutCleanUp_(std::move(endWithoutCleanUp))
{
}

ShutDownHook* ShutDownHook::Find()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application ? application->findChild<ShutDownHook*>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
}

void ShutDownHook::EndWithoutCleanUp(int exitCode) const
{
    endWithoutCleanUp_(exitCode);
    std::exit(exitCode); // the function ends the process itself; this only keeps the promise
}
