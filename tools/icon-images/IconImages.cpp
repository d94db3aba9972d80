// Scales the icon picture to the given sizes, by default those of the program's Windows icon
// (16, 32, 48 and 256 pixels), written as icon-<size>.png; the Linux package asks for the sizes
// of its desktop icons. JUCE's PNG writer gives 8-bit RGBA with only the IHDR, sBIT, IDAT and
// IEND chunks, the form in which the icon keeps its 256-pixel image, and no time stamp.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    // Halving step by step keeps the small sizes sharp: one large step would skip pixels.
    juce::Image scaledTo (juce::Image picture, int size)
    {
        while (picture.getWidth() >= size * 4)
            picture = picture.rescaled (picture.getWidth() / 2, picture.getHeight() / 2, juce::Graphics::highResamplingQuality);

        return picture.rescaled (size, size, juce::Graphics::highResamplingQuality);
    }
}

int main (int argc, char* argv[])
{
    std::vector<int> sizes;

    for (int i = 3; i < argc; ++i)
        sizes.push_back (juce::String (argv[i]).getIntValue());

    if (sizes.empty())
        sizes = { 16, 32, 48, 256 };

    if (argc < 3 || std::any_of (sizes.begin(), sizes.end(), [] (int size) { return size < 1 || size > 1024; }))
    {
        std::cerr << "usage: icon-images <picture.png> <output folder> [size...]\n";
        return 2;
    }

    const juce::File pictureFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const auto picture = juce::ImageFileFormat::loadFrom (pictureFile);

    if (! picture.isValid() || ! picture.hasAlphaChannel() || picture.getWidth() != picture.getHeight())
    {
        std::cerr << "icon-images: " << argv[1] << " is not a square picture with alpha\n";
        return 1;
    }

    outputFolder.createDirectory();

    for (const int size : sizes)
    {
        const auto file = outputFolder.getChildFile ("icon-" + juce::String (size) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (scaledTo (picture, size), out))
        {
            std::cerr << "icon-images: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
