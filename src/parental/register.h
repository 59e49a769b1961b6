#pragma once

/// Registers the parental gate and the grown-ups' corner.
void registerParentalTypes();
