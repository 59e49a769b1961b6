#pragma once

/// Registers the analytics folder's component types (AnalyticsStep).
void registerAnalyticsTypes();
