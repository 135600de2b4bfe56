/*
 * Reads, replaces and renames small files, and hands failures back as an error text instead of
 * throwing file system errors. WriteAtomically rests on a fixed order: write and flush the
 * temporary file, close it, rename it, then flush the folder. The names for files moved aside come
 * from the local time plus a number when that name is taken. The class keeps no state between
 * calls.
 */
#include "platform/store/DataFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to be called straight after the system call that failed.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes every byte and flushes them to the disk; false with the reason otherwise.
bool WriteAndSync(int fd, const std::string& bytes, std::string& error) {
  size_t written = 0;
  while (written < bytes.size()) {
    // One call may take only part of the bytes: if 4 of 10 are taken, the next turn starts at byte
    // 4 with 6 left. A call interrupted by a signal (EINTR) is simply repeated.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = SystemError("cannot write");
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    error = SystemError("cannot flush to disk");
    return false;
  }
  return true;
}

// The folder's own entry is flushed too, so the rename itself survives a crash.
void SyncFolder(const fs::path& folder) {
  // An empty folder comes from a bare file name and means the current directory. Failures here are
  // not reported, since the new file already has its final name.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> DataFile::Read(const fs::path& file, size_t maxBytes, std::string& error) {
  error.clear();
  std::error_code code;
  if (!fs::exists(file, code)) return std::nullopt;
  if (!fs::is_regular_file(file, code)) {
    error = "not a regular file";
    return std::nullopt;
  }
  const auto size = fs::file_size(file, code);
  if (code) {
    error = code.message();
    return std::nullopt;
  }
  // Checked before the buffer is allocated. A file of exactly maxBytes still passes.
  if (size > maxBytes) {
    error = "the file has " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Fewer bytes arrive when the file shrank after it was measured; without this cut the rest of
  // the string would be zero bytes.
  bytes.resize(static_cast<size_t>(in.gcount()));
  // A file that grew while being read is refused as too long rather than cut short.
  if (in.peek() != std::char_traits<char>::eof()) {
    error = "the file grew beyond " + std::to_string(maxBytes) + " bytes while being read";
    return std::nullopt;
  }
  return bytes;
}

bool DataFile::WriteAtomically(const fs::path& file, const std::string& bytes, std::string& error) {
  error.clear();
  std::error_code code;
  const fs::path folder = file.parent_path();
  if (!folder.empty()) fs::create_directories(folder, code);
  if (code) {
    error = "cannot create " + folder.string() + ": " + code.message();
    return false;
  }
  // A name in the same folder keeps both files on one file system, which a rename needs to replace
  // the target in one step. O_TRUNC below empties a temporary file left by an interrupted write.
  const fs::path temporary = file.string() + ".writing";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = SystemError("cannot create " + temporary.string());
    return false;
  }
  bool ok = WriteAndSync(fd, bytes, error);
  // The file is closed even after a failed write, but the close error is reported only if the
  // write went well, so the first reason is kept.
  if (::close(fd) != 0 && ok) {
    error = SystemError("cannot close " + temporary.string());
    ok = false;
  }
  if (ok) {
    fs::rename(temporary, file, code);
    if (code) {
      error = "cannot replace " + file.string() + ": " + code.message();
      ok = false;
    }
  }
  if (!ok) {
    // The target has not been replaced at this point. Passing code keeps a failed removal from
    // throwing, and error still holds the original reason.
    fs::remove(temporary, code);
    return false;
  }
  SyncFolder(folder);
  return true;
}

bool DataFile::PathTaken(const fs::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself; a plain exists(path) would follow it and call a
  // dangling link's name free.
  return fs::exists(fs::symlink_status(path, error));
}

fs::path DataFile::AsideName(const fs::path& file) {
  const std::string base = file.string() + ".damaged-" + TimestampNow();
  fs::path candidate = base;
  // The first candidate has no number, the next ends in "-2", then "-3".
  for (int n = 2; PathTaken(candidate); ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

std::optional<fs::path> DataFile::MoveAside(const fs::path& file, std::string& error) {
  const fs::path aside = AsideName(file);
  std::error_code code;
  fs::rename(file, aside, code);
  if (code) {
    error = code.message();
    return std::nullopt;
  }
  return aside;
}

std::string DataFile::TimestampNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  // Fills the struct given here, where localtime would use one shared by the whole process.
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace engine
