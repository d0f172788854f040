// Every file that the registration tool opens, renames or removes, tried
// with each kind of thing that may stand at its name: nothing, a folder, a
// FIFO, a dangling link, a link out of the folder, a read-only file and a
// file far too large to be a host file. Each operation must end in bounded
// time (a FIFO that is opened blockingly would hang it for ever), refuse what
// is not a regular file with a message that names it, and never create,
// change or remove anything outside the host's folder except a regular file
// that a host file links to.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "registration/block_removal.h"
#include "registration/check_run.h"
#include "registration/code_insertion.h"
#include "registration/file_system.h"
#include "registration/fragments.h"
#include "registration/registration_run.h"
#include "registration/run_lock.h"
#include "registration/text_lines.h"
#include "tests/registration/scratch.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta::registration {
namespace {

namespace fs = std::filesystem;

// Runs `operation` and gives its result. An operation that has not returned
// after far longer than any of them takes hangs: the test program then ends
// at once with a failure, rather than hang the suite with it.
template <typename Operation>
auto within_bounded_time(const std::string& what, Operation operation) {
  auto done = std::async(std::launch::async, operation);
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "FAILED: %s did not return: it hangs\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  return done.get();
}

enum class Kind { kMissing, kDirectory, kFifo, kDanglingLink, kLinkOut, kReadOnly, kHuge };

const char* name_of(Kind kind) {
  switch (kind) {
    case Kind::kMissing:
      return "missing";
    case Kind::kDirectory:
      return "a directory";
    case Kind::kFifo:
      return "a FIFO";
    case Kind::kDanglingLink:
      return "a dangling link";
    case Kind::kLinkOut:
      return "a link out of the folder";
    case Kind::kReadOnly:
      return "read-only";
    case Kind::kHuge:
      return "huge";
  }
  return "?";
}

// FIFOs need POSIX, and symbolic links a privilege on Windows.
bool available(Kind kind) {
#ifdef _WIN32
  return kind != Kind::kFifo && kind != Kind::kDanglingLink && kind != Kind::kLinkOut;
#else
  (void)kind;
  return true;
#endif
}

bool runs_as_root() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

// Each entry under `root`, not following links, as a text that changes when
// the entry does: its kind, a regular file's bytes (its size when it is
// large), a link's target.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    const fs::file_status status = entry.symlink_status();
    std::string& text = entries[name];
    switch (status.type()) {
      case fs::file_type::regular:
        text = entry.file_size() > (1u << 20) ? "large file of " + std::to_string(entry.file_size())
                                              : "file " + read_bytes(entry.path());
        break;
      case fs::file_type::directory:
        text = "directory";
        break;
      case fs::file_type::symlink:
        text = "link to " + fs::read_symlink(entry.path()).generic_string();
        break;
      case fs::file_type::fifo:
        text = "fifo";
        break;
      default:
        text = "other";
    }
  }
  return entries;
}

// A scratch folder with the host's folder and another folder beside it.
class FileKinds : public testing::Test {
 protected:
  fs::path host() const { return dir_ / "host"; }
  fs::path outside() const { return dir_ / "outside"; }

  void SetUp() override {
    fs::create_directory(host());
    fs::create_directory(outside());
    // What only resembles the new file of a killed run, in another folder.
    for (const char* name : kHostFiles) {
      write_bytes(outside() / new_file_name(name, 0x0badf00d), "not a leftover of this folder");
    }
  }

  void TearDown() override { make_writable(); }

