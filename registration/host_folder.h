// Where the host's files are: the folder that the packaged host application
// unpacked into, as it tells it in ORVANTA_HOST_UNPACK_DIR, or else the
// folder of the running program. Both are read in the platform's own form
// (wide on Windows) and stay paths down to the file system, so a folder's
// name may hold any character.

#ifndef ORVANTA_REGISTRATION_HOST_FOLDER_H_
#define ORVANTA_REGISTRATION_HOST_FOLDER_H_

#include <filesystem>

namespace orvanta::registration {

inline constexpr const char* kUnpackDirVariable = "ORVANTA_HOST_UNPACK_DIR";

// The directory of the running program's own file.
// Throws std::system_error when the platform cannot tell it.
std::filesystem::path executable_directory();

// ORVANTA_HOST_UNPACK_DIR when set and not empty, else executable_directory().
std::filesystem::path base_path();

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_HOST_FOLDER_H_
