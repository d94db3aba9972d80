#include "VorlanRX47UpdaterApplication.h"

#include "MainComponent.h"

const juce::String VorlanRX47UpdaterApplication::getApplicationName() { return JUCE_APPLICATION_NAME_STRING; }
const juce::String VorlanRX47UpdaterApplication::getApplicationVersion() { return JUCE_APPLICATION_VERSION_STRING; }
bool VorlanRX47UpdaterApplication::moreThanOneInstanceAllowed() { return false; }

void VorlanRX47UpdaterApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " Version " + getApplicationVersion(), environment, presentation);
    presentation.attachNoticesTo (*mainWindow);

    if (WineRepaintPump::isRunningUnderWine())
        wineRepaintPump = std::make_unique<WineRepaintPump>();
}

void VorlanRX47UpdaterApplication::shutdown()
{
    // Also reached in a refused second copy, which never had a window.
    wineRepaintPump = nullptr;
    mainWindow = nullptr;
}

VorlanRX47UpdaterApplication::MainWindow::MainWindow (juce::String name, UpdateEnvironment& environment, Presentation& presentation)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons,
                      false)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (environment, presentation), true);
    centreWithSize (getWidth(), getHeight());
    // The system's window is made only now, at its final size: made earlier, it would state its
    // first size as its fixed one, and a window manager that reads that too early keeps the
    // window at it.
    addToDesktop();
    setVisible (true);
}

void VorlanRX47UpdaterApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