  // A read-only file must not keep the scratch folder from going.
  void make_writable() {
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (!entry.is_symlink()) {
        std::error_code ignored;
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
  }

  // An empty host folder.
  void clear_host() {
    make_writable();
    fs::remove_all(host());
    fs::create_directory(host());
  }

  // Puts `kind` at `file`. A file that holds something holds `bytes`.
  void plant(Kind kind, const fs::path& file, const std::string& bytes) {
    fs::remove_all(file);
    switch (kind) {
      case Kind::kMissing:
        break;
      case Kind::kDirectory:
        fs::create_directory(file);
        break;
      case Kind::kFifo:
#ifndef _WIN32
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
#endif
        break;
      case Kind::kDanglingLink:
        fs::create_symlink(outside() / ("gone-" + file.filename().string()), file);
        break;
      case Kind::kLinkOut:
        write_bytes(outside() / file.filename(), bytes);
        fs::create_symlink(outside() / file.filename(), file);
        break;
      case Kind::kReadOnly:
        write_bytes(file, bytes);
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
      case Kind::kHuge:
        write_bytes(file, bytes);
        fs::resize_file(file, kLargestReadFile + 1);  // sparse: takes no room
        break;
    }
  }

  void lay_sample() {
    for (const char* name : kHostFiles) write_bytes(host() / name, read_bytes(kSample / name));
  }

  std::string registered(const char* name) const {
    return "file " + read_bytes(kRegistered / name);
  }

  ScratchDir dir_;
};

// How a run ends with the kind at the place.
enum class Effect {
  kRegisters,      // the run registers both host files
  kLeavesIt,       // the run leaves the planted file as it was and registers the other
  kWritesThrough,  // the run registers the file that the planted link points to
  kStopsTheRun,    // the run changes nothing
};

struct Case {
  const char* place;  // a host file or the lock file
  Kind kind;
  Effect effect;
  // What the run prints, {f} standing for the place's path and {o} for the
  // other folder's; empty for nothing. A check tells it too unless
  // `run_only`.
  std::string printed;
  bool run_only = false;
};

std::string filled(std::string text, const fs::path& file, const fs::path& outside) {
  for (const auto& [mark, value] :
       {std::pair<std::string, std::string>{"{f}", path_text(file)},
        std::pair<std::string, std::string>{"{o}", path_text(outside)}}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
      text.replace(at, mark.size(), value);
      at += value.size();
    }
  }
  return text;
}

// The read-only host file: root may write any file; other users get the
// refusal.
Case read_only_host_file(const char* place) {
  if (runs_as_root()) return {place, Kind::kReadOnly, Effect::kRegisters, ""};
  return {place, Kind::kReadOnly, Effect::kLeavesIt,
          "An error occurred: cannot open '{f}' for writing: Permission denied\n", true};
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const char* place : kHostFiles) {
    const std::string reading = "An error occurred: cannot open '{f}' for reading: ";
    // Each step on the file reports it: two lines.
    const auto twice = [](const std::string& line) { return line + line; };
    all.push_back({place, Kind::kMissing, Effect::kLeavesIt,
                   (twice(reading + "No such file or directory\n"))});
    all.push_back({place, Kind::kDirectory, Effect::kLeavesIt,
                   (twice(reading + "it is a directory, not a regular file\n"))});
    all.push_back({place, Kind::kFifo, Effect::kLeavesIt,
                   (twice(reading + "it is a FIFO (named pipe), not a regular file\n"))});
    all.push_back({place, Kind::kDanglingLink, Effect::kLeavesIt,
                   (twice(reading + "it is a symbolic link to '{o}/gone-" + place +
                          "', which does not exist\n"))});
    all.push_back({place, Kind::kLinkOut, Effect::kWritesThrough,
                   "'{f}' is a link to a file in another folder: that file was rewritten in "
                   "place.\n",
                   true});
    all.push_back(read_only_host_file(place));
    // The tool's own refusal of the file: one line for it.
    all.push_back({place, Kind::kHuge, Effect::kLeavesIt,
                   "An error occurred: cannot read '{f}': it holds 67108865 bytes, "
                   "more than the 64 MiB that a host file may hold\n"});
  }
  const std::string locking = "An error occurred: cannot open '{f}' for locking: ";
  const std::string lock_texts[] = {
      locking + "it is a directory, not a regular file\n",
      locking + "it is a FIFO (named pipe), not a regular file\n",
      locking + "it is a symbolic link, which is not followed\n",
  };
  all.push_back({kLockFileName, Kind::kMissing, Effect::kRegisters, ""});
  all.push_back({kLockFileName, Kind::kDirectory, Effect::kStopsTheRun, lock_texts[0]});
  all.push_back({kLockFileName, Kind::kFifo, Effect::kStopsTheRun, lock_texts[1]});
  all.push_back({kLockFileName, Kind::kDanglingLink, Effect::kStopsTheRun, lock_texts[2]});
  all.push_back({kLockFileName, Kind::kLinkOut, Effect::kStopsTheRun, lock_texts[2]});
  all.push_back({kLockFileName, Kind::kReadOnly, Effect::kRegisters, ""});
  all.push_back({kLockFileName, Kind::kHuge, Effect::kRegisters, ""});
  return all;
}

