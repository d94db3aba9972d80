/*
 * Gives a label a fixed accessible title, with its current text as a read-only value. A change of
 * text reaches textWasChanged, which notifies the accessibility handler and then hands the text to
 * announce.
 */
#include "StatusLine.h"

namespace
{
    class StatusLineAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit StatusLineAccessibility (StatusLine& lineToWrap)
            : AccessibilityHandler (lineToWrap,
                                    juce::AccessibilityRole::label,
                                    {},
                                    { std::make_unique<TextValue> (lineToWrap) })
        {
        }

    private:
        class TextValue : public juce::AccessibilityTextValueInterface
        {
        public:
            explicit TextValue (juce::Label& labelToRead) : label (labelToRead) {}

            bool isReadOnly() const override { return true; }
            // Asked of the label on each query, with no copy kept, so the value cannot lag behind
            // the text.
            juce::String getCurrentValueAsString() const override { return label.getText(); }
            void setValueAsString (const juce::String&) override {}

        private:
            juce::Label& label;
        };
    };
}

StatusLine::StatusLine (const juce::String& title, const juce::String& firstText)
    : juce::Label (juce::String(), firstText),
      announce ([] (const juce::String& text) { juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium); })
{
    setTitle (title);
}

std::unique_ptr<juce::AccessibilityHandler> StatusLine::createAccessibilityHandler()
{
    return std::make_unique<StatusLineAccessibility> (*this);
}

// Label calls this only when the text differs, so setting the same text twice in a row announces
// it once.
void StatusLine::textWasChanged()
{
    // There is no handler while the label is in no window; announce is called even then.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    announce (getText());
}
