#include "SystemPrograms.h"

namespace
{
    struct SystemProgram
    {
        const char* name; // as the command line names it
        const char* file; // its file in the system folder
    };

    constexpr SystemProgram systemPrograms[] = { { "pnputil", "pnputil.exe" },
                                                 { "cmd.exe", "cmd.exe" },
                                                 { "Mode", "mode.com" } };

    const SystemProgram* findSystemProgram (const juce::String& name)
    {
        for (const auto& program : systemPrograms)
            if (name.equalsIgnoreCase (program.name))
                return &program;

        return nullptr;
    }

    juce::String firstWord (const juce::String& text) { return text.upToFirstOccurrenceOf (" ", false, false); }
    juce::String afterFirstWord (const juce::String& text) { return text.fromFirstOccurrenceOf (" ", true, false); }

    // cmd.exe's switches up to its /C, after which the command it runs follows: empty when the
    // arguments hold anything else before a /C, or none.
    juce::String runSwitchOf (const juce::String& arguments)
    {
        auto rest = arguments;

        while (rest.startsWith (" /"))
        {
            const auto word = firstWord (rest.substring (1));
            rest = rest.substring (1 + word.length());

            if (word.equalsIgnoreCase ("/C"))
                return rest.startsWithChar (' ') ? arguments.substring (0, arguments.length() - rest.length()) + " " : juce::String();
        }

        return {};
    }

    juce::String pathOf (const SystemProgram& program, const juce::String& systemFolder)
    {
        const auto path = systemFolder.trimCharactersAtEnd ("\\") + "\\" + program.file;
        return path.containsChar (' ') ? path.quoted() : path;
    }
}

juce::String withSystemPrograms (const juce::String& commandLine, const juce::String& systemFolder)
{
    const auto* program = findSystemProgram (firstWord (commandLine));

    if (program == nullptr)
        return commandLine;

    auto arguments = afterFirstWord (commandLine);
    const auto runSwitch = runSwitchOf (arguments);

    if (juce::String (program->file) == "cmd.exe" && runSwitch.isNotEmpty())
    {
        const auto command = arguments.substring (runSwitch.length());

        if (const auto* inner = findSystemProgram (firstWord (command)))
        {
            const auto innerLine = pathOf (*inner, systemFolder) + afterFirstWord (command);

            // cmd.exe drops the first and the last quote of a line that starts with one.
            arguments = runSwitch + (innerLine.startsWithChar ('"') ? "\"" + innerLine + "\"" : innerLine);
        }
    }

    return pathOf (*program, systemFolder) + arguments;
}
