// The program's own command line as the DOS program gets it: host paths typed in the
// shell become the DOS paths that name the same files, and the words are split as DOS
// splits them.
#pragma once

#include <string>
#include <vector>

// Host paths (a file, a directory, or a directory followed by a mask) become the DOS path
// of the same place; a directory gets a trailing backslash, so that it is browsed with
// every file listed. Anything else (a DOS path, a mask) stays as typed. False, with the
// reason in a few words that follow the word in a message, for a host path the program
// cannot reach: outside every drive, behind a directory that is not open to the user, in
// a directory that cannot be listed, or deeper than a DOS directory can be.
bool TranslateWord(const std::string& word, std::string* translated, std::string* why_not);

// The whole command line: each host word translated, then split as DOS splits words. False
// with a one-line reason naming the word that cannot be translated.
bool TranslateCommandLine(const std::vector<std::string>& host_words,
                          std::vector<std::string>* dos_words, std::string* error);

// Appends the words of the text, separated as DOS separates them: by blanks and control
// characters.
void SplitWords(const std::string& text, std::vector<std::string>* words);
