// The registration run when things go wrong around it: any single file
// operation failing, the process killed at any operation, several runs at
// once on one folder, the leftovers of killed runs, and a folder that takes
// no new file.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "registration/registration_run.h"
#include "registration/run_lock.h"
#include "registration/text_lines.h"
#include "tests/registration/faulty_file_system.h"
#include "tests/registration/scratch.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orvanta::registration {
namespace {

namespace fs = std::filesystem;

// A new file that a run killed before its rename left beside the page.
const std::string kLeftover = new_file_name("index.html", 0x0badf00d);

// Collects bare file names without going into subfolders. A set makes the comparison independent
// of the order in which the directory is listed, and an unexpected extra file fails it just as a
// missing one does.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string waiting_line(const fs::path& dir) {
  return "Waiting for another registration run in '" + dir.string() + "' to finish ...\n";
}

class RunSafety : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kHostFiles) {
      old_[name] = read_bytes(kSample / name);
      new_[name] = read_bytes(kRegistered / name);
    }
  }

  // The sample host's files, fresh, in `dir`, with a leftover of a killed run.
  void lay_sample(const fs::path& dir) {
    // Tests call this repeatedly on one folder, so everything goes first: a lock file or a
    // half-finished result of the previous round would otherwise change what the next run does.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : kHostFiles) write_bytes(dir / name, old_[name]);
    write_bytes(dir / kLeftover, "half a page");
  }

  // Each file is judged by itself: a new index.html beside an old scripts.js passes, since a run
  // may stop between the two. A partly written file equals neither text.
  void expect_old_or_new(const fs::path& dir) {
    for (const char* name : kHostFiles) {
      const std::string bytes = read_bytes(dir / name);
      EXPECT_TRUE(bytes == old_[name] || bytes == new_[name]) << name << " is torn:\n" << bytes;
    }
  }

  // A normal run completes the registration and leaves only the host's files
  // and the lock file.
  void expect_a_run_completes(const fs::path& dir) {
    // The folder may already be partly or fully registered here, so this also checks that a
    // repeated run adds nothing twice. Empty output also means that the run did not have to wait
    // for a lock.
    std::ostringstream out;
    registration_run(dir, out);
    EXPECT_EQ(out.str(), "");
    for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir / name), new_[name]) << name;
    EXPECT_EQ(entries(dir), (std::set<std::string>{"index.html", "scripts.js", kLockFileName}));
  }

  // The operations of a full run on the sample.
  std::vector<std::string> full_run_operations() {
    // This wipes dir_, so callers lay the sample again before their own run. In the returned list,
    // operation n, counted from 1, stands at index n - 1.
    lay_sample(dir_.path());
    FaultyFileSystem counting;
    std::ostringstream out;
    registration_run(dir_.path(), out, counting);
    EXPECT_EQ(out.str(), "");
    return counting.operations();
  }

  std::map<std::string, std::string> old_, new_;
  ScratchDir dir_;
};

TEST_F(RunSafety, AFullRunUsesEveryKindOfOperation) {
  const auto operations = full_run_operations();
  // The two tests that follow fault only operations found in this list. A kind missing here would
  // silently drop out of both.
  for (const char* kind : {"open_lock", "try_lock", "list", "remove", "read", "create", "write",
                           "flush", "close", "rename"}) {
    EXPECT_NE(std::find(operations.begin(), operations.end(), kind), operations.end()) << kind;
  }
}

TEST_F(RunSafety, AnyFailingOperationLeavesEachFileOldOrNew) {
  const auto operations = full_run_operations();
  // The fault number counts from 1: n = 1 faults operations[0]. The numbering holds because each
  // pass starts from the same laid sample as the counting run, and so repeats its operations up to
  // the fault.
  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE("operation " + std::to_string(n) + ", " + operations[n - 1]);
    lay_sample(dir_.path());
    FaultyFileSystem faulty(n);
    std::ostringstream out;

    registration_run(dir_.path(), out, faulty);

    // Without this, a run that ended before reaching operation n would pass the checks below
    // without having met a fault.
    ASSERT_TRUE(faulty.failed());
    expect_old_or_new(dir_.path());
    // Silent only where the run could do without the operation.
    if (out.str().empty()) {
      for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), new_[name]) << name;
    } else {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // it yields 0 when the message begins with the text and npos otherwise.
      EXPECT_EQ(out.str().rfind("An error occurred: ", 0), 0u) << out.str();
    }
    expect_a_run_completes(dir_.path());
  }
}

