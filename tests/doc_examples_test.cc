// Every example in the documentation that shows a command and what it
// prints is run here, and what it prints must be what is shown.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "run_tool.h"
#include "version.h"

namespace {

struct example {
	std::string command;  // after "$ "
	std::string shown;    // the lines below it, each ending in '\n'
	int line;             // where the command stands in its file
};

std::vector<std::string>
read_lines(const std::string &path)
{
	return split_lines(read_file(path));
}

// Markdown: a command is a line "    $ talvik ..." in an indented block,
// and what it prints runs on to the next command or the end of the block.
std::vector<example>
markdown_examples(const std::vector<std::string> &lines)
{
	std::vector<example> found;
	for (size_t i = 0; i < lines.size(); i++) {
		if (lines[i].rfind("    $ talvik", 0) != 0)
			continue;
		example e = {lines[i].substr(6), "", (int)i + 1};
		while (i + 1 < lines.size() && lines[i + 1].rfind("    ", 0) == 0 &&
		    lines[i + 1].rfind("    $ ", 0) != 0)
			e.shown += lines[++i].substr(4) + "\n";
		found.push_back(e);
	}
	return found;
}

// The few escapes the manual's examples use.
std::string
unescape_roff(const std::string &s)
{
	std::string out;
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] != '\\' || i + 1 == s.size()) {
			out += s[i];
		} else if (s[i + 1] == '-') {
			out += '-';
			i++;
		} else if (s[i + 1] == 'e') {
			out += '\\';
			i++;
		} else if (s[i + 1] == '&') {
			i++;
		} else if (s.compare(i + 1, 3, "(dq") == 0) {
			out += '"';
			i += 3;
		} else {
			out += s[i];
		}
	}
	return out;
}

// The manual: a command is a line "$ talvik ..." between .EX and .EE,
// and what it prints runs on to the next command or the .EE.
std::vector<example>
manual_examples(const std::vector<std::string> &lines)
{
	std::vector<example> found;
	bool open = false;
	for (size_t i = 0; i < lines.size(); i++) {
		const std::string text = unescape_roff(lines[i]);
		if (text.rfind("$ talvik", 0) == 0) {
			found.push_back({text.substr(2), "", (int)i + 1});
			open = true;
		} else if (text == ".EE" || text.rfind("$ ", 0) == 0) {
			open = false;
		} else if (open) {
			found.back().shown += text + "\n";
		}
	}
	return found;
}

std::vector<std::string>
words_of(const std::string &command)
{
	std::vector<std::string> words;
	std::string w;
	for (char c : command + " ") {
		if (c != ' ') {
			w += c;
		} else if (!w.empty()) {
			words.push_back(w);
			w.clear();
		}
	}
	return words;
}

// The tool runs as "prog" here; the documentation calls it talvik.
std::string
as_documented(std::string text)
{
	for (const char *from : {"prog warning:", "prog error:", "Usage: prog ",
	    "Try 'prog ", "prog: did you mean"}) {
		const std::string to = std::string(from).replace(
		    from[0] == 'U' ? 7 : from[0] == 'T' ? 5 : 0, 4, "talvik");
		for (size_t at; (at = text.find(from)) != std::string::npos;)
			text.replace(at, strlen(from), to);
	}
	return text;
}

// What a person at a terminal sees: the warnings, written first, then
// the output, which a terminal ends with a line feed. A trailing
// ">/dev/null" leaves the warnings alone.
std::string
shown_by(const std::string &command)
{
	std::vector<std::string> words = words_of(command);
	bool quiet = false;
	if (!words.empty() && words.back() == ">/dev/null") {
		quiet = true;
		words.pop_back();
	}
	EXPECT_EQ(words.at(0), "talvik");
	for (std::string &w : words) {
		// A word in single quotes, as a line in an example stands, is
		// taken as it is.
		if (w.size() >= 2 && w.front() == '\'' && w.back() == '\'')
			w = w.substr(1, w.size() - 2);
		EXPECT_EQ(w.find_first_of("\"'$|;&<>()*?`"), std::string::npos)
		    << "the test runs no shell: " << command;
	}
	words.erase(words.begin());
	tool_run r = run_tool(words);
	// Off a terminal a usage or error line is written to standard error
	// too, where a person at a terminal sees it once, and the hint after.
	if (r.exit_status == 255)
		return as_documented(r.err);
	std::string out = quiet ? "" : r.out;
	if (!out.empty() && out.back() != '\n')
		out += '\n';
	return as_documented(r.err + out);
}

void
check_examples(const char *file, const std::vector<example> &examples)
{
	for (const example &e : examples) {
		SCOPED_TRACE(std::string(file) + ":" + std::to_string(e.line) +
		    ": $ " + e.command);
		EXPECT_EQ(shown_by(e.command), e.shown);
	}
}

}  // namespace

TEST(Documentation, ExamplesPrintWhatTheyShow)
{
	unsetenv("COLUMNS");
	unsetenv("LINES");
	const std::string root = TALVIK_TESTS_DIR "/../";
	const std::vector<example> readme =
	    markdown_examples(read_lines(root + "README.md"));
	const std::vector<example> manual =
	    manual_examples(read_lines(root + "tool/talvik.1"));
	// A change of layout that hides the examples from this test must not
	// pass for success.
	ASSERT_FALSE(readme.empty());
	ASSERT_FALSE(manual.empty());
	check_examples("README.md", readme);
	check_examples("DEVELOPING.md",
	    markdown_examples(read_lines(root + "DEVELOPING.md")));
	check_examples("tool/talvik.1", manual);
}

// The version lives in the build alone; a copy in the text would go stale.
TEST(Documentation, NamesNoVersion)
{
	for (const char *file : {"README.md", "DEVELOPING.md", "tool/talvik.1"})
		for (const std::string &line : read_lines(
		    std::string(TALVIK_TESTS_DIR "/../") + file))
			EXPECT_EQ(line.find(TALVIK_VERSION), std::string::npos)
			    << file << ": " << line;
}
