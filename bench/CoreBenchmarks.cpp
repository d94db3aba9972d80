// The program's own work, without the pauses and the instrument's delays: the two lookups on
// inputs of a busy machine, and one whole update against the scripted instrument, whose clock
// is virtual, so that what is timed is the sequence and the image write.
#include "support/TemporaryFolder.h"
#include "support/UpdateRig.h"
#include "update/BootDriveLookup.h"
#include "update/DevicePortLookup.h"
#include "update/FirmwareUpdate.h"
#include "update/InstrumentConstants.h"

#include <benchmark/benchmark.h>

namespace
{
    // A listing of a machine with many devices, the instrument's block last.
    juce::String busyListing (int otherDevices)
    {
        juce::String listing = "Microsoft PnP Utility\r\n\r\n";

        for (int i = 0; i < otherDevices; ++i)
            listing << "Instance ID:                PCI\\VEN_8086&DEV_" << juce::String::toHexString (0x1000 + i) << "\\3&11583659&0&" << i << "\r\n"
                    << "Device Description:         Intel(R) Device " << i << "\r\n"
                    << "Class Name:                 System\r\n"
                    << "Class GUID:                 {4d36e97d-e325-11ce-bfc1-08002be10318}\r\n"
                    << "Manufacturer Name:          INTEL\r\n"
                    << "Status:                     Started\r\n"
                    << "Driver Name:                machine.inf\r\n\r\n";

        return listing + ScriptedDeviceCommands::listingWithPort ("COM5").fromFirstOccurrenceOf ("\r\n\r\n", false, false);
    }

    void findDevicePortInBusyListing (benchmark::State& state)
    {
        const auto listing = busyListing ((int) state.range (0));

        for (auto _ : state)
            benchmark::DoNotOptimize (findDevicePort (listing, instrument::deviceId));

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (listing.getNumBytesAsUTF8()));
    }
    BENCHMARK (findDevicePortInBusyListing)->Arg (10)->Arg (200);

    // Every root but the last holds an information file of another kind of drive.
    void findBootDrivesAmongRoots (benchmark::State& state)
    {
        TemporaryFolder machine;
        juce::Array<juce::File> roots;

        for (int i = 0; i < state.range (0); ++i)
        {
            auto root = machine / juce::String::charToString ((juce::juce_wchar) ('C' + i));
            root.createDirectory();
            if (i + 1 < state.range (0))
                root.getChildFile (instrument::infoFileName).replaceWithText ("UF2 Bootloader\nModel: Another board\n");
            else
                root.getChildFile (instrument::infoFileName).replaceWithText ("UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\n");
            roots.add (root);
        }

        for (auto _ : state)
            benchmark::DoNotOptimize (findBootDrives (roots));
    }
    BENCHMARK (findBootDrivesAmongRoots)->Arg (3)->Arg (24);

    void successfulUpdate (benchmark::State& state)
    {
        for (auto _ : state)
        {
            state.PauseTiming();
            auto rig = std::make_unique<UpdateRig>();
            state.ResumeTiming();

            const auto outcome = rig->run();

            state.PauseTiming();
            if (outcome.noticeTitle != "COMPLETED")
                state.SkipWithError ("the update did not complete");
            rig = nullptr;
            state.ResumeTiming();
        }
    }
    BENCHMARK (successfulUpdate)->Unit (benchmark::kMillisecond);
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
