// Makes the program it is linked into a test run (ProcessInfo::isTestRun): it takes the preview's
// identity, folders and sample days whatever flavour was built, so it never reads or writes the
// release application's settings or data.
extern "C" {
extern const bool kelvoTestProgram;
const bool kelvoTestProgram = true;
}
