#pragma once

/// Puts the toy's process-wide state back as a fresh process starts it: the components'
/// `instance` fields, the selected and the opening minigame, the localisation tables and
/// the world button's busy flag. (The shared finger list empties itself: each target gives
/// its finger up when it is destroyed.) For tests, which run many worlds in
/// one process: every test of the toy's components starts and ends with this call (a test
/// listener in tests/src/support does it), so no test resets these by hand.
void resetSingletons();
