// A FileSystem held in memory for the registration fuzz targets: files are
// byte strings by path, so that an input costs no disk access, and the
// operation numbered `fail_at` (from 1) fails, as a real disk may.

#ifndef ORVANTA_FUZZ_REGISTRATION_MEMORY_FILE_SYSTEM_H_
#define ORVANTA_FUZZ_REGISTRATION_MEMORY_FILE_SYSTEM_H_

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "registration/file_system.h"

namespace orvanta::registration {

// Plays the disk for code that works through FileSystem, with one map from path to bytes behind
// all its operations. Each file operation, including those on open files and locks, first adds one
// to a shared counter, and the one that brings it to `fail_at` throws an EIO system_error. File
// and Lock objects hold a reference to the system, so it must outlive them, and a File looks its
// bytes up by name at each write.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::size_t fail_at = 0;  // 0: nothing fails

  // Goes by the count alone: an ENOENT or EEXIST raised before the numbered operation leaves this
  // false.
  bool failed() const { return fail_at != 0 && count_ >= fail_at; }

  std::string read(const std::filesystem::path& file) override {
    step("read", file);
    return existing(file);
  }

  std::unique_ptr<WritableFile> create(const std::filesystem::path& file,
                                       const std::filesystem::path& like) override {
    step("create", file);
    existing(like);
    // Creation is exclusive: a path already in the map is refused with EEXIST. Of `like`, only its
    // existence matters.
    if (files.count(file.string()) != 0) fail(EEXIST, "create", file);
    files[file.string()];
    return std::make_unique<File>(*this, file.string());
  }

  std::unique_ptr<WritableFile> rewrite(const std::filesystem::path& file) override {
    step("rewrite", file);
    // The old bytes go as soon as the file is opened, so a failure at a later write leaves it
    // empty or short.
    existing(file).clear();
    return std::make_unique<File>(*this, file.string());
  }

  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    step("rename", from);
    // The bytes are moved out before the erase, which destroys the string that `existing` refers
    // to. A file already at `to` is replaced.
    std::string bytes = std::move(existing(from));
    files.erase(from.string());
    files[to.string()] = std::move(bytes);
  }

  void remove(const std::filesystem::path& file) override {
    step("remove", file);
    existing(file);
    files.erase(file.string());
  }

  std::vector<std::filesystem::path> list(const std::filesystem::path& directory) override {
    step("list", directory);
    std::vector<std::filesystem::path> names;
    for (const auto& [name, bytes] : files) {
      const std::filesystem::path path(name);
      if (path.parent_path() == directory) names.push_back(path.filename());
    }
    return names;
  }

  WriteTarget resolve(const std::filesystem::path& file) override {
    step("resolve", file);
    return {file, true};
  }

  std::unique_ptr<FileLock> open_lock(const std::filesystem::path& file, bool create) override {
    step("open_lock", file);
    if (create) {
      // Indexing adds an empty file where there is none and keeps the bytes of one that exists.
      files[file.string()];
    } else {
      existing(file);
    }
    return std::make_unique<Lock>(*this);
  }

 private:
  [[noreturn]] static void fail(int error, const char* what, const std::filesystem::path& file) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " '" + file.string() + "'");
  }

  void step(const char* what, const std::filesystem::path& file) {
    // With `fail_at` 3, the first two operations pass, the third throws before it changes
    // anything, and the fourth passes again.
    if (++count_ == fail_at) fail(EIO, what, file);
  }

  std::string& existing(const std::filesystem::path& file) {
    const auto found = files.find(file.string());
    if (found == files.end()) fail(ENOENT, "find", file);
    return found->second;
  }

  class File final : public WritableFile {
   public:
    File(MemoryFileSystem& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    void write(std::string_view bytes) override {
      if (++owner_.count_ == owner_.fail_at) {
        // A failing write leaves half its bytes behind: of 5 bytes, 2 are appended before the
        // throw.
        owner_.existing(name_).append(bytes.substr(0, bytes.size() / 2));
        fail(EIO, "write", name_);
      }
      owner_.existing(name_).append(bytes);
    }
    void flush() override { owner_.step("flush", name_); }
    void close() override { owner_.step("close", name_); }

   private:
    MemoryFileSystem& owner_;
    std::string name_;
  };

  // One holder at a time is all a fuzz target has.
  class Lock final : public FileLock {
   public:
    explicit Lock(MemoryFileSystem& owner) : owner_(owner) {}
    bool try_lock() override {
      owner_.step("try_lock", "lock");
      return true;
    }
    bool lock_within(std::chrono::milliseconds) override {
      owner_.step("lock_within", "lock");
      return true;
    }

   private:
    MemoryFileSystem& owner_;
  };

  std::size_t count_ = 0;
};

}  // namespace orvanta::registration

#endif  // ORVANTA_FUZZ_REGISTRATION_MEMORY_FILE_SYSTEM_H_
