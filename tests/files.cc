/*
 * Reads files as bytes, splits text into lines, and returns golden files, which golden first
 * overwrites with the given text when TALVIK_UPDATE_PLOTS is set.
 */
#include "files.h"

#include <cstdio>
#include <cstdlib>

std::string
read_file(const std::string &path)
{
	std::string s;
	// A file that cannot be opened gives the empty text, just as an empty file does.
	if (FILE *f = fopen(path.c_str(), "rb")) {
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, f)) > 0)
			s.append(buf, n);
		fclose(f);
	}
	return s;
}

std::vector<std::string>
split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	size_t at = 0;
	while (at < text.size()) {
		size_t end = text.find('\n', at);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(text.substr(at, end - at));
		at = end + 1;
	}
	return lines;
}

std::string
golden(const std::string &path, const std::string &text)
{
	if (getenv("TALVIK_UPDATE_PLOTS") != nullptr) {
		FILE *f = fopen(path.c_str(), "wb");
		if (f != nullptr) {
			fwrite(text.data(), 1, text.size(), f);
			fclose(f);
		}
	}
	return read_file(path);
}
