/* Installed as `ffmpeg` and `ffprobe` in a folder the test programs put first in PATH: runs the
   real binary of its name through a loaded copy of it (zygote_server.c), started on first use and
   shared by every test process of this user. The run gets this process's arguments, environment,
   descriptors 0-2, folder, umask, limits and signal dispositions; this process passes on the
   signals a caller stops a run with and ends as the run ended (its exit code, or its signal). When
   anything of that is not to be had, it runs the real binary itself: never a failure the plain
   binary would not give. */
#define _GNU_SOURCE
#include "zygote_protocol.h"

#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifndef ZYGOTE_SHIM_PATH
#error "ZYGOTE_SHIM_PATH: the preloaded library's path"
#endif

extern char** environ;

static char real_binary[PATH_MAX];
static volatile sig_atomic_t child_pid = 0;
static volatile sig_atomic_t pending_signal = 0;
static const int kPassedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

static void run_directly(char** argv) {
    execv(real_binary, argv);
    fprintf(stderr, "ffmpeg launcher: cannot run %s: %s\n", real_binary, strerror(errno));
    _exit(127);
}

/* The first `name` in PATH that is not this launcher. */
static int find_real_binary(const char* name) {
    char self[PATH_MAX];
    if (!realpath("/proc/self/exe", self)) return -1;
    const char* path = getenv("PATH");
    if (!path) path = "/usr/local/bin:/usr/bin:/bin";
    while (*path) {
        const char* end = strchr(path, ':');
        const size_t length = end ? (size_t)(end - path) : strlen(path);
        char candidate[PATH_MAX];
        if (length > 0 && snprintf(candidate, sizeof candidate, "%.*s/%s", (int)length, path, name) < (int)sizeof candidate) {
            char resolved[PATH_MAX];
            if (access(candidate, X_OK) == 0 && realpath(candidate, resolved) && strcmp(resolved, self) != 0) {
                strcpy(real_binary, resolved);
                return 0;
            }
        }
        path += length + (end ? 1 : 0);
    }
    return -1;
}

static uint64_t fnv1a(uint64_t hash, const char* text) {
    for (; *text; ++text) hash = (hash ^ (unsigned char)*text) * 1099511628211ull;
    return (hash ^ 0xff) * 1099511628211ull;
}

/* One server per user, binary, library build and mount namespace (a caller in a namespace of its
   own sees mounts the others do not). */
static int socket_name(char* name, size_t size) {
    struct stat shim;
    if (stat(ZYGOTE_SHIM_PATH, &shim) != 0) return -1;
    char mounts[64] = "";
    if (readlink("/proc/self/ns/mnt", mounts, sizeof mounts - 1) < 0) mounts[0] = '\0';
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%lld.%ld", (long long)shim.st_mtim.tv_sec, shim.st_mtim.tv_nsec);
    uint64_t hash = 14695981039346656037ull;
    hash = fnv1a(hash, real_binary);
    hash = fnv1a(hash, ZYGOTE_SHIM_PATH);
    hash = fnv1a(hash, stamp);
    hash = fnv1a(hash, mounts);
    /* A server of their own for the launcher's tests, which stop theirs. */
    const char* instance = getenv("KESTREL_FFMPEG_LAUNCHER_INSTANCE");
    if (instance) hash = fnv1a(hash, instance);
    snprintf(name, size, "kestrel-ffmpeg-zygote-%u-%016llx", (unsigned)getuid(), (unsigned long long)hash);
    return 0;
}

