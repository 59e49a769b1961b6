/*
 * Calls the static registerType of each camera component in turn, so one call makes them all known
 * to the type registry; a new component joins by including its header above and adding its own
 * call to the function.
 */
#include "src/camera/register.h"

#include "src/camera/camera_ratio.h"
#include "src/camera/follow_camera.h"
#include "src/camera/parallax.h"
#include "src/camera/portrait_placement.h"
#include "src/camera/scroll_zoom.h"
#include "src/camera/view_fit.h"
#include "src/camera/width_cameras.h"

void registerCameraTypes() {
    CameraRatio::registerType();
    RefitOnScreenChange::registerType();
    ScaleWidthCamera::registerType();
    PixelDensityCamera::registerType();
    FixedCameraRatio::registerType();
    CameraResolution::registerType();
    Helpers::FollowCamera::registerType();
    Helpers::CameraShake::registerType();
    Helpers::Parallax::registerType();
    KeepInView::registerType();
    ScrollZoom::registerType();
    FillView::registerType();
    CanvasFitInside::registerType();
    PortraitPlacement::registerType();
}
