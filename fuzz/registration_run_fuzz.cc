// The registration run on any page and script, in a scratch folder on disk.
//
// Input: the page's bytes, a NUL byte, the script's bytes (no NUL: there is
// no script). The run must end normally, print only the tool's own lines,
// leave only the host's files and its lock file in the folder, and a second
// run must change nothing.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "registration/registration_run.h"
#include "registration/run_lock.h"

namespace {

namespace fs = std::filesystem;
using namespace orvanta::registration;

void check(bool condition) {
  if (!condition) std::abort();
}

const fs::path& scratch() {
  static const fs::path dir = [] {
    // Memory-backed where there is such a folder: each write is flushed to
    // the device, which on a disk would make the inputs few.
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm) ? shm : fs::temp_directory_path();
    fs::path made = base / "orvanta_registration_run_fuzz_XXXXXX";
    std::string name = made.string();
    check(::mkdtemp(name.data()) != nullptr);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch(), ignored);
    });
    return fs::path(name);
  }();
  return dir;
}

void write_bytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(out.good());
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each line is one of the tool's messages.
void check_messages(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    check(line.rfind("Target line '", 0) == 0 || line.rfind("An error occurred: ", 0) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = scratch();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  write_bytes(dir / "index.html", input.substr(0, split));
  if (split != std::string_view::npos) write_bytes(dir / "scripts.js", input.substr(split + 1));

  std::ostringstream first;
  // Here a run did its work exactly when it had nothing to say.
  check(registration_run(dir, first) == first.str().empty());
  check_messages(first.str());
  const std::string page = read_bytes(dir / "index.html");
  const std::string script = read_bytes(dir / "scripts.js");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  std::set<std::string> expected = {"index.html", kLockFileName};
  if (split != std::string_view::npos) expected.insert("scripts.js");
  check(names == expected);

  std::ostringstream second;
  check(registration_run(dir, second) == second.str().empty());
  check_messages(second.str());
  check(read_bytes(dir / "index.html") == page);
  check(read_bytes(dir / "scripts.js") == script);
  // The second run reports no more than the first.
  check(second.str().size() <= first.str().size());
  return 0;
}
