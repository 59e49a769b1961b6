/*
 * Passes the registration call on to the component's own function.
 */
#include "src/analytics/register.h"

#include "src/analytics/first_visit.h"

void registerAnalyticsTypes() { AnalyticsStep::registerType(); }
