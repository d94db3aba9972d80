// Scales the icon picture to the sizes of the program's Windows icon: 16, 32, 48 and 256
// pixels, written as icon-<size>.png. JUCE's PNG writer gives 8-bit RGBA with only the
// IHDR, sBIT, IDAT and IEND chunks, the form in which the icon keeps its 256-pixel image.
#include <juce_graphics/juce_graphics.h>

#include <iostream>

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
    if (argc != 3)
    {
        std::cerr << "usage: icon-images <picture.png> <output folder>\n";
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

    for (const int size : { 16, 32, 48, 256 })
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
