// What the Wine runs need of a program's windows in Windows' own terms, each found as the visible
// top-level window of the given title.
//
//   wine-window describe <title>   one line each, for the notice checks: a message box and a task
//                                  dialog are both dialogs of class #32770 without Close in their
//                                  window menu, but only a message box shows its text in the
//                                  static control 0xFFFF.
//     class <name>
//     text control <yes|no>
//     close in window menu <yes|no>
//     owner "<owner's title>" | owner none
//     owner enabled <yes|no>
//     in front of its owner <yes|no>
//     centre from the owner's <dx> <dy>
//   wine-window repaint <title>    has the window drawn anew, whole, and returns once it is:
//                                  JUCE draws a part of a window again (a button that takes the
//                                  focus) with its edge blended over what was there, so a
//                                  screenshot would depend on which parts were drawn again before
//                                  it; under Wine an X exposure only copies Wine's own picture of
//                                  the window.
//   Exit code 1 when no such window is there.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    struct Search
    {
        std::string title;
        HWND found = nullptr;
    };

    std::string titleOf (HWND window)
    {
        char text[256] = {};
        GetWindowTextA (window, text, 255);
        return text;
    }

    BOOL CALLBACK matchTitle (HWND window, LPARAM state)
    {
        auto* search = reinterpret_cast<Search*> (state);
        if (IsWindowVisible (window) && titleOf (window) == search->title)
        {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }

    // Whether the first of the two comes before the second in the Z order, from the top.
    bool isInFrontOf (HWND first, HWND second)
    {
        for (HWND window = GetTopWindow (nullptr); window != nullptr; window = GetWindow (window, GW_HWNDNEXT))
        {
            if (window == first)
                return true;
            if (window == second)
                return false;
        }
        return false;
    }

    const char* yesNo (bool value) { return value ? "yes" : "no"; }

    int describe (HWND notice)
    {
        char className[256] = {};
        GetClassNameA (notice, className, 255);
        std::printf ("class %s\n", className);
        std::printf ("text control %s\n", yesNo (GetDlgItem (notice, 0xFFFF) != nullptr));

        const HMENU menu = GetSystemMenu (notice, FALSE);
        const bool closeShown = menu != nullptr && GetMenuState (menu, SC_CLOSE, MF_BYCOMMAND) != (UINT) -1;
        std::printf ("close in window menu %s\n", yesNo (closeShown));

        const HWND owner = GetWindow (notice, GW_OWNER);
        if (owner == nullptr)
        {
            std::printf ("owner none\n");
            return 0;
        }

        std::printf ("owner \"%s\"\n", titleOf (owner).c_str());
        std::printf ("owner enabled %s\n", yesNo (IsWindowEnabled (owner) != FALSE));
        std::printf ("in front of its owner %s\n", yesNo (isInFrontOf (notice, owner)));

        RECT noticeRect {}, ownerRect {};
        GetWindowRect (notice, &noticeRect);
        GetWindowRect (owner, &ownerRect);
        std::printf ("centre from the owner's %ld %ld\n",
                     (noticeRect.left + noticeRect.right) / 2 - (ownerRect.left + ownerRect.right) / 2,
                     (noticeRect.top + noticeRect.bottom) / 2 - (ownerRect.top + ownerRect.bottom) / 2);
        return 0;
    }
}

int main (int argc, char** argv)
{
    const bool describing = argc == 3 && std::strcmp (argv[1], "describe") == 0;
    if (! describing && ! (argc == 3 && std::strcmp (argv[1], "repaint") == 0))
    {
        std::fprintf (stderr, "usage: wine-window describe <title> | repaint <title>\n");
        return 2;
    }

    Search search { argv[2] };
    EnumWindows (matchTitle, reinterpret_cast<LPARAM> (&search));
    if (search.found == nullptr)
    {
        std::fprintf (stderr, "wine-window: no window titled %s\n", argv[2]);
        return 1;
    }

    if (describing)
        return describe (search.found);

    RedrawWindow (search.found, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
    return 0;
}
