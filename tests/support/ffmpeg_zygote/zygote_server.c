/* Preloaded into Debian's ffmpeg or ffprobe by the launcher (zygote_launcher.c). Started with
   ZYGOTE_SOCKET_VARIABLE set, the process never runs main itself: once the loader has loaded and
   relocated the binary's two hundred libraries and run their constructors, it serves runs on an
   abstract unix socket, forking one child per run, and each child calls the real
   __libc_start_main with the caller's arguments, environment, descriptors, folder and limits.
   Loading is most of what a start costs; each run now only pays for its own work. Without the
   variable the library steps aside at once. */
#define _GNU_SOURCE
#include "zygote_protocol.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

typedef int (*main_fn)(int, char**, char**);
typedef int (*start_fn)(main_fn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);

enum { kMaxClients = 64, kIdleExitSeconds = 30 };

struct client {
    int fd;        /* -1: free slot */
    pid_t child;   /* 0: not started; -1: its child is reaped */
};

static struct client clients[kMaxClients];
static int listen_fd = -1;
static int wake_pipe[2] = {-1, -1};

static void on_child(int sig) {
    (void)sig;
    const int saved = errno;
    (void)!write(wake_pipe[1], "c", 1);
    errno = saved;
}

static int threads_of_this_process(void) {
    FILE* status = fopen("/proc/self/status", "re");
    if (!status) return -1;
    char line[256];
    int threads = -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "Threads:", 8) == 0) threads = atoi(line + 8);
    fclose(status);
    return threads;
}

static int read_fully(int fd, void* buffer, size_t size) {
    char* at = buffer;
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        at += n;
        size -= (size_t)n;
    }
    return 0;
}

static void send_int(int fd, int32_t value) {
    (void)!send(fd, &value, sizeof value, MSG_NOSIGNAL);
}

static void close_client(struct client* c) {
    if (c->fd >= 0) close(c->fd);
    c->fd = -1;
}

/* In the child: become the caller's process, then run the binary's main through glibc. */
static void become_caller(const struct zygote_request* request, const int* fds, int fd_count, char* strings,
                          start_fn real_start, main_fn main, void (*init)(void), void (*fini)(void),
                          void (*rtld_fini)(void), void* stack_end) {
    int next = 0;
    int std_fds[3];
    for (int n = 0; n < 3; ++n) std_fds[n] = (request->std_fds_present & (1u << n)) && next < fd_count ? fds[next++] : -1;
    const int cwd_fd = next < fd_count ? fds[next] : -1;

    for (int i = 0; i < kMaxClients; ++i)
        if (clients[i].fd >= 0) close(clients[i].fd);
    close(listen_fd);
    close(wake_pipe[0]);
    close(wake_pipe[1]);

    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        const int ignored = sig <= 64 && (request->ignored_signals & (1ull << (sig - 1)));
        signal(sig, ignored ? SIG_IGN : SIG_DFL);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig = 1; sig < NSIG && sig <= 64; ++sig)
        if (request->blocked_signals & (1ull << (sig - 1))) sigaddset(&blocked, sig);
    sigprocmask(SIG_SETMASK, &blocked, NULL);

    if (cwd_fd < 0 || fchdir(cwd_fd) != 0) _exit(127);
    /* The server's own 0-2 are open (/dev/null), so every received descriptor lies above them
       and no dup2 below closes another that is still to be placed. */
    for (int n = 0; n < 3; ++n) {
        if (std_fds[n] >= 0) {
            dup2(std_fds[n], n);
        } else {
            close(n);
        }
    }
    for (int i = 0; i < fd_count; ++i)
        if (fds[i] > 2) close(fds[i]);
    umask((mode_t)request->umask);
    for (int i = 0; i < ZYGOTE_LIMITS; ++i) {
        struct rlimit limit = {(rlim_t)request->limits[i][0], (rlim_t)request->limits[i][1]};
        struct rlimit mine;
        getrlimit(zygote_limit_resource(i), &mine);
        if (limit.rlim_max > mine.rlim_max) limit.rlim_max = mine.rlim_max;
        if (limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
        setrlimit(zygote_limit_resource(i), &limit);
    }

    /* One block [argv..., NULL, environ..., NULL], laid out as the kernel lays out a new process's. */
    const int argc = (int)request->argc;
    char** block = calloc((size_t)argc + 1 + request->envc + 1, sizeof(char*));
    if (!block) _exit(127);
    char* at = strings;
    for (uint32_t i = 0; i < request->argc + request->envc; ++i) {
        block[i < request->argc ? i : i + 1] = at;
        at += strlen(at) + 1;
    }
    /* In a dynamically linked program glibc leaves environ as the loader set it: the server's. */
    environ = block + argc + 1;
    _exit(real_start(main, argc, block, init, fini, rtld_fini, stack_end));
}

