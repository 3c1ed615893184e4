#pragma once
// The internal command COPY SOURCE DESTINATION.
//
// It copies one file of the current directory onto another, with the names
// matched as DOS names (exact first, else the one entry equal ignoring case);
// the destination keeps the name of an existing entry, or is created with
// the name as given. It takes no switches and no wildcards, and only names
// of the current directory: a name with '/', '\' or ':' (a path or a drive)
// is refused rather than guessed at. The destination is replaced as a whole
// or not at all (file_replacement.h), and an existing one keeps its owner,
// group and mode; one the user may not write is kept. Where the replacement
// cannot keep the owner and group (the user may not give them away) or the
// directory takes no new file, the destination is rewritten in place
// instead: a failure part-way then leaves it incomplete, reported with
// "Cannot write" and status 1.
//
// Reports like DOS, in lines appended to `report`:
//   "        1 file(s) copied"                               status 0
//   "File not found - SOURCE", "        0 file(s) copied"     status 1
//   "File cannot be copied onto itself - NAME",
//   "        0 file(s) copied"                               status 1
//   "Required parameter missing" (fewer than two names)      status 1
//   "Too many parameters - WORD"                             status 1
//   "Invalid switch - /X"                                     status 1
//   "Invalid path - NAME"                                     status 1
//   "Cannot read SOURCE - reason"                             status 1
//   "Cannot write DESTINATION - reason"                       status 1
#include <string>
#include <vector>

namespace svmenu::svcmd {

// `arguments` are the words after COPY; `directory` the directory it acts in.
int copyCommand(const std::vector<std::string>& arguments, std::string& report,
                const std::string& directory = ".");

}  // namespace svmenu::svcmd
