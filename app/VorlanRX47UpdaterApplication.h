/*
 * Holds together what the updater needs for as long as it runs. Start-up builds the window on the
 * environment and presentation kept here, then names that window as the owner of the
 * presentation's notices; shutdown destroys the window first-hand, before the members themselves
 * go.
 */
#pragma once

#include "SystemEnvironment.h"
#include "SystemPresentation.h"
#include "WineRepaintPump.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's one application object: single instance, one window, one way out.
class VorlanRX47UpdaterApplication : public juce::JUCEApplication
{
public:
    VorlanRX47UpdaterApplication() = default;
    ~VorlanRX47UpdaterApplication() override = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (juce::String name, UpdateEnvironment& environment, Presentation& presentation);
        ~MainWindow() override = default;

        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    // Declared before the window, which is given references to both: members are destroyed in
    // reverse order, so these outlive it.
    SystemEnvironment environment;
    SystemPresentation presentation;
    std::unique_ptr<MainWindow> mainWindow;
    // Stays null unless the program runs under Wine.
    std::unique_ptr<WineRepaintPump> wineRepaintPump;
};
