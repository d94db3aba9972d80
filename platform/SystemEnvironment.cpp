#include "SystemEnvironment.h"

#include "EmbeddedData.h"

void SystemEnvironment::pause (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
}

FirmwareImage SystemEnvironment::getFirmwareImage()
{
    return { EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size };
}