TEST_F(FileKinds, EachFileOfARunAgainstEachKind) {
  for (const Case& c : cases()) {
    const std::string what = std::string(c.place) + " " + name_of(c.kind);
    SCOPED_TRACE(what);
    if (!available(c.kind)) continue;
    clear_host();
    lay_sample();
    const fs::path place = host() / c.place;
    const bool host_file = std::string_view(c.place) != kLockFileName;
    plant(c.kind, place, host_file ? read_bytes(kSample / c.place) : "");
    auto host_before = snapshot(host());
    const auto outside_before = snapshot(outside());
    const std::string printed = filled(c.printed, place, outside());

    // The check first: it changes nothing, whatever it finds.
    const std::string told = within_bounded_time("the check with " + what, [&] {
      std::ostringstream out;
      check_run(host(), out);
      return out.str();
    });
    EXPECT_EQ(snapshot(host()), host_before) << told;
    EXPECT_EQ(snapshot(outside()), outside_before) << told;
    if (!c.run_only && !printed.empty()) {
      if (c.effect == Effect::kStopsTheRun) {
        EXPECT_EQ(told, printed);
      } else {
        // Each step of the file tells the failure.
        EXPECT_NE(told.find(printed.substr(0, printed.size() / 2)), std::string::npos) << told;
      }
    }

    const std::string out = within_bounded_time("the run with " + what, [&] {
      std::ostringstream messages;
      registration_run(host(), messages);
      return messages.str();
    });
    if (c.kind == Kind::kReadOnly && host_file && !runs_as_root()) {
      EXPECT_EQ(out.rfind(printed, 0), 0u) << out;
    } else {
      EXPECT_EQ(out, printed);
    }

    auto host_after = snapshot(host());
    auto outside_expected = outside_before;
    if (c.effect == Effect::kStopsTheRun) {
      EXPECT_EQ(host_after, host_before);
    } else {
      for (const char* name : kHostFiles) {
        if (name == std::string_view(c.place) && c.effect != Effect::kRegisters) {
          // The planted thing stays what it was (compared below).
          if (c.effect == Effect::kWritesThrough) outside_expected[name] = registered(name);
          continue;
        }
        EXPECT_EQ(host_after[name], registered(name)) << name;
        host_after.erase(name);
        host_before.erase(name);
      }
      // The lock file, which a run creates when it is missing, and nothing else.
      if (host_before.count(kLockFileName) == 0) {
        EXPECT_EQ(host_after[kLockFileName], "file ");
        host_after.erase(kLockFileName);
      }
      EXPECT_EQ(host_after, host_before);
    }
    EXPECT_EQ(snapshot(outside()), outside_expected);
  }
}

}  // namespace
}  // namespace orvanta::registration