static int connect_to(const char* name) {
    struct sockaddr_un address = {0};
    address.sun_family = AF_UNIX;
    const size_t length = strlen(name);
    memcpy(address.sun_path + 1, name, length);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, (struct sockaddr*)&address, (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + length)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Starts the server, detached: its own session, no descriptor of ours (a caller waiting for its
   pipes to close would otherwise wait for the server too), limits at their hard values. */
static pid_t start_server(const char* name) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setsid();
    const int null_fd = open("/dev/null", O_RDWR);
    for (int n = 0; n < 3; ++n) dup2(null_fd, n);
    close_range(3, ~0u, 0);
    if (chdir("/") != 0) _exit(127);
    for (int i = 0; i < ZYGOTE_LIMITS; ++i) {
        struct rlimit limit;
        getrlimit(zygote_limit_resource(i), &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(zygote_limit_resource(i), &limit);
    }
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    setenv("LD_PRELOAD", ZYGOTE_SHIM_PATH, 1);
    setenv(ZYGOTE_SOCKET_VARIABLE, name, 1);
    char* argv[] = {real_binary, NULL};
    execv(real_binary, argv);
    _exit(127);
}

/* The connection to a running server, starting one (one at a time: under a per-user lock) when
   none answers; -1 when none can be had. */
static int connect_or_start(const char* name) {
    int fd = connect_to(name);
    if (fd >= 0) return fd;
    char lock_path[64];
    snprintf(lock_path, sizeof lock_path, "/tmp/kestrel-ffmpeg-zygote-%u.lock", (unsigned)getuid());
    const int lock = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return -1;
    if (flock(lock, LOCK_EX) == 0) fd = connect_to(name);
    if (fd < 0) {
        const pid_t server = start_server(name);
        /* It answers once its libraries are loaded: well under a second, unless the machine is
           very busy; a start slower than a minute is taken for a hung one. A server that ends
           first refused or failed, or found the name taken by one whose starter stopped waiting
           for it: that one is asked once more, else the binary runs directly. */
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const time_t give_up_s = now.tv_sec + 60;
        while (server > 0) {
            fd = connect_to(name);
            if (fd >= 0) break;
            int status;
            if (waitpid(server, &status, WNOHANG) == server) {
                fd = connect_to(name);
                break;
            }
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec >= give_up_s) break;
            const struct timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, NULL);
        }
    }
    close(lock);
    return fd;
}

static struct sigaction previous_action[sizeof kPassedSignals / sizeof kPassedSignals[0]];

static void pass_signal(int sig) {
    if (child_pid > 0) {
        kill(child_pid, sig);
    } else {
        pending_signal = sig;
    }
}

static void run_directly_as_called(char** argv) {
    /* The launcher's own tests ask that a run go through the server or fail. */
    if (getenv("KESTREL_FFMPEG_LAUNCHER_STRICT")) {
        fprintf(stderr, "ffmpeg launcher: the run could not go through the server\n");
        _exit(126);
    }
    for (size_t i = 0; i < sizeof kPassedSignals / sizeof kPassedSignals[0]; ++i)
        sigaction(kPassedSignals[i], &previous_action[i], NULL);
    if (pending_signal) raise(pending_signal);
    run_directly(argv);
}

static int send_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

static int receive_int(int fd, int32_t* value) {
    char* at = (char*)value;
    size_t left = sizeof *value;
    while (left > 0) {
        const ssize_t n = recv(fd, at, left, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        at += n;
        left -= (size_t)n;
    }
    return 0;
}

/* A connection to a server ready for a request; -1 when it refused or none can be had. A server
   going away (killed, or ending when idle) still takes connections into its queue until its
   socket closes, and then closes them unanswered: it never saw a request, so another is asked,
   which is a fresh one (the name is free by the time those connections close). Ask a few times,
   not forever, in case one dies on every connection. */
static int connect_to_ready_server(const char* name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = connect_or_start(name);
        if (fd < 0) return -1;
        int32_t answer;
        const int answered = receive_int(fd, &answer) == 0;
        if (answered && answer == ZYGOTE_READY) return fd;
        close(fd);
        if (answered) return -1;
    }
    return -1;
}

/* Sends the run: the request with descriptors 0-2 (those open) and the working folder, then the
   strings. */
