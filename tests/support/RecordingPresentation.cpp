/*
 * Stands in for the application towards the screen: watch() keeps pointers to START and the status
 * line, and each later notice reads them for its record. It must therefore come before the first
 * notice, and the watched screen must outlive the last.
 */
#include "RecordingPresentation.h"

#include "FindWidget.h"

#include "ui/MainComponent.h"

#include <stdexcept>

void RecordingPresentation::watch (juce::Component& screen)
{
    watchedStart = &findWidget<juce::Button> (screen, MainComponent::startButtonId);
    watchedStatus = &findWidget<juce::Label> (screen, MainComponent::statusLabelId);
}

void RecordingPresentation::showNotice (const juce::String& title, const juce::String& message)
{
    trace.calls.add ("notice " + title);

    if (watchedStart == nullptr)
        throw std::logic_error ("a notice came before the test watched a screen");

    notices.push_back ({ title, message, watchedStart->isEnabled(), watchedStatus->getText() });
}

void RecordingPresentation::requestQuit()
{
    trace.calls.add ("quit");
}
