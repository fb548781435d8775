/*
 * Picks the camera implementation: the simulated one when the services simulate the camera area,
 * otherwise a `ModuleCamera` made with the module's file name.
 */
#include "platform/camera/Camera.h"

#include "platform/camera/ModuleCamera.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/camera/linux/CameraModule.h"
#include "platform/services/Services.h"

namespace platform::camera {

std::unique_ptr<Camera> makeCamera(const platform::Services& services)
{
    if (services.simulates(platform::Area::camera))
        return std::make_unique<SimulatedCamera>();
    return std::make_unique<ModuleCamera>(module::fileName);
}

} // namespace platform::camera
