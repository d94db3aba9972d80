/*
 * Spreads one scenario over the fakes, then runs a fresh update against the environment they
 * share.
 */
#include "UpdateRig.h"

UpdateRig::UpdateRig (const SetUp& setUp)
{
    rescript (setUp);
}

void UpdateRig::rescript (const SetUp& setUp)
{
    UpdateScenario scenario;
    if (setUp != nullptr)
        setUp (scenario);

    instrument.rescript (scenario.instrument);
    commands.script = scenario.commands;
    portsClass.ports = scenario.portsClass;
    serialPort.script = scenario.serialPort;

    // The cast gives both branches one type, the base that the environment takes.
    BootModeRequest& way = scenario.way == UpdateScenario::Way::serialPort ? static_cast<BootModeRequest&> (serialPort)
                                                                           : deviceCommandsRequest;
    environment.rescript (scenario.environment, way);
}

UpdateOutcome UpdateRig::run()
{
    FirmwareUpdate update (environment);
    // Cleared before each run, so true comes from this run's callback and not an earlier one.
    waitedForDrive = false;
    update.onWaitingForDrive = [this] { waitedForDrive = true; };
    return update.run();
}
