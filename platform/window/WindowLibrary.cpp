#include "platform/window/WindowLibrary.h"

#include "platform/window/DefinitionCheck.h"
#include "platform/window/FatalError.h"
#include "platform/window/QtText.h"
#include "platform/window/QtWindow.h"
#include "platform/window/ShutDownHook.h"
#include "platform/window/SliderClickStyle.h"
#include "platform/window/StyledMessageBox.h"
#include "platform/window/WindowDisabler.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
const QString programIcon = QStringLiteral(":/texttospeech.png");
const QString simplifiedChineseFont = QStringLiteral("Noto Sans CJK SC");

// Without a Chinese locale, fontconfig falls back to Japanese glyph shapes for Han characters;
// the program's interface is Simplified Chinese whatever the user's locale says.
void AskForSimplifiedChineseGlyphs()
{
    QFont font = QApplication::font();
    QStringList families = font.families();
    if (families.isEmpty())
        families.push_back(font.family());
    families.removeAll(simplifiedChineseFont);
    families.prepend(simplifiedChineseFont);
    font.setFamilies(families);
    QApplication::setFont(font);
}
}

struct WindowLibrary::Impl {
    struct CleanUp {
        const void* routine;
        const void* subject;
        std::function<void()> run;
    };

    std::unique_ptr<QApplication> ownApplication;
    std::unique_ptr<QTranslator> qtTranslator;
    std::unique_ptr<SliderClickStyle> sliderStyle;
    // A child of the application object, which may be gone first when the application is not ours.
    QPointer<ShutDownHook> shutDownHook;
    std::vector<CleanUp> cleanUps;
    // Every window made and not yet deleted, gone ones included.
    std::vector<QPointer<QtWindow>> windows;
    QEventLoop* runningLoop = nullptr;
    bool loopStarted = false;
    bool ending = false;

    std::vector<QtWindow*> LiveWindows()
    {
        std::erase_if(windows, [](const QPointer<QtWindow>& window) { return window.isNull(); });
        std::vector<QtWindow*> live;
        for (const QPointer<QtWindow>& window : windows) {
            if (!window->IsGone())
                live.push_back(window.data());
        }
        return live;
    }

    // The window that opens a modal one: the active window of the program, or else the one shown last.
    QWidget* Opener()
    {
        const std::vector<QtWindow*> live = LiveWindows();
        const auto active = std::find(live.begin(), live.end(), QApplication::activeWindow());
        if (active != live.end())
            return *active;
        return live.empty() ? nullptr : live.back();
    }

    void OnWindowGone()
    {
        if (!ending && loopStarted && runningLoop && LiveWindows().empty())
            runningLoop->exit(0);
    }

    void Load(const WindowDefinition& definition, Modality modality)
    {
        QWidget* opener = modality == Modality::Modal ? Opener() : nullptr;
        const QPointer<QtWindow> window = new QtWindow(definition, modality, opener, sliderStyle.get());
        windows.push_back(window);
        QObject::connect(window, &QtWindow::gone, window, [this] { OnWindowGone(); });

        // The created handler may show message boxes, and so run events, even destroy the window.
        window->RaiseCreated();
        if (!window || window->IsGone())
            return;
        window->ShowCentred();
        if (modality == Modality::Modeless)
            return;

        std::vector<QWidget*> others;
        for (QtWindow* live : LiveWindows()) {
            if (live != window)
                others.push_back(live);
        }
        const WindowDisabler disabler(others);
        QEventLoop loop;
        QObject::connect(window, &QtWindow::gone, &loop, &QEventLoop::quit);
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (window && !window->IsGone())
            loop.exec();
    }

    void DeleteWindows()
    {
        for (const QPointer<QtWindow>& window : std::exchange(windows, {}))
            delete window.data();
    }

    // The orderly end. Qt itself goes too when it is the library's: left to the process's exit,
    // its global objects would be torn down under a live application.
    [[noreturn]] void End(int exitCode)
    {
        ending = true;
        // Taken out of the list first: a clean-up routine that ends the program itself does not
        // run the routines a second time.
        for (const CleanUp& cleanUp : std::exchange(cleanUps, {}))
            cleanUp.run();
        DeleteWindows();
        delete shutDownHook.data();
        if (qtTranslator)
            QCoreApplication::removeTranslator(qtTranslator.get());
        qtTranslator.reset();
        sliderStyle.reset();
        ownApplication.reset();
        std::exit(exitCode);
    }
};

WindowLibrary::WindowLibrary(int& argc, char** argv)
    : impl_(std::make_unique<Impl>())
{
    if (!QApplication::instance())
        impl_->ownApplication = std::make_unique<QApplication>(argc, argv);
    // The library decides when the program ends (the last window of the program destroyed after
    // the event loop started), not Qt, which would count message boxes as windows as well.
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    AskForSimplifiedChineseGlyphs();

    // Qt's own texts (the file dialog's) in Chinese, where the translations are installed.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get()))
        impl_->qtTranslator = std::move(translator);

    if (QFile::exists(programIcon))
        QApplication::setWindowIcon(QIcon(programIcon));
    impl_->sliderStyle = std::make_unique<SliderClickStyle>();
    impl_->shutDownHook = new ShutDownHook(QCoreApplication::instance(), [impl = impl_.get()](int exitCode) {
        impl->cleanUps.clear();
        impl->End(exitCode);
    });
}

WindowLibrary::~WindowLibrary()
{
    impl_->ending = true;
    impl_->DeleteWindows();
    delete impl_->shutDownHook.data();
    if (impl_->qtTranslator)
        QCoreApplication::removeTranslator(impl_->qtTranslator.get());
}

void WindowLibrary::AddCleanUp(const void* routine, const void* subject, std::function<void()> run)
{
    const bool known
        = std::any_of(impl_->cleanUps.begin(), impl_->cleanUps.end(), [&](const Impl::CleanUp& cleanUp) {
              return cleanUp.routine == routine && cleanUp.subject == subject;
          });
    if (!known)
        impl_->cleanUps.push_back({ routine, subject, std::move(run) });
}

void WindowLibrary::LoadStartupWindow(const WindowDefinition& definition)
{
    if (!IsBuildable(definition))
        FatalError("载入启动窗口失败", 0);
    impl_->Load(definition, Modality::Modeless);
}

void WindowLibrary::LoadWindow(const WindowDefinition& definition, Modality modality)
{
    if (!IsBuildable(definition))
        FatalError("载入窗口失败", 0);
    impl_->Load(definition, modality);
}

void WindowLibrary::Destroy(Window& window)
{
    auto* qtWindow = dynamic_cast<QtWindow*>(&window);
    if (!qtWindow)
        return;
    // Queued on the window itself: a window deleted meanwhile takes the request with it.
    QMetaObject::invokeMethod(
        qtWindow, [qtWindow] { qtWindow->DestroyNow(); }, Qt::QueuedConnection);
}

int WindowLibrary::ShowMessageBox(
    const Text& text, int style, const std::optional<Text>& caption, Window* owner)
{
    QWidget* parent = owner ? dynamic_cast<QtWindow*>(owner) : nullptr;
    return ShowStyledMessageBox(ToQString(text), style, ToQString(caption.value_or("信息：")), parent);
}

void WindowLibrary::RunEventLoop()
{
    impl_->loopStarted = true;
    if (impl_->LiveWindows().empty())
        return;
    QEventLoop loop;
    impl_->runningLoop = &loop;
    loop.exec();
    impl_->runningLoop = nullptr;
}

void WindowLibrary::EndProgram(int exitCode)
{
    impl_->End(exitCode);
}
