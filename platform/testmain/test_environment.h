// Gives every test case its own scratch folder, registry store and data folder, empty at the start,
// so cases never see each other's files or the user's: neither when CTest runs them side by side,
// one per process, nor when a whole binary runs them one after another in one process.
#pragma once

// Call before InitGoogleTest: sets a folder for what runs before the first case (a QApplication),
// and registers a listener that switches to the case's own folder as each case starts.
void orabelPrepareTestEnvironment(int argc, char** argv);