#ifndef _WIN32
TEST_F(RunSafety, AKillAtAnyOperationLeavesEachFileOldOrNewAndTheNextRunFinishes) {
  const auto operations = full_run_operations();
  for (std::size_t n = 1; n <= operations.size(); ++n) {
    SCOPED_TRACE("operation " + std::to_string(n) + ", " + operations[n - 1]);
    lay_sample(dir_.path());

    // The kill ends the whole process, so the run gets a child of its own. Both processes see the
    // same folder on disk, which lets the parent inspect what the child left.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      FaultyFileSystem killing(n, FaultyFileSystem::Fault::kKill);
      std::ostringstream out;
      registration_run(dir_.path(), out, killing);
      // Leaving through _exit runs no destructors, so the child's copy of dir_ does not delete the
      // folder that the parent is about to check.
      _exit(0);  // not killed: the test below fails
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), FaultyFileSystem::kKilledStatus);

    expect_old_or_new(dir_.path());
    // The killed run's lock died with it and its new file is removed.
    expect_a_run_completes(dir_.path());
  }
}
#endif

// The runs are threads of one process, 4 in each of 50 rounds, so the lock has to exclude other
// holders within the same process and not just other processes.
TEST_F(RunSafety, RunsAtOnceOnOneFolderRegisterEveryFragmentOnce) {
  constexpr int kRounds = 50;
  constexpr int kRuns = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    lay_sample(dir_.path());
    // Sized once before the threads start, because each thread keeps a reference to its own stream
    // and a growing vector would move them.
    std::vector<std::ostringstream> outs(kRuns);
    std::vector<std::thread> runs;
    std::promise<void> start;
    const std::shared_future<void> started = start.get_future().share();
    for (auto& out : outs) {
      // Each thread takes its own copy of the shared future and blocks on it, so thread creation
      // time does not spread the runs out and they compete for the lock.
      runs.emplace_back([&, started] {
        started.wait();
        registration_run(dir_.path(), out);
      });
    }
    start.set_value();
    // The streams and files may be read only after every thread has ended.
    for (auto& run : runs) run.join();

    for (const auto& out : outs) {
      // Which run gets the lock first is left to chance, so silence and a single waiting line are
      // both right for any of them.
      EXPECT_TRUE(out.str().empty() || out.str() == waiting_line(dir_.path())) << out.str();
    }
    for (const char* name : kHostFiles) {
      ASSERT_EQ(read_bytes(dir_ / name), new_[name]) << name;
    }
    EXPECT_EQ(entries(dir_.path()),
              (std::set<std::string>{"index.html", "scripts.js", kLockFileName}));
  }
}

TEST_F(RunSafety, ARunWaitsForTheRunThatHoldsTheFolder) {
  lay_sample(dir_.path());
  auto holder = real_file_system().open_lock(dir_ / kLockFileName, true);
  ASSERT_TRUE(holder->try_lock());

  FaultyFileSystem files;
  std::promise<void> waiting;
  // Called from the run's thread. A promise can be set only once and throws on a second call, so
  // the hook must fire a single time in this run.
  files.on_lock_wait = [&] { waiting.set_value(); };
  std::ostringstream out;
  std::thread run([&] { registration_run(dir_.path(), out, files); });
  // Holds the test until the run has met the lock. Otherwise the unchanged files below could
  // merely mean that the run had not begun.
  waiting.get_future().wait();
  for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), old_[name]);
  // Destroying the holder releases the lock. It has to come before the join, which would otherwise
  // wait for a run that is itself waiting for this thread.
  holder.reset();
  run.join();

  EXPECT_EQ(out.str(), waiting_line(dir_.path()));
  for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), new_[name]);
}