static int send_request(int fd, struct zygote_request* request, int argc, char** argv) {
    int fds[4];
    int fd_count = 0;
    for (int n = 0; n < 3; ++n) {
        if (fcntl(n, F_GETFD) == -1) continue;
        request->std_fds_present |= 1u << n;
        fds[fd_count++] = n;
    }
    const int cwd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (cwd < 0) return -1;
    fds[fd_count++] = cwd;

    size_t bytes = 0;
    for (int i = 0; i < argc; ++i) bytes += strlen(argv[i]) + 1;
    for (char** e = environ; *e; ++e, ++request->envc) bytes += strlen(*e) + 1;
    char* strings = malloc(bytes ? bytes : 1);
    if (!strings) {
        close(cwd);
        return -1;
    }
    char* at = strings;
    for (int i = 0; i < argc; ++i) at = stpcpy(at, argv[i]) + 1;
    for (char** e = environ; *e; ++e) at = stpcpy(at, *e) + 1;
    request->argc = (uint32_t)argc;
    request->strings_bytes = (uint32_t)bytes;

    char control[CMSG_SPACE(sizeof fds)];
    memset(control, 0, sizeof control);
    struct iovec iov = {request, sizeof *request};
    struct msghdr message = {0};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE((size_t)fd_count * sizeof(int));
    struct cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN((size_t)fd_count * sizeof(int));
    memcpy(CMSG_DATA(header), fds, (size_t)fd_count * sizeof(int));
    ssize_t sent;
    do sent = sendmsg(fd, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    close(cwd);
    const int ok = sent == (ssize_t)sizeof *request && send_all(fd, strings, bytes) == 0;
    free(strings);
    return ok ? 0 : -1;
}

/* Ends this process as the run ended. */
static void end_as(int status) {
    if (WIFEXITED(status)) exit(WEXITSTATUS(status));
    const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    const struct rlimit no_core = {0, 0}; /* the run left its own core, if any */
    setrlimit(RLIMIT_CORE, &no_core);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, NULL);
    raise(sig);
    _exit(128 + sig);
}

int main(int argc, char** argv) {
    struct zygote_request request;
    memset(&request, 0, sizeof request);
    request.magic = ZYGOTE_REQUEST_MAGIC;
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, NULL, &blocked);
    for (int sig = 1; sig < NSIG && sig <= 64; ++sig) {
        struct sigaction action;
        if (sigaction(sig, NULL, &action) == 0 && action.sa_handler == SIG_IGN) request.ignored_signals |= 1ull << (sig - 1);
        if (sigismember(&blocked, sig) == 1) request.blocked_signals |= 1ull << (sig - 1);
    }
    const mode_t mask = umask(0);
    umask(mask);
    request.umask = mask;
    int limits_allow = 1;
    for (int i = 0; i < ZYGOTE_LIMITS; ++i) {
        struct rlimit limit;
        getrlimit(zygote_limit_resource(i), &limit);
        request.limits[i][0] = limit.rlim_cur;
        request.limits[i][1] = limit.rlim_max;
        /* A server started from here would keep a lowered hard limit for every later run. */
        if (i != 2 && limit.rlim_max != RLIM_INFINITY) limits_allow = 0;
    }

    const char* slash = strrchr(argv[0], '/');
    const char* name = slash ? slash + 1 : argv[0];
    if (find_real_binary(name) != 0) {
        fprintf(stderr, "ffmpeg launcher: no %s in PATH\n", name);
        return 127;
    }
    struct sigaction passing = {0};
    passing.sa_handler = pass_signal;
    passing.sa_flags = SA_RESTART;
    sigemptyset(&passing.sa_mask);
    for (size_t i = 0; i < sizeof kPassedSignals / sizeof kPassedSignals[0]; ++i)
        sigaction(kPassedSignals[i], &passing, &previous_action[i]);

    char socket[100];
    if (!limits_allow || socket_name(socket, sizeof socket) != 0) run_directly_as_called(argv);
    const int fd = connect_to_ready_server(socket);
    if (fd < 0 || send_request(fd, &request, argc, argv) != 0) run_directly_as_called(argv);
    int32_t pid = -1;
    if (receive_int(fd, &pid) != 0 || pid <= 0) run_directly_as_called(argv);
    child_pid = pid;
    if (pending_signal) kill(pid, pending_signal);
    int32_t status;
    if (receive_int(fd, &status) != 0) {
        fprintf(stderr, "ffmpeg launcher: lost the server\n");
        return 127;
    }
    end_as(status);
}
