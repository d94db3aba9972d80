#include "SystemEnvironment.h"

#include "EmbeddedData.h"
#include "FirmwareDigest.h"

void SystemEnvironment::pause (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
}

FirmwareImage SystemEnvironment::getFirmwareImage()
{
    return { EmbeddedData::VorlanRX47_uf2, (size_t) EmbeddedData::VorlanRX47_uf2Size };
}

juce::int64 SystemEnvironment::getMillisecondCounter()
{
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

UpdateEnvironment::Setting SystemEnvironment::describeSetting()
{
    return { juce::String (RX47_PROGRAM_NAME) + " " + RX47_PROGRAM_VERSION,
             juce::String (EmbeddedData::VorlanRX47_uf2Size) + " bytes, SHA-256 " + EmbeddedData::VorlanRX47_uf2Sha256,
             describeSystem() };
}
