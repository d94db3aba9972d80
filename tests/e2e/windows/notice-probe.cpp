// Tells what kind of window a notice of the updater is, in Windows' own terms, for the checks
// under Wine: a message box and a task dialog are both dialogs of class #32770 without Close in
// their window menu, but only a message box shows its text in the static control 0xFFFF.
//
//   notice-probe <title>   one line each, for the visible top-level window of that title:
//     class <name>
//     text control <yes|no>
//     close in window menu <yes|no>
//     owner "<owner's title>" | owner none
//     owner enabled <yes|no>
//     in front of its owner <yes|no>
//     centre from the owner's <dx> <dy>
//   Exit code 1 when no such window is there.

#include <windows.h>

#include <cstdio>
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
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: notice-probe <title>\n");
        return 2;
    }

    Search search { argv[1] };
    EnumWindows (matchTitle, reinterpret_cast<LPARAM> (&search));
    const HWND notice = search.found;
    if (notice == nullptr)
    {
        std::fprintf (stderr, "notice-probe: no window titled %s\n", argv[1]);
        return 1;
    }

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