TEST_F(RunSafety, ARunThatCannotGetTheFolderStopsAndChangesNothing) {
  lay_sample(dir_.path());
  auto holder = real_file_system().open_lock(dir_ / kLockFileName, true);
  ASSERT_TRUE(holder->try_lock());

  std::ostringstream out;
  // A limit of zero makes the run give up while the holder is still alive, and the same zero
  // appears in the expected message.
  registration_run(dir_.path(), out, real_file_system(), std::chrono::milliseconds(0));

  EXPECT_EQ(out.str(),
            waiting_line(dir_.path()) + "An error occurred: another registration run in '" +
                dir_.path().string() + "' did not finish within 0 seconds; nothing was changed.\n");
  for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), old_[name]);
  EXPECT_TRUE(fs::exists(dir_ / kLeftover)) << "removed without the lock";
}

TEST_F(RunSafety, OnlyTheNewFilesOfKilledRunsAreRemoved) {
  struct Case {
    const char* name;
    bool removed;
  };
  // The cases keep plain pointers into these two strings, so both must outlive the table. The
  // first becomes ".index.html.orvanta-12345678.tmp".
  const std::string page_file = new_file_name("index.html", 0x12345678);
  const std::string script_file = new_file_name("scripts.js", 0xabcdef01);
  // Most kept names differ from a removable one in a single respect, so that loosening one part of
  // the name match makes a particular case fail.
  const std::vector<Case> cases = {
      {page_file.c_str(), true},
      {script_file.c_str(), true},
      {".index.html.orvanta-1234567.tmp", false},    // seven digits
      {".index.html.orvanta-123456789.tmp", false},  // nine digits
      {".index.html.orvanta-1234567g.tmp", false},   // not a hex digit
      {".index.html.orvanta-ABCDEF01.tmp", false},   // the tool writes lower case
      {"index.html.orvanta-12345678.tmp", false},    // no leading dot
      {".index.html.orvanta-12345678.tmp.bak", false},
      {".other.html.orvanta-12345678.tmp", false},
      {".index.htm.orvanta-12345678.tmp", false},
      {".index.html.12345678.tmp", false},
      {"notes.tmp", false},
  };
  lay_sample(dir_.path());
  fs::remove(dir_ / kLeftover);
  write_bytes(dir_ / kLockFileName, "");  // from a killed run: blocks no one
  for (const auto& c : cases) write_bytes(dir_ / c.name, "kept?");

  std::ostringstream out;
  registration_run(dir_.path(), out);

  EXPECT_EQ(out.str(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed);
  }
}

TEST_F(RunSafety, AFolderThatTakesNoNewFileIsRegisteredInPlace) {
  lay_sample(dir_.path());
  // The second names keep the very files: a rewrite in place changes them too.
  for (const char* name : kHostFiles) {
    fs::create_hard_link(dir_ / name, dir_ / (std::string(name) + ".link"));
  }
  FaultyFileSystem read_only;
  read_only.refuse_new_files = true;
  std::ostringstream out;

  registration_run(dir_.path(), out, read_only);

  // One message for each file, in the order of kHostFiles; a run that handled scripts.js first
  // would fail the comparison.
  std::string expected;
  for (const char* name : kHostFiles) {
    expected += "No new file can be created beside '" + (dir_ / name).string() +
                "': it was rewritten in place.\n";
  }
  EXPECT_EQ(out.str(), expected);
  for (const char* name : kHostFiles) {
    EXPECT_EQ(read_bytes(dir_ / name), new_[name]) << name;
    // Replacement by rename would put a different file under this name and leave the old one under
    // ".link". Being equivalent shows that the bytes were written into the existing file.
    EXPECT_TRUE(fs::equivalent(dir_ / name, dir_ / (std::string(name) + ".link"))) << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / kLockFileName));

  std::ostringstream second;
  // The files are already registered, so nothing is rewritten and no message about a rewrite
  // appears.
  registration_run(dir_.path(), second, read_only);
  EXPECT_EQ(second.str(), "");
}

