/* What the ffmpeg launcher sends the loaded copy (zygote_server.c) for one run, and what it gets back. */
#ifndef KESTREL_FFMPEG_ZYGOTE_PROTOCOL_H
#define KESTREL_FFMPEG_ZYGOTE_PROTOCOL_H

#include <stdint.h>
#include <sys/resource.h>

/* The variable that turns the preloaded library into the server, naming its socket. */
#define ZYGOTE_SOCKET_VARIABLE "KESTREL_FFMPEG_ZYGOTE_SOCKET"

#define ZYGOTE_REQUEST_MAGIC 0x4b465a31u /* "KFZ1" */
#define ZYGOTE_LIMITS 3                  /* RLIMIT_FSIZE, RLIMIT_AS, RLIMIT_CORE */

/* Sent with SCM_RIGHTS carrying, in order, the present ones of fds 0, 1, 2 and then the
   caller's working folder; followed by `strings_bytes` of NUL-ended strings: argv, then environ. */
struct zygote_request {
    uint32_t magic;
    uint32_t argc;
    uint32_t envc;
    uint32_t strings_bytes;
    uint32_t umask;
    uint32_t std_fds_present; /* bit n: fd n was open in the caller */
    uint64_t ignored_signals; /* bit n-1: signal n was ignored in the caller (inherited through exec) */
    uint64_t blocked_signals; /* bit n-1: signal n was blocked */
    uint64_t limits[ZYGOTE_LIMITS][2]; /* soft, hard */
};

/* On each connection the server first answers ZYGOTE_READY (send the request) or -1 (refused, run
   the binary directly); a connection closed before either was taken by a server going away, which
   never saw a request: the launcher asks again. After the request it answers with the child's pid
   (int32, -1: refused), then its wait status (int32) once reaped. */
#define ZYGOTE_READY 0

static inline int zygote_limit_resource(int i) {
    return i == 0 ? RLIMIT_FSIZE : i == 1 ? RLIMIT_AS : RLIMIT_CORE;
}

#endif
