// A drive for the tests that pull a drive out from under the game and plug it back in: the folder
// BACKING served through FUSE at POINT, as a stick's FUSE driver serves it (a device of its own at
// each mount, inode numbers of its own, the files keeping their times, their change times too).
// The system keeps nothing of what it answered, so each look asks it again: a folder of a drive
// pulled out answers no more at once. Killed, it is a driver that ended (its folders then answer
// "not connected"); SIGUSR1 tells it its device is gone, and from then on it finds nothing ("no
// such file"), as a driver left running without its device does. It ends by itself with its
// mount, or with the process KEEPER. Once mounted it prints its pid and lets go of its standard
// output and error; otherwise it says why it cannot.
// Usage: fe_drive BACKING POINT KEEPER
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string backing;
volatile sig_atomic_t deviceGone = 0;

void onDeviceGone(int) { deviceGone = 1; }

std::string at(const char* path) { return backing + path; }

// What each answer returns: the call's result, or the error it set.
int result(int r) { return r < 0 ? -errno : 0; }

void* init(fuse_conn_info*, fuse_config* cfg) {
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->hard_remove = 1;  // a file replaced while open is gone, as on a stick, not hidden beside
  return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  return result(fi ? fstat(int(fi->fh), st) : lstat(at(path).c_str(), st));
}

int readlinkOf(const char* path, char* buf, size_t size) {
  if (deviceGone) return -ENOENT;
  ssize_t n = readlink(at(path).c_str(), buf, size - 1);
  if (n < 0) return -errno;
  buf[n] = 0;
  return 0;
}