TEST_F(RunSafety, InAFolderThatTakesNoLockFileThePageIsTheLock) {
  lay_sample(dir_.path());
  // The lock is taken on the page itself, where a run falls back when it cannot create the lock
  // file. The run below must find it held.
  auto holder = real_file_system().open_lock(dir_ / "index.html", false);
  ASSERT_TRUE(holder->try_lock());
  FaultyFileSystem read_only;
  read_only.refuse_new_files = true;

  std::ostringstream out;
  registration_run(dir_.path(), out, read_only, std::chrono::milliseconds(0));

  EXPECT_EQ(out.str().rfind(waiting_line(dir_.path()), 0), 0u) << out.str();
  for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), old_[name]);

  holder.reset();
  std::ostringstream after;
  // With no time to wait, this run succeeds only if the released page can be locked at the first
  // attempt.
  registration_run(dir_.path(), after, read_only, std::chrono::milliseconds(0));
  for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), new_[name]);
}

#ifndef _WIN32
// The run's messages, made by a child process as the user nobody: root may
// write into any folder, so the folder's protection is tried on a user that
// it binds. Empty with a failure recorded when the child cannot run.
std::string run_as_nobody(const fs::path& folder) {
  constexpr uid_t kNobody = 65534;
  int channel[2];
  // The child writes into its own copy of memory, so its messages can reach the parent only
  // through a pipe.
  if (::pipe(channel) != 0) {
    ADD_FAILURE() << "no pipe";
    return "";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    // The group goes first: once the user is no longer root, the process may not change its group.
    // The exit codes 3, 4 and 5 tell which step failed.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    if (::access(folder.c_str(), W_OK) == 0) ::_exit(4);
    std::ostringstream out;
    registration_run(folder, out);
    const std::string text = out.str();
    const bool written =
        ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 5);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  // Reading ends when no write end is open, which is why the parent closes its own beforehand.
  // Draining the pipe before waiting also keeps a child with much output from blocking on a full
  // pipe while the parent waits for it.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The printed status is the raw wait value, not the exit code: on Linux, exit code 4 shows as
  // 1024.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the run as nobody ended with status " << status;
  return text;
}

TEST_F(RunSafety, AReadOnlyFolderIsRegisteredInPlace) {
  lay_sample(dir_.path());
  // A file cannot be deleted from a folder without write permission, so the leftover goes while
  // the folder still allows it.
  fs::remove(dir_ / kLeftover);
  std::string messages;
  if (::geteuid() == 0) {
    // The host's files writable by everyone, the folder by no one.
    for (const char* name : kHostFiles) {
      // Everything but the execute bits: 0777 without 0111 leaves 0666. The folder then gets 0555,
      // which allows listing and entering but no new, renamed or deleted entries.
      fs::permissions(dir_ / name, fs::perms::all & ~fs::perms::owner_exec &
                                       ~fs::perms::group_exec & ~fs::perms::others_exec);
    }
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    messages = run_as_nobody(dir_.path());
  } else {
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_NE(::access(dir_.path().c_str(), W_OK), 0) << "this user may write into the folder";
    std::ostringstream out;
    registration_run(dir_.path(), out);
    messages = out.str();
  }
  // Write permission returns before the checks, so that the temporary folder can be emptied when
  // the test ends, even if a check fails.
  fs::permissions(dir_.path(), fs::perms::owner_all);

  EXPECT_NE(messages.find("rewritten in place"), std::string::npos) << messages;
  for (const char* name : kHostFiles) EXPECT_EQ(read_bytes(dir_ / name), new_[name]) << name;
}
#endif

}  // namespace
}  // namespace orvanta::registration
