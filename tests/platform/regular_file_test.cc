// Opening files as only regular files: every way of opening against every
// kind of thing that can stand where a file is expected, each case in
// bounded time (a FIFO must be refused, not waited on).

#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "platform/system_env.h"
#include "tests/fakes/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

// Sets each way of opening, creating or replacing a file against each kind of thing that may stand
// at its name. A table-driven test skips the kinds that cannot be made here, builds a Place for
// the rest, runs the call through outcome_of, which turns a return or an exception into a Want,
// and compares that with the answer for the kind. Place then checks that links, folders and FIFOs
// still stand and that nothing was written outside the folder. The last two tests need just a
// regular file: one for a name already taken, one for locking.
constexpr bool kWindows =
#ifdef _WIN32
    true;
#else
    false;
#endif

// kLinkOut leads to a regular file, so a check that follows links would take it for kRegular; the
// link itself has to be noticed.
enum class Kind { kMissing, kRegular, kFolder, kFifo, kDanglingLink, kLinkOut, kReadOnly, kHuge };

struct KindCase {
  Kind kind;
  const char* name;
};

constexpr KindCase kKinds[] = {
    {Kind::kMissing, "missing"},
    {Kind::kRegular, "regular file"},
    {Kind::kFolder, "folder"},
    {Kind::kFifo, "FIFO"},
    {Kind::kDanglingLink, "dangling link"},
    {Kind::kLinkOut, "link to a file out of the folder"},
    {Kind::kReadOnly, "read-only file"},
    {Kind::kHuge, "huge file"},
};

