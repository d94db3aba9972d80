#pragma once

#include "CallTrace.h"
#include "ScriptedDeviceCommands.h"
#include "ScriptedEnvironment.h"
#include "ScriptedInstrument.h"
#include "ScriptedPortsClass.h"
#include "ScriptedSerialPort.h"
#include "TemporaryFolder.h"
#include "VirtualClock.h"
#include "UpdateScenario.h"

#include "platform/windows/DeviceCommandsRequest.h"
#include "update/FirmwareUpdate.h"

#include <functional>

// The update's seams, each with its fake, around one scripted instrument, in a folder of their
// own: what every test of the update starts from. Whatever the scenario does not set is an
// instrument on COM5 that answers the boot request, shows its drive at the first lookup and has
// taken the image by the second look.
class UpdateRig
{
public:
    using SetUp = std::function<void (UpdateScenario&)>;

    explicit UpdateRig (const SetUp& setUp = {});

    // What the fakes do from the next run on; the drives stay as the last run left them.
    void rescript (const SetUp& setUp);

    // One update as START runs it, without a screen.
    UpdateOutcome run();

    TemporaryFolder drives;
    CallTrace trace;
    VirtualClock clock;
    ScriptedInstrument instrument { drives / "E", drives / "taken.uf2" };
    ScriptedDeviceCommands commands { trace, clock, instrument };
    ScriptedPortsClass portsClass { instrument };
    DeviceCommandsRequest deviceCommandsRequest { commands, portsClass };
    ScriptedSerialPort serialPort { trace, instrument };
    ScriptedEnvironment environment { drives.get(), trace, clock, instrument };

    // Whether the last run told that it waits for the drive, from when START must stay disabled.
    bool waitedForDrive = false;
};
