#pragma once

#include "CallTrace.h"

#include "ui/Presentation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The application's side of the screen: it records each notice with how START and the status
// line stood while it was shown, and adds the notices and the request to quit to the update's
// calls.
class RecordingPresentation final : public Presentation
{
public:
    explicit RecordingPresentation (CallTrace& traceToUse) : trace (traceToUse) {}

    struct Notice
    {
        juce::String title, message;
        bool startEnabled;
        juce::String status;
    };
    std::vector<Notice> notices;

    // The screen whose START and status line each notice records.
    void watch (juce::Component& screen);

    void showNotice (const juce::String& title, const juce::String& message) override;
    void requestQuit() override;

private:
    CallTrace& trace;
    juce::Button* watchedStart = nullptr;
    juce::Label* watchedStatus = nullptr;
};
