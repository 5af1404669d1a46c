// Test support: the scratch folder of one run of a test program, in TMPDIR
// (or /tmp when it is unset or empty), made at first use and named for this
// run alone, so that two runs side by side never meet; every scratch file and
// folder of the run goes inside it, and remove_run_folder() takes it away
// with all it holds at the end of the run.
#ifndef ZERO_FINDER_SCRATCH_FOLDER_H_
#define ZERO_FINDER_SCRATCH_FOLDER_H_

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

inline std::string &run_folder_path() {
  static std::string path;
  return path;
}

// The run's folder; empty when none could be made.
inline const std::string &run_folder() {
  std::string &path = run_folder_path();
  if (path.empty()) {
    const char *base = getenv("TMPDIR");
    std::string name =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zero_finder_tests_XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path = buffer.data();
  }
  return path;
}

// A new folder inside the run's, its name starting with prefix; empty when
// none could be made.
inline std::string new_scratch_folder(const std::string &prefix) {
  if (run_folder().empty()) return "";
  std::string name = run_folder() + "/" + prefix + "_XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : "";
}

// Removes what the folder holds, sub-folders and all, and leaves it empty.
inline void empty_folder(const std::string &folder) {
  DIR *listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  while (struct dirent *entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat about;
    if (lstat(path.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) {
      empty_folder(path);
      rmdir(path.c_str());
    } else {
      unlink(path.c_str());
    }
  }
  closedir(listing);
}

inline void remove_run_folder() {
  std::string &path = run_folder_path();
  if (path.empty()) return;
  empty_folder(path);
  rmdir(path.c_str());
  path.clear();
}

#endif  // ZERO_FINDER_SCRATCH_FOLDER_H_