// 4294967297 bytes, one more than 2^32, so a size or offset cut to 32 bits would come out as 1.
// The braces make the shift 64 bits wide; a plain int cannot be shifted by 32.
constexpr std::uintmax_t kHugeSize = (std::uintmax_t{1} << 32) + 1;  // sparse
constexpr char kOld[] = "old\n";

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps line
// breaks as they are on Windows too.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text can be read back at once.
void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A folder with `name` holding a thing of one kind, and a file out of the
// folder that a link may point to.
class Place {
 public:
  explicit Place(Kind kind) : kind_(kind) {
    fs::create_directories(dir());
    // Made for every kind, not just for kLinkOut, because expect_unchanged reads it each time.
    write(outside(), kOld);
    switch (kind) {
      case Kind::kMissing:
        break;
      case Kind::kRegular:
        write(file(), kOld);
        break;
      case Kind::kFolder:
        fs::create_directory(file());
        break;
      case Kind::kFifo:
#ifndef _WIN32
        if (::mkfifo(file().c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
#endif
        break;
      case Kind::kDanglingLink:
        fs::create_symlink(root_.path() / "nowhere", file());
        break;
      case Kind::kLinkOut:
        fs::create_symlink(outside(), file());
        break;
      case Kind::kReadOnly:
        write(file(), kOld);
        // The text has to be written before the rights are taken away.
        fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read);
        break;
      case Kind::kHuge:
        write(file(), kOld);
        // Lengthens the four bytes "old\n" without writing the rest, so the first byte is still
        // the 'o' that the reading test looks for.
        fs::resize_file(file(), kHugeSize);
        break;
    }
  }

  ~Place() {
    std::error_code ignored;  // so that the folder can be removed
    // The body runs before root_ is destroyed, so the rights are back in time. The error_code form
    // keeps an exception from leaving the destructor.
    if (kind_ == Kind::kReadOnly) fs::permissions(file(), fs::perms::owner_all, ignored);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  // Why this kind cannot be made or tried here, or nothing.
  static const char* unavailable(Kind kind) {
#ifdef _WIN32
    if (kind == Kind::kFifo) return "no FIFO in a Windows folder";
    if (kind == Kind::kDanglingLink || kind == Kind::kLinkOut) return "links need rights";
    if (kind == Kind::kHuge) return "a huge file is not sparse here";
#endif
    if (kind == Kind::kReadOnly && writes_read_only()) return "this user writes a read-only file";
    return nullptr;
  }

  // Whether the system lets this process write a read-only file (root
  // does, and so does Wine run by root).
  static bool writes_read_only() {
    // A static local, so the probe runs once per process. It opens for appending, which leaves the
    // text alone, and gives the rights back before the TempDir goes.
    static const bool writes = [] {
      const test_support::TempDir dir;
      const auto file = dir.path() / "read-only";
      write(file, kOld);
      fs::permissions(file, fs::perms::owner_read);
      const bool opened = static_cast<bool>(std::ofstream(file, std::ios::app));
      fs::permissions(file, fs::perms::owner_all);
      return opened;
    }();
    return writes;
  }

  fs::path dir() const { return root_.path() / "records"; }
  // The first name that create_first_free tries for "file-" and ".csv", so the thing made here
  // stands in its way.
  fs::path file() const { return dir() / "file-1.csv"; }
  fs::path outside() const { return root_.path() / "elsewhere.csv"; }
  Kind kind() const { return kind_; }

  // What stands at the name: its kind as made, unchanged, and the file out
  // of the folder untouched.
  void expect_unchanged() const {
    EXPECT_EQ(read(outside()), kOld) << "written through a link";
    EXPECT_FALSE(fs::exists(root_.path() / "nowhere")) << "a link's target was made";
    std::error_code error;
    // symlink_status does not follow a link, so even a dangling one is reported as a link. The
    // kinds under default are left to each test, since a call may rightly change them.
    const auto status = fs::symlink_status(file(), error);
    switch (kind_) {
      case Kind::kDanglingLink:
      case Kind::kLinkOut:
        EXPECT_TRUE(fs::is_symlink(status)) << "the link was replaced";
        break;
      case Kind::kFolder:
        EXPECT_TRUE(fs::is_directory(status));
        break;
      case Kind::kFifo:
        EXPECT_TRUE(fs::is_fifo(status));
        break;
      default:
        break;
    }
  }

 private:
  Kind kind_;
  test_support::TempDir root_;
};

// kOpens means that the call returned; kMissing is kept for the error "no such file", and any
// other standard exception is kRefused.
enum class Want { kOpens, kRefused, kMissing };

// Runs `call` and says how it ended, failing (not hanging) when it takes
// more than a minute: under Wine on a loaded two-core machine an opening
// took past 10 s.
Want outcome_of(const std::function<void()>& call, std::string* message = nullptr) {
  // Shared with the thread, which may still be running when this function gives up and would then
  // need a promise to set.
  auto done = std::make_shared<std::promise<std::pair<Want, std::string>>>();
  auto result = done->get_future();
  std::thread([call, done] {
    try {
      call();
      done->set_value({Want::kOpens, ""});
    } catch (const fs::filesystem_error& error) {
      // filesystem_error is itself a std::exception, so this handler has to come before the
      // general one.
      done->set_value(
          {error.code() == std::errc::no_such_file_or_directory ? Want::kMissing : Want::kRefused,
           error.what()});
    } catch (const std::exception& error) {
      done->set_value({Want::kRefused, error.what()});
    }
  }).detach();
  // The thread is detached and the future comes from a promise, so neither holds up the return
  // after a timeout; a future from std::async would wait in its destructor.
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "still waiting after 60 s";
    return Want::kRefused;
  }
  auto [want, text] = result.get();
  if (message) *message = text;
  return want;
}

// A dangling link belongs here: it must come out as refused, not as missing, although its target
// does not exist.
bool is_link_or_strange(Kind kind) {
  return kind == Kind::kFolder || kind == Kind::kFifo || kind == Kind::kDanglingLink ||
         kind == Kind::kLinkOut;
}

TEST(RegularFileTest, ReadingTakesOnlyARegularFile) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.name);
    if (Place::unavailable(c.kind)) continue;
    const Place place(c.kind);
    std::string message;
    const Want got = outcome_of(
        [&] {
          const RegularFile file = RegularFile::open(place.file(), FileAccess::kRead);
          char first = 0;
          file.read_at(0, &first, 1);
          // If nothing was read, first is still 0 and the throw turns the outcome into kRefused.
          if (first != 'o') throw std::logic_error("not the file's content");
        },
        &message);
    const Want want = c.kind == Kind::kMissing     ? Want::kMissing
                      : is_link_or_strange(c.kind) ? Want::kRefused
                                                   : Want::kOpens;
    EXPECT_EQ(got, want) << message;
    if (got == Want::kRefused) {
      // A refusal has to name the file, so that the user can tell which one is meant.
      EXPECT_NE(message.find(place.file().string()), std::string::npos);
    }
    place.expect_unchanged();
  }
}

TEST(RegularFileTest, AppendingWritesOnlyToARegularFileInThePlace) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.name);
    if (Place::unavailable(c.kind)) continue;
    const Place place(c.kind);
    std::string message;
    const Want got = outcome_of(
        [&] { RegularFile::open(place.file(), FileAccess::kAppend).write("row\n"); }, &message);
    // A missing file is no refusal here: appending creates it.
    const bool refused = is_link_or_strange(c.kind) || c.kind == Kind::kReadOnly;
    EXPECT_EQ(got, refused ? Want::kRefused : Want::kOpens) << message;
    place.expect_unchanged();
    if (c.kind == Kind::kMissing) {
      EXPECT_EQ(read(place.file()), "row\n");
    }
    if (c.kind == Kind::kRegular) {
      EXPECT_EQ(read(place.file()), "old\nrow\n");
    }
    if (c.kind == Kind::kHuge) {
      // "row\n" adds four bytes at an offset past 2^32. The size is compared because reading the
      // file back would take over 4 GB.
      EXPECT_EQ(fs::file_size(place.file()), kHugeSize + 4);
    }
  }
}

