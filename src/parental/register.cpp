/*
 * Calls the registerType() of both parental components, the gate before the corner.
 */
#include "src/parental/register.h"

#include "src/parental/grown_ups_corner.h"
#include "src/parental/parental_control.h"

void registerParentalTypes() {
    Model::ParentalControl::registerType();
    GrownUpsCorner::registerType();
}