int mknodOf(const char* path, mode_t mode, dev_t dev) {
  return deviceGone ? -ENOENT : result(mknod(at(path).c_str(), mode, dev));
}
int mkdirOf(const char* path, mode_t mode) { return deviceGone ? -ENOENT : result(mkdir(at(path).c_str(), mode)); }
int unlinkOf(const char* path) { return deviceGone ? -ENOENT : result(unlink(at(path).c_str())); }
int rmdirOf(const char* path) { return deviceGone ? -ENOENT : result(rmdir(at(path).c_str())); }
int symlinkOf(const char* to, const char* path) {
  return deviceGone ? -ENOENT : result(symlink(to, at(path).c_str()));
}
int renameOf(const char* from, const char* to, unsigned flags) {
  if (deviceGone) return -ENOENT;
  return result(renameat2(AT_FDCWD, at(from).c_str(), AT_FDCWD, at(to).c_str(), flags));
}
int linkOf(const char* from, const char* to) {
  return deviceGone ? -ENOENT : result(link(at(from).c_str(), at(to).c_str()));
}
int chmodOf(const char* path, mode_t mode, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  return result(fi ? fchmod(int(fi->fh), mode) : chmod(at(path).c_str(), mode));
}
int chownOf(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  return result(fi ? fchown(int(fi->fh), uid, gid) : lchown(at(path).c_str(), uid, gid));
}
int truncateOf(const char* path, off_t size, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  return result(fi ? ftruncate(int(fi->fh), size) : truncate(at(path).c_str(), size));
}
int utimensOf(const char* path, const struct timespec times[2], fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  return result(fi ? futimens(int(fi->fh), times) : utimensat(AT_FDCWD, at(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int openOf(const char* path, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  int fd = open(at(path).c_str(), fi->flags);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}
int createOf(const char* path, mode_t mode, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  int fd = open(at(path).c_str(), fi->flags | O_CREAT, mode);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}
int readOf(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  if (deviceGone) return -EIO;
  ssize_t n = pread(int(fi->fh), buf, size, offset);
  return n < 0 ? -errno : int(n);
}
int writeOf(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  if (deviceGone) return -EIO;
  ssize_t n = pwrite(int(fi->fh), buf, size, offset);
  return n < 0 ? -errno : int(n);
}
int statfsOf(const char* path, struct statvfs* st) {
  return deviceGone ? -ENOENT : result(statvfs(at(path).c_str(), st));
}
int releaseOf(const char*, fuse_file_info* fi) {
  close(int(fi->fh));
  return 0;
}
int fsyncOf(const char*, int dataOnly, fuse_file_info* fi) {
  if (deviceGone) return -EIO;
  return result(dataOnly ? fdatasync(int(fi->fh)) : fsync(int(fi->fh)));
}

int opendirOf(const char* path, fuse_file_info* fi) {
  if (deviceGone) return -ENOENT;
  DIR* dir = opendir(at(path).c_str());
  if (!dir) return -errno;
  fi->fh = uint64_t(reinterpret_cast<uintptr_t>(dir));
  return 0;
}
int readdirOf(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags) {
  if (deviceGone) return -EIO;
  DIR* dir = reinterpret_cast<DIR*>(uintptr_t(fi->fh));
  rewinddir(dir);
  while (dirent* e = readdir(dir))
    if (fill(buf, e->d_name, nullptr, 0, fuse_fill_dir_flags(0))) break;
  return 0;
}
int releasedirOf(const char*, fuse_file_info* fi) {
  closedir(reinterpret_cast<DIR*>(uintptr_t(fi->fh)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: fe_drive BACKING POINT KEEPER\n");
    return 2;
  }
  backing = argv[1];
  int keeper = int(syscall(SYS_pidfd_open, pid_t(std::atoi(argv[3])), 0));
  if (keeper < 0) {
    std::printf("fe_drive: no process %s to keep to: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  struct sigaction gone = {};
  gone.sa_handler = onDeviceGone;
  gone.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &gone, nullptr);
  fuse_operations ops = {};
  ops.init = init;
  ops.getattr = getattr;
  ops.readlink = readlinkOf;
  ops.mknod = mknodOf;
  ops.mkdir = mkdirOf;
  ops.unlink = unlinkOf;
  ops.rmdir = rmdirOf;
  ops.symlink = symlinkOf;
  ops.rename = renameOf;
  ops.link = linkOf;
  ops.chmod = chmodOf;
  ops.chown = chownOf;
  ops.truncate = truncateOf;
  ops.utimens = utimensOf;
  ops.open = openOf;
  ops.create = createOf;
  ops.read = readOf;
  ops.write = writeOf;
  ops.statfs = statfsOf;
  ops.release = releaseOf;
  ops.fsync = fsyncOf;
  ops.opendir = opendirOf;
  ops.readdir = readdirOf;
  ops.releasedir = releasedirOf;
  char program[] = "fe_drive", dashO[] = "-o", options[] = "default_permissions,fsname=fe_drive";
  char* args[] = {program, dashO, options, nullptr};
  fuse_args fargs = FUSE_ARGS_INIT(3, args);
  fuse* f = fuse_new(&fargs, &ops, sizeof(ops), nullptr);
  if (!f) {
    std::printf("fe_drive: the FUSE driver cannot be set up\n");
    return 1;
  }
  if (fuse_mount(f, argv[2]) != 0) {
    std::printf("fe_drive: %s cannot be mounted through FUSE here\n", argv[2]);
    return 1;
  }
  std::printf("%d\n", int(getpid()));
  std::fflush(stdout);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);  // whoever reads the pid line sees its end
  dup2(null, 2);
  // The loop ends with the mount (its last user gone after a lazy unmount) or with the keeper; the
  // mount is never unmounted from here, where another drive may be mounted at the point by now.
  fuse_session* se = fuse_get_session(f);
  fuse_buf buf = {};
  while (!fuse_session_exited(se)) {
    pollfd p[2] = {{fuse_session_fd(se), POLLIN, 0}, {keeper, POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[1].revents) break;
    int n = fuse_session_receive_buf(se, &buf);
    if (n == -EINTR) continue;
    if (n <= 0) break;
    fuse_session_process_buf(se, &buf);
  }
  _exit(0);
}
