/*
 * Runs the external formatter as a child process and returns what it prints, or nothing on
 * failure; on Windows it returns nothing at once. The text goes in through an unlinked temporary
 * file and comes back through a pipe, which is read to its end before the child is waited for.
 */
#include "rustfmt.hpp"

#ifdef _WIN32

namespace marrow::tools {

// No process spawning of the POSIX kind here: the built-in layout serves.
std::optional<std::string> rustfmt(const std::string&) { return std::nullopt; }

}  // namespace marrow::tools

#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace marrow::tools {
namespace {

// A write may accept only part of the text, so the loop resumes at the count already written.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A file holding `text`, already unlinked, positioned at its start; -1 on
// failure. rustfmt reads its input from it, so that no pipe needs feeding
// while its output is read.
int input_file(const std::string& text) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  // mkstemp overwrites the X's in place, so name then holds the real path that unlink needs.
  std::string name = (dir / "marrow-expand-XXXXXX").string();
  int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  ::unlink(name.c_str());
  // The child's duplicated descriptor shares this offset; without the rewind it would start at end
  // of file.
  if (!write_all(fd, text) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> rustfmt(const std::string& text) {
  int in = input_file(text);
  if (in < 0) return std::nullopt;
  int out[2];
  if (::pipe(out) != 0) {
    ::close(in);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char arg0[] = "rustfmt", arg1[] = "--edition", arg2[] = "2021";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "rustfmt", &actions, nullptr, argv, environ);
  // The child has its own copies by now. If the parent kept the write end open, the read loop
  // would never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  ::close(out[1]);
  std::string result;
  if (spawned == 0) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(out[0]);
  if (spawned != 0) return std::nullopt;
  // Waiting comes after draining, since a child blocked on a full pipe would never exit.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // Output already collected is dropped if the child was killed by a signal or exited nonzero.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

}  // namespace marrow::tools

#endif  // _WIN32