namespace orvanta::registration {
namespace {

// What an operation of the file system came to.
struct Outcome {
  bool refused = false;
  std::error_code code;
  std::string message;
};

template <typename Operation>
Outcome outcome_of(Operation operation) {
  try {
    operation();
    return {};
  } catch (const std::system_error& error) {
    return {true, error.code(), error.what()};
  }
}

struct OperationCase {
  const char* operation;
  Kind kind;
  std::errc refused;  // std::errc{} where the operation goes through
  const char* says;   // a part of the refusal's message
};

constexpr std::errc kGoesThrough{};
constexpr const char* kNotRegular = ", not a regular file";
constexpr const char* kLinkRefused = "it is a symbolic link, which is not followed";

// Each operation of the file system that a run uses, at a name where each
// kind of thing stands. Only read and rewrite, which serve the host's own
// files, follow a link, and only to a regular file; nothing creates a file
// at the far end of a link.
constexpr OperationCase kOperationCases[] = {
    {"read", Kind::kDirectory, std::errc::is_a_directory, kNotRegular},
    {"read", Kind::kFifo, std::errc::invalid_argument, "it is a FIFO (named pipe)"},
    {"read", Kind::kDanglingLink, std::errc::no_such_file_or_directory, "which does not exist"},
    {"read", Kind::kLinkOut, kGoesThrough, ""},
    {"read", Kind::kHuge, std::errc::file_too_large, "more than the 64 MiB"},
    {"rewrite", Kind::kMissing, std::errc::no_such_file_or_directory, "for writing"},
    {"rewrite", Kind::kDirectory, std::errc::is_a_directory, kNotRegular},
    {"rewrite", Kind::kFifo, std::errc::invalid_argument, "it is a FIFO (named pipe)"},
    {"rewrite", Kind::kDanglingLink, std::errc::no_such_file_or_directory, "which does not exist"},
    {"rewrite", Kind::kLinkOut, kGoesThrough, ""},
    {"create", Kind::kDirectory, std::errc::file_exists, "cannot create"},
    {"create", Kind::kFifo, std::errc::file_exists, "cannot create"},
    {"create", Kind::kDanglingLink, std::errc::file_exists, "cannot create"},
    {"create", Kind::kLinkOut, std::errc::file_exists, "cannot create"},
    {"remove", Kind::kDirectory, std::errc::is_a_directory, kNotRegular},
    {"remove", Kind::kFifo, std::errc::invalid_argument, kNotRegular},
    {"remove", Kind::kDanglingLink, std::errc::invalid_argument, "it is a symbolic link"},
    {"remove", Kind::kLinkOut, std::errc::invalid_argument, "it is a symbolic link"},
    {"open_lock", Kind::kDirectory, std::errc::is_a_directory, kNotRegular},
    {"open_lock", Kind::kFifo, std::errc::invalid_argument, "it is a FIFO (named pipe)"},
    {"open_lock", Kind::kDanglingLink, std::errc::too_many_symbolic_link_levels, kLinkRefused},
    {"open_lock", Kind::kLinkOut, std::errc::too_many_symbolic_link_levels, kLinkRefused},
    {"open_existing_lock", Kind::kDirectory, std::errc::is_a_directory, kNotRegular},
    {"open_existing_lock", Kind::kFifo, std::errc::invalid_argument, "it is a FIFO (named pipe)"},
    {"open_existing_lock", Kind::kDanglingLink, std::errc::too_many_symbolic_link_levels,
     kLinkRefused},
    {"open_existing_lock", Kind::kLinkOut, std::errc::too_many_symbolic_link_levels, kLinkRefused},
};

void operate(const char* operation, const fs::path& file, const fs::path& like) {
  FileSystem& files = real_file_system();
  const std::string_view name = operation;
  if (name == "read") {
    files.read(file);
  } else if (name == "rewrite") {
    files.rewrite(file)->close();
  } else if (name == "create") {
    files.create(file, like)->close();
  } else if (name == "remove") {
    files.remove(file);
  } else if (name == "open_lock") {
    files.open_lock(file, true)->try_lock();
  } else if (name == "open_existing_lock") {
    files.open_lock(file, false)->try_lock();
  } else {
    FAIL() << "no operation " << name;
  }
}

TEST_F(FileKinds, EachFileOperationAgainstEachKind) {
  const fs::path like = host() / "index.html";
  for (const OperationCase& c : kOperationCases) {
    const std::string what = std::string(c.operation) + " on " + name_of(c.kind);
    SCOPED_TRACE(what);
    if (!available(c.kind)) continue;
    clear_host();
    lay_sample();
    const fs::path file = host() / "planted";
    plant(c.kind, file, "the planted file's bytes\n");
    const auto host_before = snapshot(host());
    auto outside_expected = snapshot(outside());

    const Outcome outcome = within_bounded_time(
        what, [&] { return outcome_of([&] { operate(c.operation, file, like); }); });

    if (c.refused == kGoesThrough) {
      EXPECT_FALSE(outcome.refused) << outcome.message;
      if (std::string_view(c.operation) == "rewrite") outside_expected["planted"] = "file ";
    } else {
      EXPECT_TRUE(outcome.refused);
      EXPECT_EQ(outcome.code, std::make_error_code(c.refused)) << outcome.message;
      EXPECT_NE(outcome.message.find("'" + path_text(file) + "'"), std::string::npos)
          << outcome.message;
      EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
    }
    // Nothing made, changed or removed, in the folder or at a link's far end.
    EXPECT_EQ(snapshot(host()), host_before);
    EXPECT_EQ(snapshot(outside()), outside_expected);
  }
}

// Names of the new files of killed runs, with each kind of thing under them:
// only regular files are removed, and no link is followed.
TEST_F(FileKinds, OnlyRegularFilesAreTakenForLeftovers) {
  struct Leftover {
    Kind kind;
    bool removed;
  };
  constexpr Leftover kLeftovers[] = {
      {Kind::kDirectory, false}, {Kind::kFifo, false},    {Kind::kDanglingLink, false},
      {Kind::kLinkOut, false},   {Kind::kReadOnly, true}, {Kind::kHuge, true},
  };
  lay_sample();
  std::vector<fs::path> names;
  for (const Leftover& leftover : kLeftovers) {
    names.push_back(host() /
                    new_file_name("index.html", 0x100u + static_cast<unsigned>(names.size())));
    if (available(leftover.kind)) plant(leftover.kind, names.back(), "half a page");
  }
  const auto outside_before = snapshot(outside());

  const std::string told = within_bounded_time("the check", [&] {
    std::ostringstream out;
    check_run(host(), out);
    return out.str();
  });
  const std::string out = within_bounded_time("the run", [&] {
    std::ostringstream messages;
    registration_run(host(), messages);
    return messages.str();
  });

  EXPECT_EQ(out, "");
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(name_of(kLeftovers[k].kind));
    if (!available(kLeftovers[k].kind)) continue;
    const bool told_removed =
        told.find("a run removes '" + path_text(names[k]) + "'") != std::string::npos;
    EXPECT_EQ(told_removed, kLeftovers[k].removed) << told;
    std::error_code ignored;
    EXPECT_EQ(fs::symlink_status(names[k], ignored).type() == fs::file_type::not_found,
              kLeftovers[k].removed);
  }
  for (const char* name : kHostFiles) {
    EXPECT_EQ(read_bytes(host() / name), read_bytes(kRegistered / name));
  }
  EXPECT_EQ(snapshot(outside()), outside_before);
}

// A host file that links to a file in its own folder: that file is replaced
// from beside it, kill-safe, and a stopped run's new file of it is a leftover.
TEST_F(FileKinds, ALinkToAFileInTheFolderIsReplacedFromBesideIt) {
  if (!available(Kind::kLinkOut)) GTEST_SKIP() << "symbolic links need a privilege on Windows";
  lay_sample();
  fs::rename(host() / "index.html", host() / "page.html");
  fs::create_symlink("page.html", host() / "index.html");
  const fs::path leftover = host() / new_file_name("page.html", 0x0badf00d);
  write_bytes(leftover, "half a page");
  fs::create_hard_link(host() / "page.html", dir_ / "the page before");

  std::ostringstream out;
  registration_run(host(), out);

  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(fs::is_symlink(host() / "index.html"));
  EXPECT_EQ(read_bytes(host() / "page.html"), read_bytes(kRegistered / "index.html"));
  EXPECT_FALSE(fs::equivalent(host() / "page.html", dir_ / "the page before"))
      << "written in place";
  EXPECT_FALSE(fs::exists(leftover));
}

// The operations offered beside the run read and write through the same
// layer: a FIFO is refused at once.
TEST_F(FileKinds, TheOperationsRefuseAFifoAtOnce) {
  if (!available(Kind::kFifo)) GTEST_SKIP() << "no FIFOs";
  const fs::path file = host() / "index.html";
  plant(Kind::kFifo, file, "");

  const std::string out = within_bounded_time("add_code_after_line", [&] {
    std::ostringstream messages;
    add_code_after_line(file, kOrvantaEntry, kQuillmereEntry, messages);
    return messages.str();
  });
  const Outcome removal = within_bounded_time("delete_blocks_from_html_file", [&] {
    return outcome_of([&] { delete_blocks_from_html_file(file, {"<div"}); });
  });

  EXPECT_EQ(out, "An error occurred: cannot open '" + path_text(file) +
                     "' for reading: it is a FIFO (named pipe), not a regular file\n");
  EXPECT_TRUE(removal.refused);
  EXPECT_NE(removal.message.find("FIFO"), std::string::npos) << removal.message;
}

}  // namespace
}  // namespace orvanta::registration
