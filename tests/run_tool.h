#ifndef TALVIK_TESTS_RUN_TOOL_H_
#define TALVIK_TESTS_RUN_TOOL_H_

#include <string>
#include <vector>

// Where the child's standard output goes.
enum class stdout_to {
	pipe, full_device, closed, broken_pipe, terminal,
	stderr_pipe,  // the same pipe as standard error, as ">log 2>&1"
};

struct tool_run {
	std::string out;
	std::string err;
	int exit_status;  // -1 when a signal ended the process
	int signal;       // 0 when the process exited
};

// Runs the built talvik with argv[0] "prog" followed by args, without a
// shell, and collects what it wrote.
//
// TALVIK_BINARY names another talvik to run, and TALVIK_LAUNCHER the words
// of a command that runs it, such as an emulator for a foreign binary; the
// launcher gets the binary and the arguments and must set argv[0] to "prog"
// itself (qemu: -0 prog).
// A terminal has terminal_columns columns and terminal_rows rows when
// those are above 0.
tool_run run_tool(const std::vector<std::string> &args,
    stdout_to target = stdout_to::pipe, int terminal_columns = 0,
    int terminal_rows = 24);

// The same, with input on standard input (a pipe) and output to a pipe.
tool_run run_tool_with_input(const std::string &input,
    const std::vector<std::string> &args);

// Runs the talvik of this build, whatever TALVIK_BINARY and
// TALVIK_LAUNCHER say.
tool_run run_built_tool(const std::vector<std::string> &args);

#endif