TEST(RegularFileTest, ANewNumberedFilePassesOverEveryNameInUse) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.name);
    if (Place::unavailable(c.kind)) continue;
    const Place place(c.kind);
    NewFile* made = nullptr;
    // Declared outside the call so that the new file is still open when it is read below; its text
    // must have reached the system by then.
    std::unique_ptr<NewFile> kept;
    EXPECT_EQ(outcome_of([&] {
                kept = std::make_unique<NewFile>(create_first_free(place.dir(), "file-", ".csv"));
                made = kept.get();
                made->file.write("new\n");
              }),
              Want::kOpens);
    // Stays null if the creation threw, and the lines below would then read through it.
    ASSERT_NE(made, nullptr);
    // file-1.csv is the first free name only when nothing is there.
    EXPECT_EQ(made->path.filename(), c.kind == Kind::kMissing ? "file-1.csv" : "file-2.csv");
    EXPECT_EQ(read(made->path), "new\n");
    place.expect_unchanged();
  }
}

TEST(RegularFileTest, AWholeFileReplacesOnlyARegularFile) {
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.name);
    if (Place::unavailable(c.kind)) continue;
    const Place place(c.kind);
    std::string message;
    const Want got = outcome_of([&] { replace_whole_file(place.file(), "map\n"); }, &message);
    // Runs after the replacement, so for kMissing it meets the regular file just made; a refused
    // thing still stands as it was.
    const Want check = outcome_of([&] { check_replaceable(place.file()); });
    // Windows renames nothing over a read-only file.
    const bool refused = is_link_or_strange(c.kind) || (kWindows && c.kind == Kind::kReadOnly);
    // Elsewhere a rename needs rights on the folder, not on the file replaced, so a read-only file
    // gives way.
    const Want want = refused ? Want::kRefused : Want::kOpens;
    EXPECT_EQ(got, want) << message;
    EXPECT_EQ(check, want);
    place.expect_unchanged();
    if (want == Want::kOpens) {
      EXPECT_EQ(read(place.file()), "map\n");
    }
    // No temporary file is left beside it.
    long long entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(place.dir())) ++entries;
    // The outside file lies one folder up and is not counted. For kMissing want is kOpens, so one
    // entry is expected there as well.
    EXPECT_EQ(entries, c.kind == Kind::kMissing && want != Want::kOpens ? 0 : 1);
  }
}

TEST(RegularFileTest, TheSettingsFileIsOnlyARegularFile) {
  Env& env = system_env();
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.name);
    if (Place::unavailable(c.kind)) continue;
    const Place place(c.kind);
    std::string message;
    const Want size = outcome_of([&] { env.file_size(place.file()); }, &message);
    const Want text = outcome_of([&] { env.read_text(place.file()); });
    // Has to come last: it creates the missing file and empties the others, which would change the
    // size and text asked for above.
    const Want emptied = outcome_of([&] { env.write_text(place.file(), ""); });
    const Want want = c.kind == Kind::kMissing     ? Want::kMissing
                      : is_link_or_strange(c.kind) ? Want::kRefused
                                                   : Want::kOpens;
    EXPECT_EQ(size, want) << message;
    // A huge file is not read into memory.
    EXPECT_EQ(text, c.kind == Kind::kHuge ? Want::kRefused : want);
    const bool cannot_empty = is_link_or_strange(c.kind) || c.kind == Kind::kReadOnly;
    EXPECT_EQ(emptied, cannot_empty ? Want::kRefused : Want::kOpens);
    place.expect_unchanged();
  }
}

TEST(RegularFileTest, ANameInUseIsNotCreatedAnew) {
  const Place place(Kind::kRegular);
  // A name in use gives a false result, not an exception.
  EXPECT_FALSE(RegularFile::create_new(place.file()));
  EXPECT_EQ(read(place.file()), kOld);
}

TEST(RegularFileTest, ALockIsHeldByOneOpeningAtATime) {
  const Place place(Kind::kRegular);
  // Two openings in one process, so the lock must belong to the opening; one held by the whole
  // process would let second in at once.
  RegularFile first = RegularFile::open(place.file(), FileAccess::kReadWrite);
  RegularFile second = RegularFile::open(place.file(), FileAccess::kReadWrite);
  first.lock();
  std::promise<void> locked;
  auto got = locked.get_future();
  std::thread waiter([&] {
    second.lock();
    locked.set_value();
    second.unlock();
  });
  EXPECT_EQ(got.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  first.unlock();
  EXPECT_EQ(got.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The thread uses second and locked by reference, so it has to end before they go out of scope.
  waiter.join();
}

}  // namespace
}  // namespace orvanta::platform
