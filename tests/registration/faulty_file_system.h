// A FileSystem for the registration tool's tests: every operation goes to the
// real file system and is counted, and one chosen operation fails, or ends
// the process there as a kill would. It can also play a folder that refuses
// every new file.

#ifndef ORVANTA_TESTS_REGISTRATION_FAULTY_FILE_SYSTEM_H_
#define ORVANTA_TESTS_REGISTRATION_FAULTY_FILE_SYSTEM_H_

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "registration/file_system.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvanta::registration {

class FaultyFileSystem final : public FileSystem {
 public:
  enum class Fault {
    kFail,  // the operation throws; a write writes half its bytes first
    kKill,  // the process ends at once (a write writes half its bytes first)
  };
  static constexpr int kKilledStatus = 86;

  // `fail_at`: the number (from 1) of the operation that fails; 0 for none.
  explicit FaultyFileSystem(std::size_t fail_at = 0, Fault fault = Fault::kFail)
      : fail_at_(fail_at), fault_(fault) {}

  // Every new file is refused, as in a folder without write permission.
  bool refuse_new_files = false;
  // Called when a run starts waiting for a lock held by another.
  std::function<void()> on_lock_wait;

  // The operations so far, by name, in order.
  const std::vector<std::string>& operations() const { return operations_; }
  bool failed() const { return fail_at_ != 0 && operations_.size() >= fail_at_; }

  std::string read(const std::filesystem::path& file) override {
    step("read");
    return real().read(file);
  }

  std::unique_ptr<WritableFile> create(const std::filesystem::path& file,
                                       const std::filesystem::path& like) override {
    step("create");
    if (refuse_new_files) refuse(file);
    return std::make_unique<File>(*this, real().create(file, like));
  }

  std::unique_ptr<WritableFile> rewrite(const std::filesystem::path& file) override {
    step("rewrite");
    return std::make_unique<File>(*this, real().rewrite(file));
  }

  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    step("rename");
    real().rename(from, to);
  }

  void remove(const std::filesystem::path& file) override {
    step("remove");
    real().remove(file);
  }

  std::vector<std::filesystem::path> list(const std::filesystem::path& directory) override {
    step("list");
    return real().list(directory);
  }

  WriteTarget resolve(const std::filesystem::path& file) override {
    step("resolve");
    return real().resolve(file);
  }

  std::unique_ptr<FileLock> open_lock(const std::filesystem::path& file, bool create) override {
    step("open_lock");
    if (refuse_new_files && create && !std::filesystem::exists(file)) refuse(file);
    return std::make_unique<Lock>(*this, real().open_lock(file, create));
  }

 private:
  static FileSystem& real() { return real_file_system(); }

  [[noreturn]] static void refuse(const std::filesystem::path& file) {
    throw std::system_error(std::make_error_code(std::errc::permission_denied),
                            "cannot create '" + file.string() + "'");
  }

  // Counts the operation; true when it is the one that fails.
  bool count(const char* name) {
    operations_.emplace_back(name);
    return operations_.size() == fail_at_;
  }

  void fail_now(const std::string& name) {
    if (fault_ == Fault::kKill) _exit(kKilledStatus);
    throw std::system_error(EIO, std::generic_category(), "injected failure of " + name);
  }

  void step(const char* name) {
    if (count(name)) fail_now(name);
  }

  class File final : public WritableFile {
   public:
    File(FaultyFileSystem& owner, std::unique_ptr<WritableFile> file)
        : owner_(owner), file_(std::move(file)) {}
    void write(std::string_view bytes) override {
      if (owner_.count("write")) {
        file_->write(bytes.substr(0, bytes.size() / 2));
        file_->flush();
        owner_.fail_now("write");
      }
      file_->write(bytes);
    }
    void flush() override {
      owner_.step("flush");
      file_->flush();
    }
    void close() override {
      owner_.step("close");
      file_->close();
    }

   private:
    FaultyFileSystem& owner_;
    std::unique_ptr<WritableFile> file_;
  };

  class Lock final : public FileLock {
   public:
    Lock(FaultyFileSystem& owner, std::unique_ptr<FileLock> lock)
        : owner_(owner), lock_(std::move(lock)) {}
    bool try_lock() override {
      owner_.step("try_lock");
      return lock_->try_lock();
    }
    bool lock_within(std::chrono::milliseconds wait) override {
      owner_.step("lock_within");
      if (owner_.on_lock_wait) owner_.on_lock_wait();
      return lock_->lock_within(wait);
    }

   private:
    FaultyFileSystem& owner_;
    std::unique_ptr<FileLock> lock_;
  };

  std::size_t fail_at_;
  Fault fault_;
  std::vector<std::string> operations_;
};

}  // namespace orvanta::registration

#endif  // ORVANTA_TESTS_REGISTRATION_FAULTY_FILE_SYSTEM_H_
