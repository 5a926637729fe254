// Gives every test case its own scratch folder, registry store and data folder, empty at the start,
// so cases that CTest runs side by side never see each other's files or the user's.
#pragma once

void orabelPrepareTestEnvironment(int argc, char** argv);
