#ifndef TALVIK_TESTS_FILES_H_
#define TALVIK_TESTS_FILES_H_

#include <string>
#include <vector>

// The bytes of a file, or an empty text when it cannot be read.
std::string read_file(const std::string &path);

// The golden file at path: with TALVIK_UPDATE_PLOTS set, text is written
// there first. Returns what the file holds.
std::string golden(const std::string &path, const std::string &text);

// The lines of a text without their line feeds; a last line without one
// counts too.
std::vector<std::string> split_lines(const std::string &text);

#endif
