// What the end-to-end drivers see on the X display, read straight from the server: the polls
// that wait for a colour or a steady screen run many times a scenario, and an image tool
// started for each of them would cost more than the program under test.
//
//   screen-look at X,Y...                 the colour (#RRGGBB) at each point of the screen
//   screen-look count COLOUR [WxH+X+Y]    how many pixels of the screen, or of that part of it,
//                                         are of that colour (#RRGGBB)
//   screen-look digest                    a digest of the whole screen: two the same, the same
//                                         pixels
// Exit code 1 when the display or the part asked for cannot be read, 2 on a wrong command line.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace
{
    struct Rectangle
    {
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
    };

    struct ImageDeleter
    {
        void operator() (XImage* image) const { XDestroyImage (image); }
    };
    using Image = std::unique_ptr<XImage, ImageDeleter>;

    // A visual's channel as 8 bits, whatever its mask: the server's own depth and order.
    unsigned channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (unsigned) (((pixel & mask) >> shift) * 255 / maximum);
    }

    std::uint32_t rgbAt (XImage& image, int x, int y)
    {
        // The common case read in place: XGetPixel for each pixel of a whole screen costs as much
        // as the rest.
        const auto pixel = image.bits_per_pixel == 32 && image.byte_order == LSBFirst
                               ? (unsigned long) reinterpret_cast<const std::uint32_t*> (image.data + y * image.bytes_per_line)[x]
                               : XGetPixel (&image, x, y);
        return (channel (pixel, image.red_mask) << 16) | (channel (pixel, image.green_mask) << 8)
               | channel (pixel, image.blue_mask);
    }

    std::optional<std::uint32_t> parseColour (const char* text)
    {
        unsigned value = 0;
        int used = 0;

        if (std::strlen (text) != 7 || std::sscanf (text, "#%6x%n", &value, &used) != 1 || used != 7)
            return std::nullopt;

        return value;
    }

    std::optional<Rectangle> parseRectangle (const char* text)
    {
        Rectangle r;
        int used = 0;

        if (std::sscanf (text, "%ux%u+%d+%d%n", &r.width, &r.height, &r.x, &r.y, &used) != 4
            || used != (int) std::strlen (text) || r.width == 0 || r.height == 0)
            return std::nullopt;

        return r;
    }

    Image grab (Display* display, const Rectangle& r)
    {
        // A part that reaches beyond the screen is an error of X's (BadMatch); asked first, it is
        // a plain failure.
        const auto screen = DefaultScreenOfDisplay (display);

        if (r.x < 0 || r.y < 0 || r.x + (long) r.width > WidthOfScreen (screen)
            || r.y + (long) r.height > HeightOfScreen (screen))
            return nullptr;

        return Image (XGetImage (display, RootWindowOfScreen (screen), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap));
    }

    int usage (const char* name)
    {
        std::fprintf (stderr, "usage: %s at X,Y... | count #RRGGBB [WxH+X+Y] | digest\n", name);
        return 2;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage (argv[0]);

    const std::string command = argv[1];
    std::optional<std::uint32_t> colour;
    std::optional<Rectangle> part;

    if (command == "at")
    {
        if (argc < 3)
            return usage (argv[0]);
    }
    else if (command == "count")
    {
        if (argc < 3 || argc > 4 || ! (colour = parseColour (argv[2])) || (argc == 4 && ! (part = parseRectangle (argv[3]))))
            return usage (argv[0]);
    }
    else if (command != "digest" || argc != 2)
    {
        return usage (argv[0]);
    }

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the display\n");
        return 1;
    }

    const auto screen = DefaultScreenOfDisplay (display);
    const Rectangle whole { 0, 0, (unsigned) WidthOfScreen (screen), (unsigned) HeightOfScreen (screen) };
    int result = 0;

    if (command == "at")
    {
        for (int i = 2; i < argc && result == 0; ++i)
        {
            Rectangle point { 0, 0, 1, 1 };
            int used = 0;

            if (std::sscanf (argv[i], "%d,%d%n", &point.x, &point.y, &used) != 2 || used != (int) std::strlen (argv[i]))
                result = usage (argv[0]);
            else if (auto image = grab (display, point))
                std::printf ("#%06X\n", (unsigned) rgbAt (*image, 0, 0));
            else
                result = 1;
        }
    }
    else if (auto image = grab (display, part.value_or (whole)))
    {
        std::uint64_t count = 0, digest = 14695981039346656037ull; // FNV-1a

        for (int y = 0; y < image->height; ++y)
        {
            for (int x = 0; x < image->width; ++x)
            {
                const auto rgb = rgbAt (*image, x, y);
                count += rgb == colour ? 1u : 0u;

                for (int shift = 0; shift < 24; shift += 8)
                    digest = (digest ^ ((rgb >> shift) & 0xff)) * 1099511628211ull;
            }
        }

        if (command == "count")
            std::printf ("%llu\n", (unsigned long long) count);
        else
            std::printf ("%016llx\n", (unsigned long long) digest);
    }
    else
    {
        result = 1;
    }

    XCloseDisplay (display);
    return result;
}
