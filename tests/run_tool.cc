/*
 * Starts the tool as a child process through posix_spawn, without a shell, and collects what it
 * writes. run_binary builds the argument vector and wires standard output as the target asks,
 * standard error into a pipe, and standard input into a pipe only when input is given. The parent
 * reads standard output to its end, then standard error, waits for the child, and reads a
 * pseudo-terminal last. The three public functions differ only in the binary they pick, whether
 * the launcher applies, and whether input is fed.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

// The child gets this process's whole environment, so TALVIK_BINARY and the rest reach a launcher
// too.
extern char **environ;

static std::string
read_all(int fd)
{
	std::string s;
	char buf[4096];
	ssize_t n;

	while ((n = read(fd, buf, sizeof buf)) > 0)
		s.append(buf, (size_t)n);
	close(fd);
	return s;
}

static void
check(int rc, const char *what)
{
	if (rc != 0)
		throw std::runtime_error(what);
}

static std::vector<std::string>
launcher_words()
{
	std::vector<std::string> words;
	const char *launcher = getenv("TALVIK_LAUNCHER");
	if (launcher == nullptr)
		return words;
	std::string w;
	// Splits on single spaces: runs of them give no empty words, so "a  b" yields {"a", "b"}, and
	// a value of spaces only yields no words, as if unset.
	for (const char *c = launcher;; c++) {
		if (*c == ' ' || *c == '\0') {
			if (!w.empty())
				words.push_back(w);
			w.clear();
			if (*c == '\0')
				return words;
		} else {
			w += *c;
		}
	}
}

static tool_run
run_binary(const char *binary, bool launched,
    const std::vector<std::string> &args, stdout_to target,
    int terminal_columns, int terminal_rows, const std::string *input = nullptr)
{
	std::vector<std::string> words;
	if (launched)
		words = launcher_words();
	// Without launcher words argv[0] is "prog"; with them the launcher's first word leads and the
	// binary becomes its first argument.
	if (words.empty())
		words.push_back("prog");
	else
		words.push_back(binary);
	words.insert(words.end(), args.begin(), args.end());
	std::vector<char *> argv;
	for (std::string &w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);

	int out[2], err[2];
	check(pipe(out) | pipe(err), "pipe");
	int terminal = -1;

	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	switch (target) {
	case stdout_to::pipe:
		posix_spawn_file_actions_adddup2(&fa, out[1], 1);
		break;
	case stdout_to::stderr_pipe:
		posix_spawn_file_actions_adddup2(&fa, err[1], 1);
		break;
	case stdout_to::full_device:
		posix_spawn_file_actions_addopen(&fa, 1, "/dev/full", O_WRONLY, 0);
		break;
	case stdout_to::closed:
		posix_spawn_file_actions_addclose(&fa, 1);
		break;
	case stdout_to::broken_pipe:
		// The read end is closed before the spawn, so the child writes to a pipe with no reader.
		close(out[0]);
		out[0] = -1;
		posix_spawn_file_actions_adddup2(&fa, out[1], 1);
		break;
	case stdout_to::terminal:
		terminal = posix_openpt(O_RDWR | O_NOCTTY);
		check(terminal < 0 || grantpt(terminal) != 0 ||
		    unlockpt(terminal) != 0, "pseudo-terminal");
		if (terminal_columns > 0 || terminal_rows > 0) {
			struct winsize ws = {};
			ws.ws_row = (unsigned short)terminal_rows;
			ws.ws_col = (unsigned short)terminal_columns;
			check(ioctl(terminal, TIOCSWINSZ, &ws), "TIOCSWINSZ");
		}
		posix_spawn_file_actions_addopen(&fa, 1, ptsname(terminal),
		    O_WRONLY | O_NOCTTY, 0);
		// The child keeps only the terminal's slave side as descriptor 1, not the master.
		posix_spawn_file_actions_addclose(&fa, terminal);
		break;
	}
	posix_spawn_file_actions_adddup2(&fa, err[1], 2);
	int in[2] = {-1, -1};
	if (input != nullptr) {
		check(pipe(in), "pipe");
		posix_spawn_file_actions_adddup2(&fa, in[0], 0);
		posix_spawn_file_actions_addclose(&fa, in[0]);
		posix_spawn_file_actions_addclose(&fa, in[1]);
	}
	// In the child, nothing of the pipes remains but descriptors 0, 1 and 2.
	posix_spawn_file_actions_addclose(&fa, out[1]);
	posix_spawn_file_actions_addclose(&fa, err[1]);
	if (out[0] >= 0)
		posix_spawn_file_actions_addclose(&fa, out[0]);
	posix_spawn_file_actions_addclose(&fa, err[0]);

	pid_t pid;
	// A vector led by "prog" means the binary is started by its path; otherwise the launcher's
	// first word is searched for on PATH.
	int rc = argv[0] == std::string("prog")
	    ? posix_spawn(&pid, binary, &fa, nullptr, argv.data(), environ)
	    : posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&fa);
	// The parent's copies of the write ends must go, or read_all would never see end of file once
	// the child exits.
	close(out[1]);
	close(err[1]);
	check(rc, "posix_spawn");
	// Fed from a thread of its own, so that a child that writes before it
	// has read everything cannot stall on a full pipe.
	std::thread feeder;
	if (input != nullptr) {
		close(in[0]);
		feeder = std::thread([&in, input] {
			// Ignored so that a child that exits without reading all its input makes write fail
			// and end the loop, instead of killing the test process.
			signal(SIGPIPE, SIG_IGN);
			for (size_t at = 0; at < input->size();) {
				const ssize_t n = write(in[1], input->data() + at,
				    input->size() - at);
				if (n <= 0)
					break;
				at += (size_t)n;
			}
			close(in[1]);
		});
	}

	tool_run r;
	if (out[0] >= 0)
		r.out = read_all(out[0]);
	r.err = read_all(err[0]);
	int status;
	check(waitpid(pid, &status, 0) == pid ? 0 : -1, "waitpid");
	if (feeder.joinable())
		feeder.join();
	// What the child wrote to the terminal waits there; once the child is
	// gone, the end of it reads as an error.
	if (terminal >= 0)
		r.out = read_all(terminal);
	r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
	return r;
}

tool_run
run_tool(const std::vector<std::string> &args, stdout_to target,
    int terminal_columns, int terminal_rows)
{
	const char *binary = getenv("TALVIK_BINARY");
	return run_binary(binary != nullptr ? binary : TALVIK_PATH, true, args,
	    target, terminal_columns, terminal_rows);
}

tool_run
run_built_tool(const std::vector<std::string> &args)
{
	return run_binary(TALVIK_PATH, false, args, stdout_to::pipe, 0, 0);
}

tool_run
run_tool_with_input(const std::string &input,
    const std::vector<std::string> &args)
{
	const char *binary = getenv("TALVIK_BINARY");
	return run_binary(binary != nullptr ? binary : TALVIK_PATH, true, args,
	    stdout_to::pipe, 0, 24, &input);
}
