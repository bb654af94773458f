#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// `vesk story ...`, the story author's tools; `args` are the words after "story":
//   check [--assets DIR] FILE   every problem of the story file, with its line and node key
//   graph [-o OUT] FILE         the story as a Graphviz graph
//   play [--seed N] [--character 0|1] [--choices LIST] FILE   the story played in the terminal
//   coverage [--require-endings] FILE COVERAGE...   what the runs reached of the story
// Returns the exit status: 0 when the story is clean (check) or written (graph), 1 when check
// finds problems, 2 when the command line, the file or the assets folder cannot be used.
// Problems and graphs go to standard output, faults that stop the tool to standard error.
int RunStoryTool(const std::vector<std::string>& args);
// The usage lines of the story commands, as `vesk --help` shows them after the player's.
const char* StoryToolUsage();
int RunStoryTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
