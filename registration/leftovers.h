// The new files that earlier runs, killed before their rename, left beside
// the host's files: regular files in the host's folder itself, under a name
// that a writer of this tool gives to the new file of a host file (or of the
// file in that folder that a host file links to; see text_lines.h). Nothing
// outside the folder is looked at, so a link to another folder never
// exposes that folder's files.

#ifndef ORVANTA_REGISTRATION_LEFTOVERS_H_
#define ORVANTA_REGISTRATION_LEFTOVERS_H_

#include <filesystem>
#include <vector>

#include "registration/file_system.h"

namespace orvanta::registration {

// The leftovers in `base` of the new files of `host_files`; none when the
// folder cannot be listed.
std::vector<std::filesystem::path> find_leftovers(
    FileSystem& files, const std::filesystem::path& base,
    const std::vector<std::filesystem::path>& host_files);

// Removes the leftovers. One that stays does no harm, so a failure here is
// not reported: the next run tries again.
void remove_leftovers(FileSystem& files, const std::filesystem::path& base,
                      const std::vector<std::filesystem::path>& host_files);

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_LEFTOVERS_H_
