/*
 * Clears away temporary files that interrupted writes left in the host's folder. It first gathers
 * the names those files could derive from, then tests each folder entry against them and deletes
 * the matches. A failure to resolve, list or remove is swallowed where it occurs, so it does not
 * stop the caller.
 */
#include "registration/leftovers.h"

#include <algorithm>
#include <exception>

#include "registration/text_lines.h"

namespace orvanta::registration {

namespace fs = std::filesystem;

std::vector<fs::path> find_leftovers(FileSystem& files, const fs::path& base,
                                     const std::vector<fs::path>& host_files) {
  std::vector<fs::path> names;
  for (const auto& file : host_files) {
    names.push_back(file.filename());
    try {
      const WriteTarget target = files.resolve(file);
      // Writing through a link names the new file after the link's target, so with index.html
      // linking to main.html beside it, both names are searched.
      if (target.in_folder && target.file.filename() != file.filename()) {
        names.push_back(target.file.filename());
      }
    } catch (const std::exception&) {
      continue;
    }
  }
  std::vector<fs::path> leftovers;
  try {
    for (const auto& entry : files.list(base)) {
      const auto is_leftover = [&](const fs::path& name) { return is_new_file_of(entry, name); };
      if (std::any_of(names.begin(), names.end(), is_leftover)) leftovers.push_back(base / entry);
    }
  } catch (const std::exception&) {
    return {};
  }
  return leftovers;
}

void remove_leftovers(FileSystem& files, const fs::path& base,
                      const std::vector<fs::path>& host_files) {
  for (const auto& leftover : find_leftovers(files, base, host_files)) {
    try {
      files.remove(leftover);
    } catch (const std::exception&) {
      continue;
    }
  }
}

}  // namespace orvanta::registration