/* Reads one request from a new connection and forks its run; answers -1 when it cannot. */
static void start_run(struct client* c, start_fn real_start, main_fn main, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    struct zygote_request request;
    int fds[4];
    int fd_count = 0;
    char control[CMSG_SPACE(sizeof fds)];
    struct iovec iov = {&request, sizeof request};
    struct msghdr message = {0};
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do got = recvmsg(c->fd, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    while (got < 0 && errno == EINTR);
    for (struct cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
        fd_count = (int)((h->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        memcpy(fds, CMSG_DATA(h), (size_t)fd_count * sizeof(int));
    }
    char* strings = NULL;
    int ok = got == (ssize_t)sizeof request && request.magic == ZYGOTE_REQUEST_MAGIC && request.strings_bytes > 0 &&
             request.strings_bytes < (64u << 20) && request.argc > 0 && threads_of_this_process() == 1;
    if (ok) {
        strings = malloc(request.strings_bytes + 1);
        ok = strings && read_fully(c->fd, strings, request.strings_bytes) == 0;
        if (ok) strings[request.strings_bytes] = '\0';
    }
    pid_t child = -1;
    if (ok) {
        child = fork();
        if (child == 0) become_caller(&request, fds, fd_count, strings, real_start, main, init, fini, rtld_fini, stack_end);
    }
    free(strings);
    for (int i = 0; i < fd_count; ++i) close(fds[i]);
    send_int(c->fd, child);
    if (child > 0) {
        c->child = child;
    } else {
        close_client(c);
    }
}

static void reap_children(void) {
    int status;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        for (int i = 0; i < kMaxClients; ++i) {
            if (clients[i].child != pid) continue;
            clients[i].child = 0;
            if (clients[i].fd >= 0) send_int(clients[i].fd, status);
            close_client(&clients[i]);
        }
    }
}

static int bind_socket(const char* name) {
    struct sockaddr_un address = {0};
    address.sun_family = AF_UNIX;
    const size_t length = strlen(name);
    if (length + 1 > sizeof address.sun_path) return -1;
    memcpy(address.sun_path + 1, name, length); /* abstract: nothing on disk to go stale */
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, (struct sockaddr*)&address, (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + length)) != 0 ||
        listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static int serve(const char* name, start_fn real_start, main_fn main, void (*init)(void), void (*fini)(void),
                 void (*rtld_fini)(void), void* stack_end) {
    if (threads_of_this_process() != 1) return 1; /* fork would copy one thread of several */
    listen_fd = bind_socket(name);
    if (listen_fd < 0) return 1; /* another server holds the name */
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    for (int i = 0; i < kMaxClients; ++i) clients[i] = (struct client){-1, 0};
    signal(SIGPIPE, SIG_IGN);
    struct sigaction on_chld = {0};
    on_chld.sa_handler = on_child;
    on_chld.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &on_chld, NULL);

    time_t last_busy = time(NULL);
    for (;;) {
        struct pollfd polled[kMaxClients + 2];
        int slot_of[kMaxClients + 2];
        int count = 0;
        int busy = 0;
        polled[count++] = (struct pollfd){listen_fd, POLLIN, 0};
        polled[count++] = (struct pollfd){wake_pipe[0], POLLIN, 0};
        for (int i = 0; i < kMaxClients; ++i) {
            if (clients[i].child != 0) busy = 1;
            if (clients[i].fd < 0) continue;
            busy = 1;
            slot_of[count] = i;
            polled[count++] = (struct pollfd){clients[i].fd, POLLIN, 0};
        }
        if (busy) last_busy = time(NULL);
        if (!busy && time(NULL) - last_busy >= kIdleExitSeconds) return 0;
        if (poll(polled, (nfds_t)count, 1000) < 0) continue;
        if (polled[1].revents) {
            char drained[64];
            while (read(wake_pipe[0], drained, sizeof drained) > 0) {
            }
        }
        reap_children();
        /* A caller gone before its run ended (killed, e.g. by a timeout): its run goes too. */
        for (int p = 2; p < count; ++p) {
            struct client* c = &clients[slot_of[p]];
            if (!polled[p].revents || c->fd != polled[p].fd) continue;
            char byte;
            if (recv(c->fd, &byte, 1, MSG_DONTWAIT) > 0) continue;
            if (c->child > 0) kill(c->child, SIGKILL);
            close_client(c);
        }
        if (polled[0].revents & POLLIN) {
            const int fd = accept4(listen_fd, NULL, NULL, SOCK_CLOEXEC);
            if (fd < 0) continue;
            struct client* slot = NULL;
            for (int i = 0; i < kMaxClients && !slot; ++i)
                if (clients[i].fd < 0 && clients[i].child == 0) slot = &clients[i];
            if (!slot) {
                send_int(fd, -1);
                close(fd);
                continue;
            }
            const struct timeval patience = {5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            send_int(fd, ZYGOTE_READY);
            *slot = (struct client){fd, 0};
            start_run(slot, real_start, main, init, fini, rtld_fini, stack_end);
            last_busy = time(NULL);
        }
    }
}

int __libc_start_main(main_fn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    start_fn real_start = (start_fn)dlvsym(RTLD_NEXT, "__libc_start_main", "GLIBC_2.34");
    const char* name = getenv(ZYGOTE_SOCKET_VARIABLE);
    if (!real_start) real_start = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
    if (!name) return real_start(main, argc, argv, init, fini, rtld_fini, stack_end);
    _exit(serve(name, real_start, main, init, fini, rtld_fini, stack_end));
}
